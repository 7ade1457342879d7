/*
 * Traps are built from text lines, fired by callers, agents or story code, and written to and read
 * from saved games. Load feeds each line to ParseTrap, which keeps the current trap, frame and
 * level between lines, so effects take the values last read before them. Firing picks the effects
 * whose frame equals the trap's and applies them, while Update and HandleMouse reach traps through
 * pairs of region and trap index. Those indexes are positions in the trap array, so a trap must
 * keep its place while triggers or other traps refer to it. Location and region lists have to be
 * loaded before the text, because names are resolved while parsing.
 */
#include "world/TrapManager.h"

#include "core/ByteOrder.h"
#include "core/Error.h"
#include "core/Memory.h"
#include "core/ParseSentence.h"
#include "core/SaveStream.h"
#include "core/StoryEvents.h"
#include "core/Translator.h"
#include "graphics/EffectPixelFormat.h"
#include "platform/win32/GamePath.h"
#include "world/LocationList.h"
#include "world/MapManager.h"
#include "world/RegionSet.h"

#include <cstdlib>
#include <cstring>

CTrapManager* g_TrapManager = nullptr;

namespace {

constexpr int32_t kTrapGrowth = 16;
// Hover calls over a trap's region before its outline starts to show; reveal counts up to this and
// stops.
constexpr int32_t kRevealPulses = 20;
// Length of a fade. The trap's fade runs from -10 up to 0 while the outline appears and from 10
// down to 0 while it goes away.
constexpr int32_t kTrapFadeSteps = 10;
constexpr int32_t kDetectTrapsSkill = 35;
constexpr int32_t kTrapLineSize = 1024;
// Traps that toggle each other in a ring stop here instead of overflowing
// the stack.
constexpr int32_t kMaxFireDepth = 32;
// Fixed part of a saved trap, nine 32-bit words. LoadState uses it as the least size of one trap
// when it checks a count.
constexpr int kTrapRecordSize = 36;
constexpr int kManagerRecordSize = 24;
constexpr int kTriggerRecordSize = 8;

// Nesting of FireFrame calls, shared by all traps, since a chain runs from one trap into another.
int32_t g_fireDepth = 0;

// One effect per line of the file; the table holds what each one adds.
struct TDamageLine {
    const char* pattern;
    int32_t type;
};

// "spîritual" is the file's spelling, in its 8-bit text.
const TDamageLine kDamageLines[] = {
    {"poison damage level #", kTrapPoison},       {"fire damage level #", kTrapFire},
    {"sp\xEEritual damage level #", kTrapSpiritual}, {"lightning damage level #", kTrapLightning},
    {"melee damage amount #", kTrapMelee},
};

// Reverse of kDamageLines for WriteText. A type outside the table is written as melee and so comes
// back as melee.
const char* DamageLineFormat(int32_t type)
{
    switch (type) {
    case kTrapLightning:
        return "lightning damage level %d\n";
    case kTrapFire:
        return "fire damage level %d\n";
    case kTrapPoison:
        return "poison damage level %d\n";
    case kTrapSpiritual:
        // The hex escape ends after EE because the next letter, r, is not a hex digit.
        return "sp\xEEritual damage level %d\n";
    default:
        return "melee damage amount %d\n";
    }
}

// The buffer holds nine words, the size of a trap record, so count must not exceed 9.
void WriteInts(const int32_t* values, int count)
{
    uint8_t bytes[4 * 9];
    for (int n = 0; n < count; ++n)
        PutLE32(bytes + 4 * n, values[n]);
    g_SaveStream.Write(bytes, size_t(4 * count));
}

// Counterpart of WriteInts with the same limit of nine words. A read that does not return 1 is
// treated as a damaged save.
void ReadInts(int32_t* values, int count)
{
    uint8_t bytes[4 * 9] = {};
    if (g_SaveStream.Read(bytes, size_t(4 * count)) != 1)
        FatalError("Damaged save file: the traps cut short");
    for (int n = 0; n < count; ++n)
        values[n] = GetLE32(bytes + 4 * n);
}

} // namespace

// ---- CTrap ---------------------------------------------------------------------------------------

