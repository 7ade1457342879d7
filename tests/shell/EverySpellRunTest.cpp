// Every spell the sample hero is given, cast in turn in one run of the real
// program on the sample tree with the sample rat beside the hero. The sample
// game is saved once; for each spell a copy of that save has the spell armed
// and priced, as the spell's skill would leave them. The second run, for
// each spell in turn, loads its copy through the load window, right-clicks
// the spell's target, lets the spell run out and saves; then loads that save
// and saves it again at once. Each save must show the cast (the cost paid,
// or what it did to the world), the pool empty again, and the load must
// keep what the cast changed; the hero's statistics come back to those of
// the start once a spell has run out. The lightning and the elemental
// strike kill the rat, whose experience raises the hero a level and gives a
// skill point. The run, in debug mode, may show only the warnings known
// below: no fatal error, no missing file.
#include "ArmedSpellRun.h"
#include "SaveRunSupport.h"
#include "rules/SkillSet.h"
#include "tools/datawriters/SampleDoor.h"
#include "tools/datawriters/SampleLoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace every_spell {

constexpr int32_t kCentreX = playback::kCentreX;
constexpr int32_t kCentreY = playback::kCentreY;

// What a cast leaves in the save besides the emptied pool.
enum class EEffect {
    Paid,      // the hero paid the cost, nothing else to see
    Heals,     // the hero paid and won back the hit points it lost
    KillsRat,  // the rat dies: its experience raises the hero a level
    HurtsRat,  // the hero paid and the rat lost hit points
    Moves,     // the hero paid and stands elsewhere
    OpensDoor, // the hero paid and the door is open
    Summons,   // the hero paid and two rats it summoned stand in the world
};

// One cast: the spell, its cost, where the right click goes, the frames from
// the click to the save (the spell has run out by then) and, for the
// telekinesis, the click that uses the armed spell up.
struct TCast {
    const char* name;
    int32_t type;
    int32_t cost;
    EEffect effect;
    int32_t x, y;
    int frames;
    int32_t useX = -1, useY = -1;
    int useAt = 0;
};
// The rat's hit points in the copies: one strike of the lightning or the
// elemental strike kills it, the freeze and the dragon breath leave it
// alive, whatever the damage rolls.
constexpr int32_t kWeakRat = 5;
constexpr int32_t kSturdyRat = 40;
// The blessing is cast at level 0, where its boosts last 30 seconds, not
// the 45 of the level the sample hero knows it at.
constexpr size_t kSpellLevelsAt = offsetof(TAgentRecord, ClassValues) + offsetof(TClassValues, SpellLevels);
constexpr int kBlessingFrames = 8 + 4 + 30 * 24 + 4 + 20;
// The healing is cast by a hero that lost hit points (its greatest are
// 120).
constexpr int32_t kHurt = 70;

// The rat stands a cell east of the hero, on the screen's middle row.
constexpr int32_t kRatX = 460, kRatY = 275;
// Open sand south-east of the hero, away from the barrels and the chest.
constexpr int32_t kBesideX = kCentreX + 160, kBesideY = kCentreY + 150;
// Bare ground south-west of the house, above the HUD.
constexpr int32_t kGroundX = 300, kGroundY = 460;
// The house's door, as the view centred on the hero shows it.
constexpr int32_t kHeroX = 22 * 64, kHeroY = 22 * 64 + 16;
constexpr int32_t kDoorX = kSampleDoorX + 52 - (kHeroX - kCentreX);
constexpr int32_t kDoorY = kSampleDoorY + 20 - (kHeroY - kCentreY);
// The villager south-east of the hero, any creature for the panic escape.
constexpr int32_t kVillagerX = 460, kVillagerY = 330;
constexpr int32_t kSummonedRats = 2;

