/*
 * Supplies text lines by index, with the fonts for plain and highlighted display. The file-based
 * items read through ReadLine: one loads the whole file at construction, the other fills a ring
 * inside GetLineCount, so its GetLine returns null until a count has been taken.
 */
#include "gui/BMTextItem.h"

#include "gui/BMHotkeyLabel.h"
#include "platform/win32/GamePath.h"

#include <cstring>

namespace {

// One line of at most `limit` characters without its line end; the rest of
// a longer line is dropped. False at the end of the file.
bool ReadLine(FILE* file, char* line, int limit)
{
    int length = 0;
    int c = std::fgetc(file);
    // Testing the first character apart from the loop tells the end of the file from an empty
    // line; a last line without a line end still counts.
    if (c == EOF)
        return false;
    for (; c != EOF && c != '\n'; c = std::fgetc(file)) {
        if (c != '\r' && length < limit)
            line[length++] = char(c);
    }
    line[length] = 0;
    return true;
}

const char* const kSampleLines[7] = {
    "Connected to the server.",
    "Loading map...",
    "Local time is 12:00.",
    "<chat> Aldo: hello",
    "<chat> Brin: anyone near the gate?",
    "<chat> Aldo: on my way",
    "<chat> Brin: thanks",
};

} // namespace

CFont* CBMTextItem::GetLineFont(int)
{
    return GuiFont(21);
}

CFont* CBMTextItem::GetHighlightFont(int)
{
    return GuiFont(1);
}

CBMFileTextItem::CBMFileTextItem(const char* file)
{
    FILE* stream = GameFopen(file, "r");
    if (!stream)
        return;
    char line[kLineLimit + 1];
    while (ReadLine(stream, line, kLineLimit))
        m_lines.emplace_back(line);
    std::fclose(stream);
}

const char* CBMFileTextItem::GetLine(int index)
{
    return index >= 0 && index < int(m_lines.size()) ? m_lines[size_t(index)].c_str() : nullptr;
}

CBMLogTextItem::CBMLogTextItem(const char* file) : m_file(GameFopen(file, "r")) {}

CBMLogTextItem::~CBMLogTextItem()
{
    if (m_file)
        std::fclose(m_file);
}

int CBMLogTextItem::GetLineCount()
{
    if (m_file && !m_ended) {
        while (ReadLine(m_file, m_ring[m_write], kLineSize - 1)) {
            m_write = (m_write + 1) % kRingSize;
            ++m_total;
        }
        m_ended = 1;
    }
    return m_total;
}

const char* CBMLogTextItem::GetLine(int index)
{
    if (index < 0 || index >= m_total || index < m_total - kRingSize)
        return nullptr;
    // m_write and m_total advance together, so m_write equals m_total % kRingSize and the slot
    // comes to index % kRingSize. After 300 lines m_write is 44: index 299 is in slot 43, and
    // index 44, the oldest still held, in slot 44.
    return m_ring[(index + kRingSize + m_write - m_total % kRingSize) % kRingSize];
}

const char* CBMSampleTextItem::GetLine(int index)
{
    return index >= 0 && index < 7 ? kSampleLines[index] : nullptr;
}

CFont* CBMSampleTextItem::GetLineFont(int index)
{
    const char* line = GetLine(index);
    if (line && std::strlen(line) > 5 && std::strncmp(line, "<chat>", 6) == 0)
        return GuiFont(1);
    return GuiFont(21);
}