void CTrap::Step()
{
    // One frame has no neighbour to turn to: the code below would go from 0 to -1 and then to
    // frame 1, which does not exist.
    if (frameCount == 1) {
        frame = 0;
        return;
    }
    int32_t next = frame + direction;
    // With three frames, a step from 2 gives 3, which turns into frame 1 going down; a step from 0
    // then gives -1, which turns into frame 1 going up. The end frames are therefore not repeated.
    if (next >= frameCount) {
        direction = -1;
        next = frameCount - 2;
    }
    if (next < 0) {
        direction = 1;
        next = 1;
    }
    frame = next;
}

// Returns 1 when the actor finds the effect, which tells FireFrame to skip it. Only party members
// can find one, and a missing hook counts as not found.
int CTrap::CheckDetection(int32_t actor, const CTrapEffect& effect)
{
    const TTrapSeams& seams = g_TrapSeams;
    TTrapActor who;
    if (actor < 0 || !seams.agent || !seams.agent(actor, &who) || !who.partyMember || !seams.detectTrapsLevel)
        return 0;
    const int32_t level = seams.detectTrapsLevel(actor);
    // A level of -1 means the actor lacks the skill; level 0 is still passed on to the effect.
    if (level < 0 || effect.IsDetected(level) != 1)
        return 0;
    // The text needs a visible agent, but the find counts without it.
    if (who.promoted && who.visualizer && seams.floatText)
        seams.floatText(actor, g_Translator.GetText(10000, 68));
    // A found harm disarms the trap, but not a way to another place: that
    // keeps its teleport, only the harm found is skipped.
    if (!Teleports())
        flags |= kTrapDisarmed;
    return 1;
}

void CTrap::FireFrame(int32_t x, int32_t y, int32_t z, int32_t actor)
{
    if (IsDisarmed() || g_fireDepth >= kMaxFireDepth)
        return;
    ++g_fireDepth;
    // An effect can lead through other traps back to this one and move its frame, so the loop
    // compares with the frame it started on.
    const int32_t current = frame;
    for (size_t n = 0; n < effects.size(); ++n) {
        CTrapEffect& effect = *effects[n];
        if (effect.frame != current)
            continue;
        if (CheckDetection(actor, effect)) {
            // A find that disarmed the trap ends the whole pass, though effects applied earlier in
            // it stand. It has to be a break and not a return, or g_fireDepth would stay one too
            // high.
            if (IsDisarmed())
                break;
            continue;
        }
        // The event is raised once for each effect applied, not once for the frame, and not for
        // effects that were found.
        RaiseTrapEvent(id);
        effect.Apply(x, y, z, actor);
    }
    --g_fireDepth;
}

// Jumps straight to the given frame without a range check and leaves direction as it was, so a
// later Step goes on from there.
void CTrap::Trigger(int32_t newFrame, int32_t x, int32_t y, int32_t z, int32_t actor)
{
    frame = newFrame;
    FireFrame(x, y, z, actor);
}

// Steps before firing: a two-frame trap standing at frame 0 fires frame 1 first, then frame 0. A
// trap with one frame fires the frame it is on.
void CTrap::Fire(int32_t x, int32_t y, int32_t z, int32_t actor)
{
    if (frameCount > 1)
        Step();
    FireFrame(x, y, z, actor);
}

// Door, toggle and break effects count as harmless, and so does a trap without effects. Effects of
// all frames are looked at, not just the current one.
int CTrap::IsHarmless() const
{
    for (const auto& effect : effects)
        if (effect->kind == kTrapTeleportEffect || effect->kind == kTrapDamageEffect ||
            effect->kind == kTrapSpawnEffect)
            return 0;
    return 1;
}

bool CTrap::Teleports() const
{
    for (const auto& effect : effects)
        if (effect->kind == kTrapTeleportEffect)
            return true;
    return false;
}

void CTrap::AddEffect(std::unique_ptr<CTrapEffect> effect)
{
    if (effect)
        effects.push_back(std::move(effect));
}

// The last effect fills the gap, so order is not kept: removing 0 from A, B, C leaves C, B. The
// trap also goes back to frame 0.
void CTrap::RemoveEffect(int32_t n)
{
    if (n < 0 || n >= int32_t(effects.size()))
        return;
    effects[size_t(n)] = std::move(effects.back());
    effects.pop_back();
    frame = 0;
}

