// Pain points: invisible spheres of the world that, on their acting ticks,
// hurt every creature inside, play a small pain animation on it and make it
// flee. Every pain point joins the one list on construction; the list steps
// them each tick, deletes them when they end and saves them with the game.
#pragma once

#include <cstdint>

class TSaveStream;
class TEffectFieldVisitor;

// Kind ids, as saved.
enum : int32_t {
    kPainKindPlain = 0,
    kPainKindRepeating = 1,
    kPainKindDamage = 2,
    kPainKindPoison = 3,
    kPainKindFreeze = 4,
};

class CPainPoint {
public:
    // (x, y, z) on the map plane, kept as a world point. Joins the list.
    CPainPoint(int32_t x, int32_t y, int32_t z, int32_t amount, int32_t damageType, int32_t source,
               int32_t alignment, int32_t radius, int32_t ticksPerPass);
    virtual ~CPainPoint();
    CPainPoint(const CPainPoint&) = delete;
    CPainPoint& operator=(const CPainPoint&) = delete;

    // One tick; 0 when the last pass has ended.
    virtual int Update();
    virtual void Draw(int32_t, int32_t) {}
    // The record (object size − 4 bytes), then the alignment's name.
    void Save(TSaveStream& stream);
    void Load(TSaveStream& stream);

    // The saved record, in its order.
    int32_t m_x = 0, m_y = 0, m_z = 0;
    int32_t m_radius = 64;
    int32_t m_tick = 0;
    int32_t m_ticksPerPass = 0;
    int32_t m_index = -1;
    int32_t m_reserved = 0;
    int32_t m_repeats = 0;
    int32_t m_startDelay = 0;
    int32_t m_actingTick = -1;
    int32_t m_damageType = 0;
    int32_t m_amount = 0;
    int32_t m_source = -1;
    // Alignment index whose enemies are hurt; -1 everybody.
    int32_t m_alignment = -1;
    int32_t m_painAnimation = -1;
    int32_t m_objectSize = 76;
    int32_t m_kind = kPainKindPlain;

protected:
    // A bare object for the loader.
    explicit CPainPoint(int32_t kind, int32_t objectSize);
    virtual void KindFields(TEffectFieldVisitor&) {}
    // Hurts every agent inside once; the number hurt.
    int32_t HurtInside();
    // What the kind adds on each agent hit.
    virtual void OnHit(int32_t agent, bool peaceful);
    // The pass counter; 0 when the last pass has ended.
    int EndTick();

private:
    friend class CPainPointList;
    friend CPainPoint* MakePainPointOfKind(int32_t kind);
    void Fields(TEffectFieldVisitor& visitor);
};

class CRepeatingPainPoint : public CPainPoint {
public:
    CRepeatingPainPoint(int32_t x, int32_t y, int32_t z, int32_t amount, int32_t damageType, int32_t source,
                        int32_t alignment, int32_t radius, int32_t ticksPerPass);
    int Update() override;

    int32_t m_cooldown = 0;
    int32_t m_cooldownCounter = 0;

private:
    CRepeatingPainPoint() : CPainPoint(kPainKindRepeating, 84) {}
    void KindFields(TEffectFieldVisitor& visitor) override;
    void OnHit(int32_t agent, bool peaceful) override;
    friend CPainPoint* MakePainPointOfKind(int32_t kind);
};

class CDamagePainPoint : public CPainPoint {
public:
    CDamagePainPoint(int32_t x, int32_t y, int32_t z, int32_t amount, int32_t damageType, int32_t source,
                     int32_t alignment, int32_t radius, int32_t ticksPerPass, int32_t actingTick);

protected:
    explicit CDamagePainPoint(int32_t kind) : CPainPoint(kind, 76) {}
    friend CPainPoint* MakePainPointOfKind(int32_t kind);
};

class CPoisonPainPoint : public CDamagePainPoint {
public:
    CPoisonPainPoint(int32_t x, int32_t y, int32_t z, int32_t amount, int32_t damageType, int32_t source,
                     int32_t alignment, int32_t radius, int32_t ticksPerPass, int32_t actingTick);

private:
    CPoisonPainPoint() : CDamagePainPoint(kPainKindPoison) {}
    void OnHit(int32_t agent, bool peaceful) override;
    friend CPainPoint* MakePainPointOfKind(int32_t kind);
};

class CFreezePainPoint : public CDamagePainPoint {
public:
    CFreezePainPoint(int32_t x, int32_t y, int32_t z, int32_t amount, int32_t damageType, int32_t source,
                     int32_t alignment, int32_t radius, int32_t ticksPerPass, int32_t actingTick);

private:
    CFreezePainPoint() : CDamagePainPoint(kPainKindFreeze) {}
    void OnHit(int32_t agent, bool peaceful) override;
    friend CPainPoint* MakePainPointOfKind(int32_t kind);
};

class CPainPointList {
public:
    static int32_t Add(CPainPoint* point);
    static void Update();
    static void Draw(int32_t viewX, int32_t viewY);
    static void Save(TSaveStream& stream);
    static void Load(TSaveStream& stream);
    // Reads a block as Load would and keeps nothing.
    static void Check(TSaveStream& stream);
    static void Clear();

    static int32_t SlotCount();
    static CPainPoint* At(int32_t slot);
    static int32_t Count();
    static void Forget(const CPainPoint* point);
};

// A bare object of a saved kind id (0..4); null otherwise.
CPainPoint* MakePainPointOfKind(int32_t kind);
