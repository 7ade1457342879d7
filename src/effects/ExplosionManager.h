// Explosions and mines lying in the world: gasoline explosions, walking
// spider mines, trail bombs, poison clouds and damage fields. The manager
// keeps them in a slot table, steps them each tick, draws them each frame
// and saves them with the game.
#pragma once

#include "core/Hook.h"
#include "graphics/SpriteSorter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class TSaveStream;
struct KelSoundInstance;
class TEffectFieldVisitor;

// Kinds, as saved.
enum : int32_t {
    kExplosionKindGasoline = 1,
    kExplosionKindSpiderMine = 2,
    kExplosionKindTrailBomb = 3,
    kExplosionKindPoisonCloud = 4,
    kExplosionKindDamageField = 5,
};

// An agent as an explosion sees it.
struct TExplosionAgent {
    int32_t index = -1;
    // Map point with the walking offset; the ground height under it.
    int32_t x = 0, y = 0, height = 0;
    bool dead = false;
};

// What explosions ask of the floors above. Empty hooks answer "nobody there".
struct TExplosionHooks {
    static constexpr char kHookTable[] = "explosion agents";
    // The next agent of the active list from *cursor on; false at the end.
    KEL_HOOK(nextAgent, bool(int32_t* cursor, TExplosionAgent* agent));
    KEL_HOOK(findAgent, bool(int32_t index, TExplosionAgent* agent));
    KEL_HOOK(agentAlignment, int32_t(int32_t agent));
    KEL_HOOK(isHostile, bool(int32_t alignment, int32_t agent));
    // Attacker -1 for none.
    KEL_HOOK(hitByEffect, void(int32_t victim, int32_t attacker, int32_t damage, int32_t damageType));
    KEL_HOOK(hitAgentsInRadius, void(int32_t attacker, int32_t x, int32_t y, int32_t radius, int32_t damage,
                                     int32_t damageType));
    KEL_HOOK(poison, void(int32_t agent, int32_t level, int32_t damage, int32_t attacker));
    KEL_HOOK(hasSpellOfType, bool(int32_t agent, int32_t type));
    // The ground height of the cell under a map point.
    KEL_HOOK(groundHeight, int32_t(int32_t x, int32_t y));
    // Whether the cell under a map point blocks.
    KEL_HOOK(cellBlocked, bool(int32_t x, int32_t y));
    KEL_HOOK(canStep, bool(int32_t column, int32_t row, int32_t direction, uint32_t mask));
    // A property list's value; false without the list or the entry.
    KEL_HOOK(propertyValue, bool(const char* list, int32_t index, int32_t* value));
    // Whether the current hero sees an idle mine of the alignment and level.
    KEL_HOOK(seesMine, bool(int32_t alignment, int32_t level));
    KEL_HOOK(alignmentName, const char*(int32_t alignment));
    KEL_HOOK(findAlignment, int32_t(const char* name));
};
extern TExplosionHooks g_ExplosionHooks;

// An animation an explosion holds: slot, list and live cube.
struct TExplosionAnimation {
    int32_t slot = -1;
    int32_t list = 0;
    int32_t cube = -1;
    // Not saved: the animation number and the frame count.
    int32_t animation = -1;
    int32_t frames = 0;
};

// The creation values of a live explosion.
struct TExplosion {
    int32_t owner;
    int32_t x;
    int32_t y;
    int32_t z;
    int32_t kind;
    int32_t damage;
    int32_t amount;
    int32_t level;
    int32_t source;
    // 1 lightning, 2 fire, 4 poison, 8 spiritual; 0 none.
    int32_t damageType;

    bool operator==(const TExplosion&) const = default;
};

class CExplosion {
public:
    virtual ~CExplosion();
    CExplosion(const CExplosion&) = delete;
    CExplosion& operator=(const CExplosion&) = delete;

    virtual void Draw(int32_t viewX, int32_t viewY, int32_t windowX, int32_t windowY);
    // One tick; 0 when finished.
    virtual int Update() = 0;
    // The record (object size − 4 bytes), then the alignment's name.
    void Save(TSaveStream& stream);
    void Load(TSaveStream& stream);
    // Whether the current hero sees the explosion as it lies now.
    bool IsVisibleToPlayer() const;

    // The saved record, in its order.
    int32_t m_blast = 0;
    int32_t m_frame = 0;
    int32_t m_x = 0, m_y = 0, m_height = 0;
    int32_t m_triggerRadius = 0, m_damageRadius = 0;
    CSortSprite m_sort;
    int32_t m_slot = -1;
    // Alignment id, -1 none.
    int32_t m_alignment = -1;
    int32_t m_startDelay = 0;
    int32_t m_damage = 0;
    KelSoundInstance* m_sound = nullptr;
    int32_t m_fireAtOnce = 0;
    int32_t m_level = 0;
    int32_t m_kind = 0;
    int32_t m_objectSize = 0;
    int32_t m_attacker = -1;
    TExplosionAnimation m_animation;

