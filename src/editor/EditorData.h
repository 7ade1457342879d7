// The editor's rule file "editor\editor.dat": sections opened by
// "startsection <name>" lines, each handed to the reader its module
// registers, which reads on up to its "endsection <name>" line.
#pragma once

#include <cstddef>
#include <cstdio>

class TParseSentence;

// The sections in the order their opening lines are tried.
enum EEditorDataSection : int {
    kEditorSectionTerrain,
    kEditorSectionAttachRules,
    kEditorSectionMetaObjects,
    kEditorSectionAccessories,
    kEditorSectionEdgeRules,
    kEditorSectionCount,
};

// The opening line of a section, e.g. "startsection terrain".
const char* GetEditorSectionLine(EEditorDataSection section);

// A section reader gets the open stream just after the opening line and
// returns with it after its closing line (or at the end of the file).
using EditorSectionReader = void (*)(FILE* file);

struct TEditorDataReaders {
    // Null: the section's lines are read as lines outside sections (the
    // attachrules section always is).
    EditorSectionReader sections[kEditorSectionCount] = {};
    // After the whole file was read: resolves the edge rules.
    void (*finish)() = nullptr;
    // Last, also without a file: loads the template store when the terrain
    // table exists.
    void (*afterLoad)() = nullptr;
};

// The readers LoadEditorData uses; the editor's modules fill them in.
TEditorDataReaders& EditorDataReaders();

// Characters of a line of the file, its line break included.
constexpr size_t kEditorDataLineSize = 1024;

// Reads the next line into `line` (kEditorDataLineSize bytes) without its
// CR and LF; false at the end of the file. A line longer than
// kEditorDataLineSize - 1 characters is consumed to its end and given as an
// empty line, so that its cut start matches nothing.
bool ReadEditorDataLine(FILE* file, char* line);
// Splits the line (cut in place) into the sentence's words, separated by
// blanks, commas and tabs; a line with more words than a sentence holds
// gives no words and false.
bool SplitEditorDataWords(TParseSentence& sentence, char* line);

// A line of a section that its reader does not understand (a comment or a
// blank line is none): the first such line, or the first section without
// its closing line, is told with the file's line number once the file has
// been read. Counts only while LoadEditorData reads the file.
void ReportEditorDataLine(const TParseSentence& sentence);

constexpr char kEditorDataFile[] = "editor\\editor.dat";

// Reads "editor\editor.dat" with the registered readers. A missing file is
// told; a byte-order mark at its start is passed over.
void LoadEditorData();
void LoadEditorData(const TEditorDataReaders& readers);