// The summoned rats wander once out of hiding, and a wandering agent draws
// from the random table, which puts the written playback out of step: the
// summoning comes last and is saved while the rats still stand.
const TCast kCasts[] = {
    {"blessing", 0, 4, EEffect::Paid, kBesideX, kBesideY, kBlessingFrames},
    {"lightning", 1, 3, EEffect::KillsRat, kRatX, kRatY, 60},
    {"healing", 4, 2, EEffect::Heals, kBesideX, kBesideY, 120},
    {"freeze", 5, 4, EEffect::HurtsRat, kRatX, kRatY, 160},
    {"panic escape", 6, 4, EEffect::Paid, kVillagerX, kVillagerY, 160},
    {"teleport jump", 51, 2, EEffect::Moves, 272, 396, 90},
    {"elemental strike", 62, 4, EEffect::KillsRat, kRatX, kRatY, 60},
    {"dragon breath", 81, 3, EEffect::HurtsRat, kRatX, kRatY, 90},
    {"telekinesis", 8, 2, EEffect::OpensDoor, kGroundX, kGroundY, 40, kDoorX, kDoorY, 17},
    {"summon rats", 19, 4, EEffect::Summons, kCentreX + 64, kCentreY + 96, 40},
};
constexpr int kCastCount = int(std::size(kCasts));

// One cast's part of the run, from its load key: the load runs 10 frames
// on, the click comes 14 on; the save window is given 14 frames; then the
// save is loaded and saved again at once (the save window opened in the
// frame before the load runs), 30 frames.
constexpr int kClickAfterLoad = 14;
constexpr int kSaveFrames = 14;
constexpr int kRoundTripFrames = 30;

// The warnings the run may show, each a line of the error output: those of
// the sample's new game (its game file carries no inventory master, the
// rat is listed in an included file, the ghoul waits off the map); the
// panic escape's end, which plays the casting action the sample hero has no
// pictures for; and the summoning's set-up, whose target record a request
// without a target leaves without a kind.
const char* const kKnownMessages[] = {
    "No inventory master file",
    "New npc Rat being added it dat\\loot.dat",
    "Gorth does not have a starting location",
    "Problem in GetCurrentAnimation() for Hero - trying to get action 5",
    "Target type not implemented in CMS:FillInTarget()",
};

// The texts of the message boxes (warnings and fatal errors) in the error
// output that are not known.
std::vector<std::string> UnknownMessages(const std::string& errors)
{
    static const std::string kBox = "[Message from 'Keltaron'] ";
    std::vector<std::string> unknown;
    std::istringstream lines(errors);
    for (std::string line; std::getline(lines, line);) {
        // A sanitizer's report ends the program with an exit code of its
        // own; its summaries are not the program's.
        if (line.rfind(kBox, 0) != 0)
            continue;
        const std::string text = line.substr(kBox.size());
        if (std::find(std::begin(kKnownMessages), std::end(kKnownMessages), text) == std::end(kKnownMessages))
            unknown.push_back(text);
    }
    return unknown;
}

std::string SlotName(char kind, int cast)
{
    return std::string(1, kind) + std::to_string(cast);
}

void AddTyped(std::vector<playback::TPlaybackKey>& keys, int frame, const std::string& text)
{
    for (char c : text)
        keys.push_back({frame++, c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c, 0});
    keys.push_back({frame, playback::kEnter, 0});
}

// Ctrl+F6, the name, Enter, and Enter to the question a running game asks.
void AddLoadOf(std::vector<playback::TPlaybackKey>& keys, int frame, const std::string& name)
{
    keys.push_back({frame, playback::kF6, playback::kCtrl});
    AddTyped(keys, frame + 3, name);
    keys.push_back({frame + 3 + int(name.size()) + 3, playback::kEnter, 0});
}

struct TPlan {
    std::vector<playback::TPlaybackKey> keys;
    std::vector<TMouseState> mouse;
};

TPlan MakePlan()
{
    TPlan plan;
    int frame = 4;
    plan.mouse.resize(size_t(frame), playback::RestingAt(kCentreX, kCentreY));
    for (int i = 0; i < kCastCount; ++i) {
        const TCast& cast = kCasts[size_t(i)];
        AddLoadOf(plan.keys, frame, SlotName('c', i));
        const int click = frame + kClickAfterLoad;
        const int save = click + cast.frames;
        playback::AddSaveKeys(plan.keys, save, SlotName('d', i).c_str());
        const int again = save + kSaveFrames;
        AddLoadOf(plan.keys, again, SlotName('d', i));
        plan.keys.push_back({again + 9, playback::kF5, playback::kCtrl});
        AddTyped(plan.keys, again + 18, SlotName('e', i));
        const int end = again + kRoundTripFrames;
        for (int f = frame; f < end; ++f) {
            TMouseState mouse = playback::RestingAt(cast.x, cast.y);
            mouse.rightClick = f == click ? 1 : 0;
            // What lies under the cursor is looked up in the frame drawn
            // before: the cursor rests on the door a few frames first.
            if (cast.useAt > 0 && f >= click + cast.useAt - 3)
                mouse = f == click + cast.useAt ? playback::ClickAt(cast.useX, cast.useY)
                                                : playback::RestingAt(cast.useX, cast.useY);
            plan.mouse.push_back(mouse);
        }
        frame = end;
    }
    return plan;
}

