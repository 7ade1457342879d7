/*
 * Builds the text table from text files or a compiled binary file, answers lookups by group and
 * id, and writes the table back in compiled form. A lookup walks the groups in order and then
 * searches the group's entries by halving, so entries have to be in id order before the first
 * lookup. AddTextFile and WriteCompiled sort them, while LoadCompiled keeps the order of the file.
 * Each entry owns its raw texts and, where they hold a backslash, unescaped copies made when it is
 * set.
 */
#include "core/Translator.h"
#include "core/ByteOrder.h"
#include "core/Memory.h"
#include "core/ParseSentence.h"
#include "core/TextLines.h"
#include "platform/win32/GamePath.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

TTranslator g_Translator;

namespace {

constexpr int kLineSize = 4096;

// Null and empty texts both become null, which is why the readers of an entry test its pointers.
// The copy includes the terminator and belongs to the caller.
char* CopyText(const char* text)
{
    if (!text || !*text)
        return nullptr;
    size_t length = std::strlen(text);
    char* copy = static_cast<char*>(MEM_ALLOC(length + 1));
    std::memcpy(copy, text, length + 1);
    return copy;
}

// Cuts the text to the buffer and always terminates it: size 4 and "abcdef" give "abc". A null
// text counts as empty. The result is 1 even when the text was cut, and 0 only when there is no
// buffer to write to.
int CopyInto(char* buffer, int32_t size, const char* text)
{
    if (!buffer || size <= 0)
        return 0;
    size_t length = text ? std::strlen(text) : 0;
    if (length + 1 >= size_t(size))
        length = size_t(size) - 1;
    if (length)
        std::memcpy(buffer, text, length);
    buffer[length] = 0;
    return 1;
}

int32_t ParseId(const char* token)
{
    errno = 0;
    long value = std::strtol(token, nullptr, 10);
    // Numbers beyond 32 bits stick at the nearest limit, so 3000000000 becomes 2147483647. A token
    // without digits gives 0.
    return int32_t(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

bool ById(const std::unique_ptr<TTextEntry>& a, const std::unique_ptr<TTextEntry>& b)
{
    return a->id < b->id;
}

// Little-endian reading of the compiled file, refusing sizes the file cannot hold.
class CompiledReader {
public:
    explicit CompiledReader(FILE* file) : m_file(file)
    {
        // The file size is the budget that each read draws on. If it cannot be found the budget is
        // 0 and every later read of a number fails.
        struct stat info {};
        m_left = fstat(fileno(file), &info) == 0 ? int64_t(info.st_size) : 0;
    }
    bool Int(int32_t& value)
    {
        unsigned char bytes[4];
        if (m_left < 4 || std::fread(bytes, 4, 1, m_file) != 1)
            return false;
        m_left -= 4;
        value = GetLE32(bytes);
        return true;
    }
    // A text of `length` characters and its zero; empty for length 0.
    bool Text(int32_t length, std::vector<char>& text)
    {
        // The vector holds at least a terminator from here on, so its data is a valid text even
        // for length 0, for which the file stores no bytes at all.
        text.assign(1, 0);
        if (length == 0)
            return true;
        // Checked in 64 bits and before the resize, so a damaged length neither overflows nor
        // causes a huge allocation.
        if (length < 0 || int64_t(length) + 1 > m_left)
            return false;
        text.resize(size_t(length) + 1);
        if (std::fread(text.data(), size_t(length) + 1, 1, m_file) != 1)
            return false;
        m_left -= int64_t(length) + 1;
        // Terminates the text whatever byte the file had in that place.
        text[size_t(length)] = 0;
        return true;
    }
    // Tells whether the remaining bytes could hold that many records of the smallest size: 1000
    // records of at least 12 bytes need 12000 bytes left.
    bool Fits(int32_t count, int64_t eachAtLeast) const { return count >= 0 && int64_t(count) * eachAtLeast <= m_left; }

private:
    FILE* m_file;
    int64_t m_left;
};

bool WriteText(FILE* file, const char* text, int32_t length)
{
    if (!WriteLE32(file, length))
        return false;
    // An empty text is its length alone, so a null pointer is never passed on;
    // CompiledReader::Text expects the same.
    return length == 0 || std::fwrite(text, size_t(length) + 1, 1, file) == 1;
}

} // namespace

// ---- TTextEntry

TTextEntry::~TTextEntry()
{
    Free();
}

// Leaves the id alone and nulls the pointers, so that a second call, such as the destructor after
// Set, frees nothing twice.
void TTextEntry::Free()
{
    MemFree(text);
    MemFree(secondText);
    MemFree(unescapedText);
    MemFree(unescapedSecondText);
    text = secondText = unescapedText = unescapedSecondText = nullptr;
    length = secondLength = 0;
}

void TTextEntry::Set(const char* newText, const char* newSecondText, int32_t newId)
{
    // The old texts go first, so the new ones must not point into this same entry.
    Free();
    text = CopyText(newText);
    secondText = CopyText(newSecondText);
    length = text ? int32_t(std::strlen(text)) : 0;
    secondLength = secondText ? int32_t(std::strlen(secondText)) : 0;
    unescapedText = Unescape(text);
    unescapedSecondText = Unescape(secondText);
    id = newId;
}

char* TTextEntry::Unescape(const char* source)
{
    if (!source || !std::strchr(source, '\\'))
        return nullptr;
    size_t length = std::strlen(source);
    // Each escape shrinks from two characters to one and everything else keeps its size, so the
    // source length is enough.
    char* out = static_cast<char*>(MEM_ALLOC(length + 1));
    size_t n = 0;
    for (size_t i = 0; i < length; ++i) {
        char c = source[i];
        // A backslash at the very end has no partner and is copied as it is.
        if (c != '\\' || i + 1 == length) {
            out[n++] = c;
            continue;
        }
        char next = source[i + 1];
        char control = next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next == 'v' ? '\v' : 0;
        // Any other character stays with its escape character and starts no escape.
        if (control) {
            out[n++] = control;
        } else {
            out[n++] = c;
            out[n++] = next;
        }
        // Skips the second character of the pair. Two backslashes followed by n therefore stay as
        // three characters and do not yield a newline.
        ++i;
    }
    out[n] = 0;
    return out;
}

// ---- TTextGroup

TTextEntry* TTextGroup::Find(int32_t wanted) const
{
    // Needs entries in ascending id order. Among equal ids it lands on the first one.
    auto found = std::lower_bound(entries.begin(), entries.end(), wanted,
                                  [](const std::unique_ptr<TTextEntry>& entry, int32_t key) { return entry->id < key; });
    if (found == entries.end() || (*found)->id != wanted)
        return nullptr;
    return found->get();
}

int TTextGroup::CopyText(char* buffer, int32_t size, int32_t wanted) const
{
    TTextEntry* entry = Find(wanted);
    // A missing entry empties the buffer and gives 0; an entry without a text also empties it but
    // gives 1. The copied text is the raw one, with its escapes still in place.
    if (!entry) {
        CopyInto(buffer, size, "");
        return 0;
    }
    return CopyInto(buffer, size, entry->text);
}

int TTextGroup::CopyText2(char* buffer, int32_t size, int32_t wanted) const
{
    TTextEntry* entry = Find(wanted);
    if (!entry) {
        CopyInto(buffer, size, "");
        return 0;
    }
    return CopyInto(buffer, size, entry->secondText);
}

// Appends without sorting, so call SortEntries before Find unless ids arrive in order. The
// returned pointer survives later additions because the vector holds only the owning pointers.
TTextEntry* TTextGroup::AddEntry(int32_t entryId, const char* text, const char* secondText)
{
    entries.push_back(std::make_unique<TTextEntry>());
    entries.back()->Set(text, secondText, entryId);
    return entries.back().get();
}

void TTextGroup::SortEntries()
{
    // Stable, so of several entries with one id the first added stays in front and is the one Find
    // returns.
    std::stable_sort(entries.begin(), entries.end(), ById);
}

bool TTextGroup::LoadText(const char* path)
{
    return ReadTextLines(path, kLineSize, [this](char* line) {
        // The first word is the id and the last one or two are the texts; the second word must be
        // present but is not stored. Lines of another shape are reported and skipped.
        auto words = std::make_unique<TParseSentence>(line, nullptr, false);
        if (words->Match("#,$,$,$"))
            AddEntry(ParseId(words->tokens[0]), words->tokens[2], words->tokens[3]);
        else if (words->Match("#,$,$"))
            AddEntry(ParseId(words->tokens[0]), words->tokens[2], nullptr);
        else
            std::printf("Skipping %s\n", line);
        return true;
    });
}

// ---- TTranslator

TTextGroup* TTranslator::FindGroup(int32_t wanted) const
{
    // The first group with the id wins, so a later group with the same id is hidden from lookups.
    // The groups themselves need no order.
    for (const auto& group : groups)
        if (group->id == wanted)
            return group.get();
    return nullptr;
}

TTextEntry* TTranslator::FindEntry(int32_t group, int32_t entryId) const
{
    TTextGroup* found = FindGroup(group);
    return found ? found->Find(entryId) : nullptr;
}

const char* TTranslator::GetText(int32_t group, int32_t entryId) const
{
    TTextEntry* entry = FindEntry(group, entryId);
    if (!entry)
        return "Undefined";
    // The unescaped copy exists only when the raw text holds a backslash. Either pointer belongs
    // to the entry and dies with it, for instance on Clear.
    if (entry->unescapedText)
        return entry->unescapedText;
    return entry->text ? entry->text : "";
}

int TTranslator::CopyText(char* buffer, int32_t size, int32_t group, int32_t entryId) const
{
    TTextGroup* found = FindGroup(group);
    if (!found) {
        CopyInto(buffer, size, "");
        return 0;
    }
    return found->CopyText(buffer, size, entryId);
}

int TTranslator::CopyText2(char* buffer, int32_t size, int32_t group, int32_t entryId) const
{
    TTextGroup* found = FindGroup(group);
    if (!found) {
        CopyInto(buffer, size, "");
        return 0;
    }
    return found->CopyText2(buffer, size, entryId);
}

void TTranslator::AddTextFile(const char* path, int32_t group)
{
    // Always adds a new group, even when one with this id exists.
    groups.push_back(std::make_unique<TTextGroup>());
    TTextGroup& added = *groups.back();
    added.id = group;
    added.LoadText(path);
    // Lookups search by halving, so the entries are kept in id order.
    added.SortEntries();
}

void TTranslator::Clear()
{
    groups.clear();
}

int TTranslator::LoadCompiled(const char* path)
{
    FILE* file = GameFopen(path, "rb");
    if (!file)
        return 0;
    // Cleared only once the file is open, so a failed open keeps the old table. Pointers from
    // earlier lookups end here.
    Clear();
    // A short or damaged file is read as far as it holds whole records.
    CompiledReader in(file);
    int32_t groupCount = 0;
    std::vector<char> text, secondText;
    // A group takes at least 8 bytes, its id and entry count; an entry takes at least 12, its id
    // and two lengths.
    if (in.Int(groupCount) && in.Fits(groupCount, 8)) {
        for (int32_t g = 0; g < groupCount; ++g) {
            int32_t groupId = 0, entryCount = 0;
            if (!in.Int(groupId) || !in.Int(entryCount) || !in.Fits(entryCount, 12))
                break;
            // The group joins the table before its entries are read, so those ahead of a damaged
            // record are kept.
            groups.push_back(std::make_unique<TTextGroup>());
            TTextGroup& group = *groups.back();
            group.id = groupId;
            bool whole = true;
            for (int32_t e = 0; e < entryCount && whole; ++e) {
                int32_t entryId = 0, length = 0, secondLength = 0;
                // The chain reads the fields in file order and stops at the first failure.
                whole = in.Int(entryId) && in.Int(length) && in.Text(length, text) && in.Int(secondLength) &&
                        in.Text(secondLength, secondText);
                if (whole)
                    group.AddEntry(entryId, text.data(), secondText.data());
            }
            if (!whole)
                break;
        }
    }
    return std::fclose(file) == 0 ? 1 : 0;
}

int TTranslator::WriteCompiled(const char* path)
{
    FILE* file = GameFopen(path, "wb");
    if (!file)
        return 0;
    // Stable as well, so FindGroup picks the same group among duplicates after a reload.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const std::unique_ptr<TTextGroup>& a, const std::unique_ptr<TTextGroup>& b) { return a->id < b->id; });
    bool ok = WriteLE32(file, int32_t(groups.size()));
    for (const auto& group : groups) {
        group->SortEntries();
        // Once a write fails, ok stays false and nothing more is written.
        ok = ok && WriteLE32(file, group->id) && WriteLE32(file, int32_t(group->entries.size()));
        for (const auto& entry : group->entries)
            ok = ok && WriteLE32(file, entry->id) && WriteText(file, entry->text, entry->length) &&
                 WriteText(file, entry->secondText, entry->secondLength);
    }
    // Buffered bytes may reach the disk only on closing, so a failed close counts as a failed
    // write.
    bool closed = std::fclose(file) == 0;
    return ok && closed ? 1 : 0;
}

int TTranslator::LoadForLanguage(int32_t language)
{
    const char* path = TextTablePath(language);
    return path ? LoadCompiled(path) : 0;
}

const char* TextTablePath(int32_t language)
{
    static const char* const kPaths[] = {
        "localizations\\text.cmp",
        "localizations\\english\\text.cmp",
        "localizations\\german\\text.cmp",
        "localizations\\french\\text.cmp",
    };
    // Keeps the index inside the four paths.
    if (language < 0 || language > 3)
        return nullptr;
    return kPaths[language];
}
