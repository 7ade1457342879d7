// The reader of the editor's own text files: each statement line is cut
// into tokens and matched against a table of patterns, whose "#" slots take
// a number token and "$" slots a word token; literal words match exactly,
// letter case included. The caller switches on the matched pattern and
// reads the slots by token position.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Characters of a statement line; a longer line is refused whole.
constexpr int kStatementLineSize = 4096;

enum EStatementToken : int32_t {
    kStatementWord = 1,
    kStatementNumber = 2,
};

class CStatementReader {
public:
    CStatementReader();
    ~CStatementReader();
    CStatementReader(const CStatementReader&) = delete;
    CStatementReader& operator=(const CStatementReader&) = delete;

    // Replaces the patterns; a count of -1 reads up to a null entry. Words
    // are separated by blanks or tabs; one beginning with '#' is a number
    // slot, with '$' a word slot (the rest of it is ignored).
    void SetKeywords(const char* const* patterns, int32_t count);

    // Closes any file, then opens the game path as text; the line number
    // starts at 0.
    bool Open(const char* path);
    // Reads from the caller's stream, which the reader never closes.
    void Attach(FILE* file, int32_t firstLineNumber);
    void Close();

    // The next statement of the file, tokenized and matched; false at the
    // end of the file. Blank lines and lines whose first characters after
    // blanks and tabs are "//" are skipped. A line longer than
    // kStatementLineSize - 1 characters is consumed to its end and matches
    // nothing.
    bool ReadStatement();
    // One line of the text (up to its first line break) instead of the file;
    // false when it is empty, blank or a comment.
    bool ReadStatementFromBuffer(const char* text);

    // The matched pattern's index, -1 when none matched.
    int32_t GetMatch() const { return m_match; }
    int32_t GetTokenCount() const { return int32_t(m_tokens.size()); }
    // Token n's text; empty for a position beyond the statement.
    const char* GetString(int32_t n) const;
    // Token n's leading decimal number, held to the int32 range; 0 when it
    // has none or lies beyond the statement.
    int32_t GetInt(int32_t n) const;
    int32_t GetLineNumber() const { return m_lineNumber; }
    // The current line as read (cut at kStatementLineSize - 1 characters).
    const char* GetLine() const { return m_line.data(); }

private:
    struct TPattern {
        std::vector<std::string> words;
        std::vector<int32_t> kinds;
    };

    // Reads one raw line into the buffer; false at the end of the file.
    bool ReadRawLine();
    // Tokenizes and matches the buffer; false for a blank or comment line.
    bool TakeLine();
    void Tokenize(const char* text);
    void MatchPatterns();

    std::vector<std::string> m_tokens;
    std::vector<int32_t> m_tokenKinds;
    std::vector<TPattern> m_patterns;
    int32_t m_match = -1;
    std::vector<char> m_line;
    bool m_lineCut = false;
    int32_t m_lineNumber = -1;
    FILE* m_file = nullptr;
    bool m_borrowed = false;
};
