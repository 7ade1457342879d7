// Texts that leave the game for other tools: the story header (every
// story-visible thing of the world declared for the story compiler, spliced
// into the story source) and the localisation files of names. The owners of
// the things write the lines; this module chooses the files and their frame.
#pragma once

#include "core/Hook.h"

#include <cstdint>
#include <cstdio>

// The owners' writers; an empty one writes nothing. `localise` 0 writes
// symbol lines, 1 localisation lines.
struct TStoryExporters {
    static constexpr char kHookTable[] = "story exports";
    KEL_HOOK(npcClassSymbols, void(FILE* file, int localise));
    KEL_HOOK(storyObjectSymbols, void(FILE* file, int localise));
    // The separate list of story objects with their positions.
    KEL_HOOK(storyObjectInfo, void(const char* path));
    KEL_HOOK(objectClassSymbols, void(FILE* file, int localise));
    KEL_HOOK(locationSymbols, void(FILE* file));
    // The normal regions.
    KEL_HOOK(regionSymbols, void(FILE* file));
    KEL_HOOK(npcSymbols, void(FILE* file, int localise));
    KEL_HOOK(itemNames, void(FILE* file));
};
extern TStoryExporters g_StoryExporters;

// Replaces, in place, every character that is not an ASCII letter or digit by '_'.
void MakeIdentifier(char* text);
// One localisation line: the index, the name in double quotes and, when the
// text table holds a non-empty text of that index in the group, the text and
// then the second text when there is one, each in double quotes.
void WriteLocalizationLine(FILE* file, int32_t index, const char* name, int32_t group);

// Writes the header and then the five localisation files; false only when
// the header file cannot be created.
bool ExportStoryHeader(const char* path);
// Replaces whatever follows the "ExportHook" marker line of the story
// source by the header. The new source is written beside it and renamed over
// it, so the story file is never left half written.
void InsertStoryHeader(const char* headerPath, const char* storyPath);
void ExportLocalizations();

void ExportLocationSymbols(FILE* file);
void ExportRegionSymbols(FILE* file);
void ExportNpcSymbols(FILE* file);
void ExportNpcClassSymbols(FILE* file);
// Also writes "zanobjects.txt".
void ExportStoryObjectSymbols(FILE* file);
void ExportObjectClassSymbols(FILE* file);
// Each creates its file and writes the localisation lines; 0 when the file
// cannot be created.
int ExportNpcTexts(const char* path);
int ExportNpcClassTexts(const char* path);
int ExportObjectClassTexts(const char* path);
int ExportStoryObjectTexts(const char* path);
int ExportItemTexts(const char* path);

// The editor's handle on the export.
class CStoryExport {
public:
    bool ExportStoryHeader(const char* path) { return ::ExportStoryHeader(path); }
    void InsertStoryHeader(const char* headerPath, const char* storyPath) { ::InsertStoryHeader(headerPath, storyPath); }
    void ExportLocalizations() { ::ExportLocalizations(); }
};

extern CStoryExport g_StoryExport;
