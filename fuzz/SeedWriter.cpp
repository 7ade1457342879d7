// Writes the fuzz harnesses' seeds, each reader's in a folder of its own,
// with the game's own writers and the sample tree's data writers; and the
// inputs that once brought a reader down, kept as seeds.
//   fuzz_seeds <folder>
#include "fuzz/FuzzDiary.h"
#include "fuzz/FuzzDrawTarget.h"
#include "fuzz/FuzzStory.h"
#include "fuzz/FuzzSupport.h"

#include "core/ByteOrder.h"
#include "effects/AnimEffects.h"
#include "effects/ExplosionManager.h"
#include "effects/MotionPath.h"
#include "effects/PainPoints.h"
#include "menus/Credits.h"
#include "menus/DialogLogMan.h"
#include "menus/QuestLogMan.h"
#include "menus/UserNotes.h"
#include "platform/win32/GamePath.h"
#include "plates/StatusPlate.h"
#include "plates/TeleportPlate.h"
#include "rules/SkillSet.h"
#include "rules/Statistics.h"
#include "spellfx/MagicVisualManager.h"
#include "spellfx/ScriptRegistry.h"
#include "spellfx/ScriptRuntime.h"
#include "spells/MagicSemantic.h"
#include "world/EditorPolygon.h"
#include "editor/TemplateStore.h"
#include "tools/datawriters/SampleEditorData.h"
#include "story/DialogSystem.h"
#include "story/Monologues.h"
#include "story/ZanTimers.h"
#include "story/Zandre.h"
#include "tools/datawriters/SampleCredits.h"
#include "tools/datawriters/SampleDialogs.h"
#include "tools/datawriters/SampleDiary.h"
#include "tools/datawriters/SampleLayouts.h"
#include "tools/datawriters/SamplePanels.h"
#include "tools/datawriters/SamplePlateLayouts.h"
#include "tools/datawriters/SampleSkills.h"
#include "tools/datawriters/SampleSounds.h"
#include "tools/datawriters/SampleSpells.h"
#include "tools/datawriters/SampleStory.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using TSeedBytes = std::vector<uint8_t>;

// main fills this in before the first seed is written. It is an absolute path, so it keeps
// pointing at the folder the user named after FuzzSetUp has moved the process to its scratch
// folder.
fs::path g_seedRoot;

// The reader's name becomes a folder under the root and an older file of the same name is
// replaced. A failure ends the program here, so the callers check nothing.
void Seed(const char* reader, const std::string& name, const TSeedBytes& bytes)
{
    const fs::path folder = g_seedRoot / reader;
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open leaves the stream in a failed state and the write then does nothing, so this
    // one test covers a file that could not be opened as well.
    if (!out) {
        std::fprintf(stderr, "fuzz_seeds: cannot write %s/%s\n", reader, name.c_str());
        std::exit(1);
    }
}

// The text is copied by its length, not up to the first zero. Seeds that begin with the picking
// byte '\0' depend on that.
void SeedText(const char* reader, const std::string& name, const std::string& text)
{
    Seed(reader, name, TSeedBytes(text.begin(), text.end()));
}

// A file that cannot be opened ends the program, while an empty one gives an empty vector.
TSeedBytes FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "fuzz_seeds: the sample writers made no %s\n", path.string().c_str());
        std::exit(1);
    }
    return TSeedBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What the writer puts through a save stream.
TSeedBytes Saved(const std::function<void(TSaveStream&)>& write)
{
    // The writer runs on an unnamed temporary file, so the bytes are just what the save stream put
    // there.
    FILE* file = std::tmpfile();
    TSaveStream stream;
    stream.SetFile(file);
    write(stream);
    std::fflush(file);
    // The length is the file position after the write, which holds as long as the writer leaves
    // the file at its end.
    TSeedBytes bytes(size_t(std::ftell(file)));
    std::rewind(file);
    // fread gives 0 for a block of no bytes, which would look like a failure here, so a writer
    // that saved nothing skips the read and gives an empty seed.
    if (!bytes.empty() && std::fread(bytes.data(), bytes.size(), 1, file) != 1)
        std::exit(1);
    std::fclose(file);
    return bytes;
}

// The bytes with a leading byte that picks the block or file.
TSeedBytes Picked(uint8_t pick, TSeedBytes bytes)
{
    // Picked(2, {a, b}) gives {2, a, b}. A harness such as the monologues' takes the first byte
    // modulo its number of forms and hands the rest to the reader, so the numbers passed here must
    // follow the harness's own.
    bytes.insert(bytes.begin(), pick);
    return bytes;
}