// Whether every entry of the save's spell pool is free; else the type of
// the first busy one.
bool PoolEmpty(const Bytes& data, int32_t& busyType)
{
    size_t at = armed::AfterTag(data, armed::kMagicTag);
    busyType = -1;
    if (at == 0 || at + 4 > data.size() || Int32At(data, at) != playback::kPoolEntries)
        return false;
    at += 4;
    for (int32_t i = 0; i < playback::kPoolEntries; ++i, at += 8) {
        if (at + 8 > data.size())
            return false;
        busyType = Int32At(data, at + 4);
        if (busyType != -1)
            return false;
    }
    return true;
}

// The saved agents whose record says the hero summoned them.
int32_t SavedHeroSummons(const Bytes& data)
{
    const size_t tagLength = std::strlen(kSavedAgentTag) + 1;
    Bytes tag(4 + tagLength);
    tag[0] = uint8_t(tagLength);
    std::memcpy(tag.data() + 4, kSavedAgentTag, tagLength);
    constexpr size_t kSummonedBy = offsetof(TAgentRecord, ClassValues) + offsetof(TClassValues, SummonedBy);
    int32_t count = 0;
    for (auto at = std::search(data.begin(), data.end(), tag.begin(), tag.end()); at != data.end();
         at = std::search(at + 1, data.end(), tag.begin(), tag.end())) {
        const size_t record = size_t(at - data.begin()) + tag.size() + 4;
        if (record + kSummonedBy + 4 <= data.size() && Int32At(data, record - 4) >= kSavedNpc &&
            Int32At(data, record + kSummonedBy) == 0)
            ++count;
    }
    return count;
}

// Whether the sample door of a save's objects is closed; -1 when it is not
// there.
int DoorClosed(const std::string& slot)
{
    const auto doors =
        playback::RecordsOfType(playback::ReadSavedObjects("savegames/" + slot + "/objects.x0"), kSampleDoorType);
    return doors.size() == 1 ? (HasSemantic(doors[0].semantics, kSemClosed) ? 1 : 0) : -1;
}

// Where the hero's statistics lie in a save, and what they hold.
struct THeroStatistics {
    size_t from = 0, to = 0;
    CCharacterStatistics statistics;
};

bool ReadHeroStatistics(const std::string& path, THeroStatistics& hero)
{
    const size_t at = playback::FirstSavedAgent(ReadBinaryFile(path));
    FILE* file = at ? std::fopen(path.c_str(), "rb") : nullptr;
    if (!file)
        return false;
    hero.from = at + 4 + size_t(kPartyRecordBytes);
    std::fseek(file, long(hero.from), SEEK_SET);
    TSaveStream stream;
    stream.SetFile(file);
    hero.statistics.Load(stream);
    hero.to = size_t(std::ftell(file));
    std::fclose(file);
    return hero.to > hero.from;
}

// The statistics as the save writes them.
Bytes StatisticsBytes(const CCharacterStatistics& statistics)
{
    FILE* file = std::fopen("statistics.bytes", "wb");
    if (!file)
        return {};
    TSaveStream stream;
    stream.SetFile(file);
    statistics.Save(stream);
    std::fclose(file);
    return ReadBinaryFile("statistics.bytes");
}

// The statistics' fixed record without the boost list's size and capacity.
Bytes StatisticsRecord(const CCharacterStatistics& statistics)
{
    Bytes bytes = StatisticsBytes(statistics);
    bytes.resize(size_t(kCharacterStatisticsRecordBytes));
    std::fill(bytes.begin() + kStatisticsRecordBytes - 8, bytes.begin() + kStatisticsRecordBytes, 0);
    return bytes;
}

