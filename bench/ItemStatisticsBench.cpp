// A large item-statistics text (5,000 item kinds written by the table's own
// writer): read into the table; the same text cut into tokens by the item
// scanner alone and by a plain blank-splitting pass over its lines; and the
// statistics cache of one statistic per item kind (a tenth of them
// generated kinds) written and read back. Rates are item kinds (or cached
// statistics) per second.
#include "objects/GeneratedItems.h"
#include "objects/ItemLinkManager.h"
#include "objects/ItemStatisticScanner.h"
#include "objects/ItemStatisticTable.h"
#include "objects/ItemStatisticText.h"
#include "platform/win32/GamePath.h"
#include "tools/datawriters/ItemLinkWriter.h"
#include "world/ObjectSemantics.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Times four passes over data that one shared scratch folder supplies. The first benchmark to ask
// for the folder builds the table, writes it out as text and links, and empties the table again,
// so the readers start from the files. The working directory stays inside that folder until the
// program exits, which is why the relative paths resolve there. The item table and the link
// manager are shared by the whole process, so the benchmarks that fill them clear them before
// their work and again after it.
constexpr int kItems = 5000;
constexpr int kCharms = 40;

// The names, charms and item kinds of the text, built in the table.
void BuildTable()
{
    CItemStatisticTable& table = GetItemStatisticTable();
    table.Clear();
    // Twenty names per list match the i % 20 indexes that the handicaps and skills below use.
    for (int i = 0; i < 20; ++i) {
        EnemyNames().Add(("Enemy " + std::to_string(i)).c_str());
        SkillNames().Add(("Skill " + std::to_string(i)).c_str());
        VisualEffectNames().Add(("Effect " + std::to_string(i)).c_str());
    }
    SpellNames().Add("Fire ball");
    for (int i = 0; i < kCharms; ++i) {
        auto* charm = new CItemCharm;
        charm->name = "Charm " + std::to_string(i);
        charm->kind = i % 2;
        charm->when = i % 4;
        charm->spellNames.Add(i % 3 ? "Fire ball" : "Sword");
        // The type is looked up from the entry added one line earlier, so the name has to go in
        // first. Charms 0, 3, 6 and so on get "Sword", the others "Fire ball".
        charm->spellTypes.push_back(SpellNameToIndex(charm->spellNames.GetEntry(0)));
        CharmList().push_back(charm);
    }
    // The moduli differ from field to field, so neighbouring items get different mixes of values.
    // Item 7, for example, gets 2 dice of type 11 with 2 added, and armour class 0. The charms
    // must exist by now, because the items point into their list.
    for (int i = 0; i < kItems; ++i) {
        auto* prototype = new CItemPrototype;
        prototype->name = "Item " + std::to_string(i);
        CItemStatistic& s = prototype->statistic;
        s.numDice = 1 + i % 3;
        s.diceType = 4 + i % 8;
        s.diceAdd = i % 5;
        s.armorClass = i % 7;
        s.maxShape = s.currentShape = 20 + i % 50;
        s.minStrength = i % 40;
        s.hitPoints = i % 11;
        s.resistFire = i % 13;
        s.itemLevel = 10 + i % 500;
        s.identificationLevel = i % 9;
        s.changeStrength = i % 3 - 1;
        s.permanentCharms.push_back({CharmList()[size_t(i % kCharms)], i % 5, 0});
        // The offset of 7 is smaller than kCharms, so the removable charm is never the item's
        // permanent one: item 36 has permanent charm 36 and removable charm (36 + 7) % 40 = 3.
        if (i % 4 == 0)
            s.removableCharms.push_back({CharmList()[size_t((i + 7) % kCharms)], 1, 1});
        if (i % 3 == 0) {
            auto handicap = std::make_unique<ItemHandicap>();
            handicap->enemy = i % 20;
            handicap->modifier.values[kModDiceAdd] = 2;
            handicap->modifier.values[kModDefense] = kModForbid;
            prototype->handicaps.push_back(std::move(handicap));
        }
        if (i % 5 == 0) {
            auto bonus = std::make_unique<ItemSkillBonus>();
            bonus->skill = i % 20;
            bonus->modifier.values[kModSpeed] = 1;
            prototype->skillBonuses.push_back(std::move(bonus));
        }
        prototype->requiredSkills.push_back(i % 20);
        prototype->slot = i % 10;
        // Runs from -1 to 19, so one item in 21 has a value below the first index of the list.
        prototype->visualEffect = i % 21 - 1;
        prototype->rarity = i % 4;
        table.AddPrototype(prototype);
    }
}

