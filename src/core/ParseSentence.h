// Tokenizer of the line-based text files, and the one password prompt.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kSentenceMaxTokens = 32;
constexpr int kSentenceTextSize = 4096;

// A line split into tokens: words split at blanks, commas and tabs, with
// quoted runs kept whole. Patterns are matched token by token, where a
// pattern token "#" matches a number, "$" and "@" any token, and any other
// token the same word without regard to case.
class TParseSentence {
public:
    TParseSentence(const char* line, const char* extra, bool checkQuotes);
    ~TParseSentence() = default;

    bool Match(const char* pattern) const;

    // Replaces the tokens by the words of `text`, which is cut in place.
    void SplitWords(char* text);

    int32_t count = 0;
    char tokens[kSentenceMaxTokens][kSentenceTextSize];
    char sentence[kSentenceTextSize];
    char extra[kSentenceTextSize];

private:
    void AddToken(const char* begin, size_t length, const char* line);
};

// Asks for a password; true only when the typed text equals `expected`
// without regard to case.
bool AskPassword(const char* prompt, const char* expected);
