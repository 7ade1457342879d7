/*
 * Runs three spell types as free functions whose state lives in numbered bytes of the
 * CSpellInstance. Setup prepares those bytes, Begin starts sounds and visuals, and Update counts a
 * life down, its return value asking for another pulse, for End, or reporting the spell finished.
 * Hiding sets a flag on the caster once its delay has run out and ends early when light or
 * daylight exposes it. Light of heaven keeps the ids of its boosts in the instance, so that a
 * later cast can rewrite those boosts instead of adding more. Type 12 asks for End at its first
 * Update.
 */
#include "spells/HidingSpells.h"

#include "agents/Agent.h"
#include "agents/AgentRecord.h"
#include "agents/Visualizer.h"
#include "core/TimeOfDay.h"
#include "core/Translator.h"
#include "graphics/ImageManager.h"
#include "graphics/TextBoxes.h"
#include "rules/Boost.h"
#include "rules/Statistics.h"
#include "spellfx/MagicVisual.h"
#include "spellfx/ScriptedMembers.h"
#include "spellfx/SpawnPatterns.h"
#include "spells/MagicSemantic.h"
#include "spells/SpellTables.h"
#include "spells/SpellTypes.h"
#include "spells/SpellVisualSupport.h"
#include "world/CellManager.h"
#include "world/World.h"

#include <algorithm>
#include <iterator>

