/*
 * Runs four spells whose instances each carry two counters, a life and a delay, in their own data
 * bytes. Setup fills the counters from the spell's timing, Begin shows the opening effects and may
 * set the counters anew, and Update counts the delay down and does the spell's real work on the
 * tick it reaches zero, while the life decides when the spell finishes. End releases the caster if
 * that tick never came. The corpse wall has one more step, BuildWall, which fills the target list
 * that its Begin and Update then read, so it has to run before them.
 */
#include "spells/JumpSpells.h"

#include "agents/Agent.h"
#include "agents/AgentClass.h"
#include "agents/AgentHarm.h"
#include "agents/AgentManager.h"
#include "core/Error.h"
#include "core/Memory.h"
#include "core/MessageManager.h"
#include "core/RandomTable.h"
#include "graphics/DrawCommands.h"
#include "graphics/ImageManager.h"
#include "rules/Boost.h"
#include "rules/PartyManager.h"
#include "rules/SkillSet.h"
#include "rules/Skill.h"
#include "rules/Statistics.h"
#include "spellfx/SpawnPatterns.h"
#include "spells/MagicSemantic.h"
#include "spells/SpellTables.h"
#include "spells/TransformationSpells.h"
#include "world/CellManager.h"
#include "world/MapManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int32_t kJumpAnimation = 199;
constexpr int32_t kJumpList = 2;
constexpr float kJumpLineSpacing = 48.0f;
constexpr int32_t kJumpLineFirstDelay = 16;
constexpr int32_t kJumpRaise = 64;
constexpr int32_t kJumpFadeStep = 10;
// The path search of the jump: the blocking mask and the default limit.
constexpr uint32_t kJumpPathMask = 1;
constexpr uint32_t kFreeCellFlags = 17;
constexpr int32_t kLeadershipFirstDelay = 8;
constexpr int32_t kLeadershipImage = 6279;
constexpr int32_t kLeadershipImageList = 0;
constexpr int32_t kLeadershipOutlineAnimation = 198;
constexpr int32_t kLeadershipOutlineRaise = 96;
constexpr int32_t kLeadershipOutlineRowSpacing = 5;
constexpr int32_t kLeadershipJoinEffect = 247;
constexpr int32_t kWallEffect = 117;
constexpr const char* kWallClass = "Hardened Corpse";
constexpr int32_t kSummonedShieldsSkill = 31;
// The first corpse stands this far from the centre; the spacing is this
// over the caster's distance.
constexpr double kWallReach = 120.0;
// At distance 120 the spacing is 96, at 240 it is 48: the farther the caster stands, the tighter
// the wall.
constexpr double kWallSpacingFactor = 11520.0;
// A caster on the centre itself gets the spacing of one 120 away.
constexpr double kWallSpacingOnCentre = kWallSpacingFactor / kWallReach;
// Corpse n's resistance boosts: lightning, poison, fire, spirit, and all four.
constexpr int32_t kWallBoostFirst = 6;
// Doubles as the number of the corpse that gets all the boosts: corpses 0 to 3 get one each,
// corpse 4 gets the four together.
constexpr int32_t kWallBoostCount = 4;
// The map points a spawn record packs.
constexpr int32_t kWallPackedWidth = 32768;
// Both limits are exclusive, so the largest point that passes is 32767 by 65535.
constexpr int32_t kWallPackedHeight = 65536;

// Returned by reference, so callers write straight into the instance's data and the count lasts
// from one Update to the next.
int32_t& JumpLife(CSpellInstance& instance)
{
    return instance.At(kSpellLifeByte);
}

// Ticks left until the spell acts. Zero means that moment has passed, and EndJump relies on this
// to tell whether the caster still has to be released.
int32_t& JumpDelay(CSpellInstance& instance)
{
    return instance.At(kSpellDelayByte);
}

// The first target's map point.
void JumpTargetMapPoint(const CSpellInstance& instance, int32_t& x, int32_t& y)
{
    // Reads the first target unchecked, so callers must make sure the list is not empty.
    int32_t h = instance.targets[0].z;
    x = instance.targets[0].x;
    y = instance.targets[0].y;
    WorldToMap(x, y, h);
}

// The timing is copied only after the standard setup has run. A Begin that returns early, as the
// teleport's does without targets, leaves these values in force.
bool JumpStandardSetup(CMagicSemantic& engine, CSpellInstance& instance)
{
    StandardSpellSetup(engine, instance);
    JumpLife(instance) = instance.totalFrames;
    JumpDelay(instance) = instance.cast;
    return true;
}

