// The story files: the text compiled (with a small symbol file beside it),
// its init block run, every event it handles raised with a few arguments
// (queries answer with placeholder values), and its state saved and read
// back.
#include "fuzz/FuzzSupport.h"

#include "story/Zandre.h"
#include "story/ZandreProgram.h"

#include <cstring>

namespace {

constexpr char kStoryPath[] = "storyeditor\\story.kel";
constexpr char kStatePath[] = "storyeditor\\fuzz.000";
constexpr char kSymbols[] = "object {NPC_Hero,4,(4,0,0,0)}\n"
                            "object {NPC_Guard,4,(4,1,0,0)}\n"
                            "object {REGION_Village,7,(7,0,0,0)}\n";

uint32_t FuzzStoryMakeId(int32_t module, int32_t field, int32_t number)
{
    return MakeZandreFunctionId(module, field, number);
}

bool FuzzStoryCall(uint32_t, CZanArgumentDesc&)
{
    return true;
}

// Fills the placeholders after the inputs with a value of each kind in turn.
bool FuzzStoryQuery(uint32_t id, CZanArgumentDesc& args)
{
    for (int i = 0; i < args.Count(); ++i) {
        switch ((id + uint32_t(i)) % 4) {
        case 0: args[i] = TZanArgument::Int(int32_t(id)); break;
        case 1: args[i] = TZanArgument::Float(1.5f); break;
        case 2: args[i] = TZanArgument::String("fuzz"); break;
        default: args[i] = TZanArgument::Handle(kZanNpc, 1); break;
        }
    }
    return (id & 1) == 0;
}

void FuzzStoryError(const char*) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    static bool ready = false;
    if (!ready) {
        ready = true;
        FuzzWriteFile("storyeditor\\symbols.txt", reinterpret_cast<const uint8_t*>(kSymbols), std::strlen(kSymbols));
        TZandreInitFunction functions;
        functions.makeId = FuzzStoryMakeId;
        functions.call = FuzzStoryCall;
        functions.query = FuzzStoryQuery;
        functions.error = FuzzStoryError;
        Zandre.RegisterKELFunctions(functions);
    }
    FuzzWriteFile(kStoryPath, data, size);
    FuzzGuarded([] {
        std::unique_ptr<TZandreProgram> program = CompileZandreStory(kStoryPath, FuzzStoryError);
        if (!program || !Zandre.Compile(kStoryPath, "r"))
            return;
        Zandre.InitGame();
        const TZanArgument kinds[] = {TZanArgument::Handle(kZanNpc, 1), TZanArgument::Int(7),
                                      TZanArgument::String("bell"), TZanArgument::Float(-2.0f)};
        for (const auto& [key, handlers] : program->byEvent) {
            for (int count = 0; count <= 4; count += 2) {
                CZanArgumentDesc args;
                for (int i = 0; i < count; ++i)
                    args.Add(kinds[size_t(i)]);
                Zandre.Event(key | (1u << 4), args);
            }
        }
        if (Zandre.Save(kStatePath) && Zandre.Check(kStatePath)) {
            Zandre.DeleteAllData();
            Zandre.Load(kStatePath);
        }
    });
    Zandre.DeleteAllData();
    return 0;
}
