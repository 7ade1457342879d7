// The root of every visual spell: bound to one running spell instance, from
// which it reads the positions of source and targets and the four phases.
#pragma once

#include <cstdint>

struct CSpellInstance;
struct KelSoundInstance;
class TSaveStream;

class CMagicVisual {
public:
    CMagicVisual();
    virtual ~CMagicVisual();
    CMagicVisual(const CMagicVisual&) = delete;
    CMagicVisual& operator=(const CMagicVisual&) = delete;

    virtual void Start(int32_t argument) = 0;
    // Once per rendered frame; the camera centre is the manager's.
    virtual void Execute() = 0;
    virtual void Draw() = 0;
    virtual const char* GetClassName() const = 0;
    // 1 when finished: the frame counter has reached the sum of the four
    // phases (never while any phase is negative).
    virtual int32_t Tick();
    virtual void AddTarget(int32_t) {}
    virtual void RemoveTarget(int32_t) {}
    // Shortens the instance to its after phase.
    virtual int32_t EndNow();
    // Releases the held sound; a new one for key (101, soundId, 0) unless -1.
    virtual void PlaySound(int32_t soundId);
    virtual void Save(TSaveStream& stream);
    virtual void Load(TSaveStream& stream);

    CSpellInstance* instance = nullptr;
    int32_t frameCounter = 0;
    KelSoundInstance* sound = nullptr;

private:
    friend class TVisualRef;
    // Unique for the run: a newer visual at the same address has another.
    uint64_t m_serial = 0;
};

// What an instance or a projectile keeps of a visual the manager owns: it
// reads as null once that visual is deleted, also when a newer visual has
// taken its address.
class TVisualRef {
public:
    TVisualRef() = default;
    TVisualRef(CMagicVisual* visual) : m_visual(visual), m_serial(visual ? visual->m_serial : 0) {}
    CMagicVisual* Get() const;
    operator CMagicVisual*() const { return Get(); }
    CMagicVisual* operator->() const { return Get(); }

private:
    CMagicVisual* m_visual = nullptr;
    uint64_t m_serial = 0;
};