// What the writer puts into a game file.
TSeedBytes Written(const char* gamePath, const std::function<bool(const char*)>& write)
{
    if (!write(gamePath)) {
        std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", gamePath);
        std::exit(1);
    }
    // The writer gets the game path, but this read opens the file directly and so needs the path
    // on disk.
    return FileBytes(MapGamePath(gamePath));
}

// The text and the byte form have separate readers; both get a filled input and one with next to
// nothing in it.
void SpellTimingSeeds(const fs::path& sample)
{
    Seed("SpellTimingText", "magic.dat", FileBytes(sample / "dat" / "magic.dat"));
    SeedText("SpellTimingText", "empty.dat", "# nothing\n");
    Seed("SpellTimingBytes", "sample.cmp", CMagicVisualManager::TimingBytes(SampleSpellTimings()));
    Seed("SpellTimingBytes", "empty.cmp", CMagicVisualManager::TimingBytes({}));
}

// The self-including seed names dat\props.dat in its own text, so it recurs only where the harness
// stores its input under that path. Three include lines triple the reads at each level: 3, 9, 27,
// and 3^15 = 14348907 at the fifteenth.
void SpellTableSeeds(const fs::path& sample)
{
    Seed("SpellTables", "spellprops.dat", FileBytes(sample / "dat" / "spellprops.dat"));
    // Once read itself 3^15 times.
    SeedText("SpellTables", "includes-itself.dat",
             "list BlessBoostSize\nentry 1\ninclude dat\\props.dat\ninclude dat\\props.dat\ninclude dat\\props.dat\n");
}

void ScriptSeeds(const fs::path& sample)
{
    for (const char* name : {"bless.mgc", "projectile.mgc", "freeze.mgc"})
        Seed("Script", name, FileBytes(sample / "magic" / name));
    // The sprite list lies beside the scripts in the sample tree but has a reader, and so a seed
    // folder, of its own.
    Seed("SpriteList", "bless.sl", FileBytes(sample / "magic" / "bless.sl"));
}

void ScriptSaveSeeds()
{
    // This must stay the same program, under the same file name, as in the ScriptSave harness:
    // that harness loads the saved state into an instance compiled from its own copy of the text.
    static const char kProgram[] = "x := (x + 1);\n";
    FuzzWriteFile(ScriptFilePath("saved.mgc").c_str(), reinterpret_cast<const uint8_t*>(kProgram),
                  std::strlen(kProgram));
    CFuzzDrawTarget target;
    g_ScriptRuntime.SetDrawTarget(&target);
    std::unique_ptr<CScriptInstance> instance = g_ScriptRuntime.CreateInstance("saved.mgc", nullptr);
    if (!instance)
        std::exit(1);
    // Running an instance is followed by a step of its local time here, as in the script harness,
    // so the saved state has a time moved on by three and a variable that was assigned three
    // times.
    for (int pulse = 0; pulse < 3; ++pulse) {
        g_ScriptRuntime.RunInstance(*instance, nullptr, nullptr, 0, 0, 0);
        ++instance->localTime;
    }
    Seed("ScriptSave", "running.bin", Saved([&](TSaveStream& s) { instance->Save(s); }));
    // The target is a local of this function, so the run time must let go of it before the
    // function returns.
    g_ScriptRuntime.SetDrawTarget(nullptr);
    g_ScriptRegistry.Free();
}

// One set is changed step by step and saved in between, so the order matters: untouched first,
// then partly learnt, then with extreme level rules on top of the learnt state.
void SkillSeeds(const fs::path& sample)
{
    Seed("SkillFile", "skills.dat", FileBytes(sample / "dat" / "skills.dat"));
    Seed("SkillFile", "skills.txt", FileBytes(sample / "localizations" / "skills.txt"));
    const std::string definitions = (sample / "dat" / "skills.dat").string();
    CSkillSet set(definitions.c_str());
    Seed("SkillSave", "fresh.bin", Saved([&](TSaveStream& s) { set.Save(s); }));
    // Every second skill is learnt (of five: 0, 2 and 4), so one seed holds both learnt and
    // unlearnt skills.
    for (int32_t i = 0; i < set.SkillCount(); i += 2) {
        set.SkillAt(i)->learnt = 1;
        set.SkillAt(i)->level = 40;
    }
    set.skillPoints = 3;
    Seed("SkillSave", "learnt.bin", Saved([&](TSaveStream& s) { set.Save(s); }));
    // Once wrapped a skill's code and its level sums.
    SeedText("SkillFile", "wild-numbers.dat",
             "new skill Sword\ngrouping 1,2147483647\nmin level 99999999999\nlevel step 2147483647\n");
    // Both values are the largest a signed 32-bit number holds, so adding even 1 to either leaves
    // the range. The set must hold at least one skill for this, which the sample definitions have
    // to provide.
    set.SkillAt(0)->minLevel = 2147483647;
    set.SkillAt(0)->levelStep = 2147483647;
    Seed("SkillSave", "wild-level-rules.bin", Saved([&](TSaveStream& s) { set.Save(s); }));
}

