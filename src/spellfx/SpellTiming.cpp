/*
 * Keeps the table that gives a spell type and level range its four phase lengths, and looks
 * entries up in it. A load takes the little-endian binary table from the global pack if there is
 * one, otherwise from a plain file; when that file can't be opened, the text form is parsed
 * instead and written out as the binary table. Both routes fill m_timings, which lookups scan in
 * file order. Text and binary hold the same seven int32 fields in the same order, so the parser,
 * the reader and both writers have to change together.
 */
#include "core/ByteOrder.h"
#include "core/Error.h"
#include "core/GlobalVars.h"
#include "core/PackFile.h"
#include "platform/win32/GamePath.h"
#include "spellfx/MagicVisualManager.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <string>

namespace {

constexpr int32_t kTimingFields = 7;

// Reads from the current position until fread gives nothing; the caller still owns the file and
// closes it.
std::vector<uint8_t> ReadPlainFile(FILE* file)
{
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    return bytes;
}

// Here `found` tells a missing entry from an empty one, since both return no bytes.
std::vector<uint8_t> ReadPackEntry(TPackFile& pack, const char* name, bool* found)
{
    std::vector<uint8_t> bytes;
    TPackStream* stream = pack.OpenEntry(name, "rb");
    *found = stream != nullptr;
    if (!stream)
        return bytes;
    uint8_t chunk[4096];
    size_t got;
    while ((got = PackRead(chunk, 1, sizeof chunk, stream)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    pack.CloseEntry(stream);
    return bytes;
}

// A cursor over zero-terminated text; the terminator is the only bound, so the buffer has to
// outlive the scanner and end in a zero.
struct TTimingScanner {
    const char* text;
    int line = 1;

    void SkipBlanks()
    {
        // The cast matters because isspace is undefined for a negative char, which a byte above
        // 127 can be.
        while (*text && std::isspace(static_cast<unsigned char>(*text))) {
            if (*text == '\n')
                ++line;
            ++text;
        }
    }
    void SkipLine()
    {
        // Stops on the newline rather than past it, so that SkipBlanks counts the line.
        while (*text && *text != '\n')
            ++text;
    }
    // A decimal number with an optional sign, ended by whatever is not a
    // digit (a "#" against it included). False at the end of the text or
    // before a "#", which cut a record short; `bad` too at any other word,
    // and at a number beyond int32.
    bool Number(int32_t& value, bool& bad)
    {
        SkipBlanks();
        if (!*text || *text == '#')
            return false;
        const char* digits = text + (*text == '-' || *text == '+' ? 1 : 0);
        int64_t read = 0;
        const char* end = digits;
        for (; std::isdigit(static_cast<unsigned char>(*end)); ++end) {
            read = read * 10 + (*end - '0');
            // Leaving early keeps the int64 from overflowing on long digit runs. One past
            // INT32_MAX is let through because -2147483648 needs it; the range check below turns
            // away the positive form.
            if (read > int64_t(INT32_MAX) + 1)
                break;
        }
        if (*text == '-')
            read = -read;
        // A digit still at `end` means the loop above broke off on a number too large.
        if (end == digits || std::isdigit(static_cast<unsigned char>(*end)) || read < INT32_MIN || read > INT32_MAX) {
            bad = true;
            return false;
        }
        value = int32_t(read);
        text = end;
        return true;
    }
};

} // namespace

std::vector<CSpellTiming> CMagicVisualManager::ParseTimingText(const char* text, const char* fileName)
{
    std::vector<CSpellTiming> timings;
    TTimingScanner scan{text};
    for (;;) {
        scan.SkipBlanks();
        if (!*scan.text)
            break;
        // A comment only where a record may begin.
        if (*scan.text == '#') {
            scan.SkipLine();
            continue;
        }
        // Kept from the record's start, because a record may run over several lines and move
        // scan.line on.
        const int line = scan.line;
        // What a record cut short does not give: no levels, the default
        // durations.
        int32_t fields[kTimingFields] = {0, 0, 0, kDefaultSpellTiming[0], kDefaultSpellTiming[1],
                                         kDefaultSpellTiming[2], kDefaultSpellTiming[3]};
        bool bad = false;
        int got = 0;
        // Line breaks count as blanks, so a short line takes its missing fields from the next one
        // unless a "#" or the end of the text comes first. "12 1 5 #" gives type 12, levels 1 to 4
        // and the default durations.
        while (got < kTimingFields && scan.Number(fields[got], bad))
            ++got;
        // The record in progress is dropped and parsing ends, but the records before it are kept.
        if (bad) {
            Warning("%s: expected a number (line %d)", fileName, scan.line);
            break;
        }
        if (got < kTimingFields)
            Warning("%s: record cut short (line %d)", fileName, line);
        timings.push_back({fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]});
    }
    return timings;
}

// The comment has to be a single line: text after a line break in it would be parsed as a record.
std::string CMagicVisualManager::TimingText(const std::vector<CSpellTiming>& timings, const char* comment)
{
    std::string text = std::string("# ") + comment + "\n";
    char line[160];
    for (const CSpellTiming& t : timings) {
        std::snprintf(line, sizeof line, "%d %d %d %d %d %d %d\n", int(t.type), int(t.levelMinimum),
                      int(t.levelMaximum), int(t.cast), int(t.connect), int(t.execute), int(t.after));
        text += line;
    }
    return text;
}

// True only when every announced record was read. `count` tells the failures apart: negative for a
// missing or negative count, otherwise the announced number, with `out` holding the whole records
// present.
bool CMagicVisualManager::ReadTimingBytes(const std::vector<uint8_t>& bytes, std::vector<CSpellTiming>& out,
                                          int32_t* count)
{
    out.clear();
    *count = -1;
    if (bytes.size() < 4)
        return false;
    *count = GetLE32(bytes.data());
    if (*count < 0)
        return false;
    // The records the count announces, as far as the file holds them; bytes
    // after them are not part of the table.
    const size_t held = (bytes.size() - 4) / kSpellTimingBytes;
    // Bounding by what the file holds keeps a wild count from forcing a huge allocation: a count
    // of 10 over three whole records gives three, and false.
    out.resize(std::min(size_t(*count), held));
    const uint8_t* p = bytes.data() + 4;
    for (CSpellTiming& t : out) {
        int32_t* fields[kTimingFields] = {&t.type, &t.levelMinimum, &t.levelMaximum, &t.cast,
                                          &t.connect, &t.execute, &t.after};
        // Seven fields of 4 bytes move the cursor 28 bytes a record, which kSpellTimingBytes has
        // to match.
        for (int32_t* field : fields) {
            *field = GetLE32(p);
            p += 4;
        }
    }
    return out.size() == size_t(*count);
}

std::vector<uint8_t> CMagicVisualManager::TimingBytes(const std::vector<CSpellTiming>& timings)
{
    std::vector<uint8_t> bytes(4 + timings.size() * kSpellTimingBytes);
    PutLE32(bytes.data(), int32_t(timings.size()));
    uint8_t* p = bytes.data() + 4;
    for (const CSpellTiming& t : timings) {
        for (int32_t field : {t.type, t.levelMinimum, t.levelMaximum, t.cast, t.connect, t.execute, t.after}) {
            PutLE32(p, field);
            p += 4;
        }
    }
    return bytes;
}

// Replaces whatever table was loaded before. With a pack, a missing entry leaves the table empty
// without trying the text, and lookups then give the defaults.
void CMagicVisualManager::LoadTimingTable()
{
    m_timings.clear();
    std::vector<uint8_t> bytes;
    if (g_GlobalPack) {
        bool found = false;
        bytes = ReadPackEntry(*g_GlobalPack, kSpellTimingFile, &found);
        if (!found)
            return;
    } else {
        FILE* file = GameFopen(kSpellTimingFile, "rb");
        if (!file) {
            CompileTimingTable();
            return;
        }
        bytes = ReadPlainFile(file);
        std::fclose(file);
    }
    int32_t count = 0;
    // On a shortfall the records already read stay in m_timings and remain in use.
    if (ReadTimingBytes(bytes, m_timings, &count))
        return;
    if (count < 0)
        Warning("%s: damaged (%d bytes), no spell timings", kSpellTimingFile, int(bytes.size()));
    else
        Warning("%s: cut short after %d of %d records", kSpellTimingFile, int(m_timings.size()), int(count));
}

void CMagicVisualManager::CompileTimingTable()
{
    m_timings.clear();
    if (FILE* file = GameFopen(kSpellTimingText, "rb")) {
        std::vector<uint8_t> bytes = ReadPlainFile(file);
        std::fclose(file);
        // The scanner stops at a zero, which the file's bytes don't supply; this also gives an
        // empty file a valid text.
        bytes.push_back(0);
        m_timings = ParseTimingText(reinterpret_cast<const char*>(bytes.data()), kSpellTimingText);
    }
    // Runs even when no text was found, writing a table of zero records. Once a load can open the
    // binary file it no longer consults the text.
    WriteTimingTable();
}

void CMagicVisualManager::WriteTimingTable() const
{
    FILE* file = GameFopen(kSpellTimingFile, "wb");
    // Failing to open the file costs only the saved copy; the table in memory stays usable.
    if (!file)
        return;
    const std::vector<uint8_t> bytes = TimingBytes(m_timings);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

void CMagicVisualManager::GetSpellTiming(int32_t type, int32_t level, int32_t& cast, int32_t& connect,
                                         int32_t& execute, int32_t& after) const
{
    for (const CSpellTiming& t : m_timings) {
        // The first match wins, so with overlapping ranges the order of records decides. The
        // maximum is exclusive: a range of 1 to 5 covers levels 1 to 4, and equal bounds match
        // nothing.
        if (t.type == type && t.levelMinimum <= level && level < t.levelMaximum) {
            cast = t.cast;
            connect = t.connect;
            execute = t.execute;
            after = t.after;
            return;
        }
    }
    cast = kDefaultSpellTiming[0];
    connect = kDefaultSpellTiming[1];
    execute = kDefaultSpellTiming[2];
    after = kDefaultSpellTiming[3];
}
