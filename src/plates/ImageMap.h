// Screen rectangles with hover texts, read from a text file of lines
// "x1 y1 x2 y2 text"; the text of the first rectangle under the mouse shows
// in the extended tooltip.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CImageMap {
public:
    struct Entry {
        int32_t x1, y1, x2, y2;
        std::string text;
    };
    static constexpr size_t kTextLimit = 4095;

    // Lines that do not start with four integers are skipped; a missing
    // file gives no entries.
    explicit CImageMap(const char* file);
    // Clears the tooltip it set.
    ~CImageMap();
    CImageMap(const CImageMap&) = delete;
    CImageMap& operator=(const CImageMap&) = delete;

    // Shows the text at the point, or clears the tooltip when none is.
    void Update(int x, int y);
    // The first entry holding the point (right and bottom edges outside),
    // -1 none.
    int Find(int x, int y) const;
    int Count() const { return int(m_entries.size()); }
    const Entry& At(int i) const { return m_entries[size_t(i)]; }

private:
    std::vector<Entry> m_entries;
};
