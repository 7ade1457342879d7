// Writes the fuzz harnesses' seeds, each reader's in a folder of its own,
// with the game's own writers and the sample tree's data writers; and the
// inputs that once brought a reader down, kept as seeds.
//   fuzz_seeds <folder>
#include "fuzz/FuzzDrawTarget.h"
#include "fuzz/FuzzSupport.h"

#include "core/ByteOrder.h"
#include "rules/SkillSet.h"
#include "rules/Statistics.h"
#include "spellfx/MagicVisualManager.h"
#include "spellfx/ScriptRegistry.h"
#include "spellfx/ScriptRuntime.h"
#include "spells/MagicSemantic.h"
#include "world/EditorPolygon.h"
#include "tools/datawriters/SampleEditorData.h"
#include "tools/datawriters/SampleSkills.h"
#include "tools/datawriters/SampleSpells.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using TSeedBytes = std::vector<uint8_t>;

fs::path g_seedRoot;

void Seed(const char* reader, const std::string& name, const TSeedBytes& bytes)
{
    const fs::path folder = g_seedRoot / reader;
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "fuzz_seeds: cannot write %s/%s\n", reader, name.c_str());
        std::exit(1);
    }
}

void SeedText(const char* reader, const std::string& name, const std::string& text)
{
    Seed(reader, name, TSeedBytes(text.begin(), text.end()));
}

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
    FILE* file = std::tmpfile();
    TSaveStream stream;
    stream.SetFile(file);
    write(stream);
    std::fflush(file);
    TSeedBytes bytes(size_t(std::ftell(file)));
    std::rewind(file);
    if (!bytes.empty() && std::fread(bytes.data(), bytes.size(), 1, file) != 1)
        std::exit(1);
    std::fclose(file);
    return bytes;
}

void SpellTimingSeeds(const fs::path& sample)
{
    Seed("SpellTimingText", "magic.dat", FileBytes(sample / "dat" / "magic.dat"));
    SeedText("SpellTimingText", "empty.dat", "# nothing\n");
    Seed("SpellTimingBytes", "sample.cmp", CMagicVisualManager::TimingBytes(SampleSpellTimings()));
    Seed("SpellTimingBytes", "empty.cmp", CMagicVisualManager::TimingBytes({}));
}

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
    Seed("SpriteList", "bless.sl", FileBytes(sample / "magic" / "bless.sl"));
}

void ScriptSaveSeeds()
{
    static const char kProgram[] = "x := (x + 1);\n";
    FuzzWriteFile(ScriptFilePath("saved.mgc").c_str(), reinterpret_cast<const uint8_t*>(kProgram),
                  std::strlen(kProgram));
    CFuzzDrawTarget target;
    g_ScriptRuntime.SetDrawTarget(&target);
    std::unique_ptr<CScriptInstance> instance = g_ScriptRuntime.CreateInstance("saved.mgc", nullptr);
    if (!instance)
        std::exit(1);
    for (int pulse = 0; pulse < 3; ++pulse) {
        g_ScriptRuntime.RunInstance(*instance, nullptr, nullptr, 0, 0, 0);
        ++instance->localTime;
    }
    Seed("ScriptSave", "running.bin", Saved([&](TSaveStream& s) { instance->Save(s); }));
    g_ScriptRuntime.SetDrawTarget(nullptr);
    g_ScriptRegistry.Free();
}

