// Which terrain lies next to terrain a on the way to terrain b: b itself
// when the two may touch, an intermediate terrain when they may not, -1
// when there is no way. Built from the declared transition pairs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Terrain numbers the matrix accepts: 0 to kMaxMatrixTerrains - 1.
constexpr int32_t kMaxMatrixTerrains = 256;

class CTransitionMatrix {
public:
    // Ignored when either number is negative or too large.
    void AddTransition(int32_t a, int32_t b);
    // Fills the matrix from the pairs; may run again after more pairs.
    void Build();
    // -1 outside 0 to N - 1.
    int32_t Get(int32_t row, int32_t column) const;
    void Set(int32_t row, int32_t column, int32_t value);
    // The next terrain from `from` toward `to` along the entries, or -1.
    int32_t Search(int32_t from, int32_t to, int32_t level);
    // Appends the matrix to the log file.
    void Dump(const char* path) const;
    std::string DumpText() const;

    int32_t GetSize() const { return m_size; }
    int32_t GetPairCount() const { return int32_t(m_pairs.size()); }

private:
    struct TPair {
        int32_t a;
        int32_t b;
    };
    std::vector<TPair> m_pairs;
    int32_t m_size = 0;
    std::vector<int32_t> m_entries;
    // -1 not visited, -2 on the path or failed, else the next step found.
    std::vector<int32_t> m_marks;
};
