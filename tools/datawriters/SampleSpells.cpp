/*
 * Builds the sample spell data as text and writes it under a given folder: the timing table, the
 * effect scripts and the per-level property lists. The data sits in functions that return fixed
 * tables or script text, and three writer functions turn them into files. The writers do not
 * depend on one another and may run in any order. The effect script writer makes its "magic"
 * folder itself, while the other two place their files in "dat" without making that folder here. A
 * false result may leave files already written, or a partial one, on disk.
 */
#include "tools/datawriters/SampleSpells.h"

#include "platform/win32/GamePath.h"
#include "tools/datawriters/PropertyListWriter.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

// The vector is built on the first call and lives until the program ends, so callers may keep the
// reference. Level ranges include their lower end and exclude their upper end, which lets one type
// have several rows without overlap: type 57 at level 49 falls in the row with execute 10, at
// level 50 in the row with execute 20. A new split has to keep the ranges touching like this, or a
// level would match two rows or none.
const std::vector<CSpellTiming>& SampleSpellTimings()
{
    // type, levels [min, max), cast, connect, execute, after
    static const std::vector<CSpellTiming> timings = {
        {22, 0, 100, 12, 0, 6, 0},
        {17, 0, 100, 4, 4, 24, 8},
        {57, 0, 50, 2, 2, 10, 2},
        {57, 50, 100, 2, 2, 20, 2},
        // The hero's blessing: the raised hands held for a short while.
        {0, 0, 100, 8, 4, 16, 4},
        // Freeze: the ice flies for a short while; the hold lasts IceDuration.
        {5, 0, 100, 8, 6, 24, 8},
        // Panic escape: the whirl turns for 32 pulses; gone for 48 pulses
        // after the cast, then as long to come back.
        {6, 0, 100, 6, 8, 32, 8},
    };
    return timings;
}

bool WriteSampleSpells(const char* folder)
{
    // The heading passed here names the columns in the order of the values in each row, so a
    // change to that order has to be made in both. The whole text is ready before the file is
    // opened, which leaves a single write to check.
    const std::string text =
        CMagicVisualManager::TimingText(SampleSpellTimings(), "type, levels from and below, cast, connect, execute, after");
    const std::string path = (std::filesystem::path(folder) / "dat" / "magic.dat").string();
    // Binary mode keeps the bytes as they were built; text mode on Windows would turn each newline
    // into two characters. An existing file is emptied by the open.
    FILE* file = GameFopen(path.c_str(), "wb");
    if (!file)
        return false;
    // With an element size of 1, fwrite returns a byte count, so a short write shows as a smaller
    // number. The outcome is kept rather than returned at once, because the file still has to be
    // closed.
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The close stands first so that it runs even after a short write. Its own result counts too,
    // since buffered bytes may reach the disk only now and fail there.
    return std::fclose(file) == 0 && written;
}

// In the Source object t stops at 1 once SpellTime reaches 24; by then the dots have risen 40
// units and turned by 3 radians. Six dots at steps of 1.0472 radians, 60 degrees, close the
// circle, so a different count needs a different step. One fade value feeds both the dots and the
// torch light, which keeps them on the same curve. The Target object asks for "Halo" in
// "bless.sl", so these names have to agree with SampleBlessSpriteList and with the file table in
// WriteSampleEffectScripts.
const char* SampleBlessScript()
{
    // The adjacent literals join into one string, so each piece carries its own newline; without
    // it two script lines would run together. The caller gets a pointer to static text and must
    // not free it.
    return "{ The blessing: golden dots circle up around the caster under a torch light,\n"
           "  and a twinkling star and a rippling halo stand over each blessed target. }\n"
           "name \"Bless Source\"\n"
           "begin\n"
           "  t := min((SpellTime / 24), 1);\n"
           "  fade := spline5(0, 1, 1, 0.6, 0, t);\n"
           "  i := 0;\n"
           "  while (i < 6) do begin\n"
           "    angle := ((i * 1.0472) + (t * 3));\n"
           "    DrawDot((SourceX + (cos(angle) * 24)), (SourceY + (t * 40)), (SourceZ + (sin(angle) * 24)), 6,\n"
           "            fade, (fade * 0.8), 0.2, 1);\n"
           "    i := (i + 1);\n"
           "  end\n"
           "  EmitLight(\"Torch\", SourceX, SourceY, SourceZ, fade, 100);\n"
           "end\n"
           "name \"Bless Target\"\n"
           "begin\n"
           "  glow := delay((0.6 + (rand() * 0.4)), 4);\n"
           "  DrawStar(TargetX, (TargetY + 30), TargetZ, (16 * glow), 1, 0.9, 0.4, 0.5, 0.5, 0);\n"
           "  EmitSpriteList(\"bless.sl\", \"Halo\", TargetX, TargetY, TargetZ, 1);\n"
           "end\n";
}