void StatisticsSeeds()
{
    CSkillBonusHold hold;
    CMonsterStatistics monster;
    monster.Reset();
    monster.BaseHp = monster.Hp = 30;
    monster.InternalGain = 50;
    CCharacterStatistics hero;
    hero.Reset();
    hero.BaseStrength = 20;
    hero.BaseMaxHitpoints = 40;
    hero.Recompute();
    // The casts give both pointers one type; a braced list in a range loop cannot be deduced from
    // two different ones.
    for (CStatistics* statistics : {static_cast<CStatistics*>(&monster), static_cast<CStatistics*>(&hero)}) {
        int32_t id = 0;
        // One boost raises and the other lowers, so the saved lists hold values of both signs.
        statistics->AddBoost(1, 5, 100, &id);
        statistics->AddBoost(4, -2, 50, &id);
    }
    TSeedBytes bytes = Saved([&](TSaveStream& s) { monster.Save(s); });
    // The leading byte tells the harness whose block follows: 0 for the monster, 1 for the
    // character.
    bytes.insert(bytes.begin(), 0);
    Seed("Statistics", "monster.bin", bytes);
    bytes = Saved([&](TSaveStream& s) { hero.Save(s); });
    bytes.insert(bytes.begin(), 1);
    Seed("Statistics", "character.bin", bytes);
    // Once wrapped the sums of a recompute.
    CCharacterStatistics extreme;
    extreme.BaseMaxStamina = extreme.BaseOffense = INT32_MAX;
    extreme.BaseStrength = extreme.BaseIntelligence = INT32_MIN;
    // The boosts push the same way as the base values: 2147483647 + 2147483647 is 4294967294, and
    // twice INT32_MIN is -4294967296, both beyond 32 bits once base and boost are added up.
    extreme.AddBoost(kBoostOffense, INT32_MAX, kBoostPermanent, nullptr);
    extreme.AddBoost(kBoostStrength, INT32_MIN, kBoostPermanent, nullptr);
    bytes = Saved([&](TSaveStream& s) { extreme.Save(s); });
    bytes.insert(bytes.begin(), 1);
    Seed("Statistics", "character-extremes.bin", bytes);
}

// The two managers are locals that the global pointers name while the spells are cast. The
// pointers are therefore cleared at the end, before the objects go.
void SpellPoolSeeds()
{
    CMagicVisualManager visuals;
    CMagicSemantic engine;
    g_MagicVisualManager = &visuals;
    g_MagicSemantic = &engine;
    // Saved before the first cast, as the pool with nothing in it.
    Seed("SpellPool", "empty.bin", Saved([&](TSaveStream& s) { engine.Save(s); }));
    // Every type cast once without a source or a target, at two levels:
    // what keeps running is saved with its own state.
    for (int32_t type = 0; type < kSpellTypeCount; ++type) {
        for (int32_t level : {10, 90}) {
            // The guard surrounds a single cast, so a type that refuses with a fatal error loses
            // just that cast and the loop goes on with the next level or type.
            FuzzGuarded([&] {
                CSpellRequest request(68);
                request.Type() = type;
                request.SourceId() = 0;
                request.TargetId() = -1;
                request.Flags() = kSpellSourceNone | kSpellTargetNone;
                request.Level() = level;
                engine.CastSpell(request);
            });
        }
    }
    // One update runs between the casts and the save, so the seed shows spells that have already
    // been through a tick.
    FuzzGuarded([&] { engine.Update(); });
    Seed("SpellPool", "every-type.bin", Saved([&](TSaveStream& s) { engine.Save(s); }));
    // The spells are released while both globals are still set, and the visuals are cleared after
    // them.
    FuzzGuarded([&] { engine.ReleaseAll(); });
    visuals.ClearAll();
    g_MagicSemantic = nullptr;
    g_MagicVisualManager = nullptr;
}

