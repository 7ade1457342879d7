// Line providers of the text view: the lines of a text file, the tail of a
// log file that keeps growing, one text owned elsewhere, or fixed samples.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class CFont;

class CBMTextItem {
public:
    virtual ~CBMTextItem() = default;
    virtual int GetLineCount() = 0;
    // Null outside the lines.
    virtual const char* GetLine(int index) = 0;
    // Font 21 of the GUI manager (null when the table is shorter).
    virtual CFont* GetLineFont(int index);
    // Font 1 (null with fewer than 2 fonts).
    virtual CFont* GetHighlightFont(int index);
};

// Every line of a file, read at construction, at most 199 characters each.
class CBMFileTextItem : public CBMTextItem {
public:
    static constexpr int kLineLimit = 199;
    explicit CBMFileTextItem(const char* file);
    int GetLineCount() override { return int(m_lines.size()); }
    const char* GetLine(int index) override;

private:
    std::vector<std::string> m_lines;
};

// The last 256 lines of a file that stays open; each count first reads the
// lines added since, until the end of the file is reached once.
class CBMLogTextItem : public CBMTextItem {
public:
    static constexpr int kRingSize = 256;
    static constexpr int kLineSize = 256;
    explicit CBMLogTextItem(const char* file);
    ~CBMLogTextItem() override;
    CBMLogTextItem(const CBMLogTextItem&) = delete;
    CBMLogTextItem& operator=(const CBMLogTextItem&) = delete;
    int GetLineCount() override;
    const char* GetLine(int index) override;

private:
    FILE* m_file = nullptr;
    int m_ended = 0;
    int m_total = 0;
    int m_write = 0;
    char m_ring[kRingSize][kLineSize] = {};
};

// One line: the text the pointer points at now.
class CBMExternalTextItem : public CBMTextItem {
public:
    explicit CBMExternalTextItem(const char* const* text) : m_text(text) {}
    int GetLineCount() override { return 1; }
    const char* GetLine(int index) override { return index == 0 && m_text ? *m_text : nullptr; }

private:
    const char* const* m_text;
};

// Seven fixed lines; chat lines are drawn in font 1.
class CBMSampleTextItem : public CBMTextItem {
public:
    int GetLineCount() override { return 7; }
    const char* GetLine(int index) override;
    CFont* GetLineFont(int index) override;
};
