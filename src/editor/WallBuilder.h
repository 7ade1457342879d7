// The wall builder: which wall elements of a wall type, one after another,
// fill a straight wall of a given length. It places nothing; its owner
// places the chosen meta objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CWallBuilder {
public:
    // Fixed sizes of the fills and of the exact search.
    static constexpr int32_t kResultRoom = 128;
    static constexpr int32_t kResultLimit = 121;
    static constexpr int32_t kEqualSetSize = 20;
    static constexpr int32_t kMaxChildren = 60;
    // The table of an exact search is refused beyond this many rows.
    static constexpr int32_t kMaxTableLength = 1 << 16;

    void ClearResult() { m_result.clear(); }
    // The NORMAL elements of the side that are thinnest across the axis
    // (1: x direction, 0: depth direction); true when there is one.
    bool Prepare(int32_t wallType, bool axis, bool inside);
    // A random greedy fill; false when nothing fits the rest of the length
    // or after kResultLimit pieces, the pieces so far kept.
    bool FillRandom(int32_t wallType, int32_t length, bool axis, bool inside);
    // The same between fixed end pieces (meta indices, -1 none).
    bool FillWithEnds(int32_t wallType, int32_t length, bool axis, bool inside, int32_t endMeta, int32_t startMeta);
    // Which lengths up to `length` the candidates can make; true when the
    // whole length can be made.
    bool BuildTable(int32_t length);
    // An exact fill preferring pieces that end on the grid (64 along x, 128
    // along the depth); needs the table built for the length.
    bool Solve(int32_t length, bool axis, int32_t gridOffset);

    int32_t GetResultCount() const { return int32_t(m_result.size()); }
    // -1 past the result.
    int32_t GetResult(int32_t n) const;
    bool GetAxis() const { return m_axis; }
    int32_t GetTarget() const { return m_target; }
    int32_t GetCandidateCount() const { return int32_t(m_candidates.size()); }
    // The table entry (1 reachable, -2 not), 0 outside the table.
    int32_t GetTableEntry(int32_t row, int32_t candidate) const;
    int32_t GetTableLength() const { return m_tableLength; }

    // Writes the table to the next "dynamic%-2d.log" of the current folder.
    void WriteLog() const;

private:
    bool Fill(int32_t wallType, int32_t length, bool axis, bool inside, int32_t endMeta, int32_t startMeta);
    int32_t Entry(int32_t row, int32_t candidate) const
    {
        return m_table[size_t(row) * m_candidates.size() + size_t(candidate)];
    }

    std::vector<int32_t> m_candidates;
    std::vector<int32_t> m_lengths;
    std::vector<int32_t> m_result;
    bool m_axis = false;
    int32_t m_target = 0;
    std::vector<int32_t> m_table;
    int32_t m_tableLength = 0;
};