// The prefab is placed relative to the point where it is emitted: half its width to the side
// centres it, and its full height lifts it to stand there. A picture 64 wide and 80 high gets xpos
// -32 and ypos -80. The three colour factors stay at or below 0.5, which makes the halo faint,
// with little blue so that it looks golden.
const char* SampleBlessSpriteList()
{
    return "{ The halo: the portal's ripples, faint and golden, standing on the target. }\n"
           "name \"Halo\"\n"
           "begin list\n"
           "  begin prefab index 0 bpp8\n"
           "    xpos := (0 - (Width / 2)); ypos := (0 - Height);\n"
           "    red := 0.5; green := 0.4; blue := 0.1;\n"
           "  end prefab\n"
           "end list\n";
}

// The radius grows by 6 for each unit of SpellTime while fade falls, so at 31 the ring is 186 wide
// from its centre and fade is 0. The max holds it there, as later times would otherwise give
// negative values. Twelve dots at 0.5236 radians, 30 degrees, fill the ring evenly. The Target
// object only assigns a variable and draws nothing.
const char* SampleProjectileScript()
{
    return "{ The projectiles' visuals. A shockwave: a ring of pale blue dots that\n"
           "  widens from where it stands and fades. }\n"
           "name \"Shockwave Source\"\n"
           "begin\n"
           "  r := (SpellTime * 6);\n"
           "  fade := max((1 - (SpellTime / 31)), 0);\n"
           "  i := 0;\n"
           "  while (i < 12) do begin\n"
           "    angle := (i * 0.5236);\n"
           "    DrawDot((SourceX + (cos(angle) * r)), (SourceY + 8), (SourceZ + (sin(angle) * r)), 8,\n"
           "            (fade * 0.6), (fade * 0.8), fade, 1);\n"
           "    i := (i + 1);\n"
           "  end\n"
           "end\n"
           "name \"Shockwave Target\"\n"
           "seen := SpellTime;\n";
}

// The glow of the Source object runs along its curve until SpellTime is 16, where t stops at 1.
// The Target object sets four stars a quarter turn apart, 1.5708 radians, and raises each by 8
// over the one before: 20, 28, 36 and 44 above the target. All four turn together by 0.1 radians
// per unit of SpellTime, so a full round takes about 63 units.
const char* SampleFreezeScript()
{
    return "{ The freeze: a pale blue glow gathers in the caster's hands, and frost\n"
           "  stars glitter around the frozen target. }\n"
           "name \"Freeze Source\"\n"
           "begin\n"
           "  t := min((SpellTime / 16), 1);\n"
           "  fade := spline5(0, 1, 1, 0.5, 0, t);\n"
           "  DrawDot(SourceX, (SourceY + 36), SourceZ, 10, (fade * 0.5), (fade * 0.8), fade, 1);\n"
           "end\n"
           "name \"Freeze Target\"\n"
           "begin\n"
           "  i := 0;\n"
           "  while (i < 4) do begin\n"
           "    angle := ((i * 1.5708) + (SpellTime * 0.1));\n"
           "    DrawStar((TargetX + (cos(angle) * 16)), ((TargetY + 20) + (i * 8)), (TargetZ + (sin(angle) * 16)),\n"
           "             10, 0.5, 0.8, 1, 0.5, 0.5, 0);\n"
           "    i := (i + 1);\n"
           "  end\n"
           "  DrawDot(TargetX, (TargetY + 30), TargetZ, 24, 0.2, 0.4, 0.6, 1);\n"
           "end\n";
}