// The editor's polygon file form and its statement files.
void EditorSeeds()
{
    const CEditorPolygon square({{0, 0}, {64, 0}, {64, 64}, {0, 64}});
    FILE* file = std::tmpfile();
    // Save takes a plain FILE here, not a save stream, so Saved cannot be used and its steps are
    // repeated.
    if (!file || !square.Save(file))
        std::exit(1);
    std::fflush(file);
    TSeedBytes bytes(size_t(std::ftell(file)));
    std::rewind(file);
    // Unlike in Saved, an empty result is not let through: fread then gives 0 and the program
    // ends, as a square must leave some bytes.
    if (std::fread(bytes.data(), bytes.size(), 1, file) != 1)
        std::exit(1);
    std::fclose(file);
    Seed("EditorPolygon", "square.bin", bytes);
    TSeedBytes huge(12, 0);
    // The first four bytes become ff ff ff 7f and eight zero bytes follow. A reader that takes the
    // first word as a count finds over two thousand million points announced and next to no data.
    PutLE32(huge.data(), 0x7fffffff);
    Seed("EditorPolygon", "huge-count.bin", huge);
    SeedText("StatementReader", "prop_tmpl.dat", SamplePropertyTemplatesText());
    SeedText("StatementReader", "editor.dat", SampleEditorDataText());
    // Holds an unclosed quote, a number that runs into letters, a lone minus, an empty quoted
    // text, a comment behind a tab and a line ending with a carriage return.
    SeedText("StatementReader", "quotes.txt", "name \"open\nsize 12abc -\nname \"\"\n\t// note\nflag\r\n");
    // The value is 5000 characters long, to go past a line buffer of ordinary size; the short line
    // after it shows whether reading finds its place again.
    SeedText("StatementReader", "long-line.txt", "name " + std::string(5000, 'x') + "\nflag\n");
    SeedText("TerrainRules", "editor.dat", SampleEditorDataText());
    // Mixes indices that are negative or very large with signs that have no digits, and starts
    // terrain b while terrain a was never closed by an enddef.
    SeedText("TerrainRules", "odd-numbers.dat",
             "startdef terrain a\ntransition a\nsystem 1\ntile base pind 99999 cind -5 prob 3\n"
             "tile transition sys 15 pind 2 cind 32767 prob -\nstartdef terrain b\ntransition a\nendsection terrain\n"
             "startdef accessory x\nremoveoffset\ntile 5 -3 -4 1\ntile 6 + 7 2147483647 0 0\nsize -1 5\n"
             "object 1 2 -3\nenddef accessory\nendsection accessories\n");
    SeedText("WallRules", "editor.dat", SampleEditorDataText());
    CTemplateStore templates;
    FillSampleTemplates(templates);
    // Both forms are written to the working folder and read back from there, so the text and the
    // binary seed describe the same templates.
    if (!templates.Save("seed-templates.000") || !templates.ExportText("seed-templates.dat"))
        std::exit(1);
    Seed("TemplateStore", "sample.000", FileBytes(fs::current_path() / "seed-templates.000"));
    Seed("TemplateStore", "sample.dat", FileBytes(fs::current_path() / "seed-templates.dat"));
    // Places objects by words and relative to other objects, uses the number 3 for two objects of
    // one definition, and closes the edge rules by the end of their section alone.
    SeedText("WallRules", "relative.dat",
             "startsection metaobjects\ngroup g\nstartdef metaobject ATTACH a\nplacement on 3\n"
             "object 1 front center Y center on 0\nobject 2 top 5 -5 on 1\ntype key\nenddef metaobject\n"
             "startdef metaobject WALL w\nsize 64 8\nobject 3 0 0 0\nobject 3 right X 0 0 on 1\n"
             "enddef metaobject\nendsection metaobjects\nstartsection edgerules\nstartdef edgerules g\n"
             "case 0a\nedge left inside w\nedge base outside a\nendsection edgerules\n");
}

// Messages are dropped; StorySeeds learns of a failed compile from what Compile returns.
void SeedZandreError(const char*) {}