void EndJump(CSpellInstance& instance)
{
    // A delay still running means the spell was ended before its moment, so the caster is released
    // here. Once the delay is zero this is skipped, which keeps the release from happening twice.
    if (JumpDelay(instance) != 0)
        SpellCastingFinished(instance);
    instance.done = 1;
}

// The caster set down on the map point's cell, and where it lands shown.
void LandCaster(CSpellInstance& instance, CAgent& caster, int32_t x, int32_t y)
{
    // Turns a map point into a cell: x 320 and y 640 give column (320 + 640) / 32 = 30 and row 640
    // / 32 = 20. The teleport's path search uses the same formula, so the cell tested is the cell
    // landed on.
    caster.SetPosition((x + y) / 32, y / 32, -1);
    // Refreshed between the move and the flourish, so that the flourish is not given the record as
    // it stood before the jump.
    CMagicSemantic::RefreshTarget(instance.source);
    LandingFlourish(instance.source, kJumpAnimation);
}

void StopFollowing(int32_t agent)
{
    // An agent that cannot be found has no flag to clear, but its party entry is removed all the
    // same.
    if (CAgent* follower = g_AgentManager->GetAgent(agent))
        follower->SetFollowLeader(false);
    g_AgentManager->RemoveFromParty(agent);
}

// The follower joins; at most LeadershipLevel - 1 of the earlier ones stay.
// False when it already followed and was sent away instead.
bool LeadFollower(CSpellInstance& instance, int32_t follower)
{
    if (!g_PartyManager || !g_AgentManager)
        return true;
    // Leading works as a toggle: a second cast on a follower dismisses it. Slot 0 is not looked at
    // in either walk, and returning right after the removal means the changed list is not walked
    // any further.
    for (int32_t slot = g_PartyManager->MemberCount() - 1; slot >= 1; --slot) {
        const TPartyMemberEntry* entry = g_PartyManager->Member(slot);
        if (entry && (entry->flags & kMemberFollower) && entry->agent == follower) {
            StopFollowing(follower);
            return false;
        }
    }
    const int32_t allowed = SpellTable("LeadershipLevel").At(instance.Level());
    // Those who must go are gathered first and removed after the walk, because removing them
    // during it would change the list being indexed.
    std::vector<int32_t> leaving;
    int32_t counted = 0;
    // Counts from the last slot down, so followers in the higher slots are the ones kept. With 3
    // allowed, the first two counted stay and the third and later ones leave, which makes room for
    // the newcomer. With 1 allowed all earlier followers leave.
    for (int32_t slot = g_PartyManager->MemberCount() - 1; slot >= 1; --slot) {
        const TPartyMemberEntry* entry = g_PartyManager->Member(slot);
        if (entry && (entry->flags & kMemberFollower) && ++counted >= allowed)
            leaving.push_back(entry->agent);
    }
    for (int32_t agent : leaving)
        StopFollowing(agent);
    const CSpellTarget& target = instance.targets[0];
    const int32_t frames = SpawnOneShotEffect(kLeadershipJoinEffect, target.x, target.y + kJumpRaise, target.z);
    g_AgentManager->AddToParty(follower);
    CAgent* agent = g_AgentManager->GetAgent(follower);
    if (!agent)
        return true;
    agent->SetFollowLeader(true);
    // This flag is what both walks above look for. Without it the newcomer would neither count
    // against the limit nor be dismissed by a second cast.
    if (TPartyMemberEntry* entry = g_PartyManager->Member(g_PartyManager->FindMember(follower)))
        entry->flags |= kMemberFollower;
    // The follower is held for as many frames as the join effect reported.
    agent->Lock(frames);
    return true;
}

// The caster's silhouette rising from where it stands.
void LeadershipOutline(const CSpellTarget& source)
{
    // Both the list and the image number are checked against the loaded counts before anything is
    // requested; if either is out of range the outline is left out and the spell goes on.
    if (!g_ImageManager || kLeadershipImageList >= g_ImageManager->ListCount() ||
        kLeadershipImage >= g_ImageManager->GetImageCount(kLeadershipImageList))
        return;
    const int32_t slot = g_ImageManager->RequestImage(kLeadershipImage, kLeadershipImageList);
    if (const TImageRecord* image = g_ImageManager->GetImage(slot, kLeadershipImageList))
        SpawnOutlinePattern(source.x, source.y + kLeadershipOutlineRaise, source.z, image, kLeadershipOutlineAnimation,
                            kJumpList, 1, kLeadershipOutlineRowSpacing, 0);
    // Pairs with the request above, also when no image record came back. The record is not used
    // past this point.
    g_ImageManager->ReleaseImage(slot, kLeadershipImageList);
}

