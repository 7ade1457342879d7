/*
 * Runs a projectile from launch to end. Start sets up the spell instance and hands the visuals to
 * their manager; each Update then tests for a hit, moves one step along the path and counts life
 * down. Once life is below zero it counts on to kLifeEnd, where Update reports the end. result
 * holds what was struck, an agent's index or a code for ground or nothing, and both the callbacks
 * and the end rules read it. The visuals point at the projectile's own instance, so moving its
 * target moves them. Save and Load must keep the same field order.
 */
#include "spells/Projectile.h"

#include "agents/AgentManager.h"
#include "agents/AlignmentManager.h"
#include "agents/FightSeams.h"
#include "agents/Visualizer.h"
#include "graphics/DrawCommands.h"
#include "core/Memory.h"
#include "graphics/Sprite.h"
#include "spells/ProjectileIo.h"
#include "spells/ProjectileManager.h"
#include "rules/PartyManager.h"
#include "rules/Skill.h"
#include "rules/SkillSet.h"
#include "sound/SoundManager.h"
#include "spellfx/MagicVisual.h"
#include "spellfx/MagicVisualManager.h"
#include "spells/MagicVisualFactory.h"
#include "world/CellManager.h"
#include "world/QuickObjectGrid.h"
#include "world/World.h"

#include <cstring>

using namespace ProjectileIo;

namespace {

constexpr int32_t kSanctuarySkill = 89;
constexpr int32_t kMapLimitX = 32704;
constexpr int32_t kMapLimitY = 65471;
constexpr int32_t kTargetKindProjectile = 8;
// A flag bit of the cell: agents stand in it; the first cell also stops a
// shot with its sight-blocking bit.
constexpr uint16_t kCellAgents = 0x10;
constexpr uint16_t kCellStopsShot = 0x08;

// Owns the shared pixel; as a static it frees the sprite when the program exits.
struct TPixelHolder {
    TSprite* sprite = nullptr;
    ~TPixelHolder() { FreeSprite(&sprite); }
};

// The cast cuts toward zero: 3.7 becomes 3 and -3.7 becomes -3.
void Truncated(const float point[3], int32_t out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = int32_t(point[i]);
}

// The map point of a world point.
void MapPoint(const float point[3], int32_t& mx, int32_t& my, int32_t& h)
{
    mx = int32_t(point[0]);
    my = int32_t(point[1]);
    h = int32_t(point[2]);
    WorldToMap(mx, my, h);
}

// Null when there is no cell manager or the cell is off the map; Collide takes that as nothing
// being there.
const CellRecord* CellOf(int32_t u, int32_t v)
{
    if (!g_CellManager || !ValidCell(u, v))
        return nullptr;
    return &g_CellManager->CellAt(u, v);
}

// Writes 22 values in a fixed order that GetTarget reads back one by one, so the two must change
// together. The zero after the three keys holds the place of the picture pointer.
void PutTarget(TSaveStream& stream, const CSpellTarget& t)
{
    for (int32_t value : {t.x, t.y, t.z, t.projX, t.projY, t.projZ, t.hotX, t.hotY, t.id, t.code, t.key[0], t.key[1],
                          t.key[2], int32_t(0), t.height, t.kind, t.imageIndex, t.imageList})
        PutInt(stream, value);
    for (float value : {t.red, t.green, t.blue})
        PutFloat(stream, value);
    PutInt(stream, t.map);
}

void GetTarget(TSaveStream& stream, CSpellTarget& t)
{
    int32_t* fields[] = {&t.x,  &t.y,    &t.z,      &t.projX,  &t.projY,  &t.projZ, &t.hotX,
                         &t.hotY, &t.id, &t.code, &t.key[0], &t.key[1], &t.key[2]};
    for (int32_t* field : fields)
        *field = GetInt(stream);
    GetInt(stream); // the picture's pointer word
    // A saved pointer means nothing in a new run, so each loaded target gets the shared pixel,
    // whatever picture it had before.
    t.picture = ProjectilePixel();
    t.height = GetInt(stream);
    t.kind = GetInt(stream);
    t.imageIndex = GetInt(stream);
    t.imageList = GetInt(stream);
    t.red = GetFloat(stream);
    t.green = GetFloat(stream);
    t.blue = GetFloat(stream);
    t.map = GetInt(stream);
}

// Pointer words are written as 0 and rebuilt on load.
void PutInstance(TSaveStream& stream, const CSpellInstance& s)
{
    for (int32_t value : {0, s.TargetCount(), 0, 0, 0, s.cast, s.connect, s.execute, s.after, s.startDelay, s.active,
                          s.done, 0, 0, 0, 0, 0, 0, 0, s.totalFrames, 0})
        PutInt(stream, value);
}

void GetInstance(TSaveStream& stream, CSpellInstance& s)
{
    // The record is read whole, so the stream stays in step, and then picked by position in
    // PutInstance's list: cast is the sixth value, words[5], and totalFrames the twentieth,
    // words[19]. The target count in words[1] is dropped, since Load sets up one target itself.
    int32_t words[kSpellInstanceRecordBytes / 4];
    for (int32_t& word : words)
        word = GetInt(stream);
    s.cast = words[5];
    s.connect = words[6];
    s.execute = words[7];
    s.after = words[8];
    s.startDelay = words[9];
    s.active = words[10];
    s.done = words[11];
    s.totalFrames = words[19];
}

} // namespace