// "" when the bytes are the same, else where they first differ.
std::string FirstDifference(const Bytes& saved, const Bytes& expected)
{
    if (saved == expected)
        return "";
    size_t at = 0;
    while (at < saved.size() && at < expected.size() && saved[at] == expected[at])
        ++at;
    return "sizes " + std::to_string(saved.size()) + " and " + std::to_string(expected.size()) +
           ", first difference at byte " + std::to_string(at);
}

// The saved rat's current and greatest hit points set to `hp`.
void SetRatHitPoints(Bytes& data, int32_t hp)
{
    const size_t record = playback::SavedNpcRecordAt(data, kSampleRatName);
    ASSERT_GT(record, 0u);
    const size_t from = record + size_t(kNpcRecordBytes);
    WriteBinaryFile("rat.bytes", Bytes(data.begin() + long(from), data.end()));
    FILE* file = std::fopen("rat.bytes", "rb");
    ASSERT_NE(file, nullptr);
    TSaveStream in;
    in.SetFile(file);
    CMonsterStatistics statistics;
    statistics.Load(in);
    const size_t size = size_t(std::ftell(file));
    std::fclose(file);
    statistics.Hp = statistics.BaseHp = statistics.MaxHitpoints = statistics.BaseMaxHitpoints = hp;
    file = std::fopen("rat.bytes", "wb");
    ASSERT_NE(file, nullptr);
    TSaveStream out;
    out.SetFile(file);
    statistics.Save(out);
    std::fclose(file);
    const Bytes written = ReadBinaryFile("rat.bytes");
    ASSERT_EQ(written.size(), size);
    std::copy(written.begin(), written.end(), data.begin() + long(from));
}

// The copies of the first save, one a cast, each with its spell armed and
// priced.
void WriteCopies(const std::string& first)
{
    const Bytes saved = ReadBinaryFile(first);
    const size_t magic = armed::SavedHeroMagic(first);
    ASSERT_GT(magic, 0u);
    const size_t costs = armed::SavedManaCosts(saved);
    ASSERT_GT(costs, 0u);
    for (int i = 0; i < kCastCount; ++i) {
        const TCast& cast = kCasts[size_t(i)];
        const std::string folder = "savegames/" + SlotName('c', i);
        std::filesystem::create_directories(folder);
        for (const auto& entry : std::filesystem::directory_iterator("savegames/m1"))
            std::filesystem::copy_file(entry.path(), folder + "/" + entry.path().filename().string(),
                                       std::filesystem::copy_options::overwrite_existing);
        Bytes copy = saved;
        PutLE32(&copy[magic + 8], cast.type);
        PutLE32(&copy[costs + 4 * size_t(cast.type)], cast.cost);
        if (cast.type == kSampleHeroSpell) {
            const size_t hero = playback::FirstSavedAgent(copy);
            ASSERT_GT(hero, 0u);
            ASSERT_EQ(copy[hero + 4 + kSpellLevelsAt + size_t(cast.type)], kSampleHeroSpellLevel);
            copy[hero + 4 + kSpellLevelsAt + size_t(cast.type)] = 0;
        }
        if (cast.effect == EEffect::KillsRat || cast.effect == EEffect::HurtsRat)
            SetRatHitPoints(copy, cast.effect == EEffect::KillsRat ? kWeakRat : kSturdyRat);
        if (cast.effect == EEffect::Heals) {
            THeroStatistics hero;
            ASSERT_TRUE(ReadHeroStatistics(first, hero));
            hero.statistics.Hp -= kHurt;
            hero.statistics.BaseHp -= kHurt;
            const Bytes hurt = StatisticsBytes(hero.statistics);
            ASSERT_EQ(hurt.size(), hero.to - hero.from);
            std::copy(hurt.begin(), hurt.end(), copy.begin() + long(hero.from));
        }
        armed::WriteBytes(folder + "/data.000", copy);
    }
}

// The skill points of a save's skill set; -1 when it cannot be read.
int32_t SavedSkillPoints(const Bytes& data)
{
    const Bytes block = SavedBlockBytes(data, kBlockSkills);
    if (block.empty())
        return -1;
    WriteBinaryFile("skills.block", block);
    FILE* file = std::fopen("skills.block", "rb");
    if (!file)
        return -1;
    TSaveStream stream;
    stream.SetFile(file);
    CSkillSet saved;
    saved.Load(stream);
    std::fclose(file);
    return saved.skillPoints;
}