void StorySeeds(const fs::path& sample)
{
    Seed("Story", "story.kel", FileBytes(sample / "storyeditor" / "story.kel"));
    Seed("Story", "nostory.kel", FileBytes(sample / "storyeditor" / "nostory.kel"));
    SeedText("Story", "fuzzstory.kel", kFuzzStoryText);
    // The four backslashes of the import are two in the file, where the story text writes an
    // escaped backslash of its own. The rest covers constants, aliases, conditions, a query with a
    // result, a loop and an early return.
    SeedText("Story", "calls.kel",
             "import \"storyeditor\\\\symbols.txt\"\nconst LIMIT = 3\nvar d = 0\nalias Say = 12:9\n"
             "on 4:13 (npc, seen) where npc == NPC_Guard once {\n  call Say(\"hi\")\n}\n"
             "on 12:6 (name) where name == \"bell\" {\n"
             "  if query 13:1(NPC_Guard, NPC_Hero) -> (d) and d < 200 { call 4:1(NPC_Guard, 3) } else { return }\n"
             "  while d < LIMIT { d = d + 1 }\n}\n");

    // The state of the harness's story after a few events.
    FuzzWriteFile(kFuzzStoryPath, reinterpret_cast<const uint8_t*>(kFuzzStoryText), std::strlen(kFuzzStoryText));
    TZandreInitFunction functions;
    functions.makeId = MakeZandreFunctionId;
    functions.error = SeedZandreError;
    // The functions are registered before the story is compiled, and the game is initialised
    // before an event is sent; a failure of the compile or the initialisation ends the program.
    Zandre.RegisterKELFunctions(functions);
    if (!Zandre.Compile(kFuzzStoryPath, "r") || !Zandre.InitGame())
        std::exit(1);
    // Taken before the first event, so this is the untouched counterpart of fired.000. The picking
    // bytes of this folder are 0 for the story, 1 for the timers and 2 for the counters.
    Seed("StorySave", "fresh.000", Picked(0, Written("fresh.000", [](const char* p) { return Zandre.Save(p); })));
    CZanArgumentDesc game;
    game.Add(TZanArgument::Int(1));
    Zandre.Event(ZandreEventId(kZanGame, 1), game);
    CZanArgumentDesc bell;
    bell.Add(TZanArgument::String("bell"));
    Zandre.Event(ZandreEventId(kZanGame, 6), bell);
    Seed("StorySave", "fired.000", Picked(0, Written("fired.000", [](const char* p) { return Zandre.Save(p); })));
    Zandre.Reset();
    g_ZanTimers.Add("sentry_bell", 8);
    g_ZanTimers.Add("dawn", 0);
    // A timer without a name joins a running one and one at zero, so the saved list also holds
    // these edge cases.
    g_ZanTimers.Add(nullptr, 3);
    Seed("StorySave", "timers.bin", Picked(1, Saved([](TSaveStream& s) { g_ZanTimers.Save(s); })));
    g_ZanCounters.Set("bells", 3);
    g_ZanCounters.Set("patrols", -7);
    Seed("StorySave", "counters.bin", Picked(2, Saved([](TSaveStream& s) { g_ZanCounters.Save(s); })));
    // Timers and counters are global to the process, so they are emptied again once their seeds
    // are written.
    g_ZanTimers.Clear();
    g_ZanCounters.Clear();
}

void DialogSeeds()
{
    SeedText("Dialog", "dialogs.txt", SampleDialogText());
    // Node a has a plain answer, one with conditions on two flags and one that ends the talk; node
    // c has no content at all.
    SeedText("Dialog", "gate.txt",
             "dialog 12 start a\nnode a answer \"Welcome, traveller.\" voice \"d12_a\" set 40\n"
             "  ask \"Who are you?\" -> b\n  ask \"Any work?\" if 40 ifnot 42 -> c\n  ask \"Farewell.\" -> end\n"
             "node b answer \"I keep the gate.\" clear 40\n  ask \"Back.\" -> a\nnode c\n");
    CKelDialogSystem dialogs;
    if (!dialogs.LoadText(SampleDialogText(), "sample"))
        std::exit(1);
    Seed("DialogSave", "empty.000", Picked(0, Written("empty.000", [&](const char* p) { return dialogs.Save(p); })));
    // Besides two ordinary flags, a negative number and a large one (1 << 20 = 1048576) are set,
    // so the saved flags are not confined to a small range.
    for (int32_t flag : {7, 40, -3, 1 << 20})
        dialogs.EventChanged(flag, 1);
    Seed("DialogSave", "flags.000", Picked(0, Written("flags.000", [&](const char* p) { return dialogs.Save(p); })));
    CDialogLogMan log;
    Seed("DialogSave", "empty-log.bin", Picked(1, Saved([&](TSaveStream& s) { log.Save(s); })));
    log.AddLine(u"Well met, stranger.", 1);
    log.AddLine(u"What lies below?", 0);
    // Starts a second conversation, so the log holds two lines before the break and one after it.
    log.BeginConversation()->state = 2;
    log.AddLine(u"Old water, and older stones.", 2);
    Seed("DialogSave", "log.bin", Picked(1, Saved([&](TSaveStream& s) { log.Save(s); })));
}

void MonologueSeeds()
{
    // The zero byte is made by count because a std::string built from the literal "\0" would be
    // empty, and the text would lose its picking byte.
    SeedText("Monologue", "mono.dat", std::string(1, '\0') + SampleMonologueText());
    SeedText("Monologue", "lines.dat",
             std::string(1, '\0') +
                 "new message Walk\ndescription \"A walk\"\nset lock\nset event Walked\nwav walk_1\n"
                 "say time 20 text \"One\"\nface Hero\nlook Hero Hero\nscrying 3\nsay time 30 text \"Two\" index 2\n");
    // The name FuzzOne and its two lines match the male text built into the harness, so this
    // female text finds a monologue to go with.
    SeedText("Monologue", "female.dat",
             std::string(1, '\1') + "new message FuzzOne\nsay time 40 text \"Eins\"\nsay time 40 text \"Zwei\"\n");
    CMonologues monologues;
    FuzzWriteFile("dat\\seedmono.dat", reinterpret_cast<const uint8_t*>(SampleMonologueText()),
                  std::strlen(SampleMonologueText()));
    // The binary seed is made from the sample text: loaded here as a male file, then written by
    // SaveBinary below.
    monologues.Load("dat\\seedmono.dat", false);
    Seed("Monologue", "mono.bin",
         Picked(2, Written("dat\\seedmono.bin", [&](const char* p) { return monologues.SaveBinary(p); })));
}