// Made on the first call and shared by later ones. The static holder owns it, so callers must not
// free it.
TSprite* ProjectilePixel()
{
    static TPixelHolder holder;
    if (!holder.sprite) {
        const uint16_t pixel = 1;
        holder.sprite = ConvertBitmapToSprite16(&pixel, 1, 1);
    }
    return holder.sprite;
}

// Invoker for a holder that carries a plain function; Load uses it to put HitTarget back.
// InvokeMemberCallback is its partner for a function that also needs the holder's object.
void InvokeCallback(const TCallbackHolder& holder, CProjectile& projectile)
{
    if (holder.function)
        holder.function(projectile);
}

void InvokeMemberCallback(const TCallbackHolder& holder, CProjectile& projectile)
{
    if (holder.member)
        holder.member(holder.object, projectile);
}

CProjectile::CProjectile()
{
    instance.targets.resize(1);
    instance.source = CSpellTarget{};
    std::memset(&instance.request.words, 0, sizeof instance.request.words);
}

// m_visualsHanded tells who holds the visuals. Before the hand-over the projectile deletes them
// itself; afterwards the manager holds them and is asked to remove them, as a delete here would
// leave it with dead pointers.
CProjectile::~CProjectile()
{
    if (!m_visualsHanded)
        for (TVisualRef& visual : visuals)
            delete visual.Get();
    else
        RemoveVisuals();
    if (sound && g_SoundManager)
        g_SoundManager->ReleaseSoundInstance(sound);
}

// Clears references to visuals the manager has let go, so that later steps do not use them. Before
// the hand-over the manager holds none of them, and without the early return all would be
// forgotten.
void CProjectile::DropVisualsGone()
{
    if (!m_visualsHanded)
        return;
    for (TVisualRef& visual : visuals)
        if (!g_MagicVisualManager || !g_MagicVisualManager->Holds(visual))
            visual = {};
}

void CProjectile::RemoveVisuals()
{
    for (TVisualRef& visual : visuals) {
        if (m_visualsHanded && g_MagicVisualManager)
            g_MagicVisualManager->RemoveSpell(visual);
        visual = {};
    }
}

// Only tells the visuals to end and keeps the references, so that they can play out; RemoveVisuals
// takes them away.
void CProjectile::EndVisuals()
{
    for (CMagicVisual* visual : visuals)
        if (visual)
            visual->EndNow();
}

// Marks the shooter's fight after a shot that struck no agent. Shooters -1 and 0 are left out, and
// a shooter who is gone or has no fight is passed over.
void CProjectile::NotifyShooter() const
{
    if (shooter == -1 || shooter == 0)
        return;
    if (CAgent* agent = AgentAt(shooter); agent && agent->m_fight)
        agent->m_fight->shotAt = 1;
}

