/*
 * Reads the editor's rule file line by line and hands the stream to a registered reader whenever a
 * section's opening line turns up. The readers fetch their lines through ReadEditorDataLine as
 * well, so one shared track counts lines for the loader and the readers alike. Only the first
 * problem is kept in that track, and it is shown once the file is closed. The finish callback runs
 * after reading and afterLoad comes last, with or without a file.
 */
#include "editor/EditorData.h"

#include "core/ParseSentence.h"
#include "editor/EditorServices.h"
#include "platform/win32/GamePath.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

// Indexed by EEditorDataSection, so the order here must follow that enum.
const char* const kEditorSectionLines[kEditorSectionCount] = {
    "startsection terrain",     "startsection attachrules", "startsection metaobjects",
    "startsection accessories", "startsection edgerules",
};

bool IsEditorDataSeparator(char c)
{
    return c == ' ' || c == ',' || c == '\t';
}

// The file LoadEditorData reads: its lines counted as the readers take
// them, the last one kept, and the first problem found.
struct TEditorDataTrack {
    FILE* file = nullptr;
    int line = 0;
    std::string last;
    std::string problem;
    // The line and the opening line of the section being read.
    int openedLine = 0;
    const char* opening = nullptr;
};

// A function's static, because the section readers get only the FILE and have no other way to
// reach the line count.
TEditorDataTrack& Track()
{
    static TEditorDataTrack track;
    return track;
}

// The closing line of the section that opens with `opening`.
std::string ClosingLine(const char* opening)
{
    // Skips the 12 characters of "startsection" and keeps the rest with its blank: "startsection
    // terrain" gives "endsection terrain".
    return std::string("endsection") + (opening + std::strlen("startsection"));
}

// The open section has no closing line: its reader took the rest.
void NoteUnclosedSection(TEditorDataTrack& track)
{
    // An earlier problem stays, and without an open section there is nothing to tell.
    if (!track.problem.empty() || !track.opening)
        return;
    track.problem = std::string(kEditorDataFile) + " line " + std::to_string(track.openedLine) + ": \"" +
                    track.opening + "\" has no \"" + ClosingLine(track.opening) +
                    "\"; the sections after it are not read";
}

// Whether the line's words are those of `text`.
bool LineMatches(const std::string& line, const char* text)
{
    auto sentence = std::make_unique<TParseSentence>("", nullptr, false);
    // Splitting cuts the text in place, so a copy is split and the tracked line stays whole for
    // messages.
    std::string copy = line;
    return SplitEditorDataWords(*sentence, copy.data()) && sentence->Match(text);
}

} // namespace

const char* GetEditorSectionLine(EEditorDataSection section)
{
    return section >= 0 && section < kEditorSectionCount ? kEditorSectionLines[section] : "";
}

TEditorDataReaders& EditorDataReaders()
{
    static TEditorDataReaders readers;
    return readers;
}

bool ReadEditorDataLine(FILE* file, char* line)
{
    size_t length = 0;
    bool any = false;
    bool cut = false;
    int c = 0;
    while ((c = std::getc(file)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        if (length + 1 < kEditorDataLineSize)
            line[length++] = char(c);
        else
            cut = true;
    }
    // An overlong line becomes empty but still returns true, so the caller goes on with the next
    // line instead of taking it for the end of the file.
    if (cut)
        length = 0;
    if (length > 0 && line[length - 1] == '\r')
        --length;
    line[length] = 0;
    TEditorDataTrack& track = Track();
    // Only the file being loaded is counted; reading another stream through this function leaves
    // the track alone.
    if (any && file == track.file) {
        ++track.line;
        track.last = line;
    }
    return any;
}

void ReportEditorDataLine(const TParseSentence& sentence)
{
    TEditorDataTrack& track = Track();
    if (!track.file || !track.problem.empty() || sentence.count == 0 ||
        std::strncmp(sentence.tokens[0], "//", 2) == 0)
        return;
    for (const char* opening : kEditorSectionLines) {
        // An opening line met inside a section shows that the section before it was never closed,
        // so that section is reported rather than this line.
        if (sentence.Match(opening)) {
            NoteUnclosedSection(track);
            return;
        }
    }
    char text[kEditorDataLineSize + 64];
    std::snprintf(text, sizeof text, "%s line %d is not understood: %s", kEditorDataFile, track.line,
                  track.last.c_str());
    track.problem = text;
}

bool SplitEditorDataWords(TParseSentence& sentence, char* line)
{
    int words = 0;
    // The words are counted before SplitWords runs, so a line with too many never reaches it.
    for (const char* c = line; *c;) {
        while (*c && IsEditorDataSeparator(*c))
            ++c;
        if (!*c)
            break;
        ++words;
        while (*c && !IsEditorDataSeparator(*c))
            ++c;
    }
    if (words > kSentenceMaxTokens) {
        // Clears the count so that words of an earlier line cannot match again.
        sentence.count = 0;
        return false;
    }
    sentence.SplitWords(line);
    return true;
}

void LoadEditorData()
{
    LoadEditorData(EditorDataReaders());
}

void LoadEditorData(const TEditorDataReaders& readers)
{
    FILE* file = GameFopen(kEditorDataFile, "r");
    TEditorDataTrack& track = Track();
    // Drops the line count and the problem of an earlier load.
    track = TEditorDataTrack{};
    if (file) {
        track.file = file;
        // A byte-order mark of a text editor is no part of the first line.
        const int first[3] = {std::getc(file), std::getc(file), std::getc(file)};
        // A file shorter than three bytes yields EOF here and so fails the comparison too; rewind
        // also clears the stream's end-of-file state.
        if (first[0] != 0xEF || first[1] != 0xBB || first[2] != 0xBF)
            std::rewind(file);
        // A sentence holds 32 words of 4 KiB: too large for the stack.
        auto sentence = std::make_unique<TParseSentence>("", nullptr, false);
        char line[kEditorDataLineSize];
        while (ReadEditorDataLine(file, line)) {
            if (!SplitEditorDataWords(*sentence, line))
                continue;
            for (int section = 0; section < kEditorSectionCount; ++section) {
                if (!sentence->Match(kEditorSectionLines[section]))
                    continue;
                if (readers.sections[section] && section != kEditorSectionAttachRules) {
                    // Set before the reader runs, since a report made from inside it needs the
                    // section's name and first line.
                    track.openedLine = track.line;
                    track.opening = kEditorSectionLines[section];
                    readers.sections[section](file);
                    // A reader that ran to the end took the sections after it.
                    if (std::feof(file) && !LineMatches(track.last, ClosingLine(track.opening).c_str()))
                        NoteUnclosedSection(track);
                    track.opening = nullptr;
                }
                break;
            }
        }
        if (readers.finish)
            readers.finish();
        std::fclose(file);
    } else {
        track.problem = std::string(kEditorDataFile) +
                        " cannot be read: the editor has no terrains, objects, accessories or wall types";
    }
    // The stream is closed by now, so a later one that gets the same address must not be counted.
    track.file = nullptr;
    if (!track.problem.empty())
        ShowEditorMessage("%s", track.problem.c_str());
    if (readers.afterLoad)
        readers.afterLoad();
}
