// The game's one text table: texts by group and number, compiled from text
// files by the tools and read from one binary file by the game.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// Groups in use.
enum : int32_t {
    kTextGroupNpcs = 4,
    kTextGroupStoryObjects = 5,
    kTextGroupNpcClasses = 9,
    kTextGroupObjectClasses = 10,
    kTextGroupItems = 14,
    kTextGroupGame = 10000,
};

class TTextEntry {
public:
    TTextEntry() = default;
    ~TTextEntry();
    TTextEntry(const TTextEntry&) = delete;
    TTextEntry& operator=(const TTextEntry&) = delete;

    // Replaces the texts (either may be null) and the id.
    void Set(const char* text, const char* secondText, int32_t id);
    // A copy of `text` with \n, \r, \t and \v turned into control characters,
    // or null when the text holds no backslash. Freed with MemFree.
    static char* Unescape(const char* text);

    // Owned texts, null when empty; read them, do not change them.
    char* text = nullptr;
    char* secondText = nullptr;
    char* unescapedText = nullptr;
    char* unescapedSecondText = nullptr;
    int32_t id = -1;
    int32_t length = 0;
    int32_t secondLength = 0;

private:
    void Free();
};

class TTextGroup {
public:
    TTextEntry* Find(int32_t id) const;
    int CopyText(char* buffer, int32_t size, int32_t id) const;
    int CopyText2(char* buffer, int32_t size, int32_t id) const;
    // Appends the entries of a text file in file order; false when it cannot
    // be opened.
    bool LoadText(const char* path);
    TTextEntry* AddEntry(int32_t id, const char* text, const char* secondText);
    void SortEntries();

    int32_t id = -1;
    std::vector<std::unique_ptr<TTextEntry>> entries;
};

class TTranslator {
public:
    // 1 when the file was read (the table replaced); 0 when it cannot be
    // opened (the table stays) or cannot be closed.
    int LoadCompiled(const char* path);
    // 1 when the whole table was written, sorted; 0 on any failure.
    int WriteCompiled(const char* path);
    // Never null: "Undefined" for a missing group or entry.
    const char* GetText(int32_t group, int32_t id) const;
    TTextEntry* FindEntry(int32_t group, int32_t id) const;
    int CopyText(char* buffer, int32_t size, int32_t group, int32_t id) const;
    int CopyText2(char* buffer, int32_t size, int32_t group, int32_t id) const;
    // Appends a group filled from a text file (empty when it cannot be opened).
    void AddTextFile(const char* path, int32_t group);
    void Clear();
    TTextGroup* FindGroup(int32_t group) const;
    // Loads the compiled table of a language (0 default, 1 english,
    // 2 german, 3 french); 0 for any other language or a missing file.
    int LoadForLanguage(int32_t language);

    std::vector<std::unique_ptr<TTextGroup>> groups;
};

// The compiled table's path for a language, or null.
const char* TextTablePath(int32_t language);

extern TTranslator g_Translator;