// The visuals hold a pointer to this instance, so its target is how the projectile's place reaches
// them. It must be called again after each move.
void CProjectile::FollowTarget()
{
    CSpellTarget& target = TargetTarget();
    int32_t p[3];
    Truncated(position, p);
    target.x = target.projX = p[0];
    target.y = target.projY = p[1];
    target.z = target.projZ = p[2];
}

void CProjectile::Start()
{
    // The projectile must already be in the manager's list, because its slot picks its sprite ids,
    // ten apart: slot 3 starts at kSpriteIdBase + 30.
    const int32_t slot = Projectiles().IndexOf(this);
    spriteIdBase = kSpriteIdBase + 10 * slot;
    if (path)
        path->GetPosition(position[0], position[1], position[2]);
    // Slot 0 stands for having visuals at all; with it empty the rest of the setup is skipped.
    if (!visuals[0])
        return;
    instance.targets.resize(1);
    instance.execute = -1;
    instance.after = 32;
    instance.visual = visuals[0];
    instance.totalFrames = -1;
    CSpellTarget& target = TargetTarget();
    FollowTarget();
    target.picture = ProjectilePixel();
    target.kind = kTargetKindProjectile;
    target.imageIndex = target.imageList = -1;
    if (shooter == -1)
        target.red = target.green = target.blue = 1.0f;
    // Copied once the target is filled in, so source keeps the launch point while FollowTarget
    // goes on moving the target.
    instance.source = target;
    // Without a visual manager nothing would show or end them.
    if (!g_MagicVisualManager) {
        for (TVisualRef& visual : visuals) {
            delete visual.Get();
            visual = {};
        }
        return;
    }
    m_visualsHanded = true;
    for (CMagicVisual* visual : visuals) {
        if (!visual)
            continue;
        visual->instance = &instance;
        g_MagicVisualManager->AddSpell(visual, 0, true);
    }
}

// Gives kHitGround, the index of the struck agent, or kHitNothing. The ground under the point
// comes first. With a previous position the way travelled since then is tested; without one,
// before the first move, the four cells at and next to the point are searched.
int32_t CProjectile::Collide()
{
    int32_t mx = 0, my = 0, h = 0;
    MapPoint(position, mx, my, h);
    if (mx < 0 || my < 0 || mx >= kMapLimitX || my >= kMapLimitY)
        return kHitNothing;
    // Columns shift with the row, so x and y both count: map point 640, 320 lies in column 960 /
    // 32 = 30, row 10. Negative points were turned away above, so the division rounds down.
    const int32_t c = (mx + my) / 32;
    const int32_t r = my / 32;
    // Surface heights count in steps of 4 world units: a surface of 25 stops a shot below height
    // 100, and one at exactly 100 flies on.
    if (const CellRecord* cell = CellOf(c, r); cell && float(cell->surfaceHeight * 4) > position[1])
        return kHitGround;
    if (previous[0] != kPositionUnset) {
        int32_t qx = 0, qy = 0, qh = 0;
        MapPoint(previous, qx, qy, qh);
        const CAgent* own = AgentAt(shooter);
        const auto* npc = own && own->IsPromoted() ? dynamic_cast<const CNpc*>(own) : nullptr;
        auto objectHit = [&] { return g_QuickObjectGrid.LineHitsObject(qx, qy, mx, my, h, 0, -1, 0, 1); };
        auto agentHit = [&] {
            // The box the pulse's way spans, from the last point.
            return g_AgentManager ? g_AgentManager->FindHostileHit(qx, qy, mx - qx, my - qy, h, alignment)
                                  : kHitNothing;
        };
        // The order decides which wins when an object and an agent both lie on the way. For a
        // promoted CNpc with a visualizer the object stops the shot first; for other shooters the
        // agent is struck.
        if (npc && npc->m_visualizer)
            return objectHit() ? kHitGround : agentHit();
        if (const int32_t hit = agentHit(); hit != kHitNothing)
            return hit;
        return objectHit() ? kHitGround : kHitNothing;
    }
    const int32_t cells[4][2] = {{c, r}, {c + 1, r}, {c, r + 1}, {c + 1, r + 1}};
    for (int i = 0; i < 4; ++i) {
        const CellRecord* cell = CellOf(cells[i][0], cells[i][1]);
        if (!cell)
            continue;
        if (cell->flags & kCellAgents) {
            const int32_t count = g_AgentManager ? g_AgentManager->Count() : 0;
            for (int32_t index = 0; index < count; ++index) {
                const CAgent* agent = g_AgentManager->GetAgent(index);
                if (!agent || !AlignmentsHostile(alignment, agent->m_alignment) || (agent->StateFlags & SF_Dead))
                    continue;
                if (agent->CellX() != cells[i][0] || agent->CellY() != cells[i][1])
                    continue;
                // The first living hostile agent in the cell, by index, ends the search. If that
                // is the shooter, nothing is hit and the remaining cells are not searched.
                return index == shooter ? kHitNothing : index;
            }
        } else if (i == 0 && (cell->flags & kCellStopsShot)) {
            // Reached only for the shot's own cell, and only when that cell is not flagged as
            // holding agents.
            return kHitGround;
        }
    }
    return kHitNothing;
}

