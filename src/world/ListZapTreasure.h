// The tool that cuts the world of the current map down to the regions of one
// region set and lists the pictures the remaining game no longer uses: it
// starts with every object type, tile image and (on request) agent-class
// animation frame and strikes out each one still in use.
#pragma once

#include "core/Hook.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CAnimationManager;
class CObjectStore;
class CRegionSet;
class CWorld;

constexpr char kTreasureListFile[] = "dat\\treasure\\list.dat";

// What the list asks of the agents; empty: no agent classes.
struct TListZapAgentSeams {
    static constexpr char kHookTable[] = "list zap agents";
    KEL_HOOK(classCount, int32_t());
    // The class of that name, -1 none (keep the check: empty answers 0).
    KEL_HOOK(findClass, int32_t(const char* name));
    // The animation ids of the class's 19 slots.
    KEL_HOOK(classAnimations, std::vector<int32_t>(int32_t agentClass));
};
extern TListZapAgentSeams g_ListZapAgentSeams;

class CListZapTreasure {
public:
    struct TPair {
        int32_t image;
        int32_t list;
    };

    CListZapTreasure(CObjectStore* objects, CAnimationManager* animations);

    // Fills the list, cuts the world with the trap region set (type 7) of
    // map 0 and reads the treasure list.
    bool Build(CWorld& world);
    void Add(int32_t image, int32_t list);
    // Strikes out the first equal pair: its position, or the count.
    int32_t Remove(int32_t image, int32_t list);
    void MarkType(int32_t type);
    void AddAgentClass(int32_t agentClass);
    void KeepAgentClass(int32_t agentClass);
    void ReadAgentClasses(const char* fileName);
    int ParseLine(const char* line);
    void ReadTableFile(const char* fileName);
    void ReadListFile(const char* fileName);
    bool Write(const char* fileName) const;

    int32_t Count() const { return int32_t(m_pairs.size()); }
    int32_t Capacity() const { return m_capacity; }
    const TPair& Pair(int32_t n) const { return m_pairs[size_t(n)]; }
    bool TypeMarked(int32_t type) const;
    // Allocates the type flags (one per object type).
    void ResetTypeFlags(int32_t count) { m_typeFlags.assign(size_t(count), 0); }

private:
    // Every frame of an animation of the list as (image, list) pairs.
    template <typename Visit>
    void ForFrames(int32_t animation, int32_t list, Visit visit);
    void ReadLines(const char* fileName, bool warnMissing);

    CObjectStore* m_objects;
    CAnimationManager* m_animations;
    std::vector<TPair> m_pairs;
    int32_t m_capacity = 0;
    std::vector<int32_t> m_classFlags;
    std::vector<int32_t> m_typeFlags;
    // Nesting of included table files.
    int32_t m_depth = 0;
};