// A scratch folder with the text and its links.
class Fixture {
public:
    Fixture()
    {
        // mkdtemp writes the folder's final name over the X characters, so the pattern has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/kel-itemstat-bench-XXXXXX";
        m_folder = mkdtemp(pattern);
        // Saved before the change of directory, so that the destructor can go back.
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_folder);
        std::filesystem::create_directories("itemstat");
        std::filesystem::create_directories("dynamic");
        BuildTable();
        FILE* file = GameFopen(kItemStatisticsFile, "w");
        GetItemStatisticTable().WriteText(file);
        // Closing flushes the buffered end of the text. The size taken below and the benchmarks'
        // reads depend on the whole text being on disk.
        std::fclose(file);
        GetItemStatisticTable().Clear();
        // Gives each name the number it was built from, "Item 12" the number 12. The cache
        // benchmark uses the same numbers as item classes.
        CItemLinkWriter links(kItemLinksFile);
        for (int i = 0; i < kItems; ++i)
            links.Item(("Item " + std::to_string(i)).c_str(), i);
        links.Close();
        m_textBytes = int64_t(std::filesystem::file_size("itemstat/itemstat.txt"));
    }
    // Steps out of the scratch folder before deleting it, so that the process isn't left in a
    // directory that no longer exists.
    ~Fixture()
    {
        g_ItemLinkManager.Clear();
        GetItemStatisticTable().Clear();
        std::filesystem::current_path(m_previous);
        std::filesystem::remove_all(m_folder);
    }
    int64_t TextBytes() const { return m_textBytes; }

private:
    std::string m_folder;
    std::filesystem::path m_previous;
    int64_t m_textBytes = 0;
};

Fixture& Shared()
{
    // Built on the first call and destroyed at program exit. Each benchmark calls this ahead of
    // its timed loop, so the setup doesn't count towards its time.
    static Fixture fixture;
    return fixture;
}

void BM_ReadItemStatisticsText(benchmark::State& state)
{
    Fixture& fixture = Shared();
    for (auto _ : state) {
        // Every pass must start from an empty table, so the measured time includes dropping the
        // items of the pass before.
        GetItemStatisticTable().Clear();
        ItemStatisticScanner scanner;
        scanner.Open(kItemStatisticsFile);
        if (!GetItemStatisticTable().Read(scanner))
            state.SkipWithError("the text does not read");
    }
    state.SetItemsProcessed(state.iterations() * kItems);
    state.SetBytesProcessed(state.iterations() * fixture.TextBytes());
    GetItemStatisticTable().Clear();
}
BENCHMARK(BM_ReadItemStatisticsText)->Unit(benchmark::kMillisecond);

void BM_ItemScannerTokenPass(benchmark::State& state)
{
    Fixture& fixture = Shared();
    int64_t tokens = 0;
    for (auto _ : state) {
        ItemStatisticScanner scanner;
        scanner.Open(kItemStatisticsFile);
        scanner.SetKeywords(ItemStatisticKeywords());
        // The end needs both conditions: a kIsTokNone token before the end of the text is counted
        // and the loop goes on.
        for (scanner.GetToken(); !(scanner.Token() == kIsTokNone && scanner.AtEnd()); scanner.GetToken())
            ++tokens;
    }
    // The count runs on over all passes, so it is divided by their number to give the tokens of
    // one pass.
    state.counters["tokens"] = double(tokens) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kItems);
    state.SetBytesProcessed(state.iterations() * fixture.TextBytes());
}
BENCHMARK(BM_ItemScannerTokenPass)->Unit(benchmark::kMillisecond);

