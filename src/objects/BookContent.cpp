/*
 * Loads book texts and picture numbers from the text file of the configured language, lets them be
 * edited in memory, and writes them back as text and as a binary data file. A header line starts
 * each entry and the lines after it form its text. Load records the path it read and whether it
 * failed, and the later text save depends on both.
 */
#include "objects/BookContent.h"

#include "core/ByteOrder.h"
#include "core/Config.h"
#include "core/Error.h"
#include "core/GlobalVars.h"
#include "core/PackFile.h"
#include "core/ReplacementFile.h"
#include "platform/win32/GamePath.h"

#include <cstdio>
#include <cstring>

CBookContent g_BookContent;

const char* BooksTextPath(int32_t language)
{
    switch (language) {
    case 1:
        return "dat\\english\\books.txt";
    case 2:
        return "dat\\german\\books.txt";
    case 3:
        return "dat\\french\\books.txt";
    default:
        return kBooksTextFile;
    }
}

namespace {

// A line source: the global pack's entry when it has one, else the file.
class BookLines {
public:
    explicit BookLines(const char* path)
    {
        if (g_GlobalPack && g_GlobalPack->FindEntry(path))
            m_stream = g_GlobalPack->OpenEntry(path, "rt");
        if (!m_stream)
            m_file = GameFopen(path, "rt");
    }
    ~BookLines()
    {
        // The stream came from the global pack and is closed through it, so the pack has to
        // outlive this object.
        if (m_stream)
            g_GlobalPack->CloseEntry(m_stream);
        if (m_file)
            std::fclose(m_file);
    }
    BookLines(const BookLines&) = delete;
    BookLines& operator=(const BookLines&) = delete;

    bool IsOpen() const { return m_stream || m_file; }
    char* Next(char* buffer, int size)
    {
        return m_stream ? PackGets(buffer, size, m_stream) : std::fgets(buffer, size, m_file);
    }

private:
    TPackStream* m_stream = nullptr;
    FILE* m_file = nullptr;
};

bool IsHeader(const char* line)
{
    return std::strncmp(line, kBookEntryTag, std::strlen(kBookEntryTag)) == 0;
}

} // namespace

void CBookContent::Clear()
{
    m_entries.clear();
}

bool CBookContent::Load(const char*)
{
    Clear();
    const char* path = BooksTextPath(g_Config ? g_Config->language : 0);
    BookLines lines(path);
    if (!lines.IsOpen()) {
        m_loadFailed = true;
        m_textPath.clear();
        return false;
    }
    std::vector<char> line(size_t(kBookLineSize) + 1);
    std::string text;
    bool collecting = false;
    long picture = -1;
    while (lines.Next(line.data(), int(line.size()))) {
        if (IsHeader(line.data())) {
            if (collecting)
                AddEntry(text.c_str(), int32_t(picture));
            long number = 0;
            picture = -1;
            // Only the picture is kept; the number is read to get past it, and the entry's index
            // is its place in the file. A header without a second number leaves picture at -1.
            std::sscanf(line.data() + std::strlen(kBookEntryTag), "%ld %ld", &number, &picture);
            text.clear();
            collecting = true;
        } else if (collecting) {
            // Lines before the first header belong to no entry and are dropped.
            text += line.data();
        }
    }
    // The last entry has no following header to flush it. Here a header with neither text nor
    // picture adds nothing, while the same header earlier in the file adds an empty entry.
    if (collecting && (!text.empty() || picture != -1))
        AddEntry(text.c_str(), int32_t(picture));
    m_loadFailed = false;
    m_textPath = path;
    return true;
}

const char* CBookContent::GetText(int32_t n) const
{
    // A cleared entry has size -1 and reads as null; an empty text has size 1, its terminating
    // zero, and reads as an empty string.
    if (n < 0 || n >= GetCount() || m_entries[size_t(n)].size < 0)
        return nullptr;
    return m_entries[size_t(n)].text.c_str();
}

int32_t CBookContent::GetValue(int32_t n) const
{
    return n >= 0 && n < GetCount() ? m_entries[size_t(n)].picture : 0;
}

int32_t CBookContent::AddEntry(const char* text, int32_t picture)
{
    Entry entry;
    entry.text = text ? text : "";
    entry.picture = picture;
    entry.size = int32_t(entry.text.size()) + 1;
    m_entries.push_back(entry);
    return GetCount() - 1;
}

void CBookContent::SetText(const char* text, int32_t n)
{
    if (n < 0 || n >= GetCount())
        return;
    m_entries[size_t(n)].text = text ? text : "";
    m_entries[size_t(n)].size = int32_t(m_entries[size_t(n)].text.size()) + 1;
}

void CBookContent::ClearText(int32_t n)
{
    if (n < 0 || n >= GetCount())
        return;
    m_entries[size_t(n)].text.clear();
    m_entries[size_t(n)].size = -1;
}

bool CBookContent::SaveText(const char* path) const
{
    TReplacementFile file;
    if (!file.Open(path))
        return false;
    bool lineOpen = false;
    bool ok = true;
    for (size_t n = 0; n < m_entries.size() && ok; ++n) {
        // A header always starts a line of its own.
        if (lineOpen)
            ok = std::fputc('\n', file.File()) != EOF;
        ok = ok && std::fprintf(file.File(), "%s %d %d\n", kBookEntryTag, int(n), int(m_entries[n].picture)) > 0;
        const std::string& text = m_entries[n].text;
        ok = ok && std::fputs(text.c_str(), file.File()) != EOF;
        // A text such as "abc" without a final newline would otherwise run into the next header,
        // which IsHeader recognises only at the start of a line.
        lineOpen = !text.empty() && text.back() != '\n';
    }
    return ok && file.Commit();
}

bool CBookContent::SaveData(const char* path) const
{
    TReplacementFile file;
    if (!file.Open(path))
        return false;
    FILE* out = file.File();
    bool ok = WriteLE32(out, GetCount());
    // Fixed 12-byte records come first, then the texts in the same order. With "ab" and a cleared
    // entry the sizes are 3 and -1, and the file takes 4 + 24 + 3 = 31 bytes.
    for (const Entry& entry : m_entries)
        ok = ok && WriteLE32(out, 0) && WriteLE32(out, entry.picture) && WriteLE32(out, entry.size);
    for (const Entry& entry : m_entries)
        if (entry.size > 0)
            ok = ok && std::fwrite(entry.text.c_str(), 1, size_t(entry.size), out) == size_t(entry.size);
    return ok && file.Commit();
}

bool CBookContent::SaveTextFile()
{
    // A text that could not be read is not replaced by an empty one.
    if (m_loadFailed)
        return true;
    // The path that was loaded wins over the present setting, so a language change after loading
    // does not send these texts into another language's file.
    const char* path = m_textPath.empty() ? BooksTextPath(g_Config ? g_Config->language : 0) : m_textPath.c_str();
    if (SaveText(path))
        return true;
    DebugPrint("Can't write %s", path);
    return false;
}

bool CBookContent::WriteFiles(const char* dataFileName)
{
    SaveTextFile();
    return SaveData(dataFileName);
}

bool CBookContent::Save(const char* dataFileName)
{
    const bool text = SaveTextFile();
    // The data file is attempted even when the text failed; success also needs at least one entry.
    return SaveData(dataFileName) && text && GetCount() > 0;
}

bool LoadBookContent(const char* dataFileName)
{
    if (g_BookContent.Load(dataFileName))
        return true;
    // After the failed load the list is empty and SaveTextFile leaves the text alone, so this
    // writes a data file holding just the count 0.
    g_BookContent.Save(dataFileName);
    return false;
}
