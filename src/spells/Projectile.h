// A projectile: anything that flies or stands in the world for a limited
// number of pulses and can hit a creature. It moves along its path, collides
// with the ground, objects and hostile agents, calls its on-hit and on-end
// callbacks, and carries a sprite and up to three visual spells bound to an
// embedded spell instance whose target follows it. The one projectile list
// owns every live projectile.
#pragma once

#include "effects/MotionPath.h"
#include "spellfx/SpellInstance.h"
#include "spells/ProjectileSprite.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMagicVisual;
class CProjectile;
class TSaveStream;
struct KelSoundInstance;
struct TCallbackHolder;

using TProjectileFunction = void (*)(CProjectile& projectile);
using TProjectileMember = void (*)(void* object, CProjectile& projectile);
using TCallbackInvoker = void (*)(const TCallbackHolder& holder, CProjectile& projectile);

// A callback: the plain invoker calls `function` with the projectile, the
// member invoker `member` with the object and the projectile.
struct TCallbackHolder {
    TProjectileFunction function = nullptr;
    void* object = nullptr;
    TCallbackInvoker invoker = nullptr;
    TProjectileMember member = nullptr;
    bool Empty() const { return !function && !object && !member; }
    void Invoke(CProjectile& projectile) const
    {
        if (!Empty() && invoker)
            invoker(*this, projectile);
    }
};

void InvokeCallback(const TCallbackHolder& holder, CProjectile& projectile);
void InvokeMemberCallback(const TCallbackHolder& holder, CProjectile& projectile);

// Collision results.
enum : int32_t {
    kHitNothing = -1,
    kHitGround = -2,
};

constexpr int32_t kLifeEnd = -32;
constexpr int32_t kSpriteIdBase = 300000;
constexpr float kPositionUnset = -999999.0f;
// The core block of a saved projectile.
constexpr int32_t kProjectileCoreBytes = 52;
constexpr int32_t kSpellTargetRecordBytes = 88;
constexpr int32_t kSpellInstanceRecordBytes = 84;

class CProjectile {
public:
    CProjectile();
    virtual ~CProjectile();
    CProjectile(const CProjectile&) = delete;
    CProjectile& operator=(const CProjectile&) = delete;

    virtual void Save(TSaveStream& stream);
    virtual void Load(TSaveStream& stream);
    virtual void Start();
    // 1 when finished (the list then destroys it).
    virtual int32_t Update();
    // kHitNothing, kHitGround or the index of the agent hit.
    virtual int32_t Collide();
    // The registered type name it was made as; empty for a plain projectile.
    const std::string& TypeName() const { return typeName; }

    // The default on-hit function.
    static void HitTarget(CProjectile& projectile);
    void PlaySound(int32_t variant);
    void PlaySoundAt(int32_t variant, int32_t x, int32_t y, int32_t z);

    // The core block and its reverse, field by field.
    void WriteCore(TSaveStream& stream) const;
    void ReadCore(TSaveStream& stream);

    // The embedded instance's records: the shooter's and the one following
    // the projectile.
    CSpellTarget& SourceTarget() { return instance.source; }
    CSpellTarget& TargetTarget() { return instance.targets[0]; }
    bool Flying() const { return (pierce && result != kHitGround) || result == kHitNothing; }

    int32_t life = 0;
    int32_t shooter = -1;
    // Alignment id; -1 none (then no agent is hostile to it).
    int32_t alignment = -1;
    int32_t damage = 0;
    int32_t damageKind = 0;
    int32_t spriteIdBase = kSpriteIdBase - 10;
    int32_t result = kHitNothing;
    uint8_t pierce = 0;
    uint8_t linger = 0;
    int32_t launcherKind = 0;
    uint8_t endArmed = 0;
    KelSoundInstance* sound = nullptr;
    int32_t forcedFlag = 0;
    int32_t forcedResult = -1;
    std::unique_ptr<CMotionPath> path;
    TCallbackHolder onHit;
    TCallbackHolder onEnd;
    std::unique_ptr<CProjectileSprite> sprite;
    uint8_t keepSprite = 0;
    // Read as null once the visual manager deleted the visual.
    TVisualRef visuals[3];
    CSpellInstance instance;
    float position[3] = {0, 0, 0};
    float previous[3] = {kPositionUnset, kPositionUnset, kPositionUnset};
    std::string typeName;

protected:
    // Whether the visuals went to the visual manager, which then owns them.
    bool m_visualsHanded = false;
    void DropVisualsGone();
    // The saved visuals, handed to the visual manager bound to the instance.
    void LoadVisuals(TSaveStream& stream, int32_t count);
    void RemoveVisuals();
    void EndVisuals();
    void NotifyShooter() const;
    void FollowTarget();
};

// The 1 × 1 picture both embedded targets carry.
struct TSprite;
TSprite* ProjectilePixel();