namespace {

// Hiding: 1 while the hiding is counted in the engine's special effects.
constexpr int32_t kHidingCountedByte = 68;
// Reaches just past the counted flag: byte 68 plus its 4 bytes.
constexpr int32_t kHidingRequestBytes = 72;
constexpr int32_t kHidingLightRings = 2;
// Both limits belong to the day, so the hour 19 still exposes a hider and 20 does not.
constexpr int32_t kHidingFirstDayHour = 8;
constexpr int32_t kHidingLastDayHour = 19;
// Points from this map y on lie in the covered half of the map.
constexpr int32_t kHidingCoveredY = 0x8000;
// Any one of these bits is enough to make a tile count as inside.
constexpr uint8_t kHidingInsideTileFlags = 0x04 | 0x10 | 0x20;
// Byte 72 plus eight ids of 4 bytes gives 104, so all the ids lie within the request.
constexpr int32_t kLightRequestBytes = kLightFirstBoostByte + 4 * kLightBoosts;
constexpr int32_t kLightPatternList = 2;
constexpr int32_t kLightPatternScale = 1;
constexpr int32_t kLightRowSpacing = 5;
constexpr int32_t kLightOutlineLead = 2;
constexpr int32_t kType12FlagByte = 68;

// The position in the list picks the id slot, so entry i must keep its meaning between a cast and
// its refresh. The six entries here leave the last two slots at 0.
constexpr int32_t kMonsterLightBoosts[] = {kBoostResistanceToLightning, kBoostResistanceToPoison, kBoostResistanceToFire,
                                           kBoostResistanceToSpirit,    kBoostOffense,            kBoostDefense};
constexpr int32_t kPartyLightBoosts[] = {kBoostResistanceToLightning, kBoostResistanceToPoison, kBoostResistanceToFire,
                                         kBoostResistanceToSpirit,    kBoostStrength,           kBoostDexterity,
                                         kBoostMaxStamina,            kBoostIntelligence};
// The party list is the longer one and has to fill the id slots exactly; an added entry would
// write past the bytes kept for the ids.
static_assert(std::size(kPartyLightBoosts) == kLightBoosts);

int32_t& HidingLife(CSpellInstance& instance)
{
    return instance.At(kSpellLifeByte);
}

int32_t& HidingDelay(CSpellInstance& instance)
{
    return instance.At(kSpellDelayByte);
}

// Working state past the caller's request must go into the save with it.
void KeepRequestBytes(CSpellInstance& instance, int32_t bytes)
{
    // words[0] is raised and not lowered: a request of 60 bytes becomes 72 for hiding, while a
    // larger one keeps its size.
    instance.request.words[0] = std::max(instance.request.words[0], bytes);
}

void HidingPlay(CSpellInstance& instance, int32_t variant)
{
    if (instance.owner)
        instance.owner->PlaySpellSound(instance, variant, instance.source);
}

void HidingEndVisualNow(CSpellInstance& instance)
{
    if (CMagicVisual* visual = HeldSpellVisual(instance))
        visual->EndNow();
}

bool Daytime()
{
    // Without a clock the hour is -1, which lies outside the range and counts as night.
    const int32_t hour = g_TimeOfDay ? g_TimeOfDay->m_hour : -1;
    return hour >= kHidingFirstDayHour && hour <= kHidingLastDayHour;
}

bool Outdoors(int32_t x, int32_t y)
{
    // A place without a world or a tile counts as outdoors, so daylight can expose a hider there.
    const TileRecord* tile = g_World ? g_World->TileAt(x, y) : nullptr;
    return !tile || !(tile->flags & kHidingInsideTileFlags);
}

// A light or daylight ends the hiding of an agent at once; true when it did.
bool HidingExposed(CSpellInstance& instance)
{
    CAgent* caster = SpellCaster(instance);
    if (!caster)
        return false;
    int32_t x = caster->TrueX(), y = caster->TrueY();
    // The search may overwrite x and y with the place of the light, which is where the text then
    // appears. Lights are tested before daylight, so only the light's text shows when both apply.
    if (g_CellManager && g_CellManager->FindNearestFlaggedCell(&x, &y, kCellLight, x, y, kHidingLightRings)) {
        g_FloatText.Add(x, y, "%s", g_Translator.GetText(kHidingTextGroup, kHidingLightText));
        return true;
    }
    // Read again because the search above was given the addresses of x and y.
    x = caster->TrueX();
    y = caster->TrueY();
    // All three must hold. In the covered half of the map the hour does not matter, though a
    // nearby light still ends the hiding.
    if (y < kHidingCoveredY && Daytime() && Outdoors(x, y)) {
        // Only the text needs a promoted agent with a visualizer; the exposure counts either way.
        if (caster->IsPromoted())
            if (CVisualizer* visualizer = static_cast<CNpc*>(caster)->m_visualizer.get())
                visualizer->FloatText("%s", g_Translator.GetText(kHidingTextGroup, kHidingDaylightText));
        return true;
    }
    return false;
}

int32_t& LightLife(CSpellInstance& instance)
{
    return instance.At(kSpellLifeByte);
}

int32_t& LightDelay(CSpellInstance& instance)
{
    return instance.At(kSpellDelayByte);
}

bool LightRefresh(CSpellInstance& instance)
{
    return instance.At(kLightRefreshByte) != 0;
}

// The caster's picture sweeps up into the silhouette, which then glows.
void LightSilhouette(CSpellInstance& instance)
{
    const CSpellTarget& source = instance.source;
    CAgent* caster = SpellCaster(instance);
    if (!source.picture || !caster || !caster->IsPromoted() || !g_ImageManager)
        return;
    const CVisualizer* visualizer = static_cast<CNpc*>(caster)->m_visualizer.get();
    const TImageRecord* picture = visualizer ? visualizer->imageData : nullptr;
    // A number the list lacks would end the program in the cache.
    if (!picture || kObjectImageList >= g_ImageManager->ListCount() ||
        kLightSilhouetteImage >= g_ImageManager->GetImageCount(kObjectImageList))
        return;
    // Takes a slot that the ReleaseImage call at the end gives back, also when GetImage yields
    // nothing.
    const int32_t slot = g_ImageManager->RequestImage(kLightSilhouetteImage, kObjectImageList);
    if (const TImageRecord* silhouette = g_ImageManager->GetImage(slot, kObjectImageList)) {
        // Both patterns use this height, 96 above the caster, so the outline appears where the
        // sweep arrives.
        const int32_t rise = source.y + kLightRise;
        const int32_t delay = SpawnSpriteSweepPattern(source.projX, source.projY, source.projZ, source.x, rise, source.z,
                                                      picture, silhouette, kLightSilhouetteAnimation, kLightPatternList,
                                                      kLightPatternScale, kLightRowSpacing, -1);
        // The outline is timed from the value the sweep returned, less 2, so that it overlaps the
        // end of the sweep: 40 would give 38.
        SpawnOutlinePattern(source.x, rise, source.z, silhouette, kLightSilhouetteAnimation, kLightPatternList,
                            kLightPatternScale, kLightRowSpacing, delay - kLightOutlineLead);
    }
    g_ImageManager->ReleaseImage(slot, kObjectImageList, 1);
}

// Monster statistics give resistances, offense and defense; a party
// member's character statistics resistances and attributes.
int32_t LightBaseValue(const CStatistics& statistics, int32_t type)
{
    // The cast gives null for statistics that are not a character's. The attribute cases then
    // yield 0 instead of reading members that do not exist.
    const auto* character = dynamic_cast<const CCharacterStatistics*>(&statistics);
    switch (type) {
    case kBoostResistanceToLightning: return statistics.BaseResistanceToLightning;
    case kBoostResistanceToPoison: return statistics.BaseResistanceToPoison;
    case kBoostResistanceToFire: return statistics.BaseResistanceToFire;
    case kBoostResistanceToSpirit: return statistics.BaseResistanceToSpirit;
    case kBoostOffense: return statistics.BaseOffense;
    case kBoostDefense: return statistics.BaseDefense;
    case kBoostStrength: return character ? character->BaseStrength : 0;
    case kBoostDexterity: return character ? character->BaseDexterity : 0;
    case kBoostMaxStamina: return character ? character->BaseMaxStamina : 0;
    case kBoostIntelligence: return character ? character->BaseIntelligence : 0;
    default: return 0;
    }
}

void LightBoosts(CSpellInstance& instance)
{
    CAgent* caster = SpellCaster(instance);
    CStatistics* statistics = caster ? caster->m_statistics.get() : nullptr;
    if (!statistics)
        return;
    const bool party = (caster->StateFlags & SF_PartyMember) != 0;
    const int32_t percent = SpellTable("LightOfHeavenBoost").At(instance.Level());
    const int32_t duration = SpellTableSeconds("LightOfHeavenDuration", instance.Level());
    for (int32_t i = 0; i < SpellLightOfHeaven::BoostCount(party); ++i) {
        const int32_t type = SpellLightOfHeaven::BoostType(party, i);
        // The percentage is taken from the base value, so a boost already in force does not
        // enlarge the next one. At 20 percent a base offense of 50 gives a boost of 10.
        const int32_t value = SpellPercentOf(percent, LightBaseValue(*statistics, type));
        // A reference into the instance: AddBoost gets its address, so the id stays there for a
        // later cast to copy.
        int32_t& id = instance.At(kLightFirstBoostByte + 4 * i);
        // A refresh changes the boosts whose ids Setup copied from the running light, for the full
        // table duration. A first cast adds new ones for its remaining life.
        if (LightRefresh(instance))
            statistics->ChangeBoost(type, value, duration, id);
        else
            statistics->AddBoost(type, value, LightLife(instance), &id);
    }
}

} // namespace