// One pulse; returns 1 when the projectile is finished and 0 while it goes on.
int32_t CProjectile::Update()
{
    // Comes first because the manager may have dropped visuals since the last pulse, and the steps
    // below call into them.
    DropVisualsGone();
    if (life == kLifeEnd)
        return 1;
    // With life used up and no linger, a piercing shot is finished unless it struck the ground, a
    // plain one only if it struck nothing. Otherwise the pulse goes on and takes life below 0,
    // into the countdown.
    if (life == 0 && !linger && ((pierce && result != kHitGround) || (!pierce && result == kHitNothing)))
        return 1;
    if (life < 0) {
        if (!onEnd.Empty() && endArmed) {
            // Cleared before the call, so the countdown raises onEnd once at most, and not at all
            // when the miss branch below has already raised it.
            endArmed = 0;
            onEnd.Invoke(*this);
        }
        if (--life > kLifeEnd)
            return 0;
        RemoveVisuals();
        // A sprite marked keepSprite stays visible through the countdown and goes only here.
        if (keepSprite)
            sprite.reset();
        return 1;
    }
    bool stopped = false;
    if (Flying()) {
        // A forced result takes the place of the collision test; -1 means that none is set.
        const int32_t c = forcedFlag && forcedResult != -1 ? forcedResult : Collide();
        if (c != kHitNothing && (!pierce || c == kHitGround)) {
            // Set before the callback, since HitTarget reads the struck agent from it.
            result = c;
            onHit.Invoke(*this);
            // The decrement further down brings this to 0 in the same pulse, so the flight ends
            // however much life was left.
            life = 1;
            EndVisuals();
            if (!keepSprite)
                sprite.reset();
            stopped = true;
        } else if (c != kHitNothing) {
            // A piercing shot reports the agent and flies on, so onHit can be raised on several
            // pulses; only the ground stops it.
            result = c;
            onHit.Invoke(*this);
        }
        if (!stopped && path) {
            // Taken before the step: the next pulse's Collide tests the way from previous to
            // position, and saving it afterwards would leave a way of no length.
            std::memcpy(previous, position, sizeof position);
            path->Step();
            path->GetPosition(position[0], position[1], position[2]);
            if (visuals[0])
                FollowTarget();
        }
    }
    --life;
    // The shot missed: it struck the ground, or life ran out with nothing hit. After a hit on an
    // agent this is skipped, and onEnd waits for the countdown.
    if (result == kHitGround || (result == kHitNothing && life == 0)) {
        NotifyShooter();
        if (!onEnd.Empty()) {
            endArmed = 0;
            onEnd.Invoke(*this);
        }
        // Without linger the picture goes at once; with it the visuals are told to end and keep
        // their references until the countdown is over.
        if (!linger) {
            RemoveVisuals();
            sprite.reset();
        } else {
            EndVisuals();
            if (!keepSprite)
                sprite.reset();
        }
    }
    if (sprite)
        sprite->Update();
    return 0;
}