// Here t only rises, to 1 at SpellTime 16, and then stays, because the effect has no fixed end to
// fade towards. Three sparks at 2.0944 radians share the circle, which turns once in about 31
// units. Adding i inside the sine gives each spark its own phase, so they bob between 22 and 34
// above the source out of step with each other.
const char* SampleTelekinesisScript()
{
    return "{ The telekinesis: three violet sparks circle the caster's hands, bobbing,\n"
           "  as long as the mouse is armed. }\n"
           "name \"Telekinetic Source\"\n"
           "begin\n"
           "  t := min((SpellTime / 16), 1);\n"
           "  i := 0;\n"
           "  while (i < 3) do begin\n"
           "    angle := ((i * 2.0944) + (SpellTime * 0.2));\n"
           "    DrawDot((SourceX + (cos(angle) * 20)), ((SourceY + 28) + (sin(((SpellTime * 0.15) + i)) * 6)),\n"
           "            (SourceZ + (sin(angle) * 20)), 6, (t * 0.7), (t * 0.3), t, 1);\n"
           "    i := (i + 1);\n"
           "  end\n"
           "end\n"
           "name \"Telekinetic Target\"\n"
           "seen := SpellTime;\n";
}

// Both object names are formed from the spell's name: "Panic" gives "Panic Source" and "Panic
// Target". The name is inserted as it is, so it must not be null, nor hold a double quote or a
// closing brace, which would end the script's string or comment early.
std::string SampleQuietScript(const char* spell)
{
    // The first piece is made a std::string because two plain character pointers cannot be added;
    // every later plus then appends to a string.
    return std::string("{ The ") + spell + " spell's own visual draws it; its scripts add nothing. }\n" +
           "name \"" + spell + " Source\"\n" + "seen := SpellTime;\n" + "name \"" + spell + " Target\"\n" +
           "seen := SpellTime;\n";
}

// Writes nine scripts, five with their own drawing and four quiet ones. The first failure ends the
// run, and the files finished before it remain.
bool WriteSampleEffectScripts(const char* folder)
{
    const std::filesystem::path magic = std::filesystem::path(folder) / "magic";
    // The overload with an error code does not throw. Its value is not looked at: a folder that
    // already exists is no error, and one that could not be made shows as a failed open in the
    // loop.
    std::error_code error;
    std::filesystem::create_directories(magic, error);
    const std::pair<const char*, const char*> files[] = {{"bless.mgc", SampleBlessScript()},
                                                         {"bless.sl", SampleBlessSpriteList()},
                                                         {"projectile.mgc", SampleProjectileScript()},
                                                         {"freeze.mgc", SampleFreezeScript()},
                                                         {"telekin.mgc", SampleTelekinesisScript()}};
    // These four strings need names of their own. The table below keeps only their c_str()
    // pointers, which would dangle if the strings were temporaries, so they have to stay alive and
    // unchanged until the loop is done.
    const std::string lightning = SampleQuietScript("Lightning");
    const std::string healing = SampleQuietScript("Healing");
    const std::string panic = SampleQuietScript("Panic");
    const std::string reappearance = SampleQuietScript("Panic Reappearance");
    const std::pair<const char*, const char*> quiet[] = {{"lightning.mgc", lightning.c_str()},
                                                         {"healing.mgc", healing.c_str()},
                                                         {"panic.mgc", panic.c_str()},
                                                         {"panicapp.mgc", reappearance.c_str()}};
    // Both arrays are copied into one list so that a single loop does the writing and checking.
    // Only pointers are copied, not the texts.
    std::vector<std::pair<const char*, const char*>> all(std::begin(files), std::end(files));
    all.insert(all.end(), std::begin(quiet), std::end(quiet));
    for (const auto& [name, text] : all) {
        FILE* file = GameFopen((magic / name).string().c_str(), "wb");
        if (!file)
            return false;
        // The terminating zero is not counted, so it does not end up in the file.
        const size_t size = std::strlen(text);
        const bool written = std::fwrite(text, 1, size, file) == size;
        // The close comes first in the condition, so the file is closed on every path, including
        // the one that returns false after a short write.
        if (std::fclose(file) != 0 || !written)
            return false;
    }
    return true;
}