void SkillSeeds(const fs::path& sample)
{
    Seed("SkillFile", "skills.dat", FileBytes(sample / "dat" / "skills.dat"));
    Seed("SkillFile", "skills.txt", FileBytes(sample / "localizations" / "skills.txt"));
    const std::string definitions = (sample / "dat" / "skills.dat").string();
    CSkillSet set(definitions.c_str());
    Seed("SkillSave", "fresh.bin", Saved([&](TSaveStream& s) { set.Save(s); }));
    for (int32_t i = 0; i < set.SkillCount(); i += 2) {
        set.SkillAt(i)->learnt = 1;
        set.SkillAt(i)->level = 40;
    }
    set.skillPoints = 3;
    Seed("SkillSave", "learnt.bin", Saved([&](TSaveStream& s) { set.Save(s); }));
    // Once wrapped a skill's code and its level sums.
    SeedText("SkillFile", "wild-numbers.dat",
             "new skill Sword\ngrouping 1,2147483647\nmin level 99999999999\nlevel step 2147483647\n");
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
    for (CStatistics* statistics : {static_cast<CStatistics*>(&monster), static_cast<CStatistics*>(&hero)}) {
        int32_t id = 0;
        statistics->AddBoost(1, 5, 100, &id);
        statistics->AddBoost(4, -2, 50, &id);
    }
    TSeedBytes bytes = Saved([&](TSaveStream& s) { monster.Save(s); });
    bytes.insert(bytes.begin(), 0);
    Seed("Statistics", "monster.bin", bytes);
    bytes = Saved([&](TSaveStream& s) { hero.Save(s); });
    bytes.insert(bytes.begin(), 1);
    Seed("Statistics", "character.bin", bytes);
    // Once wrapped the sums of a recompute.
    CCharacterStatistics extreme;
    extreme.BaseMaxStamina = extreme.BaseOffense = INT32_MAX;
    extreme.BaseStrength = extreme.BaseIntelligence = INT32_MIN;
    extreme.AddBoost(kBoostOffense, INT32_MAX, kBoostPermanent, nullptr);
    extreme.AddBoost(kBoostStrength, INT32_MIN, kBoostPermanent, nullptr);
    bytes = Saved([&](TSaveStream& s) { extreme.Save(s); });
    bytes.insert(bytes.begin(), 1);
    Seed("Statistics", "character-extremes.bin", bytes);
}

void SpellPoolSeeds()
{
    CMagicVisualManager visuals;
    CMagicSemantic engine;
    g_MagicVisualManager = &visuals;
    g_MagicSemantic = &engine;
    Seed("SpellPool", "empty.bin", Saved([&](TSaveStream& s) { engine.Save(s); }));
    // Every type cast once without a source or a target, at two levels:
    // what keeps running is saved with its own state.
    for (int32_t type = 0; type < kSpellTypeCount; ++type) {
        for (int32_t level : {10, 90}) {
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
    FuzzGuarded([&] { engine.Update(); });
    Seed("SpellPool", "every-type.bin", Saved([&](TSaveStream& s) { engine.Save(s); }));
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
    if (!file || !square.Save(file))
        std::exit(1);
    std::fflush(file);
    TSeedBytes bytes(size_t(std::ftell(file)));
    std::rewind(file);
    if (std::fread(bytes.data(), bytes.size(), 1, file) != 1)
        std::exit(1);
    std::fclose(file);
    Seed("EditorPolygon", "square.bin", bytes);
    TSeedBytes huge(12, 0);
    PutLE32(huge.data(), 0x7fffffff);
    Seed("EditorPolygon", "huge-count.bin", huge);
    SeedText("StatementReader", "prop_tmpl.dat", SamplePropertyTemplatesText());
    SeedText("StatementReader", "editor.dat", SampleEditorDataText());
    SeedText("StatementReader", "quotes.txt", "name \"open\nsize 12abc -\nname \"\"\n\t// note\nflag\r\n");
    SeedText("StatementReader", "long-line.txt", "name " + std::string(5000, 'x') + "\nflag\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    g_seedRoot = fs::absolute(argv[1]);
    // Written afresh: no seed of an older build stays.
    std::error_code error;
    fs::remove_all(g_seedRoot, error);
    FuzzSetUp();
    const fs::path sample = fs::current_path() / "sample";
    const std::string folder = sample.string();
    fs::create_directories(sample / "dat");
    if (!WriteSampleSpells(folder.c_str()) || !WriteSampleSpellTables(folder.c_str()) ||
        !WriteSampleEffectScripts(folder.c_str()) || !WriteSampleSkills(folder.c_str())) {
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
    return 0;
}