// A corpse of the wall made at the world point: level, allegiance, fight
// values and its resistances.
int32_t RaiseCorpse(CSpellInstance& instance, int32_t corpseClass, int32_t number, int32_t x, int32_t y, int32_t z)
{
    WorldToMap(x, y, z);
    // The search may move the point, so the range check has to come after it.
    if (g_CellManager)
        g_CellManager->FindNearbyFreeCell(&x, &y, kFreeCellFlags);
    // A near caster spreads the wall far: a point the spawn record cannot
    // hold raises no corpse.
    if (x < 0 || x >= kWallPackedWidth || y < 0 || y >= kWallPackedHeight)
        return -1;
    const int32_t index = g_MessageManager->SpawnAgent(corpseClass, x, y, -1, -1, -1, -1, -1, false);
    CAgent* corpse = g_AgentManager->GetAgent(index);
    if (!corpse)
        return -1;
    corpse->CurrentMap = g_MapManager.GetCurrentMap();
    CStatistics* statistics = corpse->m_statistics.get();
    if (auto* monster = dynamic_cast<CMonsterStatistics*>(statistics))
        monster->Gain = 0;
    // The spell's level gives the base. The shields skill adds to it only when the caster is
    // found, belongs to the party and the skill has been learnt.
    int32_t level = SpellTable("HardenedWallLevel").At(instance.Level());
    if (CAgent* caster = SpellRecordAgent(instance.source)) {
        corpse->m_alignment = caster->m_alignment;
        // BuildWall finds a caster's earlier corpses by this value, so it must be set for the next
        // cast to clear them.
        corpse->ClassValues.SummonedBy = caster->Index;
        const CSkill* shields = g_SkillSet ? g_SkillSet->FindLearntSkill(kSummonedShieldsSkill) : nullptr;
        if ((caster->StateFlags & SF_PartyMember) && shields)
            level += SpellTable("SummonedShieldsLevelBoost").At(shields->level);
    }
    // Both levels are set before the monster statistics are computed, so that the computation sees
    // the new level.
    if (statistics)
        statistics->Level = statistics->BaseLevel = level;
    corpse->ComputeMonsterStatistics();
    const int32_t resistance = SpellTable("HardenedWallResistance").At(instance.Level());
    // The pointer is fetched again after the computation rather than carried across it, and the
    // boosts are added last, on the computed values.
    if (statistics = corpse->m_statistics.get(); statistics) {
        // Corpse 2 matches only b = 2 and gets boost type 6 + 2 = 8; corpse 4 matches every pass
        // and gets types 6 to 9.
        for (int32_t b = 0; b < kWallBoostCount; ++b)
            if (number == b || number == kWallBoostCount)
                statistics->AddBoost(kWallBoostFirst + b, resistance, kBoostPermanent, nullptr);
    }
    return index;
}

} // namespace

// ---- TeleportJump, type 51

bool SpellTeleportJump::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    return JumpStandardSetup(engine, instance);
}

void SpellTeleportJump::Begin(CSpellInstance& instance)
{
    const CSpellTarget& source = instance.source;
    for (int32_t arc = 1; arc <= 3; ++arc)
        SpawnFlourishArc(arc, source, kJumpAnimation, arc == 1 ? 8 : 16);
    if (instance.targets.empty())
        return;
    const CSpellTarget& target = instance.targets[0];
    CAgent* caster = SpellRecordAgent(source);
    // The path serves only as a yes or no answer: the caster does not walk it, and it is freed at
    // once. Without a caster or a cell manager the test is skipped.
    if (caster && g_CellManager) {
        int32_t x, y;
        JumpTargetMapPoint(instance, x, y);
        int32_t length = 0;
        const int32_t cx = caster->TrueX(), cy = caster->TrueY();
        CellPoint* path =
            g_CellManager->FindPath((cx + cy) / 32, cy / 32, (x + y) / 32, y / 32, &length, kJumpPathMask, 0, nullptr);
        if (!path) {
            // With no way to the target the caster is released now. The zero delay keeps Update
            // from landing it and End from releasing it again, and a life of 1 leaves one last
            // count before the spell finishes.
            SpellCastingFinished(instance);
            JumpLife(instance) = 1;
            JumpDelay(instance) = 0;
            return;
        }
        MemFree(path);
    }
    const int32_t delay = SpawnLinePattern(source.x, source.y + kJumpRaise, source.z, target.x, target.y + kJumpRaise,
                                           target.z, kJumpAnimation, kJumpList, kJumpLineSpacing, kJumpLineFirstDelay,
                                           nullptr, 0);
    // The jump waits for the time the line pattern returns; the life adds the two last arcs on
    // top, so the spell outlasts the landing.
    JumpDelay(instance) = delay;
    JumpLife(instance) = delay + SpawnFlourishArc(4, source, kJumpAnimation, 24) +
                         SpawnFlourishArc(5, source, kJumpAnimation, 32);
    CreateSpellSound(instance);
    PlaySpellVariant(instance, 0, source);
}