// The onHit callback that deals the damage. A result below 0 is a miss and only marks the shooter;
// anything else is the struck agent's index.
void CProjectile::HitTarget(CProjectile& projectile)
{
    if (projectile.result < 0) {
        projectile.NotifyShooter();
        return;
    }
    CAgent* attacker = AgentAt(projectile.shooter);
    CAgent* target = AgentAt(projectile.result);
    if (!target)
        return;
    // A shooter who is gone does not stop the hit: it lands with attacker -1.
    const int32_t attackerIndex = attacker ? attacker->Index : -1;
    // Damage of kind 0 is dealt as an agent's blow, any other kind as an effect that carries the
    // kind.
    if (projectile.damageKind)
        FightAct::HitByEffect(*target, attackerIndex, projectile.damage, projectile.damageKind, 0, 0);
    else
        FightAct::HitByAgent(*target, attackerIndex, projectile.damage, 1);
    const int32_t slot = g_PartyManager ? g_PartyManager->FindMember(0) : -1;
    const TPartyMemberEntry* member = slot >= 0 ? g_PartyManager->Member(slot) : nullptr;
    CSkill* sanctuary = g_SkillSet ? g_SkillSet->FindLearntSkill(kSanctuarySkill) : nullptr;
    // The damage above has already been dealt; here party member 0 also shoots back with the same
    // launcher kind, damage and damage kind. It needs an attacker to aim at, a party entry without
    // kMemberNoFight and the learnt skill, whose sound then replaces the projectile's own.
    if (target->IsPromoted() && (target->StateFlags & SF_PartyMember) && target->Index == 0 &&
        !(target->ExtraFlags & 0x100) && attacker && member && !(member->flags & kMemberNoFight) && sanctuary) {
        target->ShootAt(projectile.launcherKind, attacker, projectile.damage, projectile.damageKind);
        float point[3];
        MapToWorldPosition(target->TrueX(), target->TrueY(), target->Height, point);
        sanctuary->PlaySound(int32_t(point[0]), int32_t(point[1]), int32_t(point[2]), 0);
        return;
    }
    projectile.PlaySound(1);
}

void CProjectile::PlaySound(int32_t variant)
{
    int32_t p[3];
    Truncated(position, p);
    PlaySoundAt(variant, p[0], p[1], p[2]);
}

// Takes a world point; its map form serves only to refuse points off the map and to find the tile.
void CProjectile::PlaySoundAt(int32_t variant, int32_t x, int32_t y, int32_t z)
{
    if (!sound || !g_SoundManager)
        return;
    int32_t mx = x, my = y, h = z;
    WorldToMap(mx, my, h);
    if (mx < 0 || mx > 32767 || my < 0 || my > 65535)
        return;
    int32_t inside = 0;
    // 1 when the tile has at least one of the bits 0x04, 0x10 and 0x20; with no world or tile it
    // stays 0.
    if (g_World)
        if (const TileRecord* tile = g_World->TileAt(mx, my))
            inside = (tile->flags & 0x34) != 0;
    const float point[3] = {float(x), float(y), float(z)};
    g_SoundManager->SetInstancePosition(sound, point, inside);
    g_SoundManager->PlayVariant(sound, variant);
}

// ReadCore takes these values back in the same order. The zero bytes fill each group of flags up
// to four, so that the next value starts on a whole word.
void CProjectile::WriteCore(TSaveStream& stream) const
{
    for (int32_t value : {life, shooter, alignment, damage, damageKind, spriteIdBase, result})
        PutInt(stream, value);
    for (uint8_t value : {pierce, linger, uint8_t(0), uint8_t(0)})
        PutByte(stream, value);
    PutInt(stream, launcherKind);
    for (uint8_t value : {endArmed, uint8_t(0), uint8_t(0), uint8_t(0)})
        PutByte(stream, value);
    PutInt(stream, 0); // the sound's pointer word
    PutInt(stream, forcedFlag);
    PutInt(stream, forcedResult);
}