// What a save holds of the things the casts change.
struct TCastState {
    int32_t level = 0, experience = 0, skillPoints = 0, mana = 0, hp = 0;
    int32_t x = 0, y = 0;
    uint32_t flags = 0, extraFlags = 0;
    int32_t locked = 0;
    // The hero's magic state: bit 0 while it casts.
    int32_t casting = 0;
    int32_t ratHp = 0;
    uint32_t ratFlags = 0, ratExtraFlags = 0;
    int32_t ratLocked = 0;
    int32_t summons = 0;
    int door = -1;
    bool poolEmpty = false;
    int32_t busyType = -1;

    bool operator==(const TCastState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TCastState& s)
{
    return out << "level " << s.level << ", experience " << s.experience << ", skill points " << s.skillPoints
               << ", mana " << s.mana << ", hp " << s.hp
               << ", at " << s.x << "," << s.y << ", flags " << std::hex << s.flags << " " << s.extraFlags
               << std::dec << ", locked " << s.locked << ", casting " << s.casting << ", rat hp " << s.ratHp
               << ", rat flags " << std::hex << s.ratFlags << " " << s.ratExtraFlags << std::dec << ", rat locked "
               << s.ratLocked << ", summons " << s.summons << ", door closed " << s.door << ", pool "
               << (s.poolEmpty ? "empty" : "busy with type " + std::to_string(s.busyType));
}

bool ReadCastState(const std::string& slot, TCastState& state)
{
    const std::string path = "savegames/" + slot + "/data.000";
    playback::TSavedHero hero;
    if (!playback::ReadSavedHero(path, hero))
        return false;
    const Bytes data = ReadBinaryFile(path);
    state.level = hero.statistics.Level;
    state.experience = hero.statistics.Experience;
    state.skillPoints = SavedSkillPoints(data);
    state.mana = hero.statistics.Mana;
    state.hp = hero.statistics.Hp;
    state.x = hero.agent.X;
    state.y = hero.agent.Y;
    state.flags = hero.agent.StateFlags;
    state.extraFlags = hero.agent.ExtraFlags;
    state.locked = hero.agent.Locked;
    const size_t magic = armed::SavedHeroMagic(path);
    state.casting = magic ? Int32At(data, magic + 4) & 1 : -1;
    state.ratHp = armed::SavedNpcHitPoints(path, kSampleRatName);
    CNpc rat;
    if (playback::ReadSavedNpc(path, kSampleRatName, rat)) {
        state.ratFlags = rat.StateFlags;
        state.ratExtraFlags = rat.ExtraFlags;
        state.ratLocked = rat.Locked;
    }
    state.summons = SavedHeroSummons(data);
    state.door = DoorClosed(slot);
    state.poolEmpty = PoolEmpty(data, state.busyType);
    return true;
}

} // namespace every_spell