int32_t SpellTeleportJump::Update(CSpellInstance& instance)
{
    if (JumpLife(instance) == 0)
        return kSpellFinished;
    int32_t& delay = JumpDelay(instance);
    // After the landing the fade step turns positive, undoing the negative steps applied while the
    // delay was running.
    if (delay == 0) {
        FadeSpellCaster(instance, kJumpFadeStep);
        return CountDownSpellLife(instance);
    }
    FadeSpellCaster(instance, -kJumpFadeStep);
    // The old value is compared, so the block runs once, on the tick the delay goes from 1 to 0.
    // The release comes first and does not depend on the caster or target still being there.
    if (delay-- == 1) {
        SpellCastingFinished(instance);
        CAgent* caster = SpellRecordAgent(instance.source);
        if (caster && !instance.targets.empty()) {
            int32_t x, y;
            JumpTargetMapPoint(instance, x, y);
            LandCaster(instance, *caster, x, y);
            PlaySpellVariant(instance, 0, instance.targets[0]);
        }
    }
    return CountDownSpellLife(instance);
}

void SpellTeleportJump::End(CSpellInstance& instance)
{
    EndJump(instance);
}

// ---- Berserk (flash strike), type 67

bool SpellBerserk::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    return JumpStandardSetup(engine, instance);
}

// No path is asked for here, unlike the teleport; Update looks for a free cell at the moment of
// landing instead.
void SpellBerserk::Begin(CSpellInstance& instance)
{
    // The flash comes when the cast phase ends (a phase of 0 would never
    // strike nor free the caster); the arcs only lengthen the life.
    const CSpellTarget& source = instance.source;
    for (int32_t arc = 1; arc <= 3; ++arc)
        SpawnFlourishArc(arc, source, kJumpAnimation, arc == 1 ? 8 : 16);
    JumpDelay(instance) = std::max(JumpDelay(instance), 1);
    JumpLife(instance) = JumpDelay(instance) + SpawnFlourishArc(4, source, kJumpAnimation, 24) +
                         SpawnFlourishArc(5, source, kJumpAnimation, 32);
    CreateSpellSound(instance);
    if (!instance.targets.empty())
        PlaySpellVariant(instance, 0, instance.targets[0]);
}

int32_t SpellBerserk::Update(CSpellInstance& instance)
{
    if (JumpLife(instance) == 0)
        return kSpellFinished;
    int32_t& delay = JumpDelay(instance);
    if (delay == 0) {
        FadeSpellCaster(instance, kJumpFadeStep);
        return CountDownSpellLife(instance);
    }
    FadeSpellCaster(instance, -kJumpFadeStep);
    if (delay-- == 1) {
        SpellCastingFinished(instance);
        CAgent* caster = SpellRecordAgent(instance.source);
        if (caster && !instance.targets.empty()) {
            // Only a party member pays stamina, and both the type and the flag must agree.
            if (auto* member = dynamic_cast<CPartyMember*>(caster); member && (caster->StateFlags & SF_PartyMember)) {
                const int32_t drain = SpellTable("FlashStaminaDrain").At(instance.Level());
                // A percentage of the current stamina, not of a maximum: 5000 at a drain of 30
                // loses 1500. The product is taken in 64 bits because a large counter times the
                // percentage could overflow 32.
                const int64_t lost = int64_t(member->StaminaCounter) * drain / 100;
                member->StaminaCounter = AddToStatistic(member->StaminaCounter, -lost);
            }
            int32_t x, y;
            JumpTargetMapPoint(instance, x, y);
            // The point so far is the target's own, so a free cell near it is sought for the
            // caster to stand on.
            if (g_CellManager)
                g_CellManager->FindNearbyFreeCell(&x, &y, kFreeCellFlags);
            LandCaster(instance, *caster, x, y);
            PlaySpellVariant(instance, 1, instance.targets[0]);
            // The fight starts only after the landing, when the caster is already in its new
            // place.
            if (CAgent* target = SpellRecordAgent(instance.targets[0]))
                caster->StartFight(target->Index, 0);
        }
    }
    return CountDownSpellLife(instance);
}