// ---- Hiding in shadows, type 39

bool SpellHiding::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    StandardSpellSetup(engine, instance);
    KeepRequestBytes(instance, kHidingRequestBytes);
    // At least one pulse: a life of 0 would finish it without its End.
    HidingLife(instance) = std::max(instance.totalFrames, 1);
    // The caster becomes hidden only after the cast and connect phases.
    HidingDelay(instance) = instance.cast + instance.connect;
    // Cleared so that End takes back nothing unless Begin has raised the count.
    instance.At(kHidingCountedByte) = 0;
    return true;
}

void SpellHiding::Begin(CSpellInstance& instance)
{
    if (instance.TargetCount() != 1)
        return;
    const CSpellTarget& target = instance.targets[0];
    // Each entry pairs an animation with a height, added to the target's y.
    for (const auto& [animation, height] : kHidingEffects)
        SpawnOneShotEffect(animation, target.x, target.y + height, target.z);
    StartSpellVisual(instance, new CMagicShadows);
    if (SpellCasterInParty(instance))
        RaiseSpecialEffects(instance, kHidingCountedByte);
    CreateSpellSound(instance);
    HidingPlay(instance, 0);
}

int32_t SpellHiding::Update(CSpellInstance& instance)
{
    int32_t& life = HidingLife(instance);
    if (life == 0)
        return kSpellFinished;
    // Checked before the countdown and from the first pulse on, so light can break the spell even
    // while the caster is still casting.
    if (instance.source.IsNpc() && HidingExposed(instance)) {
        life = 0;
        HidingEndVisualNow(instance);
        return kSpellCallEnd;
    }
    // Tested before the delay: if the life runs out first, the caster is not flagged as hidden on
    // that pulse.
    if (--life == 0)
        return kSpellCallEnd;
    int32_t& delay = HidingDelay(instance);
    // Setting the flag and letting the caster go happen together, once, on the pulse where the
    // delay reaches 0.
    if (delay > 0 && --delay == 0)
        if (CAgent* caster = SpellCaster(instance)) {
            caster->ExtraFlags |= XF_InShadows;
            SpellCastingFinished(instance);
        }
    return kSpellKeepRunning;
}

void SpellHiding::End(CSpellInstance& instance)
{
    // Cleared without asking whether it was set, since the spell may end before the delay has run
    // out.
    if (CAgent* caster = SpellCaster(instance))
        caster->ExtraFlags &= ~uint32_t(XF_InShadows);
    // Counted once, taken back once, though a cancel and an exposure may both
    // end it.
    LowerSpecialEffects(instance, kHidingCountedByte);
    HidingLife(instance) = 0;
    // A delay above 0 means Update has not released the caster yet, so it is done here.
    if (HidingDelay(instance) > 0)
        SpellCastingFinished(instance);
    HidingPlay(instance, 1);
    if (!instance.done)
        EndSpellVisual(instance);
}

void SpellHiding::Save(CSpellInstance& instance, TSaveStream& stream)
{
    SaveSpellVisual(instance, stream);
}