    // Not saved: the creation's puff count and damage type, for callers.
    int32_t m_puffs = 0;
    int32_t m_damageType = 0;

protected:
    CExplosion(int32_t kind, int32_t objectSize, int32_t triggerRadius, int32_t damageRadius);
    virtual void KindFields(TEffectFieldVisitor&) {}
    // The animations of the kind's property list, the sound; after creation
    // and after loading.
    virtual void TakeResources() {}
    void TakeAnimation(TExplosionAnimation& animation, const char* list, int32_t entry);
    void ReleaseAnimation(TExplosionAnimation& animation);
    void TakeSound(int32_t key);
    void PlaySound(int32_t subKey);
    // Whether the agent's point lies within the radius of (x, y).
    bool Within(const TExplosionAgent& agent, int32_t radius) const;
    // Kind 1 made where this one stands, with its values.
    int32_t HandOverBlast(bool fireAtOnce);
    // Plays the idle animation once; true from its last frame on.
    bool IdleDone();
    // Draws the current frame; kind 1 at its reference, kinds 2, 3 on the
    // frame's offsets (kind 2 centred).
    void DrawFrame(int32_t viewX, int32_t viewY, int32_t windowX, int32_t windowY, int32_t frameIndex, bool centred,
                   bool offsets);

private:
    friend class CExplosionManager;
    void Fields(TEffectFieldVisitor& visitor);
};

class CGasolineExplosion : public CExplosion {
public:
    CGasolineExplosion();
    int Update() override;
    void Draw(int32_t viewX, int32_t viewY, int32_t windowX, int32_t windowY) override;

    int32_t m_eight = 8;

private:
    void KindFields(TEffectFieldVisitor& visitor) override;
    void TakeResources() override;
};

class CSpiderMine : public CExplosion {
public:
    CSpiderMine();
    ~CSpiderMine() override;
    int Update() override;
    void Draw(int32_t viewX, int32_t viewY, int32_t windowX, int32_t windowY) override;

    TExplosionAnimation m_second, m_third;
    int32_t m_activating = 0;
    int32_t m_target = -1;
    int32_t m_stepX = 0, m_stepY = 0;
    int32_t m_stepsLeft = 0;
    int32_t m_speed = 1;
    int32_t m_fuse = 72;

private:
    void KindFields(TEffectFieldVisitor& visitor) override;
    void TakeResources() override;
    int Walk();
    void ChooseDirection(const TExplosionAgent& target);
};

class CTrailBomb : public CExplosion {
public:
    CTrailBomb();
    ~CTrailBomb() override;
    int Update() override;
    void Draw(int32_t viewX, int32_t viewY, int32_t windowX, int32_t windowY) override;
    // Fires an idle bomb: its firing animation becomes current.
    void Fire();
    bool Idle() const { return !m_fired && !m_blast; }

    int32_t m_key = -1;
    int32_t m_fired = 0;
    TExplosionAnimation m_second;

private:
    void KindFields(TEffectFieldVisitor& visitor) override;
    void TakeResources() override;
};

// Kinds 4 and 5: puffs around the point for a game hour's sixtieth.
class CPoisonCloud : public CExplosion {
public:
    CPoisonCloud(int32_t kind = kExplosionKindPoisonCloud, int32_t objectSize = 96);
    int Update() override;
    void Draw(int32_t, int32_t, int32_t, int32_t) override {}

    int32_t m_duration = 0;
    int32_t m_spawnCountdown = -1;
    int32_t m_startPuffs = 0;

protected:
    void KindFields(TEffectFieldVisitor& visitor) override;
    // A puff at a random point around; delay in ticks.
    virtual void Puff(int32_t delay, bool later);
    virtual void Act();
};

class CDamageField : public CPoisonCloud {
public:
    CDamageField();

private:
    void KindFields(TEffectFieldVisitor& visitor) override;
    void Puff(int32_t delay, bool later) override;
    void Act() override;
};

class CExplosionManager {
public:
    CExplosionManager() = default;
    ~CExplosionManager();
    CExplosionManager(const CExplosionManager&) = delete;
    CExplosionManager& operator=(const CExplosionManager&) = delete;

    // The new explosion's slot; an unknown kind is fatal.
    int32_t CreateExplosion(int32_t owner, int32_t x, int32_t y, int32_t z, int32_t kind, int32_t damage,
                            int32_t amount, int32_t level, int32_t source);
    void LayTrailBombs(int32_t agent, int32_t targetX, int32_t targetY, int32_t height, int32_t count, int32_t damage,
                       int32_t level);
    int32_t CreateKeyedTrailBomb(int32_t owner, int32_t x, int32_t y, int32_t height, int32_t key, int32_t damage,
                                 int32_t level);
    // Fires every idle bomb of the key.
    void FireTrailBombs(int32_t key);
    void Update();
    void Draw(int32_t viewX, int32_t viewY, int32_t windowX, int32_t windowY);
    void Save(TSaveStream& stream) const;
    void Load(TSaveStream& stream);
    // Reads a block as Load would and keeps nothing.
    static void Check(TSaveStream& stream);
    void FreeAll();
    void Clear() { FreeAll(); }

    // The damage type of a kind-5 field, set after creation.
    void SetDamageType(int32_t slot, int32_t type);
    // The fire-at-once flag: 1 goes off without waiting for an agent.
    void SetTrigger(int32_t slot, int32_t trigger);
    int32_t Trigger(int32_t slot) const;
    void SetStartDelay(int32_t slot, int32_t delay);
    int32_t StartDelay(int32_t slot) const;

    int32_t SlotCount() const { return int32_t(m_slots.size()); }
    CExplosion* At(int32_t slot) const;
    int32_t Count() const;
    bool Shaking() const { return m_shake != 0; }
    void Shake() { m_shake = 1; }
    // The creation values of the live explosions, in slot order.
    std::vector<TExplosion> Explosions() const;

private:
    int32_t Place(CExplosion* explosion);
    std::vector<CExplosion*> m_slots;
    int32_t m_shake = 0;
};

// Null until the loading order makes it.
extern CExplosionManager* g_ExplosionManager;

// Map-plane octagonal distance of explosions and mines.
uint32_t ExplosionDistance(int32_t dx, int32_t dy);
