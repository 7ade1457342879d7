#include "editor/EditorData.h"

#include "core/ParseSentence.h"
#include "platform/win32/GamePath.h"

#include <memory>

namespace {

const char* const kEditorSectionLines[kEditorSectionCount] = {
    "startsection terrain",     "startsection attachrules", "startsection metaobjects",
    "startsection accessories", "startsection edgerules",
};

bool IsEditorDataSeparator(char c)
{
    return c == ' ' || c == ',' || c == '\t';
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
    if (cut)
        length = 0;
    if (length > 0 && line[length - 1] == '\r')
        --length;
    line[length] = 0;
    return any;
}

bool SplitEditorDataWords(TParseSentence& sentence, char* line)
{
    int words = 0;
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
    FILE* file = GameFopen("editor\\editor.dat", "r");
    if (file) {
        // A sentence holds 32 words of 4 KiB: too large for the stack.
        auto sentence = std::make_unique<TParseSentence>("", nullptr, false);
        char line[kEditorDataLineSize];
        while (ReadEditorDataLine(file, line)) {
            if (!SplitEditorDataWords(*sentence, line))
                continue;
            for (int section = 0; section < kEditorSectionCount; ++section) {
                if (!sentence->Match(kEditorSectionLines[section]))
                    continue;
                if (readers.sections[section] && section != kEditorSectionAttachRules)
                    readers.sections[section](file);
                break;
            }
        }
        if (readers.finish)
            readers.finish();
        std::fclose(file);
    }
    if (readers.afterLoad)
        readers.afterLoad();
}