void CProjectile::ReadCore(TSaveStream& stream)
{
    life = GetInt(stream);
    // A countdown below its end would never finish.
    if (life < kLifeEnd)
        life = kLifeEnd;
    shooter = GetInt(stream);
    GetInt(stream); // the alignment: taken by name
    damage = GetInt(stream);
    damageKind = GetInt(stream);
    spriteIdBase = GetInt(stream);
    result = GetInt(stream);
    if (result < kHitGround)
        result = kHitGround;
    pierce = GetByte(stream);
    linger = GetByte(stream);
    GetByte(stream);
    GetByte(stream);
    launcherKind = GetInt(stream);
    endArmed = GetByte(stream);
    for (int i = 0; i < 3; ++i)
        GetByte(stream);
    GetInt(stream);
    // The pointer's word was only skipped; the loaded projectile is silent, as PlaySoundAt returns
    // without a sound.
    sound = nullptr;
    forcedFlag = GetInt(stream);
    forcedResult = GetInt(stream);
}

void CProjectile::Save(TSaveStream& stream)
{
    WriteCore(stream);
    // Load takes the alignment from this name and ignores the number in the core.
    stream.WriteString(AlignmentNameOfId(alignment));
    // A missing path or sprite still writes a marker word, so that Load finds something to read in
    // its place.
    if (path)
        path->Save(stream);
    else
        PutInt(stream, kNoPath);
    if (sprite)
        sprite->Save(stream);
    else
        PutInt(stream, 0);
    PutByte(stream, keepSprite);
    PutTarget(stream, instance.source);
    PutTarget(stream, TargetTarget());
    PutInstance(stream, instance);
    for (float value : position)
        PutFloat(stream, value);
    for (float value : previous)
        PutFloat(stream, value);
    // Only whether onHit is set is saved, not which function: Load always puts HitTarget there.
    // onEnd is not saved and comes back empty.
    PutByte(stream, onHit.Empty() ? 0 : 1);
    // Must run before the count, or visuals already gone would be counted and then written through
    // dead references.
    DropVisualsGone();
    int32_t count = 0;
    for (const CMagicVisual* visual : visuals)
        count += visual ? 1 : 0;
    PutInt(stream, count);
    for (CMagicVisual* visual : visuals) {
        if (!visual)
            continue;
        WriteMagicVisual(stream, *visual);
        visual->Save(stream);
    }
}

void CProjectile::Load(TSaveStream& stream)
{
    onHit = {};
    onEnd = {};
    ReadCore(stream);
    char* name = nullptr;
    stream.ReadString(&name);
    alignment = name ? AlignmentIdOfName(name) : -1;
    MemFree(name);
    path = CreateMotionPath(stream);
    sprite = ReadProjectileSprite(stream);
    keepSprite = GetByte(stream);
    GetTarget(stream, instance.source);
    // The target must exist before GetTarget fills it.
    instance.targets.assign(1, CSpellTarget{});
    GetTarget(stream, TargetTarget());
    GetInstance(stream, instance);
    for (float& value : position)
        value = GetFloat(stream);
    for (float& value : previous)
        value = GetFloat(stream);
    if (GetByte(stream))
        onHit = {HitTarget, nullptr, InvokeCallback, nullptr};
    // The bound keeps LoadVisuals within slots 0 to 2.
    const int32_t count = GetBounded(stream, 0, 3, "a projectile's visual count");
    LoadVisuals(stream, count);
}

// Called last, after the instance has been read, because each visual is tied to it while loading.
void CProjectile::LoadVisuals(TSaveStream& stream, int32_t count)
{
    RemoveVisuals();
    // Set only after RemoveVisuals, which goes by the old value to decide whether the manager
    // holds the old visuals.
    m_visualsHanded = g_MagicVisualManager != nullptr;
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        CMagicVisual* visual = ReadMagicVisual(stream);
        // A class this program does not build leaves the rest unreadable.
        if (!visual)
            FatalError("Damaged save file: a projectile's visual of an unknown class");
        if (g_MagicVisualManager) {
            g_MagicVisualManager->LoadSpell(stream, visual, &instance);
            // Packed from slot 0 with no gaps, since Start and Update look at slot 0 alone to tell
            // whether there are visuals.
            visuals[kept++] = visual;
        } else {
            // Read past it: without a manager nothing would show or end it.
            visual->instance = &instance;
            visual->Load(stream);
            delete visual;
        }
    }
    // Null when nothing was kept, as RemoveVisuals emptied the slots above.
    instance.visual = visuals[0];
}
