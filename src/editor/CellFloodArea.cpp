/*
 * Grows an area of cells from a start cell by asking a run source for whole runs instead of single
 * cells, then draws the outlines of the cells found. Fill records the first run and Grow works
 * through a list of pending runs, with ScanRow looking in the rows above and below each for runs
 * not yet held. Earlier runs stay until Clear, and the bounds change only when ComputeBounds or
 * Clear is called, not after a fill.
 */
#include "editor/CellFloodArea.h"

#include "editor/EditorMapView.h"
#include "editor/MapViewLayers.h"
#include "graphics/VorskedBinding.h"
#include "world/CellManager.h"

#include <algorithm>

void CCellFloodRow::AddRun(const CellRun& run)
{
    // The first run sets the extent outright: widening from the initial zeros would give a run
    // 5..9 a least first of 0.
    if (m_runs.empty()) {
        m_leastFirst = run.first;
        m_greatestLast = run.last;
    } else {
        m_leastFirst = std::min(m_leastFirst, run.first);
        m_greatestLast = std::max(m_greatestLast, run.last);
    }
    m_runs.push_back(run);
}

// The result points into m_runs, so a later AddRun or Clear on this row can leave it dangling.
const CellRun* CCellFloodRow::FindRunContaining(int32_t s) const
{
    for (const CellRun& run : m_runs)
        if (s >= run.first && s <= run.last)
            return &run;
    return nullptr;
}

// The extent keeps its old values here; the next AddRun finds no runs and starts it afresh.
void CCellFloodRow::Clear()
{
    m_runs.clear();
    m_runs.shrink_to_fit();
}

void CCellRunSource::SetSeed(int32_t a, int32_t b)
{
    m_seedS = a;
    m_seedR = b;
}

void CCellFloodArea::Clear()
{
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_rowIndex.clear();
    m_pending.clear();
    m_pending.shrink_to_fit();
    m_left = m_top = m_right = m_bottom = kNoBound;
}

bool CCellFloodArea::Fill(int32_t s, int32_t r)
{
    if (!m_source)
        return false;
    const std::optional<CellRun> run = m_source->FindRun(s, r);
    if (!run)
        return false;
    AddRun(*run, r);
    Grow(*run, r);
    return true;
}

void CCellFloodArea::Grow(const CellRun& run, int32_t r)
{
    m_pending.clear();
    m_peakPending = 0;
    m_pending.push_back({run, r});
    while (!m_pending.empty()) {
        m_peakPending = std::max(m_peakPending, m_pending.size());
        // Copied before the pop, because ScanRow appends to the same vector and may move its
        // storage.
        const TPendingRun next = m_pending.back();
        m_pending.pop_back();
        ScanRow(next.run, next.row - 1);
        ScanRow(next.run, next.row + 1);
    }
    m_pending.shrink_to_fit();
}

// With run 3..8 and a row already holding 2..5, s jumps from 3 to 5, the source is asked at 6 and
// refuses, and a run 7..12 found at 7 ends the scan.
void CCellFloodArea::ScanRow(const CellRun& run, int32_t row)
{
    const CCellFloodRow* entry = FindRow(row);
    for (int32_t s = run.first; s <= run.last; ++s) {
        if (entry) {
            if (const CellRun* held = entry->FindRunContaining(s)) {
                s = held->last;
                continue;
            }
        }
        const std::optional<CellRun> found = m_source->FindRun(s, row);
        if (!found)
            continue;
        // Recording the run before it is queued lets the scan back from a neighbouring row find it
        // held, which is what ends the growth.
        entry = AddRun(*found, row);
        m_pending.push_back({*found, row});
        s = std::max(s, found->last);
    }
}

void CCellFloodArea::ComputeBounds()
{
    m_left = m_top = m_right = m_bottom = kNoBound;
    bool first = true;
    for (const auto& row : m_rows) {
        if (row->Runs().empty())
            continue;
        if (first) {
            m_left = row->LeastFirst();
            m_right = row->GreatestLast();
            m_top = m_bottom = row->Row();
            first = false;
            continue;
        }
        m_left = std::min(m_left, row->LeastFirst());
        m_right = std::max(m_right, row->GreatestLast());
        m_top = std::min(m_top, row->Row());
        m_bottom = std::max(m_bottom, row->Row());
    }
}

bool CCellFloodArea::Contains(int32_t s, int32_t r) const
{
    const CCellFloodRow* row = FindRow(r);
    return row && row->FindRunContaining(s);
}

CCellFloodRow* CCellFloodArea::FindRow(int32_t r) const
{
    const auto found = m_rowIndex.find(r);
    return found == m_rowIndex.end() ? nullptr : found->second;
}

CCellFloodRow* CCellFloodArea::AddRun(const CellRun& run, int32_t r)
{
    CCellFloodRow* row = FindRow(r);
    if (!row) {
        m_rows.push_back(std::make_unique<CCellFloodRow>(r));
        row = m_rows.back().get();
        m_rowIndex.emplace(r, row);
    }
    row->AddRun(run);
    return row;
}

int64_t CCellFloodArea::CellCount() const
{
    int64_t count = 0;
    // Widened before the subtraction so that a very long run cannot overflow; a run 3..7 counts 5
    // cells.
    for (const auto& row : m_rows)
        for (const CellRun& run : row->Runs())
            count += int64_t(run.last) - run.first + 1;
    return count;
}

// The outline of every area cell on the screen, raised by its height: the
// rhombus with its bottom-left corner at ((s - r) * 32 - 32, r * 32 + 32).
void CEditorMapView::DrawCellArea(const CCellFloodArea& area, int32_t colour)
{
    const int32_t ox = GetOriginX();
    const int32_t oy = GetOriginY();
    for (int32_t n = 0; n < area.RowCount(); ++n) {
        const CCellFloodRow& row = area.Row(n);
        const int32_t r = row.Row();
        const int32_t y = r * kCellUnits + kCellUnits - oy;
        // Height lifts a cell up the screen, so rows as far as 1024 below the bottom edge are
        // still drawn.
        if (y < 0 || y - kCellUnits > g_ScreenHeight + 1024)
            continue;
        for (const CellRun& run : row.Runs()) {
            // Skips the cells left of the screen without walking them. With ox = 100 this starts
            // at s = r + 2, where x is -68 and the right corner -4, so the check below still drops
            // that one cell.
            const int32_t firstS = std::max(run.first, r + (ox - kCellUnits) / kCellUnits);
            for (int32_t s = firstS; s <= run.last; ++s) {
                const int32_t x = (s - r) * kCellUnits - kCellUnits - ox;
                if (x > g_ScreenWidth)
                    break;
                if (x + 2 * kCellUnits < 0)
                    continue;
                const int32_t h = MapViewCellHeight(g_CellManager, s, r);
                const int32_t top = y - kCellUnits - h;
                MapViewLine(x, y - h, x + 32, top, colour);
                MapViewLine(x + 32, top, x + 64, top, colour);
                MapViewLine(x + 64, top, x + 32, y - h, colour);
                MapViewLine(x + 32, y - h, x, y - h, colour);
            }
        }
    }
}