TEST_F(ShellTest, TheHeroCastsEverySpellItIsGivenToItsEnd)
{
    using namespace every_spell;
    playback::TSavedHero before;
    armed::SaveArmedSampleGame(m_dir.Path(), 0, 0, before, WriteSampleLoot);
    if (HasFatalFailure())
        return;
    TCastState start;
    ASSERT_TRUE(ReadCastState("m1", start));
    ASSERT_GT(start.ratHp, 0);
    ASSERT_EQ(start.door, 1);
    ASSERT_EQ(start.summons, 0);
    ASSERT_TRUE(start.poolEmpty);
    ASSERT_EQ(start.skillPoints, 0);
    WriteCopies("savegames/m1/data.000");
    if (HasFatalFailure())
        return;
    for (int i = 0; i < kCastCount; ++i) {
        const EEffect effect = kCasts[size_t(i)].effect;
        TCastState copy;
        ASSERT_TRUE(ReadCastState(SlotName('c', i), copy));
        EXPECT_EQ(copy.hp, effect == EEffect::Heals ? start.hp - kHurt : start.hp);
        EXPECT_EQ(copy.ratHp, effect == EEffect::KillsRat   ? kWeakRat
                              : effect == EEffect::HurtsRat ? kSturdyRat
                                                            : start.ratHp);
    }

    const TPlan plan = MakePlan();
    playback::WritePlayback("every.rec", int(plan.mouse.size()), [&](int f) { return plan.mouse[size_t(f)]; },
                            plan.keys);
    WriteImplementation(kHeadlessLibrary);
    // Debug mode lets warnings speak; their boxes go to the error output.
    WriteTextFile("ci.cfg", "width 800\nheight 600\nstartthrough 0\ndebug on\nmacro play\nmacro file every.rec\n");
    ProgramResult result = RunHeadlessProgram(KEL_PROGRAM, {"ci.cfg"}, m_dir.Path(), nullptr, 240, "errors.txt");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);
    std::ifstream errorFile("errors.txt");
    std::stringstream errors;
    errors << errorFile.rdbuf();
    EXPECT_EQ(UnknownMessages(errors.str()), std::vector<std::string>{})
        << "no fatal error, no missing file and no other warning";

    for (int i = 0; i < kCastCount; ++i) {
        const TCast& cast = kCasts[size_t(i)];
        SCOPED_TRACE(cast.name);
        TCastState after, again;
        ASSERT_TRUE(ReadCastState(SlotName('d', i), after)) << "the save after the cast is there";
        ASSERT_TRUE(ReadCastState(SlotName('e', i), again)) << "the save after its load is there";
        EXPECT_TRUE(after.poolEmpty) << "the spell ran out: " << after;
        EXPECT_EQ(again, after) << "the load keeps what the cast changed";
        TCastState copy;
        ASSERT_TRUE(ReadCastState(SlotName('c', i), copy));
        TCastState expected = copy;
        expected.mana = copy.mana - cast.cost;
        switch (cast.effect) {
        case EEffect::Paid:
            break;
        case EEffect::Heals:
            // The sample's healing at level 0 gives back a fifth of the
            // greatest hit points.
            EXPECT_EQ(after.hp, copy.hp + start.hp / 5) << "the healing gave back hit points";
            expected.hp = after.hp;
            break;
        case EEffect::KillsRat:
            // The level gained fills the hero's mana again.
            EXPECT_LE(after.ratHp, 0) << "the rat is dead";
            EXPECT_GT(after.level, start.level) << "the rat's experience raised the hero a level";
            EXPECT_GT(after.experience, start.experience);
            EXPECT_EQ(after.skillPoints, start.skillPoints + after.level - start.level) << "a point a level";
            expected.level = after.level;
            expected.experience = after.experience;
            expected.skillPoints = after.skillPoints;
            expected.mana = after.mana;
            expected.hp = after.hp;
            expected.ratHp = after.ratHp;
            expected.ratFlags = after.ratFlags;
            expected.ratExtraFlags = after.ratExtraFlags;
            expected.ratLocked = after.ratLocked;
            break;
        case EEffect::HurtsRat:
            EXPECT_LT(after.ratHp, copy.ratHp) << "the rat was hurt";
            EXPECT_GT(after.ratHp, 0) << "and lives";
            expected.ratHp = after.ratHp;
            break;
        case EEffect::Moves:
            EXPECT_NE(std::make_pair(after.x, after.y), std::make_pair(start.x, start.y)) << "the hero moved";
            expected.x = after.x;
            expected.y = after.y;
            break;
        case EEffect::OpensDoor:
            expected.door = 0;
            break;
        case EEffect::Summons:
            expected.summons = kSummonedRats;
            break;
        }
        EXPECT_EQ(after, expected) << "the hero paid " << cast.cost << " mana";
        // Whatever the spell raised or lowered on the hero is back: its
        // statistics are those of the start but for what was checked above.
        THeroStatistics first, saved;
        ASSERT_TRUE(ReadHeroStatistics("savegames/m1/data.000", first));
        ASSERT_TRUE(ReadHeroStatistics("savegames/" + SlotName('d', i) + "/data.000", saved));
        if (cast.effect != EEffect::KillsRat) {
            // Stamina comes and goes with time; a boost that ran out keeps
            // its record in the list.
            saved.statistics.Mana = first.statistics.Mana;
            saved.statistics.Stamina = first.statistics.Stamina;
            if (cast.effect == EEffect::Heals) {
                saved.statistics.Hp = first.statistics.Hp;
                saved.statistics.BaseHp = first.statistics.BaseHp;
            }
            EXPECT_EQ(FirstDifference(StatisticsRecord(saved.statistics), StatisticsRecord(first.statistics)), "")
                << "the hero's statistics are those of the start";
        }
    }
}
