// Groups of twinkling four-pointed stars scattered over a rectangle. A group
// spawns a few stars each update for a random number of updates and ends
// when its last star dies. The nine star images (one turn of the star) are
// shared by every star set and live while any set does.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CScriptDrawTarget;
struct TSprite;

constexpr int32_t kStarGroupSize = 84;
constexpr int32_t kStarFrames = 9;
constexpr int32_t kStarImageSize = 48;

class CStarSet {
public:
    struct TStar {
        int32_t x, y;
        int32_t frame; // 0 to 8
        int32_t life;  // 0: free
        float red, green, blue;
    };
    using TGroup = std::array<TStar, kStarGroupSize>;

    // An area below 1 × 1 becomes 1 × 1.
    CStarSet(int32_t areaWidth, int32_t areaHeight);
    ~CStarSet();
    CStarSet(const CStarSet&) = delete;
    CStarSet& operator=(const CStarSet&) = delete;

    // Reuses the first removed slot; runs the group's first update at once.
    int32_t AddGroup();
    // An index outside the groups, or of a removed group, is ignored.
    void RemoveGroup(int32_t index);
    // 1 once the group's budget is spent and none of its stars was alive;
    // 0 for an index outside the groups or of a removed group.
    int32_t UpdateGroup(int32_t index);
    void DrawGroup(int32_t index, CScriptDrawTarget& renderer, int32_t x, int32_t y, int32_t depth,
                   int32_t firstDrawId) const;

    int32_t GroupCount() const { return int32_t(m_groups.size()); }
    const TGroup* Group(int32_t index) const;
    int32_t SpawnBudget(int32_t index) const { return m_budgets[size_t(index)]; }

    // The shared images, made or freed without touching the count of live sets.
    static void CreateStarImages();
    static void FreeStarImages();
    static const TSprite* StarImage(int32_t frame);
    static int32_t LiveSets();

private:
    std::vector<std::unique_ptr<TGroup>> m_groups;
    std::vector<int32_t> m_budgets;
    int32_t m_areaWidth;
    int32_t m_areaHeight;
};