// The new effect takes over the place but keeps its own frame and level. With a bad index or a
// null effect the trap stays unchanged, and the effect passed in is destroyed.
void CTrap::ReplaceEffect(int32_t n, std::unique_ptr<CTrapEffect> effect)
{
    if (n >= 0 && n < int32_t(effects.size()) && effect)
        effects[size_t(n)] = std::move(effect);
}

void CTrap::Save()
{
    // The last word stood for the effect array and is kept reserved.
    const int32_t record[9] = {flags, frame, frameCount, int32_t(effects.size()), direction, id, reveal, fade, 0};
    WriteInts(record, 9);
    for (const auto& effect : effects) {
        // The kind goes ahead of the effect's own data because Load must know which class to
        // create before it can read the rest.
        const int32_t kind = effect->kind;
        WriteInts(&kind, 1);
        effect->Save();
    }
}

void CTrap::Load()
{
    int32_t record[9];
    ReadInts(record, 9);
    flags = record[0];
    frame = record[1];
    frameCount = record[2];
    direction = record[4];
    id = record[5];
    reveal = record[6];
    fade = record[7];
    // Old effects go first, so loading into a used trap replaces them instead of adding to them.
    effects.clear();
    // Each effect is at least its kind word.
    g_SaveStream.RequireBytes(record[3] < 0 ? -1 : int64_t(record[3]) * 4, "a trap's effects");
    for (int32_t n = 0; n < record[3]; ++n) {
        int32_t kind = 0;
        ReadInts(&kind, 1);
        std::unique_ptr<CTrapEffect> effect = MakeTrapEffect(kind);
        // An effect of an unknown kind has no known size: the rest of the
        // block cannot be read.
        if (!effect)
            FatalError("Unknown trap effect kind %d in saved game", kind);
        effect->Load();
        effects.push_back(std::move(effect));
    }
}

// ---- CTrapManager --------------------------------------------------------------------------------

CTrapManager::CTrapManager() = default;

// Only the manager that is the global one clears the pointer; destroying another leaves it in
// place.
CTrapManager::~CTrapManager()
{
    if (g_TrapManager == this)
        g_TrapManager = nullptr;
}

// The manager keeps ownership. Each trap is allocated on its own, so the pointer survives growth
// of the array, but not LoadState, which destroys the traps.
CTrap* CTrapManager::Trap(int32_t n) const
{
    if (n < 0 || n >= Count())
        return nullptr;
    return m_traps[size_t(n)].get();
}

// Returns the index of the new trap. With reuse the first empty place is taken, otherwise the trap
// goes to the end; its id is left as the caller set it.
int32_t CTrapManager::AddTrap(std::unique_ptr<CTrap> trap, bool reuse)
{
    if (reuse) {
        for (size_t n = 0; n < m_traps.size(); ++n) {
            if (!m_traps[n]) {
                m_traps[n] = std::move(trap);
                return int32_t(n);
            }
        }
    }
    // Capacity is raised by 16 places at a time, and SaveState writes it into the save record.
    if (m_traps.size() == m_traps.capacity())
        m_traps.reserve(m_traps.size() + kTrapGrowth);
    m_traps.push_back(std::move(trap));
    return Count() - 1;
}

// Resets the trap in place and drops its effects, so its index and its triggers stay valid.
void CTrapManager::ClearTrap(int32_t n)
{
    if (CTrap* trap = Trap(n)) {
        const int32_t id = trap->id;
        *trap = CTrap();
        trap->id = id;
    }
}

// Returns 0 only if there is no such trap. A disarmed trap still takes the new frame and gives 1,
// but fires nothing.
int CTrapManager::TriggerTrap(int32_t n, int32_t frame)
{
    CTrap* trap = Trap(n);
    if (!trap)
        return 0;
    trap->frame = frame;
    if (trap->IsDisarmed())
        return 1;
    // Fires without an actor or a position, so no detection check is made here, unlike in
    // FireFrame.
    for (const auto& effect : trap->effects) {
        if (effect->frame != frame)
            continue;
        RaiseTrapEvent(trap->id);
        effect->Apply(-1, -1, -1, -1);
    }
    return 1;
}

CTrap* CTrapManager::CurrentTrap() const
{
    return Trap(m_parseTrap);
}

