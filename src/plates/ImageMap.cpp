/*
 * Turns a text file of rectangles and captions into tooltips: the constructor parses it once into
 * m_entries, and each Update looks the point up through Find and sets or clears the shared
 * extended tooltip under this object's address. File order decides where rectangles overlap.
 */
#include "plates/ImageMap.h"

#include "platform/win32/GamePath.h"
#include "plates/ExtendedTooltip.h"

#include <cstdio>
#include <cstdlib>

namespace {

// "x1 y1 x2 y2 text"; false when the four numbers are not there.
bool ParseImageMapLine(const std::string& line, CImageMap::Entry* entry)
{
    const char* p = line.c_str();
    long values[4];
    for (long& value : values) {
        char* end = nullptr;
        value = std::strtol(p, &end, 10);
        // strtol leaves end at p when it finds no digits, so a line with fewer than four numbers
        // fails here before the entry is touched.
        if (end == p)
            return false;
        p = end;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    std::string text = p;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    if (text.size() > CImageMap::kTextLimit)
        text.resize(CImageMap::kTextLimit);
    *entry = {int32_t(values[0]), int32_t(values[1]), int32_t(values[2]), int32_t(values[3]), text};
    return true;
}

} // namespace

CImageMap::CImageMap(const char* file)
{
    FILE* stream = file ? GameFopen(file, "r") : nullptr;
    if (!stream)
        return;
    std::string line;
    for (int c; (c = std::fgetc(stream)) != EOF;) {
        if (c != '\n') {
            line.push_back(char(c));
            continue;
        }
        Entry entry;
        if (ParseImageMapLine(line, &entry))
            m_entries.push_back(entry);
        line.clear();
    }
    // A last line without a newline is still held in the buffer when the loop ends, so it is
    // parsed here.
    Entry entry;
    if (!line.empty() && ParseImageMapLine(line, &entry))
        m_entries.push_back(entry);
    std::fclose(stream);
}

CImageMap::~CImageMap()
{
    ExtendedTooltip()->Clear(this);
}

int CImageMap::Find(int x, int y) const
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        if (x >= e.x1 && x < e.x2 && y >= e.y1 && y < e.y2)
            return int(i);
    }
    return -1;
}

void CImageMap::Update(int x, int y)
{
    const int found = Find(x, y);
    if (found >= 0)
        ExtendedTooltip()->SetText(this, m_entries[size_t(found)].text.c_str());
    else
        ExtendedTooltip()->Clear(this);
}
