/*
 * Keeps printed lines as separately allocated strings in a pointer array that grows by one slot
 * per Add. Once the capacity is reached the array shifts down instead, so the newest line sits at
 * m_count − 1 in both cases, and Draw walks back from there. Drawing goes through one file-wide
 * function pointer that all lists share.
 */
#include "graphics/HistoryList.h"

#include "core/Error.h"
#include "core/Memory.h"
#include "graphics/ScreenText.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

void DrawScreenLine(int32_t x, int32_t y, const char* text)
{
    ScreenPrintf(x, y, "%s", text);
}

HistoryTextDrawer g_textDrawer = DrawScreenLine;

} // namespace

HistoryTextDrawer SetHistoryTextDrawer(HistoryTextDrawer drawer)
{
    HistoryTextDrawer previous = g_textDrawer;
    g_textDrawer = drawer;
    return previous;
}

CHistoryList::~CHistoryList()
{
    for (int32_t i = 0; i < m_count; ++i)
        MemFree(m_strings[i]);
    MemFree(m_strings);
}

void CHistoryList::Add(const char* format, ...)
{
    char text[kLineSize];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);

    if (m_count < m_capacity) {
        auto* grown = static_cast<char**>(MEM_REALLOC(m_strings, size_t(m_count + 1) * sizeof(char*)));
        if (!grown)
            FatalError("Nem for history list");
        m_strings = grown;
        ++m_count;
    } else {
        // The oldest string is freed before the shift overwrites its pointer. Afterwards the last
        // two slots hold the same pointer until the new string replaces the last one.
        MemFree(m_strings[0]);
        std::memmove(m_strings, m_strings + 1, size_t(m_count - 1) * sizeof(char*));
    }
    const size_t length = std::strlen(text) + 1;
    m_strings[m_count - 1] = static_cast<char*>(MEM_ALLOC(length));
    if (!m_strings[m_count - 1])
        FatalError("Nem for history list string");
    std::memcpy(m_strings[m_count - 1], text, length);
}

void CHistoryList::Draw(int32_t x, int32_t y, int32_t lineHeight, int32_t lines) const
{
    if (!g_textDrawer)
        return;
    for (int32_t line = 0, i = m_count - 1; line < lines && i >= 1; ++line, --i)
        g_textDrawer(x, y + lineHeight * (lines - line), m_strings[i]);
}