// Rows of one spell that stand together share a heading in the written file; a spell that returns
// further down, such as "Polymorph" or "Spikes", gets its heading again. Each row needs five
// values: a sixth would not compile, but a missing one would silently become 0. Values need not
// rise with level: "InvisibilityManaConsumption", "PoisonDamageSpeed" and "FlashStaminaDrain"
// fall, as the cost or delay shrinks.
const std::vector<TSampleSpellTable>& SampleSpellTables()
{
    // Seconds where a table holds a duration, percent where it holds a rate
    // or a chance.
    static const std::vector<TSampleSpellTable> tables = {
        {"Bless", "BlessBoostDuration", {30, 45, 60, 75, 90}},
        {"Bless", "BlessBoostSize", {2, 3, 4, 5, 6}},
        {"Healing", "HealingBoostRate", {20, 35, 50, 65, 80}},
        {"Resurrect", "ResurrectLevel", {20, 35, 50, 65, 80}},
        {"Polymorph", "PolymorphResistanceLevel", {20, 30, 40, 50, 60}},
        {"Polymorph", "PolymorphDuration", {10, 15, 20, 25, 30}},
        {"Banish", "BanishDamageTable", {20, 40, 60, 80, 100}},
        {"Banish", "BanishChanceTable", {20, 30, 40, 50, 60}},
        {"Freeze", "IceDuration", {4, 6, 8, 10, 12}},
        {"Freeze", "IceDamage", {5, 10, 15, 20, 25}},
        {"Freeze", "IceResistance", {20, 30, 40, 50, 60}},
        {"Shields", "ShieldHitpoints", {20, 40, 60, 80, 100}},
        {"Shields", "MagicShieldHitpoints", {20, 40, 60, 80, 100}},
        {"Drain life", "VampireDrainRate", {10, 15, 20, 25, 30}},
        {"Fear", "FearDuration", {5, 7, 9, 11, 13}},
        {"Fear", "FearSpiritualResistance", {20, 30, 40, 50, 60}},
        {"Fear", "FearResistanceDrain", {5, 10, 15, 20, 25}},
        {"Backstab", "BackStabChanceTable", {10, 20, 30, 40, 50}},
        {"Curse", "CurseOffenseLost", {5, 10, 15, 20, 25}},
        {"Curse", "CurseDefenseLost", {5, 10, 15, 20, 25}},
        {"Curse", "CurseResistanceLost", {5, 10, 15, 20, 25}},
        {"Curse", "CurseDuration", {20, 30, 40, 50, 60}},
        {"Blind", "BlindSightLost", {2, 3, 4, 5, 6}},
        {"Blind", "BlindDuration", {10, 15, 20, 25, 30}},
        {"Spikes", "SpikesAmount", {4, 5, 6, 7, 8}},
        {"Cage", "CageDuration", {5, 7, 9, 11, 13}},
        {"Cage", "CageResistance", {20, 30, 40, 50, 60}},
        {"Explode", "ExplodeDamage", {20, 35, 50, 65, 80}},
        {"Explode", "ExplodeResistance", {20, 30, 40, 50, 60}},
        {"Discs of death", "DiscsDamage", {10, 15, 20, 25, 30}},
        {"Hardened wall", "HardenedWallResistance", {20, 30, 40, 50, 60}},
        {"Polymorph", "PolymorphBaseDamage", {5, 10, 15, 20, 25}},
        {"Polymorph", "PolymorphRandomDamage", {5, 5, 10, 10, 15}},
        {"Summon rats", "RatsAmount", {2, 3, 4, 5, 6}},
        {"Summon rats", "RatsHitpoints", {5, 8, 11, 14, 17}},
        {"Meteor strike", "MeteorStrikeDamage", {20, 30, 40, 50, 60}},
        {"Meteor strike", "MeteorStrikeRandomDamage", {10, 10, 15, 15, 20}},
        {"Sparks", "SparksDamage", {4, 6, 8, 10, 12}},
        {"Sparks", "SparksRandomDamage", {4, 4, 6, 6, 8}},
        {"Lightning", "LightningDamage", {10, 15, 20, 25, 30}},
        {"Lightning", "LightningRandomDamage", {5, 5, 10, 10, 15}},
        {"Elemental strike", "ElementalStrikeDamage", {15, 20, 25, 30, 35}},
        {"Elemental strike", "ElementalStrikeRandomDamage", {5, 5, 10, 10, 15}},
        {"Wall of smoke", "WallOfSmokeDuration", {10, 15, 20, 25, 30}},
        {"Wall of smoke", "WallOfSmokeDamage", {2, 3, 4, 5, 6}},
        {"Wall of smoke", "WallOfSmokeRandomDamage", {2, 2, 3, 3, 4}},
        {"Meteor shower", "MeteorShowerDamage", {15, 20, 25, 30, 35}},
        {"Meteor shower", "MeteorShowerRandomDamage", {10, 10, 15, 15, 20}},
        {"Poison clouds", "PoisonCloudAmount", {1, 2, 2, 3, 4}},
        {"Poison clouds", "PoisonCloudDamage", {2, 3, 4, 5, 6}},
        {"Poison clouds", "PoisonCloudRandomDamage", {2, 2, 3, 3, 4}},
        {"Strength", "StrengthDuration", {30, 45, 60, 75, 90}},
        {"Strength", "StrengthBoost", {2, 3, 4, 5, 6}},
        {"Invisibility", "InvisibilityManaConsumption", {3, 3, 2, 2, 1}},
        {"Charm", "CharmDuration", {15, 20, 25, 30, 35}},
        {"Charm", "CharmResistance", {20, 30, 40, 50, 60}},
        {"Invisibility", "TrueSightRange", {4, 5, 6, 7, 8}},
        {"Leadership", "LeadershipLevel", {1, 2, 3, 4, 5}},
        // Fetched the first time a spell needs them.
        {"Wizard eye", "WizardEyeDuration", {10, 15, 20, 25, 30}},
        {"Light of heaven", "LightOfHeavenDuration", {10, 15, 20, 25, 30}},
        {"Light of heaven", "LightOfHeavenBoost", {2, 3, 4, 5, 6}},
        {"Summons", "SkeletonAmount", {1, 2, 2, 3, 3}},
        {"Summons", "SkeletonLevel", {2, 4, 6, 8, 10}},
        {"Summons", "DemonicAideLevel", {5, 8, 11, 14, 17}},
        {"Summons", "SummonedShieldsLevelBoost", {1, 2, 3, 4, 5}},
        {"Hardened wall", "HardenedWallLevel", {2, 4, 6, 8, 10}},
        {"Weapon procs", "FireDamageDamage", {2, 4, 6, 8, 10}},
        {"Weapon procs", "FireDamageRandomDamage", {2, 2, 4, 4, 6}},
        {"Weapon procs", "LightningDamageDamage", {2, 4, 6, 8, 10}},
        {"Weapon procs", "LightningDamageRandomDamage", {2, 2, 4, 4, 6}},
        {"Weapon procs", "PoisonDamageDamage", {1, 2, 3, 4, 5}},
        {"Weapon procs", "PoisonDamageRandomDamage", {1, 1, 2, 2, 3}},
        {"Weapon procs", "PoisonDamageSpeed", {4, 4, 3, 3, 2}},
        {"Weapon procs", "SpiritualDamageDamage", {2, 4, 6, 8, 10}},
        // The name the spiritual damage reads, spelled so.
        {"Weapon procs", "SpirutalDamageRandomDamage", {2, 2, 4, 4, 6}},
        {"Chain lightning", "ChainLightningDamage", {10, 15, 20, 25, 30}},
        {"Chain lightning", "ChainLightningRandomDamage", {5, 5, 10, 10, 15}},
        {"Shapeshift", "ShapeShiftDuration", {30, 45, 60, 75, 90}},
        {"Berserk", "FlashStaminaDrain", {10, 9, 8, 7, 6}},
        {"Mass domination", "BurnDamage", {5, 8, 11, 14, 17}},
        {"Mass domination", "BurnRandomDamage", {3, 3, 5, 5, 7}},
        // The spike field's, as the meteor shower's.
        {"Spikes", "SpikesDamage", {15, 20, 25, 30, 35}},
        {"Spikes", "SpikesRandomDamage", {10, 10, 15, 15, 20}},
        {"Stun", "StunDuration", {2, 3, 4, 5, 6}},
        {"Stun", "StunSpiritualResistance", {20, 30, 40, 50, 60}},
        {"Stun", "StunChance", {10, 15, 20, 25, 30}},
        {"Magic attractor", "MagicAttractorDuration", {10, 15, 20, 25, 30}},
        {"Armed skills", "LockPickLevel", {20, 40, 60, 80, 99}},
        {"Armed skills", "PickPocketLevel", {20, 40, 60, 80, 99}},
        {"Armed skills", "RepairQuality", {20, 40, 60, 80, 100}},
        {"On-hit procs", "FireDamageChance", {10, 15, 20, 25, 30}},
        {"On-hit procs", "LightningDamageChance", {10, 15, 20, 25, 30}},
        {"On-hit procs", "PoisonDamageChance", {10, 15, 20, 25, 30}},
        {"On-hit procs", "DeathblowChance", {2, 4, 6, 8, 10}},
        {"On-hit procs", "DeathblowSpiritualResistance", {10, 20, 30, 40, 50}},
        {"Combat skills", "MimicCost", {50, 60, 70, 80, 90}},
        {"Combat skills", "AccuracyDamageBoost", {1, 2, 3, 4, 5}},
        {"Combat skills", "SwordDamageModifier", {5, 10, 15, 20, 25}},
        {"Combat skills", "MaceDamageModifier", {5, 10, 15, 20, 25}},
        {"Combat skills", "MaceExtraRandomDamage", {2, 2, 3, 3, 4}},
        {"Combat skills", "AxeExtraDamage", {1, 2, 3, 4, 5}},
        {"Combat skills", "AxeExtraRandomDamage", {2, 2, 3, 3, 4}},
        {"Combat skills", "HammerExtraDamage", {1, 2, 3, 4, 5}},
        {"Combat skills", "HammerExtraRandomDamage", {2, 2, 3, 3, 4}},
        {"Combat skills", "SpearExtraDamage", {1, 2, 3, 4, 5}},
        {"Combat skills", "SpearExtraRandomDamage", {2, 2, 3, 3, 4}},
        {"Combat skills", "ShieldBashChance", {10, 15, 20, 25, 30}},
        {"Combat skills", "ShieldBashDamage", {2, 4, 6, 8, 10}},
        {"Combat skills", "IncreasedDamageDamage", {1, 2, 3, 4, 5}},
        {"Combat skills", "IncreasedDamageRandomDamage", {2, 2, 3, 3, 4}},
        {"Combat skills", "IncreasedDefenseArmor", {10, 20, 30, 40, 50}},
        {"Combat skills", "RushChance", {10, 15, 20, 25, 30}},
        {"Combat skills", "RushReverseDamage", {20, 30, 40, 50, 60}},
        {"Combat skills", "BlockArrowsDamageReduction", {20, 30, 40, 50, 60}},
        {"Archery", "SplittingArrowsDamage", {4, 6, 8, 10, 12}},
        {"Archery", "SplittingArrowsRandomDamage", {2, 2, 4, 4, 6}},
        {"Archery", "FrostArrowsDamage", {4, 6, 8, 10, 12}},
        {"Archery", "FrostArrowsRandomDamage", {2, 2, 4, 4, 6}},
        {"Archery", "PoisonedArrowsDamage", {4, 6, 8, 10, 12}},
        {"Archery", "PoisonedArrowsRandomDamage", {2, 2, 4, 4, 6}},
        {"Archery", "PiercingArrowsDamage", {6, 8, 10, 12, 14}},
        {"Archery", "PiercingArrowsRandomDamage", {2, 2, 4, 4, 6}},
        // Tiles of 32 pixels.
        {"Telekinesis", "TelekinesisDistance", {4, 5, 6, 7, 8}},
    };
    return tables;
}

// Walks the tables in their listed order and writes each as a named list of five values, with a
// comment line wherever the spell changes.
bool WriteSampleSpellTables(const char* folder)
{
    const std::string path = (std::filesystem::path(folder) / "dat" / "spellprops.dat").string();
    CPropertyListWriter writer(path.c_str());
    // Holds the spell of the row before. The pointers refer to string literals in the table, so
    // they remain valid from one round to the next.
    const char* spell = "";
    for (const TSampleSpellTable& table : SampleSpellTables()) {
        // Compares the text and not the pointers, since equal literals need not share an address.
        // The two "Bless" rows at the top therefore get one heading between them.
        if (std::string(spell) != table.spell)
            writer.Comment(table.spell);
        spell = table.spell;
        writer.SkillList(table.name, table.bands);
    }
    // The loop does not test the writer, so what Close returns is the result of the whole
    // function.
    return writer.Close();
}
