// The spells that work on the world: telekinesis (8) arms the mouse, the
// wizard eye (10) lifts the roofs over a point, a portal (9) opens a
// teleport region, banish (33) ends summoned creatures.
#include "agents/Agent.h"
#include "agents/AgentHarm.h"
#include "agents/AgentManager.h"
#include "core/ByteOrder.h"
#include "core/Config.h"
#include "core/Error.h"
#include "core/RandomTable.h"
#include "core/SaveStream.h"
#include "graphics/DrawCommands.h"
#include "spellfx/EagleEyeSpell.h"
#include "spellfx/InterpreterSpell.h"
#include "spellfx/MagicVisualManager.h"
#include "spellfx/TeleportMagic.h"
#include "spellfx/TelekineticSpell.h"
#include "spells/ArmedActions.h"
#include "spells/MagicSemantic.h"
#include "spells/SpellTables.h"
#include "spells/SpellVisualSupport.h"
#include "spells/SpellTypes.h"
#include "world/MapManager.h"
#include "world/RegionSet.h"
#include "world/RoofManager.h"
#include "world/TileRecord.h"

#include <algorithm>

namespace {

// The stage and eye slots lie four bytes apart because At yields an int32_t reference; a new slot
// for these spells has to stay clear of them.
constexpr int32_t kWorldSpellStageByte = 64;
constexpr int32_t kPortalRegionByte = kPortalRegionOwnerByte;
// The wizard eye's open roofs: a flag, the map point and the map.
constexpr int32_t kEyeOpenByte = 68;
constexpr int32_t kEyeXByte = 72;
constexpr int32_t kEyeYByte = 76;
constexpr int32_t kEyeMapByte = 80;
constexpr int32_t kEyeCast = 4;
constexpr int32_t kEyeConnect = 20;
constexpr int32_t kEyeAfter = 24;
constexpr int32_t kEyeCastingPulses = 24;
// The life an eye has beyond its execute time: 4 cast, 20 connect and 24 after make 48, and the
// first two make the 24 casting pulses, so these constants have to change together.
constexpr int32_t kEyeExtraLife = 48;
constexpr int32_t kBanishEffectKind = 8;
constexpr int32_t kTelekinesisReachUnit = 32;

int32_t& WorldLife(CSpellInstance& instance)
{
    return instance.At(kSpellLifeByte);
}

int32_t& WorldStage(CSpellInstance& instance)
{
    return instance.At(kWorldSpellStageByte);
}

// Spends one pulse of life and asks for End on the last. Callers test for a life of 0 first, since
// counting down from 0 would step past the end to -1.
int32_t CountDown(CSpellInstance& instance)
{
    int32_t& life = WorldLife(instance);
    return --life == 0 ? kSpellCallEnd : kSpellKeepRunning;
}

// The sound is created even without an owner, but it takes an owner to play it.
void PlayAt(CSpellInstance& instance, const CSpellTarget& at)
{
    CreateSpellSound(instance);
    if (instance.owner)
        instance.owner->PlaySpellSound(instance, 0, at);
}

// The first target's map point (x, y) and height.
void TargetMapPoint(const CSpellInstance& instance, int32_t& x, int32_t& y, int32_t& h)
{
    const CSpellTarget& target = instance.targets[0];
    x = target.x;
    y = target.y;
    h = target.z;
    WorldToMap(x, y, h);
}

// Lets an instance whose Begin returned early, and so has no visual, still be marked done when it
// ends; with a visual, done is left as it is.
void FinishWithoutVisual(CSpellInstance& instance)
{
    if (!instance.visual)
        instance.done = 1;
}

// Takes the point and map from the saved slots, not from the target, so showing the roofs
// addresses the same place as the last hiding. Without a roof manager nothing happens.
void SetEyeRoofs(CSpellInstance& instance, int32_t hide)
{
    if (g_RoofManager)
        g_RoofManager->SetRoofsHiddenAt(instance.At(kEyeXByte), instance.At(kEyeYByte), instance.At(kEyeMapByte),
                                        hide);
}

} // namespace

// ---- Telekinesis, type 8

bool SpellTelekinesis::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    StandardSpellSetup(engine, instance);
    // At least 1, so that the first Update can count down to 0 and ask for End; a life starting at
    // 0 would be reported finished without that request.
    WorldLife(instance) = std::max(instance.totalFrames, 1);
    return true;
}

void SpellTelekinesis::Begin(CSpellInstance& instance)
{
    if (instance.TargetCount() != 1 || !instance.owner)
        return;
    StartSpellVisual(instance, new CTelekineticSpell);
    // Level 0 is armed as 1, because Update and Reach read 0 in this field as not armed.
    instance.owner->armedTelekinesisLevel = instance.Level() != 0 ? instance.Level() : 1;
    PlayAt(instance, instance.source);
}