void SoundSeeds(const fs::path& sample)
{
    Seed("Sound", "nsound.dat", Picked(0, FileBytes(sample / "sound" / "nsound.dat")));
    Seed("Sound", "music.dat", Picked(1, FileBytes(sample / "sound" / "music.dat")));
    // Two presets, the second named for two regions.
    TSeedBytes reverbs;
    // Lowest byte first, whatever the machine: 300 is stored as 2C 01 00 00.
    const auto word = [&](int32_t value) {
        for (int i = 0; i < 4; ++i)
            reverbs.push_back(uint8_t(uint32_t(value) >> (8 * i)));
    };
    // A length word and then the characters, with no closing zero: "cave" is 04 00 00 00 followed
    // by its four letters.
    const auto text = [&](const std::string& value) {
        word(int32_t(value.size()));
        reverbs.insert(reverbs.end(), value.begin(), value.end());
    };
    word(2);
    for (const char* name : {"cave", "hall"}) {
        text(name);
        // Thirteen distinct values, 0 to 1200 in steps of 100, so a value read from the wrong
        // place is easy to notice.
        for (int32_t i = 0; i < 13; ++i)
            word(i * 100);
        // The number of region names that follow the preset: none for "cave", two for "hall". It
        // must agree with the two names written after the loop, which belong to "hall" because it
        // comes last.
        word(name[0] == 'h' ? 2 : 0);
    }
    text("REVERB_Village");
    text("REVERB_Well");
    Seed("Sound", "reverbs.dat", Picked(2, reverbs));
    // The last key has three numbers where the others have four, and no name line after it.
    SeedText("Sound", "steps.lst",
             std::string(1, '\3') + "var GRASS,1\nvar STONE,2\nkey 100,GRASS,0,0\nname steps\\grass.wav\n3d\n"
                                    "key 100,STONE,1,7\nname steps\\stone.wav\nkey 1,2,3\n");
}

void LayoutSeeds(const fs::path& sample)
{
    SeedText("BmgLayout", "keyplate.bmg", SampleKeyPlateLayout());
    SeedText("BmgLayout", "dialogpl.bmg", SampleDialogPlateLayout());
    SeedText("BmgLayout", "diary.bmg", SampleDiaryLayout());
    // These layouts come straight from functions that return text; the ones in the next loop are
    // read from the sample tree, so the sample writers must have run.
    for (const char* file : {"energyplate.bmg", "statuspl.bmg", "research.bmg", "automap.bmg"})
        SeedText("BmgLayout", file, SamplePanelLayout(file));
    for (const char* file : {"inventpl.bmg", "splitpl.bmg", "tradepl.bmg", "shieldpl.bmg", "chatpl.bmg"})
        Seed("BmgLayout", file, FileBytes(sample / "bmg" / file));
}

void PlateFileSeeds(const fs::path& sample)
{
    SeedText("PlateFiles", "statuspl.dat", std::string(1, '\0') + SampleStatusLines());
    uint8_t table[kStatusLayoutBytes] = {};
    // The compiled table is made from the same lines as the text seed, so the two forms describe
    // one layout.
    WriteStatusLayoutBytes(ParseStatusLayout(SampleStatusLines().c_str()), table);
    Seed("PlateFiles", "statuspl.cmp", Picked(1, TSeedBytes(std::begin(table), std::end(table))));
    Seed("PlateFiles", "teleporter.txt", Picked(2, FileBytes(sample / "dat" / "teleporter.txt")));
    g_TeleporterList.Clear();
    // The states come out as 0, 2 and 0. The harness builds its list with the locations 0 to 3, so
    // location 9 is a saved state that finds no teleporter there.
    for (int32_t location : {0, 2, 9}) {
        auto teleporter = std::make_unique<TTeleporter>();
        teleporter->location = location;
        teleporter->state = location % 3;
        g_TeleporterList.Append(std::move(teleporter));
    }
    // The point (49, 49) that the harness looks up falls into the first rectangle, and the last
    // line has no numbers to read.
    SeedText("PlateFiles", "imagemap.txt", std::string(1, '\4') + "10 20 110 80 The well\n0 0 5 5 A corner\nno numbers\n");
    Seed("PlateFiles", "telpstates.000",
         Picked(3, Written("telpstates.000", [](const char* p) { return SaveTeleporterStates(p); })));
    // The list is global, so the three teleporters are taken out again.
    g_TeleporterList.Clear();
}

