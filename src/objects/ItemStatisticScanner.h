// The tokenizer of the item-statistics text: brace comments, #include of
// further files, numbers, quoted strings, one- and two-character operators
// and case-insensitive keywords from a table the reader installs. One
// scanner reads one text; destroying it closes the file.
#pragma once

#include <cstdint>
#include <cstdio>

struct TPackStream;

// Token kinds; keyword codes of the installed table follow from 28 on.
enum : int32_t {
    kIsTokNone = -1,
    kIsTokCaret = 0,
    kIsTokStar = 1,
    kIsTokOpenParen = 2,
    kIsTokCloseParen = 3,
    kIsTokMinus = 4,
    kIsTokPlus = 5,
    kIsTokSlash = 6,
    kIsTokOpenBrace = 7,
    kIsTokCloseBrace = 8,
    kIsTokEquals = 9,
    kIsTokOpenBracket = 10,
    kIsTokCloseBracket = 11,
    kIsTokSemicolon = 12,
    kIsTokComma = 13,
    kIsTokHash = 14,
    kIsTokAssign = 15,
    kIsTokColon = 16,
    kIsTokLessEqual = 17,
    kIsTokLess = 18,
    kIsTokGreaterEqual = 19,
    kIsTokGreater = 20,
    kIsTokPoint = 21,
    kIsTokRange = 22,
    kIsTokNotEqual = 23,
    kIsTokBang = 24,
    kIsTokIdentifier = 25,
    kIsTokNumber = 26,
    kIsTokString = 27,
    kIsTokFirstKeyword = 28,
};

// Number kinds of a number or string token.
enum : int32_t {
    kIsInteger = 0,
    kIsReal = 1,
    kIsString = 2,
};

constexpr int kIsBufferSize = 1024;
constexpr int kIsMaxIncludeDepth = 15;
// The character that stands for the end of all input.
constexpr uint8_t kIsEndChar = 0xFF;

struct TScanKeyword {
    const char* name; // lower case; null ends the list
    int32_t code;
};

// A keyword table in the scanner's form: one list ordered by length and
// ended by a null name, and per length the first pair of that length.
class TScanKeywordTable {
public:
    // `longest` is the length handed to the scanner; it may exceed the
    // longest keyword.
    TScanKeywordTable(const TScanKeyword* keywords, int count, int longest);

    const TScanKeyword* const* ByLength() const { return m_byLength; }
    int Longest() const { return m_longest; }

private:
    static constexpr int kMaxLength = 64;
    TScanKeyword m_list[256];
    const TScanKeyword* m_byLength[kMaxLength] = {};
    int m_longest;
};

class ItemStatisticScanner {
public:
    ItemStatisticScanner();
    virtual ~ItemStatisticScanner();
    ItemStatisticScanner(const ItemStatisticScanner&) = delete;
    ItemStatisticScanner& operator=(const ItemStatisticScanner&) = delete;

    // Opens the file and sets up the character classes; 1, or 0 when the
    // file cannot be opened.
    virtual int Open(const char* fileName);
    // From the global pack while it is open, else from the disk ("rt").
    virtual bool OpenFile(const char* fileName);
    virtual void CloseFile();
    // The hook of lexical errors; this class drops them.
    virtual void ReportError(const char* text);
    virtual void LowerCaseToken();
    // The next line (at most 1023 characters) into the line buffer; false at
    // the end of the file.
    virtual bool ReadLine();

    // `byLength` [length - 1] points to the first pair of that length.
    void SetKeywords(const TScanKeyword* const* byLength, int longest);
    void SetKeywords(const TScanKeywordTable& table) { SetKeywords(table.ByLength(), table.Longest()); }
    void SetCommentStyle(int32_t style) { m_commentStyle = style; }

    void GetToken();
    // The next GetToken leaves the current token in place.
    void UngetToken() { m_pushBack = 1; }
    // An integer with an optional minus sign; a minus where negatives are
    // not allowed, or anything but an integer, is logged as an error with
    // the current line and gives false.
    bool ReadInteger(bool allowNegative, int32_t& out);

    // Calls ReportError with "Error <line> <message>".
    void ReportErrorAt(const char* message);
    // Looks the lower-case text up in the keyword table; sets the kind when found.
    bool IsKeyword();
    void SkipToClosingBrace();
    void SkipBlanks();
    void Close() { CloseFile(); }

    int32_t Token() const { return m_token; }
    const char* Text() const { return m_text; }
    const char* LowerText() const { return m_lower; }
    int32_t NumberKind() const { return m_numberKind; }
    int32_t IntValue() const;
    float RealValue() const;
    const char* StringValue() const { return m_value; }
    int32_t Line() const { return m_line; }
    int32_t Column() const { return m_column; }
    int32_t IncludeDepth() const { return m_includeDepth; }
    // Whether all input has been read.
    bool AtEnd() const { return m_current == kIsEndChar; }

    // Options; only the constructor sets them in this program.
    uint8_t keepQuotes = 0;
    uint8_t leadingDot = 0;
    uint8_t wordMode = 0;
    uint8_t dollarLetter = 0;

private:
    struct IncludeSlot {
        FILE* file = nullptr;
        TPackStream* stream = nullptr;
        int32_t line = 0;
    };

    void NextChar();
    // The next raw character of the input, reading lines and leaving
    // finished include files; kIsEndChar at the end of all input.
    void TakeChar();
    void AppendText(char c);
    void AppendValue(char c, size_t& length);
    void EndText();
    void ReadIdentifier();
    void ReadNumber();
    bool ReadDigits(float& into);
    void ReadString();
    void ReadOperator();
    void ReadDirective();
    int32_t ClassOf(uint8_t c) const { return m_classes[c]; }

    int32_t m_token = kIsTokNone;
    char m_text[kIsBufferSize] = {};
    int32_t m_numberKind = kIsInteger;
    char m_value[kIsBufferSize] = {};
    int32_t m_line = 0;
    int32_t m_commentStyle = 0;
    uint8_t m_current = ' ';
    int32_t m_column = 0;
    int32_t m_includeDepth = 0;
    IncludeSlot m_includes[kIsMaxIncludeDepth + 1];
    char m_lineBuffer[kIsBufferSize] = {};
    char m_lower[kIsBufferSize] = {};
    const char* m_readPosition = nullptr;
    size_t m_textLength = 0;
    bool m_textCut = false;
    FILE* m_file = nullptr;
    TPackStream* m_stream = nullptr;
    int32_t m_classes[256] = {};
    int32_t m_pushBack = 0;
    int32_t m_digitCount = 0;
    int32_t m_longestKeyword = 0;
    const TScanKeyword* const* m_keywords = nullptr;
};