// Ends on whichever comes first, the life running out or the owner's armed level returning to 0.
// Both ways leave life at 0, so a later call reports finished instead of asking for End again.
int32_t SpellTelekinesis::Update(CSpellInstance& instance)
{
    int32_t& life = WorldLife(instance);
    if (life == 0)
        return kSpellFinished;
    if (--life == 0)
        return kSpellCallEnd;
    if (instance.owner && instance.owner->armedTelekinesisLevel != 0)
        return kSpellKeepRunning;
    // The mouse has used or dropped it.
    life = 0;
    if (instance.visual)
        instance.visual->EndNow();
    return kSpellCallEnd;
}

void SpellTelekinesis::End(CSpellInstance& instance)
{
    SpellCastingFinished(instance);
    if (instance.owner)
        instance.owner->armedTelekinesisLevel = 0;
    FinishWithoutVisual(instance);
}

// Gives 0 while nothing is armed, otherwise the table's distance for the armed level times 32: an
// entry of 5 gives 160. The product is formed in 64 bits and clamped, so a huge entry saturates
// instead of overflowing.
int32_t SpellTelekinesis::Reach(const CMagicSemantic& engine)
{
    const int32_t level = engine.armedTelekinesisLevel;
    if (level == 0)
        return 0;
    const int64_t reach = int64_t(SpellTable("TelekinesisDistance").At(level)) * kTelekinesisReachUnit;
    return int32_t(std::clamp<int64_t>(reach, INT32_MIN, INT32_MAX));
}

// ---- Wizard eye, type 10

bool SpellWizardEye::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    StandardSpellSetup(engine, instance);
    instance.cast = kEyeCast;
    instance.connect = kEyeConnect;
    instance.execute = SpellTableSeconds("WizardEyeDuration", instance.Level());
    instance.after = kEyeAfter;
    // An execute time of 240 frames gives 288 in all, which also becomes the life counted down by
    // Update.
    instance.totalFrames = instance.execute + kEyeExtraLife;
    WorldLife(instance) = std::max(instance.totalFrames, 1);
    WorldStage(instance) = kEyeCastingPulses;
    instance.At(kEyeOpenByte) = 0;
    return true;
}

void SpellWizardEye::Begin(CSpellInstance& instance)
{
    if (instance.TargetCount() != 1)
        return;
    StartSpellVisual(instance, new CEagleEyeSpell);
    PlayAt(instance, instance.targets[0]);
}

// Hides the roofs anew on each pulse that has a target, reading the current map each time, and
// stores the point for Release. The stage is counted before the life is tested, so the end of
// casting is reported on the 24th call.
int32_t SpellWizardEye::Update(CSpellInstance& instance)
{
    int32_t& stage = WorldStage(instance);
    if (stage > 0 && --stage == 0)
        SpellCastingFinished(instance);
    if (WorldLife(instance) == 0)
        return kSpellFinished;
    if (!instance.targets.empty()) {
        int32_t x, y, h;
        TargetMapPoint(instance, x, y, h);
        instance.At(kEyeXByte) = x;
        instance.At(kEyeYByte) = y;
        // Single-map roofs lie on map 0.
        instance.At(kEyeMapByte) = std::max(g_MapManager.GetCurrentMap(), 0);
        instance.At(kEyeOpenByte) = 1;
        SetEyeRoofs(instance, 1);
    }
    return CountDown(instance);
}

void SpellWizardEye::End(CSpellInstance& instance)
{
    // The roofs come back first, whatever state the visual is in. A stage still above 0 means
    // Update has not yet reported the end of casting, so it is reported here.
    Release(instance);
    if (WorldStage(instance) > 0)
        SpellCastingFinished(instance);
    WorldLife(instance) = 0;
    if (!instance.done) {
        if (instance.visual)
            instance.visual->EndNow();
        else
            instance.done = 1;
    }
}

// The open flag makes a second call do nothing, and also a call before any Update has hidden
// roofs.
void SpellWizardEye::Release(CSpellInstance& instance)
{
    if (instance.At(kEyeOpenByte) == 0)
        return;
    SetEyeRoofs(instance, 0);
    instance.At(kEyeOpenByte) = 0;
}

// ---- Portal, type 9

void SpellPortal::RegionCorners(int32_t mx, int32_t my, int32_t h, int32_t c[8])
{
    // A parallelogram 96 wide and 48 high whose lower edge is shifted 48 to the left; the height
    // is added to y. For the point (1000, 500) at height 0 the corners are (969, 484), (1065,
    // 484), (1017, 532) and (921, 532).
    const int32_t corners[8] = {mx - 31, my + h - 16, mx + 65, my + h - 16,
                                mx + 17, my + h + 32, mx - 79, my + h + 32};
    std::copy_n(corners, 8, c);
}

bool SpellPortal::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    StandardSpellSetup(engine, instance);
    WorldLife(instance) = std::max(instance.totalFrames, 1);
    WorldStage(instance) = instance.cast;
    // -1 stands for no region, as 0 is a valid index to End.
    instance.At(kPortalRegionByte) = -1;
    return true;
}