// Stamps the effect with the frame and level last parsed. After a rejected trap number there is no
// current trap, and the effect is dropped.
void CTrapManager::AddEffect(std::unique_ptr<CTrapEffect> effect)
{
    CTrap* trap = CurrentTrap();
    if (!trap)
        return;
    effect->frame = m_parseFrame;
    effect->level = m_parseLevel;
    trap->AddEffect(std::move(effect));
}

// Adds to the traps already held and does not clear them. A file that cannot be opened leaves
// everything as it is.
void CTrapManager::Load(const char* fileName)
{
    FILE* file = GameFopen(fileName, "r");
    if (!file)
        return;
    // Takes 1024 characters and the terminator; a longer line arrives in pieces, each parsed and
    // counted as a line of its own.
    char line[kTrapLineSize + 1];
    m_parseFile = fileName;
    m_parseLine = 0;
    while (std::fgets(line, sizeof line, file)) {
        ++m_parseLine;
        // When there is no line end, as on a last line without one, strcspn gives the length and
        // the terminator is just rewritten.
        line[std::strcspn(line, "\r\n")] = 0;
        ParseTrap(line);
    }
    // Only the pointer to the caller's name was kept, so it is put back to the constant before
    // that name can go away.
    m_parseFile = kTrapsFile;
    m_parseLine = 0;
    std::fclose(file);
}

// Each pattern is tried in turn and a line that fits none is ignored. The result is 1 in either
// case.
int CTrapManager::ParseTrap(const char* line)
{
    auto sentence = std::make_unique<TParseSentence>(line, "", true);
    TParseSentence& s = *sentence;
    // Tokens count every word of the line from 0: the number is token 2 in "unlock door 7" and
    // token 0 in "3 frames".
    auto number = [&](int token) { return int32_t(std::atoi(s.tokens[token])); };
    if (s.Match("trap #")) {
        m_parseTrap = number(1);
        // The level starts again at 0 for each trap, while the frame carries over until the next
        // frame line.
        m_parseLevel = 0;
        if (m_parseTrap > kMaxTrapNumber) {
            Warning("%s line %d: trap %d is above the highest trap number %d", m_parseFile, m_parseLine,
                    m_parseTrap, kMaxTrapNumber);
            m_parseTrap = -1;
        }
        if (m_parseTrap >= 0) {
            // Traps may come in any order, so the gap up to the number is filled. On an empty
            // array "trap 3" adds places 0 to 3, raising m_placeholders by 4, and the one now in
            // use takes it down to 3; a following "trap 1" finds its place there and leaves 2.
            while (Count() <= m_parseTrap) {
                auto trap = std::make_unique<CTrap>();
                trap->id = m_parseTrap;
                AddTrap(std::move(trap), false);
                ++m_placeholders;
            }
            --m_placeholders;
        }
    }
    if (s.Match("trap is lever") && CurrentTrap())
        CurrentTrap()->flags |= kTrapLever;
    if (s.Match("frame #"))
        m_parseFrame = number(1);
    if (s.Match("broken") && CurrentTrap())
        CurrentTrap()->flags |= kTrapDisarmed;
    if (s.Match("unlock door #")) {
        auto effect = std::make_unique<CTrapDoorEffect>();
        effect->key = number(2);
        effect->unlock = 1;
        AddEffect(std::move(effect));
    }
    if (s.Match("toggle trap #")) {
        auto effect = std::make_unique<CTrapToggleEffect>();
        effect->target = number(2);
        AddEffect(std::move(effect));
    }
    if (s.Match("teleport to $")) {
        const CLocationList* locations = g_LocationLists[kLocationTraps];
        // The name becomes an index here; without a list or a match no effect is added, and the
        // warning comes only with multiple maps.
        const int32_t location = locations ? locations->Find(s.tokens[2]) : -1;
        if (location >= 0) {
            auto effect = std::make_unique<CTrapTeleportEffect>();
            effect->location = location;
            AddEffect(std::move(effect));
        } else if (g_MapManager.IsMultiMap()) {
            Warning("Location %s is unknown in traps.dat", s.tokens[2]);
        }
    }
    if (s.Match("# frames") && CurrentTrap())
        CurrentTrap()->frameCount = number(0);
    if (s.Match("lock door #")) {
        auto effect = std::make_unique<CTrapDoorEffect>();
        effect->key = number(2);
        effect->unlock = 0;
        AddEffect(std::move(effect));
    }
    if (s.Match("break trap #")) {
        auto effect = std::make_unique<CTrapBreakEffect>();
        effect->target = number(2);
        AddEffect(std::move(effect));
    }
    // In all five patterns the number is the fourth word, hence token 3.
    for (const TDamageLine& damage : kDamageLines) {
        if (!s.Match(damage.pattern))
            continue;
        auto effect = std::make_unique<CTrapDamageEffect>();
        effect->damageType = damage.type;
        effect->value = number(3);
        AddEffect(std::move(effect));
    }
    if (s.Match("region trigger $")) {
        const CRegionSet* regions = g_RegionSets[kRegionTraps];
        const int32_t region = regions ? regions->FindByName(s.tokens[2]) : -1;
        if (region >= 0)
            m_triggers.push_back({region, m_parseTrap});
        else
            Warning("Unknown region %s in region trigger trap", s.tokens[2]);
    }
    if (s.Match("polymorph level # in $")) {
        auto effect = std::make_unique<CTrapSpawnEffect>();
        effect->spellLevel = number(2);
        // An unknown class is kept as -1 and the effect is still added, unlike an unknown teleport
        // location.
        effect->classIndex = g_TrapSeams.findClass ? g_TrapSeams.findClass(s.tokens[4]) : -1;
        AddEffect(std::move(effect));
    }
    if (s.Match("level #"))
        m_parseLevel = number(1);
    return 1;
}