void DiarySeeds()
{
    CUserNotes notes;
    TUserNote note;
    note.position = PackNotePosition(120, 140);
    note.map = 1;
    note.shown = 1;
    note.key = 4;
    note.author = std::make_unique<std::string>("Hero");
    note.text = std::make_unique<std::string>("The well is dry.");
    note.year = 1999;
    note.day = 31;
    note.month = 11;
    // The same note is added three times with less in it each time: first with author and text,
    // then without an author, then without either, so the packed form also has absent texts.
    notes.Add(kPlayerNotes, note);
    note.author.reset();
    notes.Add(kStoryNotes, note);
    note.text.reset();
    note.month = 12;
    notes.Add(kClueNotes, note);
    const TSeedBytes packed = notes.Pack();
    // The same packed notes serve two picks, since the harness hands them to a different reader
    // for 0 and for 1.
    Seed("Diary", "mapflags.000", Picked(0, packed));
    Seed("Diary", "usernotes.bin", Picked(1, packed));
    SeedText("Diary", "diary_flags.txt", std::string(1, '\2') + "4\n<not defined>\nThe well is dry.\n7\nWell\nA note.\n");
    CQuestLogMan quests;
    if (!quests.ReadTexts(kFuzzQuestText))
        std::exit(1);
    // The changes give the saved log two different quest states and a flag besides.
    quests.SetQuestState(1, 1);
    quests.SetQuestState(101, 2);
    quests.SetQuestFlag(2, 3);
    Seed("Diary", "quest_log.000",
         Picked(3, Written("quest_log.000", [&](const char* p) { return quests.Save(p); })));
    SeedText("Diary", "diary_quests.txt", std::string(1, '\4') + SampleDiaryQuests());
    SeedText("Diary", "diary_monsterlog.txt", std::string(1, '\5') + SampleMonsterLogTexts());
    SeedText("Diary", "npc_thumb_idx.txt", std::string(1, '\6') + SampleThumbnailIndex());
}

void CreditsSeeds()
{
    SeedText("Credits", "credits.txt", SampleCreditsScript());
    const std::string head = "background \"static\\credits.tga\"\noverlay index 0 list 0\n";
    std::string nested = head;
    // The loop runs to the limit inclusive, so one list more than kCreditsMostNesting is opened,
    // and none is closed.
    for (int n = 0; n <= kCreditsMostNesting; ++n)
        nested += "begin list\n";
    SeedText("Credits", "nested.txt", nested);
    // Puts a text and a list into the two halves of a split, with a nested pair of begin and end
    // on either side and a negative position.
    SeedText("Credits", "split.txt",
             head + "begin xsplit percentage 30 left begin text \"a\" newline \"b\" end text\n"
                    "right align right bottom right begin list pause 3 space (0, 8) position -5 end list end xsplit\n");
}

void EffectSeeds()
{
    CExplosionManager explosions;
    // Walking from the first kind to the last relies on the constants being consecutive. The kind
    // also shifts the position by 10, so the explosions do not share one spot.
    for (int32_t kind = kExplosionKindGasoline; kind <= kExplosionKindDamageField; ++kind)
        FuzzGuarded([&] { explosions.CreateExplosion(-1, 10 * kind, 20, 0, kind, 5, 2, 1, -1); });
    FuzzGuarded([&] { explosions.CreateKeyedTrailBomb(4, 500, 600, 8, 12, 40, 3); });
    Seed("EffectSave", "explosions.bin", Picked(0, Saved([&](TSaveStream& s) { explosions.Save(s); })));
    explosions.FreeAll();
    // The list is static and may hold points from elsewhere; it is emptied first so that the seed
    // holds just those added below.
    CPainPointList::Clear();
    // A kind for which no point is made gives null and is passed over. The points are handed to
    // the list and not deleted here.
    for (int32_t kind = 0; kind < 6; ++kind)
        if (CPainPoint* point = MakePainPointOfKind(kind))
            CPainPointList::Add(point);
    Seed("EffectSave", "painpoints.bin", Picked(1, Saved([](TSaveStream& s) { CPainPointList::Save(s); })));
    CPainPointList::Clear();
    CAnimEffectList::Clear();
    for (int32_t kind = kAnimKindLine; kind <= kAnimKindNpc; ++kind)
        if (CAnimEffect* effect = MakeAnimEffectOfKind(kind))
            CAnimEffectList::Add(effect);
    Seed("EffectSave", "animeffects.bin", Picked(2, Saved([](TSaveStream& s) { CAnimEffectList::Save(s); })));
    CAnimEffectList::Clear();
}

