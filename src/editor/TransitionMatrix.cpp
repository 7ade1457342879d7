/*
 * Turns declared pairs of terrains into a square table that gives the next terrain to step to on
 * the way from one to another. Pairs only pile up until Build, which sizes the table, enters the
 * direct contacts and then fills the gaps by a depth-first search over the entries made so far.
 * Get and Set go by the size of the last Build, so before the first one Get gives -1 and Set does
 * nothing.
 */
#include "editor/TransitionMatrix.h"

#include "platform/win32/GamePath.h"

#include <algorithm>
#include <cstdio>

void CTransitionMatrix::AddTransition(int32_t a, int32_t b)
{
    if (a < 0 || b < 0 || a >= kMaxMatrixTerrains || b >= kMaxMatrixTerrains)
        return;
    m_pairs.push_back({a, b});
}

int32_t CTransitionMatrix::Get(int32_t row, int32_t column) const
{
    if (row < 0 || column < 0 || row >= m_size || column >= m_size)
        return -1;
    return m_entries[size_t(row) * size_t(m_size) + size_t(column)];
}

void CTransitionMatrix::Set(int32_t row, int32_t column, int32_t value)
{
    if (row < 0 || column < 0 || row >= m_size || column >= m_size)
        return;
    m_entries[size_t(row) * size_t(m_size) + size_t(column)] = value;
}

void CTransitionMatrix::Build()
{
    // Without pairs this stays -1 and the matrix is empty. Otherwise the highest number sets the
    // size: pairs 0-1 and 1-5 give 6 rows, unused numbers included.
    int32_t largest = -1;
    for (const TPair& pair : m_pairs)
        largest = std::max({largest, pair.a, pair.b});
    m_size = largest + 1;
    m_entries.assign(size_t(m_size) * size_t(m_size), -1);
    m_marks.assign(size_t(m_size), -1);

    for (const TPair& pair : m_pairs) {
        Set(pair.a, pair.b, pair.b);
        Set(pair.b, pair.a, pair.a);
    }
    // Two terrains that both lead to the same terrain may touch.
    for (size_t i = 0; i < m_pairs.size(); ++i)
        for (size_t j = 0; j < m_pairs.size(); ++j)
            if (i != j && m_pairs[i].b == m_pairs[j].b)
                Set(m_pairs[i].a, m_pairs[j].a, m_pairs[j].a);
    // Entries found here count in the later searches.
    for (int32_t r = 0; r < m_size; ++r) {
        for (int32_t c = 0; c < m_size; ++c) {
            if (Get(r, c) != -1)
                continue;
            // Marks hold steps toward one target, so they must not carry over into the next
            // search.
            std::fill(m_marks.begin(), m_marks.end(), -1);
            Set(r, c, Search(r, c, 0));
        }
    }
}

// The depth is bounded by the matrix size: every call marks its terrain
// before it goes deeper, and marked terrains are not entered again.
int32_t CTransitionMatrix::Search(int32_t from, int32_t to, int32_t level)
{
    if (from < 0 || to < 0 || from >= m_size || to >= m_size)
        return -1;
    if (from == to) {
        m_marks[size_t(from)] = to;
        return to;
    }
    m_marks[size_t(from)] = -2;
    int32_t best = -1;
    int32_t key = 0;
    for (int32_t i = 0; i < m_size; ++i) {
        if (i == from)
            continue;
        // The entry is the first step toward i, which need not be i itself. With pairs 0-1 and
        // 1-2, Search(0, 2) enters 1, which finds 2, and so returns 1.
        const int32_t n = Get(from, i);
        if (n < 0)
            continue;
        // A terrain already solved in this search is used without entering it again; one marked -2
        // is passed over, which keeps the walk from going in circles.
        const int32_t mark = m_marks[size_t(n)];
        if (mark == -1) {
            const int32_t r = Search(n, to, level + 1);
            if (r != -1 && (best == -1 || r < key)) {
                best = n;
                key = level + 1;
            }
        } else if (mark >= 0) {
            best = n;
            key = mark;
        }
    }
    if (best == -1)
        return -1;
    m_marks[size_t(from)] = best;
    return best;
}

std::string CTransitionMatrix::DumpText() const
{
    std::string text = "transition matrix dump\n----------------------\n";
    char number[16];
    for (int32_t r = 0; r < m_size; ++r) {
        for (int32_t c = 0; c < m_size; ++c) {
            std::snprintf(number, sizeof number, "%02d ", Get(r, c));
            text += number;
        }
        text += "\n";
    }
    text += "\n\n";
    return text;
}

void CTransitionMatrix::Dump(const char* path) const
{
    FILE* file = path && *path ? GameFopen(path, "a") : nullptr;
    if (!file)
        return;
    const std::string text = DumpText();
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}