// Writes the lines ParseTrap understands, turning indexes back into names, so the wording here and
// the patterns there must change together.
bool CTrapManager::WriteText(const char* fileName) const
{
    FILE* file = GameFopen(fileName, "w");
    if (!file)
        return false;
    std::fputs("// This file gets written by Keltaron - don't put any comments here.\n"
               "// All comments or entries with syntax errors will be erased!\n\n\n",
               file);
    const CLocationList* locations = g_LocationLists[kLocationTraps];
    const CRegionSet* regions = g_RegionSets[kRegionTraps];
    for (int32_t n = 0; n < Count(); ++n) {
        const CTrap* trap = Trap(n);
        const bool triggered = [&] {
            for (const TTrapTrigger& trigger : m_triggers)
                if (trigger.trap == n)
                    return true;
            return false;
        }();
        // Places that only fill a gap have no effects, no trigger and no lever flag. They are left
        // out, since reading a higher trap number creates them again.
        if (!trap || (trap->effects.empty() && !triggered && !(trap->flags & kTrapLever)))
            continue;
        std::fputs("//////////////////////////////////////////\n", file);
        std::fprintf(file, "trap %d\n", n);
        std::fprintf(file, " %d frames\n\n", trap->frameCount);
        // Everything the reader takes is written, so that an editor save
        // keeps the whole trap.
        if (trap->flags & kTrapLever)
            std::fputs(" trap is lever\n", file);
        if (trap->flags & kTrapDisarmed)
            std::fputs(" broken\n", file);
        for (const TTrapTrigger& trigger : m_triggers)
            if (trigger.trap == n && regions && trigger.region >= 0 && trigger.region < regions->Count())
                std::fprintf(file, " region trigger \"%s\"\n", regions->At(trigger.region).name.c_str());
        // Starts at 0 like the parser's level after a trap line, so a level line is needed only on
        // a change: levels 0, 2, 2, 0 give "level 2" and later "level 0".
        int32_t level = 0;
        for (const auto& effect : trap->effects) {
            if (effect->level != level) {
                std::fprintf(file, " level %d\n", effect->level);
                level = effect->level;
            }
            std::fprintf(file, " frame %d\n", effect->frame);
            switch (effect->kind) {
            case kTrapDoorEffect: {
                const auto& door = static_cast<const CTrapDoorEffect&>(*effect);
                std::fprintf(file, door.unlock == 1 ? "  unlock door %d\n" : "  lock door %d\n", door.key);
                break;
            }
            case kTrapToggleEffect:
                std::fprintf(file, "  toggle trap %d\n", static_cast<const CTrapToggleEffect&>(*effect).target);
                break;
            case kTrapTeleportEffect: {
                const int32_t location = static_cast<const CTrapTeleportEffect&>(*effect).location;
                const char* name = locations && location >= 0 && location < locations->Count()
                                       ? locations->At(location).name.c_str()
                                       : "";
                std::fprintf(file, "  teleport to \"%s\"\n", name);
                break;
            }
            case kTrapBreakEffect:
                std::fprintf(file, "  break trap %d\n", static_cast<const CTrapBreakEffect&>(*effect).target);
                break;
            case kTrapDamageEffect: {
                const auto& damage = static_cast<const CTrapDamageEffect&>(*effect);
                std::fputs("  ", file);
                std::fprintf(file, DamageLineFormat(damage.damageType), damage.value);
                break;
            }
            case kTrapSpawnEffect: {
                const auto& spawn = static_cast<const CTrapSpawnEffect&>(*effect);
                // Without a name the polymorph line is left out, though its frame line has already
                // been written.
                const char* name = g_TrapSeams.className ? g_TrapSeams.className(spawn.classIndex) : nullptr;
                if (name)
                    std::fprintf(file, "  polymorph level %d in \"%s\"\n", spawn.spellLevel, name);
                break;
            }
            default:
                break;
            }
            std::fputs("\n", file);
        }
    }
    // Closing flushes the buffered text, so a write that fails at that point is reported as false.
    return std::fclose(file) == 0;
}

