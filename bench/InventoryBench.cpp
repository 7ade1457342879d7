// The inventory save path: 1,000 inventories of a list taken, changed (an
// item added or taken out again, so every record changes length and the
// data behind it moves) and released with write-back, then the list files
// written; beside it the same bytes written in one sequential write per
// file. The ratio of the two is the cost of the record-by-record path.
#include "core/RecordFile.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "platform/win32/GamePath.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int32_t kInventories = 1000;
constexpr int32_t kItemsEach = 8;

// A scratch folder with a list of 1,000 inventories of 8 items each.
class Fixture {
public:
    Fixture()
    {
        char pattern[] = "/tmp/kel-inventory-bench-XXXXXX";
        m_folder = mkdtemp(pattern);
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_folder);
        std::filesystem::create_directories("dynamic");
        m_list = std::make_unique<TInventoryManager>(nullptr, "dynamic\\invent", 0);
        for (int32_t n = 0; n < kInventories; ++n) {
            TInventory* inventory = m_list->GetInventory(n);
            for (int32_t item = 0; item < kItemsEach; ++item) {
                ObjectSemantics semantics{};
                SetObjectSemantic(semantics, kSemKey, item + 1);
                inventory->AddItem(item * 20, 16, item + 1, semantics, -1, 0, true);
            }
            ReleaseInventory(inventory, true);
        }
        m_list->Flush();
    }
    ~Fixture()
    {
        m_list.reset();
        std::filesystem::current_path(m_previous);
        std::filesystem::remove_all(m_folder);
    }
    TInventoryManager& List() { return *m_list; }

private:
    std::string m_folder;
    std::filesystem::path m_previous;
    std::unique_ptr<TInventoryManager> m_list;
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void ChangeAndSave(TInventoryManager& list, bool add)
{
    for (int32_t n = 0; n < kInventories; ++n) {
        TInventory* inventory = list.GetInventory(n);
        if (add) {
            ObjectSemantics semantics{};
            SetObjectSemantic(semantics, kSemCount, 3);
            inventory->AddItem(200, 100, 50, semantics, -1, 0, true);
        } else {
            inventory->RemoveItem(inventory->EntryCount() - 1);
        }
        ReleaseInventory(inventory, true);
    }
    list.Flush();
}

void WriteSequential(const char* path, const std::vector<unsigned char>& bytes)
{
    FILE* file = GameFopen(path, "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

void BM_InventorySavePath(benchmark::State& state)
{
    TInventoryManager& list = Shared().List();
    bool add = true;
    for (auto _ : state) {
        ChangeAndSave(list, add);
        add = !add;
    }
    state.counters["data_KB"] = double(list.RecordFile().GetDataSize()) / 1024.0;
    state.SetItemsProcessed(state.iterations() * kInventories);
}
BENCHMARK(BM_InventorySavePath)->Unit(benchmark::kMillisecond);

void BM_SequentialWriteOfTheSameBytes(benchmark::State& state)
{
    TInventoryManager& list = Shared().List();
    const std::vector<unsigned char> data(size_t(list.RecordFile().GetDataSize()), 1);
    const std::vector<unsigned char> index(size_t(list.RecordFile().GetIndexSize()), 2);
    for (auto _ : state) {
        WriteSequential("dynamic\\plainb.000", data);
        WriteSequential("dynamic\\plaini.000", index);
    }
    state.SetItemsProcessed(state.iterations() * kInventories);
}
BENCHMARK(BM_SequentialWriteOfTheSameBytes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