void SpellBerserk::End(CSpellInstance& instance)
{
    EndJump(instance);
}

// ---- Leadership, type 48

bool SpellLeadership::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    return JumpStandardSetup(engine, instance);
}

void SpellLeadership::Begin(CSpellInstance& instance)
{
    const CSpellTarget& source = instance.source;
    CreateSpellSound(instance);
    PlaySpellVariant(instance, 0, source);
    // Stands only when there are no targets; otherwise each arc replaces it.
    int32_t delay = kLeadershipFirstDelay;
    LeadershipOutline(source);
    for (const CSpellTarget& target : instance.targets) {
        // Each agent is locked for its own arc's time, but the spell's delay is that of the last
        // target's arc.
        delay = SpawnArcPattern(source.x, source.y + kJumpRaise, source.z, target.x, target.y + kJumpRaise, target.z,
                                kJumpAnimation, kJumpList, 0, nullptr);
        CAgent* agent = SpellRecordAgent(target);
        if (agent)
            agent->Lock(delay);
        // Only the caster's own creatures follow.
        if (!agent || agent->ClassValues.SummonedBy != source.id || !source.IsNpc())
            instance.At(kLeadershipRefusedByte) = 1;
    }
    // Delay and life run out on the same tick. Update handles the delay before it counts the life,
    // so the follower is still led on that last tick.
    JumpDelay(instance) = delay;
    JumpLife(instance) = delay;
}

int32_t SpellLeadership::Update(CSpellInstance& instance)
{
    if (JumpLife(instance) == 0)
        return kSpellFinished;
    int32_t& delay = JumpDelay(instance);
    if (delay != 0 && delay-- == 1) {
        if (instance.source.IsNpc())
            SpellCastingFinished(instance);
        CAgent* follower = instance.targets.empty() ? nullptr : SpellRecordAgent(instance.targets[0]);
        // One unsuitable target in the list refuses the whole cast, and even a good cast leads
        // just the first target. The sound plays whether that target joined or was sent away,
        // since the result is not looked at.
        if (instance.At(kLeadershipRefusedByte) == 0 && follower) {
            LeadFollower(instance, follower->Index);
            PlaySpellVariant(instance, 1, instance.targets[0]);
        }
    }
    return CountDownSpellLife(instance);
}

void SpellLeadership::End(CSpellInstance& instance)
{
    EndJump(instance);
}

// ---- HardenedWall, type 60

void SpellHardenedWall::CorpsePoints(int32_t sx, int32_t sz, int32_t cx, int32_t cz, int32_t x[kWallCorpses],
                                     int32_t z[kWallCorpses])
{
    const double dx = double(cx) - sx, dz = double(cz) - sz;
    const double d = std::sqrt(dx * dx + dz * dz);
    // At right angles to the caster's line of sight; a caster on the centre
    // has none, and its wall runs along x.
    double ux = 1.0, uz = 0.0, spacing = kWallSpacingOnCentre;
    // Guards the divisions below; at distance zero the preset direction and spacing stand.
    if (d > 0.0) {
        // The line from caster to centre turned by a quarter. A caster at (0, 0) with the centre
        // at (0, 240) gives the direction (-1, 0) and a spacing of 48.
        ux = (double(sz) - cz) / d;
        uz = (double(cx) - sx) / d;
        spacing = kWallSpacingFactor / d;
    }
    for (int32_t n = 0; n < kWallCorpses; ++n) {
        // Starts 120 to one side and steps towards the other: with a spacing of 48 the first
        // corpses lie at 120, 72, 24 and -24 along the line. The row is not centred for every
        // distance, as its start is fixed while its spacing varies.
        const double along = kWallReach - n * spacing;
        x[n] = int32_t(cx + along * ux);
        z[n] = int32_t(cz + along * uz);
    }
}