void CTrapManager::Update()
{
    const TTrapSeams& seams = g_TrapSeams;
    if (!seams.activeAgentCount || !seams.activeAgent || !seams.agent)
        return;
    const CRegionSet* regions = g_RegionSets[kRegionTraps];
    const int32_t count = seams.activeAgentCount();
    for (int32_t n = 0; n < count; ++n) {
        const int32_t agent = seams.activeAgent(n);
        TTrapActor who;
        if (agent == -1 || !seams.agent(agent, &who))
            continue;
        // Traps react only to visible, living agents that are in the party or have master 0.
        if (!who.promoted || !who.visualizer || who.dying || !(who.partyMember || who.master == 0))
            continue;
        for (const TTrapTrigger& trigger : m_triggers) {
            CTrap* trap = Trap(trigger.trap);
            if (!trap)
                continue;
            // This runs for each qualifying agent and trigger, so two agents take a fade of 10 to
            // 0 in five updates with one trigger, and with no such agent it stands still. It comes
            // before the disarmed check so that a disarmed trap can finish fading out.
            if (trap->fade > 0)
                --trap->fade;
            else if (trap->fade < 0)
                ++trap->fade;
            if (trap->IsDisarmed() || !regions || !regions->Contains(trigger.region, who.x, who.y, who.map))
                continue;
            trap->Step();
            trap->FireFrame(-1, -1, -1, agent);
            // A region trap fires once, also when several agents stand in the region. The flag is
            // set after firing because FireFrame does nothing for a disarmed trap.
            trap->flags |= kTrapDisarmed;
        }
    }
}

// Returns 1 only when a click disarmed a revealed trap. Hovering returns 0 and just moves the
// reveal forward.
int CTrapManager::HandleMouse(int32_t x, int32_t y, int32_t map, int click)
{
    const CRegionSet* regions = g_RegionSets[kRegionTraps];
    if (!regions)
        return 0;
    for (const TTrapTrigger& trigger : m_triggers) {
        CTrap* trap = Trap(trigger.trap);
        if (!trap || trap->IsDisarmed() || trap->Teleports() || !regions->Contains(trigger.region, x, y, map))
            continue;
        if (click) {
            // A click on a trap not yet fully revealed has no effect on it, and the search goes on
            // to the next trigger.
            if (trap->reveal == kRevealPulses) {
                trap->fade = kTrapFadeSteps;
                trap->flags |= kTrapDisarmed;
                return 1;
            }
        } else if (trap->reveal < kRevealPulses) {
            // The 20th hover call completes the reveal and starts the fade-in at -10. Reveal is
            // not lowered when the pointer leaves, so separate visits add up.
            if (++trap->reveal == kRevealPulses)
                trap->fade = -kTrapFadeSteps;
        }
    }
    return 0;
}

