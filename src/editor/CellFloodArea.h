// A flood-filled area of the cell grid: the cells 4-connected to a start
// cell that a run source accepts, kept as maximal runs of one row each. Cells
// are addressed by sum coordinate s = (x + y) / 32 and row r = y / 32.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

// First and last sum coordinate of a run of one row, inclusive.
struct CellRun {
    int32_t first;
    int32_t last;
};

class CCellFloodRow {
public:
    explicit CCellFloodRow(int32_t row) : m_row(row) {}

    // Appends the run and widens the row's extent.
    void AddRun(const CellRun& run);
    // Null when no run holds s.
    const CellRun* FindRunContaining(int32_t s) const;
    void Clear();

    int32_t Row() const { return m_row; }
    int32_t LeastFirst() const { return m_leastFirst; }
    int32_t GreatestLast() const { return m_greatestLast; }
    const std::vector<CellRun>& Runs() const { return m_runs; }

private:
    int32_t m_leastFirst = 0;
    int32_t m_greatestLast = 0;
    int32_t m_row;
    std::vector<CellRun> m_runs;
};

// Finds the maximal run through a cell that belongs to the area.
class CCellRunSource {
public:
    virtual ~CCellRunSource() = default;
    // None when the cell does not belong.
    virtual std::optional<CellRun> FindRun(int32_t s, int32_t r) = 0;
    virtual void SetSeed(int32_t a, int32_t b);

    int32_t SeedS() const { return m_seedS; }
    int32_t SeedR() const { return m_seedR; }

protected:
    int32_t m_seedS = -1;
    int32_t m_seedR = -1;
};

class CCellFloodArea {
public:
    // Bounds of an empty area.
    static constexpr int32_t kNoBound = -1;

    void Clear();
    // The area grown from the cell; false without a source or when the
    // source refuses the cell.
    bool Fill(int32_t s, int32_t r);
    // Least first, least row, greatest last, greatest row; all -1 when empty.
    void ComputeBounds();
    bool Contains(int32_t s, int32_t r) const;
    CCellFloodRow* FindRow(int32_t r) const;
    // The row entry the run went into (made when missing).
    CCellFloodRow* AddRun(const CellRun& run, int32_t r);
    void SetRunSource(CCellRunSource* source) { m_source = source; }

    int32_t Left() const { return m_left; }
    int32_t Top() const { return m_top; }
    int32_t Right() const { return m_right; }
    int32_t Bottom() const { return m_bottom; }
    bool HasBounds() const
    {
        return m_left != kNoBound && m_top != kNoBound && m_right != kNoBound && m_bottom != kNoBound;
    }
    int32_t RowCount() const { return int32_t(m_rows.size()); }
    const CCellFloodRow& Row(int32_t n) const { return *m_rows[size_t(n)]; }
    int64_t CellCount() const;
    // The most runs that waited at once in the last fill.
    size_t PeakPending() const { return m_peakPending; }

private:
    struct TPendingRun {
        CellRun run;
        int32_t row;
    };
    // Grows from the run through its rows above and below; an explicit work
    // list instead of recursion, so that a large area cannot exhaust the
    // stack. Every run enters the list once, when it is found.
    void Grow(const CellRun& run, int32_t r);
    void ScanRow(const CellRun& run, int32_t row);

    int32_t m_left = kNoBound;
    int32_t m_top = kNoBound;
    int32_t m_right = kNoBound;
    int32_t m_bottom = kNoBound;
    CCellRunSource* m_source = nullptr;
    std::vector<std::unique_ptr<CCellFloodRow>> m_rows;
    // Row number to entry, so that a large area finds its rows at once.
    std::unordered_map<int32_t, CCellFloodRow*> m_rowIndex;
    std::vector<TPendingRun> m_pending;
    size_t m_peakPending = 0;
};
