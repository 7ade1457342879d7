// Who is hostile to whom: relations between alignments, 50 being neutral
// and anything below 25 hostile.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

class CAlignmentManager {
public:
    static constexpr int32_t kNeutral = 50;
    static constexpr int32_t kHostileBelow = 25;

    // Makes alignments 0 to count - 1 known, all neutral to each other.
    explicit CAlignmentManager(int32_t count) : m_count(count) {}

    // a's relation towards b.
    void SetRelation(int32_t a, int32_t b, int32_t relation);
    int32_t GetRelation(int32_t a, int32_t b) const;
    // Whether a is hostile to b; false when either is unknown or a is b.
    bool IsHostile(int32_t a, int32_t b) const;

private:
    bool Known(int32_t alignment) const { return alignment >= 0 && alignment < m_count; }

    int32_t m_count;
    std::map<std::pair<int32_t, int32_t>, int32_t> m_relations;
};

extern CAlignmentManager* g_AlignmentManager;

// Lets the sprite sorter's pick ask g_AlignmentManager.
void InstallPickHostility();