int32_t CTrapManager::OutlineColour(const CTrap& trap, bool is565)
{
    // A disarmed trap stays visible until its fade-out has reached 0.
    if (trap.reveal < kRevealPulses || (trap.IsDisarmed() && trap.fade == 0))
        return -1;
    // Brightness from 0 to 10: a fade of -10 gives 0, -3 gives 7, 0 gives the full 10, and 4 on
    // the way out gives 4.
    int32_t c = trap.fade;
    if (trap.fade == 0)
        c = kTrapFadeSteps;
    else if (trap.fade < 0)
        c = kTrapFadeSteps + trap.fade;
    // Red starts at bit 11 in a 565 pixel and at bit 10 in a 555 pixel, hence the two factors.
    // Brightness 7 gives 14369 or 7201.
    return is565 ? c * 2048 + 33 : c * 1024 + 33;
}

void CTrapManager::DrawRevealedTraps(int32_t viewX, int32_t viewY) const
{
    const CRegionSet* regions = g_RegionSets[kRegionTraps];
    if (!regions)
        return;
    for (const TTrapTrigger& trigger : m_triggers) {
        const CTrap* trap = Trap(trigger.trap);
        if (!trap)
            continue;
        const int32_t colour = OutlineColour(*trap, g_EffectIs565 != 0);
        if (colour >= 0)
            regions->DrawRegionOutline(trigger.region, viewX, viewY, colour);
    }
}

// Writes the six-word record, then the traps in index order, then the triggers. LoadState must
// read in the same order.
void CTrapManager::SaveState() const
{
    const int32_t record[6] = {Count(), int32_t(m_traps.capacity()), 0, 0, int32_t(m_triggers.size()),
                               m_placeholders};
    WriteInts(record, 6);
    for (const auto& trap : m_traps) {
        if (trap) {
            trap->Save();
        } else {
            // An empty place is written as a default trap so that later traps keep their indexes.
            // After loading it is a real trap, no longer a null place.
            CTrap empty;
            empty.Save();
        }
    }
    // Without triggers no array is written, and LoadState likewise stops when the count is 0.
    if (m_triggers.empty())
        return;
    std::vector<uint8_t> bytes(m_triggers.size() * kTriggerRecordSize);
    for (size_t n = 0; n < m_triggers.size(); ++n) {
        PutLE32(&bytes[n * kTriggerRecordSize], m_triggers[n].region);
        PutLE32(&bytes[n * kTriggerRecordSize + 4], m_triggers[n].trap);
    }
    g_SaveStream.WriteArray(bytes.data(), int32_t(m_triggers.size()), kTriggerRecordSize);
}

void CTrapManager::LoadState()
{
    int32_t record[6];
    ReadInts(record, 6);
    m_traps.clear();
    m_triggers.clear();
    const int32_t count = record[0] < 0 ? 0 : record[0];
    // The size is checked before memory is reserved, so a damaged count is caught first: 100 traps
    // need at least 3600 bytes. The product is 64-bit, as a large count would overflow 32 bits.
    g_SaveStream.RequireBytes(int64_t(count) * kTrapRecordSize, "the traps");
    m_traps.reserve(size_t(count));
    for (int32_t n = 0; n < count; ++n) {
        auto trap = std::make_unique<CTrap>();
        trap->Load();
        m_traps.push_back(std::move(trap));
    }
    m_placeholders = record[5];
    if (record[4] <= 0)
        return;
    void* read = nullptr;
    // ReadArray hands over a block that this function must release with MemFree once the pairs are
    // copied out.
    g_SaveStream.ReadArray(&read, record[4], kTriggerRecordSize);
    auto* block = static_cast<uint8_t*>(read);
    for (int32_t n = 0; block && n < record[4]; ++n)
        m_triggers.push_back({GetLE32(block + n * kTriggerRecordSize), GetLE32(block + n * kTriggerRecordSize + 4)});
    MemFree(block);
}

// Creates the global manager on the first call; a later call reads the file into the existing one,
// on top of its traps.
void LoadTraps()
{
    if (!g_TrapManager)
        g_TrapManager = new CTrapManager;
    g_TrapManager->Load(kTrapsFile);
}

// Ties the byte sizes to the word counts passed to WriteInts and ReadInts. A word added to either
// record must be added here, in the writer and in the reader.
static_assert(kTrapRecordSize == 9 * 4 && kManagerRecordSize == 6 * 4);