void BM_PlainTokenizerPass(benchmark::State& state)
{
    Fixture& fixture = Shared();
    int64_t tokens = 0;
    char line[1024];
    for (auto _ : state) {
        FILE* file = GameFopen(kItemStatisticsFile, "rt");
        while (std::fgets(line, sizeof line, file)) {
            bool inToken = false;
            for (const char* c = line; *c; ++c) {
                const bool blank = *c == ' ' || *c == '\t' || *c == '\n';
                // Adds one at the first character of each run of non-blanks: "ab cd" counts at a
                // and at c, giving 2.
                tokens += !blank && !inToken;
                inToken = !blank;
            }
        }
        std::fclose(file);
    }
    // Makes the count an observed result, so the compiler can't discard the counting as unused
    // work.
    benchmark::DoNotOptimize(tokens);
    state.SetItemsProcessed(state.iterations() * kItems);
    state.SetBytesProcessed(state.iterations() * fixture.TextBytes());
}
BENCHMARK(BM_PlainTokenizerPass)->Unit(benchmark::kMillisecond);

void BM_StatisticsCacheWriteRead(benchmark::State& state)
{
    Shared();
    g_ItemLinkManager.Clear();
    GetItemStatisticTable().Clear();
    // Loaded once, ahead of the timed loop, so that reading the links and the text isn't part of
    // the cache's figures.
    g_ItemLinkManager.Load(kItemLinksFile, kItemStatisticsFile);
    std::vector<ObjectSemantics> items(kItems);
    for (int i = 0; i < kItems; ++i) {
        SetObjectSemantic(items[size_t(i)], kSemItemClass, i);
        // Items 0, 10, 20 and so on, 500 of the 5,000, take the CreateStatistic branch. Item 20
        // passes 1 + 20 % 3 = 3 as its third argument.
        if (i % 10 == 0)
            g_ItemLinkManager.CreateStatistic(items[size_t(i)], 5, 1 + i % 3, 0, 0, true);
        else
            g_ItemLinkManager.GetStatistic(items[size_t(i)], true);
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration writing{}, reading{};
    for (auto _ : state) {
        // The middle reading ends the write and starts the read, so the two spans meet without a
        // gap. Saving has to come first, because the load reads the file that the same pass has
        // just written.
        const auto start = Clock::now();
        const bool saved = g_ItemLinkManager.SaveStatistics(kItemStatisticsCacheFile);
        const auto middle = Clock::now();
        const bool loaded = g_ItemLinkManager.LoadStatistics(kItemStatisticsCacheFile);
        const auto end = Clock::now();
        if (!saved || !loaded)
            state.SkipWithError("the cache does not round-trip");
        writing += middle - start;
        reading += end - middle;
    }
    const double passes = double(state.iterations());
    // The file left by the last pass is measured here, while the scratch folder still exists.
    state.counters["cache_KB"] = double(std::filesystem::file_size("dynamic/items.000")) / 1024.0;
    // The sum over all passes is turned into milliseconds and averaged: 60 ms over 3 passes gives
    // 20.
    state.counters["write_ms"] = std::chrono::duration<double, std::milli>(writing).count() / passes;
    state.counters["read_ms"] = std::chrono::duration<double, std::milli>(reading).count() / passes;
    state.SetItemsProcessed(state.iterations() * kItems);
    g_ItemLinkManager.Clear();
    GetItemStatisticTable().Clear();
}
BENCHMARK(BM_StatisticsCacheWriteRead)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