// One saved path of every kind, and carried paths one inside the other.
void MotionPathSeeds()
{
    const float start[3] = {1, 2, 3}, end[3] = {50, 60, 70};
    // Three points of three coordinates, which is why the spline below is given the count 3.
    const float points[9] = {0, 0, 0, 5, 5, 5, 9, 1, 2};
    std::vector<std::unique_ptr<CMotionPath>> paths;
    paths.push_back(std::make_unique<CBallisticPath>(1, 2, 3, 4, 5, 6, 7, 8, 9));
    paths.push_back(std::make_unique<COrbitPath>(1, 2, 3, 4, 5, 6, 7, 8));
    paths.push_back(std::make_unique<CFixedPath>(1, 2, 3));
    paths.push_back(std::make_unique<CSeekPointPath>());
    paths.push_back(std::make_unique<CHelixPath>(start, end, 8, 5.0f, 1.0f, 0.5f, 0.25f));
    paths.push_back(std::make_unique<CBraidPath>(start, end, 8, 5.0f, 0.3f, 0.6f, 0.4f, 0.1f));
    auto wobble = std::make_unique<CWobblePath>();
    wobble->Init({1.0f, 2.0f, 3.0f, 0.5f, 0.5f, 4.0f, 4.0f, 0.0f, 0.2f, TPathWord(1), {}, {}});
    paths.push_back(std::move(wobble));
    paths.push_back(std::make_unique<CSplinePath>(3, points, 0, 6));
    paths.push_back(std::make_unique<CAgentOffsetPath>(std::make_shared<COrbitPath>(1, 2, 3, 10, 0, 0, 0.1f, 0), 2,
                                                       0, 0, 0));
    paths.push_back(std::make_unique<CCursorPath>(std::make_shared<CFixedPath>(1, 1, 1)));
    paths.push_back(std::make_unique<CHomingPath>(1, 2, 3, 4, -1));
    paths.push_back(std::make_unique<CSpiralPath>(1, 2, 3, 4, 5, 6, 7));
    // The file is named after the path's type, so a second path of the same type in this list
    // would overwrite the first one's seed.
    for (const std::unique_ptr<CMotionPath>& path : paths)
        Seed("MotionPath", "kind" + std::to_string(path->Type()) + ".bin",
             Saved([&](TSaveStream& s) { path->Save(s); }));
    std::shared_ptr<CMotionPath> nested = std::make_shared<CFixedPath>(1, 1, 1);
    // A fixed path ends up inside three cursor paths, four levels in all, and is saved through the
    // outermost one.
    for (int level = 0; level < 3; ++level)
        nested = std::make_shared<CCursorPath>(nested);
    Seed("MotionPath", "nested.bin", Saved([&](TSaveStream& s) { nested->Save(s); }));
}

} // namespace

// Gives 2 for a wrong call and 1 when the sample tree cannot be written; the seed functions end
// the process themselves on a failure.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    // Must come before FuzzSetUp, which changes the working folder; a relative argument would
    // otherwise be resolved inside the scratch folder.
    g_seedRoot = fs::absolute(argv[1]);
    // Written afresh: no seed of an older build stays.
    std::error_code error;
    // Deletes everything under the folder given, so it must be one that holds nothing but seeds. A
    // folder that does not exist yet is no error.
    fs::remove_all(g_seedRoot, error);
    FuzzSetUp();
    // Taken after FuzzSetUp, so the sample tree lands in the scratch folder and not where the
    // program was started.
    const fs::path sample = fs::current_path() / "sample";
    const std::string folder = sample.string();
    fs::create_directories(sample / "dat");
    fs::create_directories(sample / "bmg");
    // The first writer that fails stops the chain. All of them must succeed before the functions
    // below, several of which read the tree's files.
    if (!WriteSampleSpells(folder.c_str()) || !WriteSampleSpellTables(folder.c_str()) ||
        !WriteSampleEffectScripts(folder.c_str()) || !WriteSampleSkills(folder.c_str()) ||
        !WriteSampleStory(folder.c_str()) || !WriteSampleSounds(folder.c_str()) ||
        !WriteSamplePlateLayouts(folder) || !WriteSamplePanels(folder)) {
        std::fprintf(stderr, "fuzz_seeds: the sample writers failed\n");
        return 1;
    }
    SpellTimingSeeds(sample);
    SpellTableSeeds(sample);
    ScriptSeeds(sample);
    ScriptSaveSeeds();
    SkillSeeds(sample);
    StatisticsSeeds();
    SpellPoolSeeds();
    EditorSeeds();
    StorySeeds(sample);
    DialogSeeds();
    MonologueSeeds();
    SoundSeeds(sample);
    LayoutSeeds(sample);
    PlateFileSeeds(sample);
    DiarySeeds();
    CreditsSeeds();
    EffectSeeds();
    MotionPathSeeds();
    return 0;
}
