// The story's saved state: the first byte picks the block, the rest is its
// bytes. 0: "story.000" read into a compiled story, which then takes an
// event and is saved again; 1: the story timers' block, ticked; 2: the
// story counters' block, counted.
#include "fuzz/FuzzStory.h"
#include "fuzz/FuzzSupport.h"

#include "story/Zandre.h"
#include "story/ZanTimers.h"

#include <cstring>

namespace {

constexpr char kStoryStatePath[] = "storyeditor\\story.000";

void FuzzStorySaveError(const char*) {}

void ReadStoryState(const uint8_t* data, size_t size)
{
    FuzzWriteFile(kStoryStatePath, data, size);
    Zandre.DeleteAllData();
    Zandre.Check(kStoryStatePath);
    if (!Zandre.Load(kStoryStatePath))
        return;
    CZanArgumentDesc args;
    args.Add(TZanArgument::String("bell"));
    Zandre.Event(ZandreEventId(kZanGame, 6), args);
    Zandre.Save(kStoryStatePath);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    static bool ready = false;
    if (!ready) {
        ready = true;
        FuzzWriteFile(kFuzzStoryPath, reinterpret_cast<const uint8_t*>(kFuzzStoryText), std::strlen(kFuzzStoryText));
        TZandreInitFunction functions;
        functions.makeId = MakeZandreFunctionId;
        functions.error = FuzzStorySaveError;
        Zandre.RegisterKELFunctions(functions);
        if (!Zandre.Compile(kFuzzStoryPath, "r"))
            std::abort();
    }
    if (!size)
        return 0;
    const uint8_t block = data[0] % 3;
    ++data;
    --size;
    FuzzGuarded([&] {
        if (block == 0) {
            ReadStoryState(data, size);
            return;
        }
        TFuzzStream input(data, size);
        if (block == 1) {
            g_ZanTimers.Load(input.Stream());
            for (int tick = 0; tick < 3; ++tick)
                g_ZanTimers.Tick();
            g_ZanTimers.Add("fuzz", 2);
        } else {
            g_ZanCounters.Load(input.Stream());
            g_ZanCounters.Add("fuzz", 1);
            g_ZanCounters.Set("fuzz", g_ZanCounters.Get("FUZZ") + 1);
        }
    });
    g_ZanTimers.Clear();
    g_ZanCounters.Clear();
    return 0;
}
