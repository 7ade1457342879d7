// A bounded history of printed lines, drawn newest at the bottom.
#pragma once

#include <cstdint>

// Draws one line of screen text: ScreenPrintf unless another drawer is
// installed (null draws nothing).
using HistoryTextDrawer = void (*)(int32_t x, int32_t y, const char* text);
HistoryTextDrawer SetHistoryTextDrawer(HistoryTextDrawer drawer);

class CHistoryList {
public:
    static constexpr int32_t kCapacity = 100;
    static constexpr int32_t kLineSize = 2048;

    CHistoryList() = default;
    ~CHistoryList();
    CHistoryList(const CHistoryList&) = delete;
    CHistoryList& operator=(const CHistoryList&) = delete;

    // Appends the formatted text as the newest line; when full the oldest
    // line goes.
    void Add(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // From the newest line back, the bottom one at y + lineHeight x lines,
    // each older one a line higher, until `lines` are drawn; the oldest line
    // held is never drawn.
    void Draw(int32_t x, int32_t y, int32_t lineHeight, int32_t lines) const;

    int32_t Count() const { return m_count; }
    const char* Line(int32_t index) const { return m_strings[index]; }

private:
    int32_t m_count = 0;
    int32_t m_capacity = kCapacity;
    char** m_strings = nullptr;
};