bool SpellHardenedWall::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    // Refused here when the corpse class is not known, before the instance is filled in.
    if (!g_AgentManager || g_AgentManager->FindClass(kWallClass) < 0) {
        Warning("Skeleton spell doesn't find skeleton %s", kWallClass);
        return false;
    }
    engine.FillInSource(instance);
    engine.SetTypeHandlers(instance);
    instance.totalFrames = engine.TakeTiming(instance);
    JumpLife(instance) = instance.totalFrames;
    JumpDelay(instance) = instance.cast;
    return true;
}

void SpellHardenedWall::BuildWall(CSpellInstance& instance)
{
    CreateSpellSound(instance);
    const int32_t corpseClass = g_AgentManager ? g_AgentManager->FindClass(kWallClass) : -1;
    // BuildWall looks the class up again for itself and leaves the targets untouched if it is
    // missing.
    if (corpseClass < 0)
        return;
    // One wall a caster: its earlier corpses fall.
    if (instance.source.IsNpc()) {
        // This must come before the new corpses are raised, since they would pass the same test.
        // Those already dying or dead are passed over so that they are not killed twice.
        for (int32_t i = 0; i < g_AgentManager->Count(); ++i) {
            CAgent* agent = g_AgentManager->GetAgent(i);
            if (agent && agent->ClassValues.SummonedBy == instance.source.id && agent->GetClass() &&
                agent->GetClass()->classIndex == corpseClass && !(agent->StateFlags & (SF_Dying | SF_Dead)))
                AgentDie(*agent, 0);
        }
    }
    if (!g_MessageManager)
        return;
    int32_t x[kWallCorpses], z[kWallCorpses];
    // The centre lies in the instance's data as three values four bytes apart: x, height and z.
    // The height is shared by the whole row.
    CorpsePoints(instance.source.x, instance.source.z, instance.At(kWallCentreByte), instance.At(kWallCentreByte + 8),
                 x, z);
    const int32_t height = instance.At(kWallCentreByte + 4);
    // From here on the targets are the corpses themselves, whatever the list held before.
    instance.targets.clear();
    for (int32_t n = 0; n < kWallCorpses; ++n) {
        const int32_t corpse = RaiseCorpse(instance, corpseClass, n, x[n], height, z[n]);
        // A corpse that could not be raised leaves no gap in the list, so a wall may come out
        // short or even empty. Its number n is still used up, so the others keep their own
        // resistances.
        if (corpse < 0)
            continue;
        CSpellTarget record;
        record.id = corpse;
        record.code = kTargetCodeNpc;
        record.kind = kTargetKindNpc;
        record.key[0] = corpse + 1;
        record.key[1] = record.key[2] = -1;
        CMagicSemantic::RefreshTarget(record);
        instance.targets.push_back(record);
    }
}

void SpellHardenedWall::Begin(CSpellInstance& instance)
{
    // The effect appears at each corpse that was raised; an empty wall shows and plays nothing.
    for (const CSpellTarget& target : instance.targets)
        SpawnOneShotEffect(kWallEffect, target.x, target.y, target.z);
    if (!instance.targets.empty())
        PlaySpellVariant(instance, 0, instance.targets[0]);
}

int32_t SpellHardenedWall::Update(CSpellInstance& instance)
{
    if (JumpLife(instance) == 0)
        return kSpellFinished;
    int32_t& delay = JumpDelay(instance);
    // The delay is counted before the source is tested, so it also runs down for a source that is
    // not an agent.
    if (delay != 0 && delay-- == 1 && instance.source.IsNpc()) {
        SpellCastingFinished(instance);
        CAgent* caster = SpellRecordAgent(instance.source);
        if (caster && !instance.targets.empty() && g_AgentManager) {
            // Whoever was fighting the caster is turned on the wall, each opponent drawing its own
            // random corpse. The check that the list is not empty also keeps the remainder from
            // dividing by zero.
            for (int32_t i = 0; i < g_AgentManager->Count(); ++i) {
                CAgent* agent = g_AgentManager->GetAgent(i);
                if (agent && agent->m_fight && agent->m_fight->target == caster->Index)
                    agent->m_fight->SetTarget(instance.targets[size_t(Rand() % instance.TargetCount())].id);
            }
        }
    }
    return CountDownSpellLife(instance);
}

void SpellHardenedWall::End(CSpellInstance& instance)
{
    // The corpses are not touched here; it is the caster's next BuildWall that brings them down.
    EndJump(instance);
}
