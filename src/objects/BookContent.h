// The texts of books, letters and notes: numbered entries of one table, read
// from the books text of the configured language and written back as that
// text and as the working set's books data file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr char kBooksTextFile[] = "dat\\books.txt";
constexpr char kBooksDataFile[] = "dynamic\\books.000";
constexpr char kBookEntryTag[] = "[bookentry]";
// Lines are read in pieces of at most this many characters.
constexpr int32_t kBookLineSize = 16765;
constexpr int32_t kBookRecordSize = 12;

// The books text of a language (1 english, 2 german, 3 french, else the
// default folder).
const char* BooksTextPath(int32_t language);

class CBookContent {
public:
    CBookContent() = default;
    CBookContent(const CBookContent&) = delete;
    CBookContent& operator=(const CBookContent&) = delete;

    // Empties the table and reads the books text of the configured language
    // (the data file name is not read); false when it cannot be opened.
    bool Load(const char* dataFileName);
    // Writes the books text (not after a failed Load: the text on disk is
    // kept) and the data file. True when the data file was written with at
    // least one entry.
    bool Save(const char* dataFileName);
    // The same writes; true when the data file was written whole (an empty
    // table too). The text is the editor's source, not part of the data.
    bool WriteFiles(const char* dataFileName);

    // Null for a number not below the count (or a cleared text).
    const char* GetText(int32_t n) const;
    // The picture of image list 8, -1 text only; 0 for a number not below the count.
    int32_t GetValue(int32_t n) const;
    int32_t GetCount() const { return int32_t(m_entries.size()); }
    int32_t AddEntry(const char* text, int32_t picture);
    void SetText(const char* text, int32_t n);
    void ClearText(int32_t n);
    void Clear();

    // The books text the last Load read, empty when none.
    const std::string& TextPath() const { return m_textPath; }

private:
    struct Entry {
        std::string text;
        int32_t picture = -1;
        // Text length plus its terminator; -1 once cleared.
        int32_t size = -1;
    };

    bool SaveText(const char* path) const;
    // The books text unless the last Load failed; false (traced) when it
    // could not be written.
    bool SaveTextFile();
    bool SaveData(const char* path) const;

    std::vector<Entry> m_entries;
    std::string m_textPath;
    bool m_loadFailed = false;
};

extern CBookContent g_BookContent;

// The loader's step: the books read into g_BookContent, or, when their text
// cannot be read, the empty table written as the working set's data file.
bool LoadBookContent(const char* dataFileName = kBooksDataFile);