void SpellHiding::Load(CSpellInstance& instance, TSaveStream& stream)
{
    // The visual is made with false, unlike in Begin, and is then filled from the stream. The
    // sound is created anew because Save writes the visual alone.
    LoadSpellVisual(instance, stream, new CMagicShadows(false), "a hiding in shadows");
    CreateSpellSound(instance);
}

// ---- Light of heaven, type 55

int32_t SpellLightOfHeaven::BoostCount(bool party)
{
    return party ? int32_t(std::size(kPartyLightBoosts)) : int32_t(std::size(kMonsterLightBoosts));
}

int32_t SpellLightOfHeaven::BoostType(bool party, int32_t index)
{
    // The index is not checked: callers must keep it below BoostCount for the same party value.
    return party ? kPartyLightBoosts[index] : kMonsterLightBoosts[index];
}

bool SpellLightOfHeaven::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    engine.FillInSource(instance);
    engine.FillInTarget(instance);
    engine.SetTypeHandlers(instance);
    KeepRequestBytes(instance, kLightRequestBytes);
    // The flag and the ids are cleared before the search, so a cast that finds no running light
    // starts without ids.
    instance.At(kLightRefreshByte) = 0;
    for (int32_t i = 0; i < kLightBoosts; ++i)
        instance.At(kLightFirstBoostByte + 4 * i) = 0;
    // A creature in the light already: the running light lasts the new
    // level's duration from now, and this cast rewrites its boosts.
    if (CSpellInstance* running = FindRefreshedSpell(engine, instance, kLightRefreshByte)) {
        const int32_t duration = SpellTableSeconds("LightOfHeavenDuration", instance.Level());
        // The running instance gets the new lifetime and goes on owning the light. This cast only
        // borrows its ids, which ChangeBoost needs to find the boosts.
        running->execute = duration;
        LightLife(*running) = duration;
        for (int32_t i = 0; i < kLightBoosts; ++i)
            instance.At(kLightFirstBoostByte + 4 * i) = running->At(kLightFirstBoostByte + 4 * i);
        instance.At(kLightRefreshByte) = 1;
    }
    // Eight pulses are enough for a refreshing cast. Begin extends the life for a first cast only.
    LightLife(instance) = kLightCastPulses;
    LightDelay(instance) = kLightCastPulses;
    instance.totalFrames = kLightCastPulses;
    return true;
}

void SpellLightOfHeaven::Begin(CSpellInstance& instance)
{
    CreateSpellSound(instance);
    if (instance.owner)
        instance.owner->PlaySpellSound(instance, 0, instance.source);
    LightDelay(instance) = kLightCastPulses;
    // The cast pulses are added to the duration because the life also falls during them. A
    // duration of 240 starts at 248 and reads 241 when the boosts are added in the eighth Update.
    if (!LightRefresh(instance))
        LightLife(instance) = SpellTableSeconds("LightOfHeavenDuration", instance.Level()) + kLightCastPulses;
}

int32_t SpellLightOfHeaven::Update(CSpellInstance& instance)
{
    int32_t& life = LightLife(instance);
    if (life == 0)
        return kSpellFinished;
    int32_t& delay = LightDelay(instance);
    // On a refresh the delay and the life both start at 8, so the boosts are rewritten on the
    // pulse whose countdown, at the end of this method, asks for End.
    if (delay > 0 && --delay == 0 && instance.source.IsNpc()) {
        SpellCastingFinished(instance);
        LightSilhouette(instance);
        LightBoosts(instance);
    }
    return --life == 0 ? kSpellCallEnd : kSpellKeepRunning;
}

void SpellLightOfHeaven::End(CSpellInstance& instance)
{
    // Also called after a normal run in which Update has already released the caster; it covers a
    // spell that is ended during its cast.
    if (instance.source.IsNpc())
        SpellCastingFinished(instance);
    // The instance has no visual bound to it to wait for, so it is done at once.
    instance.done = 1;
}

// Nothing extra to write: the flag and the ids lie in bytes that KeepRequestBytes made part of the
// request.
void SpellLightOfHeaven::Save(CSpellInstance&, TSaveStream&) {}

void SpellLightOfHeaven::Load(CSpellInstance& instance, TSaveStream&)
{
    CreateSpellSound(instance);
}

// ---- Type 12

bool SpellType12::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    engine.FillInSource(instance);
    engine.FillInTarget(instance);
    engine.SetTypeHandlers(instance);
    instance.At(kType12FlagByte) = 0;
    instance.totalFrames = 0;
    return true;
}

void SpellType12::Begin(CSpellInstance&) {}

int32_t SpellType12::Update(CSpellInstance& instance)
{
    // The first Update asks for End, which sets done; an Update after that reports the spell
    // finished.
    return instance.done ? kSpellFinished : kSpellCallEnd;
}

void SpellType12::End(CSpellInstance& instance)
{
    SpellCastingFinished(instance);
    instance.done = 1;
}
