/*
 * Cuts a text line into tokens held in fixed arrays inside the object and compares two such token
 * lists. The constructor copies the line, marks out the pieces between double quotes and passes
 * words or whole pieces to AddToken. Match runs its pattern through the same constructor, so both
 * sides are split by the same rules. SplitWords refills the object without regard to quotes.
 * AskPassword stands apart and compares typed text.
 */
#include "core/ParseSentence.h"
#include "core/Error.h"
#include "platform/win32/Win32.h"

#include <strings.h>

#include <cstring>

namespace {

constexpr int kMaxPieces = 32;

bool IsSeparator(char c)
{
    return c == ' ' || c == ',' || c == '\t';
}

// Digits and minus signs count in any position, so "-12" and "3-4" both pass; a "+" or a decimal
// point fails, and so does an empty token.
bool IsNumberToken(const char* token)
{
    if (!*token)
        return false;
    for (const char* c = token; *c; ++c)
        if (!((*c >= '0' && *c <= '9') || *c == '-'))
            return false;
    return true;
}

// Cuts at 4095 characters so that the terminator still fits; the target must hold
// kSentenceTextSize bytes.
void CopyText(char* target, const char* source)
{
    size_t length = std::strlen(source);
    if (length >= size_t(kSentenceTextSize))
        length = kSentenceTextSize - 1;
    std::memcpy(target, source, length);
    target[length] = 0;
}

} // namespace

TParseSentence::TParseSentence(const char* line, const char* extraText, bool checkQuotes)
{
    sentence[0] = 0;
    extra[0] = 0;
    if (!line)
        line = "";
    if (checkQuotes) {
        int quotes = 0;
        for (const char* c = line; *c; ++c)
            quotes += *c == '"';
        if (quotes % 2)
            Warning("Mismatched quotation marks in %s", line);
    }
    size_t length = std::strlen(line);
    // A line of 4094 characters is the longest accepted. From 4095 on the object stays usable but
    // empty, with no tokens and empty sentence and extra texts.
    if (length + 1 >= size_t(kSentenceTextSize)) {
        Warning("Sentence size too large so it will be skipped. Sentence : %s: ", line);
        count = 0;
        return;
    }
    std::memcpy(sentence, line, length + 1);
    CopyText(extra, extraText ? extraText : "");

    // Pieces are the non-empty runs between double quotes; pieces at odd
    // indices are quoted text and stay whole, the others split into words.
    struct Piece {
        // Points into sentence, not into line, so sentence must stay unchanged until the tokens
        // are copied.
        const char* begin;
        size_t length;
    } pieces[kMaxPieces];
    int pieceCount = 0;
    const char* c = sentence;
    while (*c) {
        while (*c == '"')
            ++c;
        if (!*c)
            break;
        const char* begin = c;
        while (*c && *c != '"')
            ++c;
        if (pieceCount == kMaxPieces)
            FatalError("Too many tokens in TParseSentence for %s", line);
        pieces[pieceCount++] = {begin, size_t(c - begin)};
    }

    for (int p = 0; p < pieceCount; ++p) {
        if (p % 2) {
            AddToken(pieces[p].begin, pieces[p].length, line);
            continue;
        }
        const char* word = pieces[p].begin;
        const char* end = word + pieces[p].length;
        while (word < end) {
            while (word < end && IsSeparator(*word))
                ++word;
            const char* stop = word;
            while (stop < end && !IsSeparator(*stop))
                ++stop;
            if (stop > word)
                AddToken(word, size_t(stop - word), line);
            word = stop;
        }
    }
}

void TParseSentence::AddToken(const char* begin, size_t length, const char* line)
{
    if (count == kSentenceMaxTokens)
        FatalError("Too many tokens in TParseSentence for %s", line);
    if (length >= size_t(kSentenceTextSize))
        length = kSentenceTextSize - 1;
    // The run has no terminator of its own, so one is added after the copy.
    std::memcpy(tokens[count], begin, length);
    tokens[count][length] = 0;
    ++count;
}

bool TParseSentence::Match(const char* pattern) const
{
    TParseSentence other(pattern, extra, false);
    if (other.count != count)
        return false;
    for (int i = 0; i < count; ++i) {
        const char* want = other.tokens[i];
        const char* have = tokens[i];
        // Only a one-character token is a wildcard; "#5" is compared as text.
        if (want[0] && !want[1] && (want[0] == '#' || want[0] == '$' || want[0] == '@')) {
            if (want[0] == '#' && !IsNumberToken(have))
                return false;
            continue;
        }
        if (strcasecmp(want, have) != 0)
            return false;
    }
    return true;
}

void TParseSentence::SplitWords(char* text)
{
    // Copied first, since the loop below writes zeros into text. For "a, b" the comma and the
    // blank both become zero and the tokens are "a" and "b".
    CopyText(sentence, text);
    count = 0;
    char* c = text;
    while (*c) {
        while (*c && IsSeparator(*c))
            *c++ = 0;
        if (!*c)
            break;
        char* word = c;
        while (*c && !IsSeparator(*c))
            ++c;
        if (*c)
            *c++ = 0;
        if (count == kSentenceMaxTokens)
            FatalError("Too many tokens in TParseSentence for %s", sentence);
        CopyText(tokens[count++], word);
    }
}

bool AskPassword(const char* prompt, const char* expected)
{
    char typed[128];
    if (!PromptText(prompt, typed, sizeof typed, true))
        return false;
    return strcasecmp(typed, expected ? expected : "") == 0;
}