void SpellPortal::Begin(CSpellInstance& instance)
{
    if (instance.TargetCount() != 1 || !instance.owner)
        return;
    auto* visual = new CTeleportMagic;
    int32_t mx, my, h;
    TargetMapPoint(instance, mx, my, h);
    if (CRegionSet* regions = instance.owner->TeleportRegions()) {
        int32_t c[8];
        RegionCorners(mx, my, h, c);
        regions->BeginRegion();
        // A corner past the world's last unit would be moved (and warned of) by a load.
        for (int32_t i = 0; i < 4; ++i)
            regions->AddPoint(std::clamp(c[2 * i], 0, kWorldWidth - 1), std::clamp(c[2 * i + 1], 0, kWorldHeight - 1));
        // The index is kept in the instance because End needs it to delete this very region. If
        // the owner has no region set, it stays -1 and the portal is only a visual and a sound.
        instance.At(kPortalRegionByte) = regions->FinishRegion();
    }
    StartSpellVisual(instance, visual);
    PlayAt(instance, instance.targets[0]);
}

int32_t SpellPortal::Update(CSpellInstance& instance)
{
    int32_t& stage = WorldStage(instance);
    if (stage > 0)
        --stage;
    // Stage 0 means casting ends on this pulse, and -1 that it has been reported. A cast time of 0
    // therefore still gets its report, on the first call, and no later call repeats it.
    if (stage == 0) {
        SpellCastingFinished(instance);
        stage = -1;
    }
    if (WorldLife(instance) == 0)
        return kSpellFinished;
    return CountDown(instance);
}

void SpellPortal::End(CSpellInstance& instance)
{
    instance.execute = 0;
    int32_t& region = instance.At(kPortalRegionByte);
    if (instance.owner && instance.owner->TeleportRegions() && region >= 0)
        instance.owner->TeleportRegions()->DeleteRegion(region);
    // Forgetting the index keeps a second End from deleting a region that may have taken the same
    // number since.
    region = -1;
    if (WorldStage(instance) > 0)
        SpellCastingFinished(instance);
    FinishWithoutVisual(instance);
}

// Save and Load pass on the visual alone; neither writes nor rebuilds the teleport region.
void SpellPortal::Save(CSpellInstance& instance, TSaveStream& stream)
{
    SaveSpellVisual(instance, stream);
}

void SpellPortal::Load(CSpellInstance& instance, TSaveStream& stream)
{
    LoadSpellVisual(instance, stream, new CTeleportMagic(false), "a portal");
}

// ---- Banish, type 33

bool SpellBanish::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    StandardSpellSetup(engine, instance);
    WorldLife(instance) = std::max(instance.totalFrames, 1);
    WorldStage(instance) = instance.cast;
    return true;
}

void SpellBanish::Begin(CSpellInstance& instance)
{
    // An unknown visual kind leaves the instance without a visual; the spell still works, and End
    // then marks it done itself.
    if (const TScriptedVisualKind* kind = FindScriptedVisualKind("CMagicBanish"))
        StartSpellVisual(instance, new CScriptedVisual(*kind));
    PlayAt(instance, instance.source);
}

// The banishing happens once, on the pulse that brings the stage to 0, and needs a caster that is
// an agent. It comes before the countdown, so it still takes place when life and cast time run out
// on the same pulse.
int32_t SpellBanish::Update(CSpellInstance& instance)
{
    if (WorldLife(instance) == 0)
        return kSpellFinished;
    int32_t& stage = WorldStage(instance);
    if (stage > 0 && --stage == 0) {
        CAgent* caster = instance.source.IsNpc() ? SpellRecordAgent(instance.source) : nullptr;
        if (caster) {
            SpellCastingFinished(instance);
            const int32_t damage = SpellTable("BanishDamageTable").At(instance.Level());
            const int32_t chance = SpellTable("BanishChanceTable").At(instance.Level());
            for (CSpellTarget& target : instance.targets) {
                CAgent* agent = SpellRecordAgent(target);
                // Agents that nobody summoned are left alone, as are targets with no agent behind
                // them.
                if (!agent || agent->ClassValues.SummonedBy == -1)
                    continue;
                // The caster's own creatures are banished without a roll. For others a chance of
                // 30 succeeds on rolls 0 to 29, and a failed roll deals the table damage instead.
                // The state test keeps a creature already dying or dead from being killed again.
                if (agent->ClassValues.SummonedBy == caster->Index || Rand() % 100 < chance) {
                    if (!(agent->StateFlags & (SF_Dying | SF_Dead)))
                        AgentDie(*agent, 0);
                } else
                    AgentHitByEffect(*agent, caster, damage, kBanishEffectKind, 0, 0);
            }
            for (size_t i = 0; i < instance.targets.size(); ++i)
                if (instance.owner)
                    instance.owner->PlaySpellSound(instance, 0, instance.targets[0]);
        }
    }
    return CountDown(instance);
}

// Ending while the stage is above 0 reports the casting as finished but banishes nothing.
void SpellBanish::End(CSpellInstance& instance)
{
    WorldLife(instance) = 0;
    if (WorldStage(instance) > 0)
        SpellCastingFinished(instance);
    FinishWithoutVisual(instance);
}
