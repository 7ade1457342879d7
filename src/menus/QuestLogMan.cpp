/*
 * Builds a log of entries from a text and lays saved progress over it. LoadTexts fills a map keyed
 * by id; Load, SetQuestState and SetQuestFlag then change entries that already exist, so the texts
 * have to be read first, and a saved record whose id has no entry is skipped. Parent 0 marks the
 * top level, and counting and picking walk the map in ascending id order. Entry pointers handed
 * out belong to the map and end with Clear or when AddEntry replaces the id.
 */
#include "menus/QuestLogMan.h"

#include "core/ByteOrder.h"
#include "core/Config.h"
#include "core/GlobalVars.h"
#include "core/PackFile.h"
#include "core/TextUtils.h"
#include "core/TimeOfDay.h"
#include "core/Translator.h"
#include "menus/DiaryTextFile.h"
#include "platform/win32/GamePath.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

CQuestLogMan g_QuestLogMan;

namespace {

constexpr int32_t kQuestTextGroup = 10000;
constexpr char kMagic3[5] = {'M', 'L', '3', 'I', 'D'};
constexpr char kMagic2[5] = {'M', 'L', '2', 'I', 'D'};
constexpr size_t kRecordBytes = 34;
// The first ten bytes of the longer record, without its two 12-byte stamps: 34 - 24 = 10.
constexpr size_t kLegacyRecordBytes = 10;
// A quest log beyond this is no quest log.
constexpr long kMaxQuestLogBytes = 16L << 20;

// The file's bytes; false when it cannot be opened or read whole.
bool ReadQuestLogFile(const char* path, std::vector<uint8_t>& bytes)
{
    FILE* file = GameFopen(path, "rb");
    if (!file)
        return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    ok = ok && size >= 0 && size <= kMaxQuestLogBytes && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(size_t(size));
        // An empty file counts as read: size 0 passes, and fread is not called for it.
        ok = bytes.empty() || std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    return ok;
}

void PutTime(uint8_t* p, const TGameTime& time)
{
    PutLE32(p, time.day);
    PutLE32(p + 4, time.hour);
    PutLE32(p + 8, time.minute);
}

TGameTime GetTime(const uint8_t* p)
{
    return {GetLE32(p), GetLE32(p + 4), GetLE32(p + 8)};
}

// The next line without its end; false at the end of the text.
bool NextLine(const std::string& text, size_t& at, std::string& line)
{
    // The position ends one past the size when the last line has no line feed, hence >=. A text
    // that ends in a line feed yields no extra empty line.
    if (at >= text.size())
        return false;
    size_t end = text.find('\n', at);
    if (end == std::string::npos)
        end = text.size();
    line.assign(text, at, end - at);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    at = end + 1;
    return true;
}

} // namespace


// ---- TGameTime

void TGameTime::SetNow()
{
    const CTimeOfDay* time = g_TimeOfDay;
    if (!time) {
        *this = {};
        return;
    }
    day = time->m_day;
    hour = time->m_hour;
    const int32_t perHour = time->m_ticksPerHour;
    // Ticks left in the hour become minutes left, multiplied in 64 bits so a large count cannot
    // overflow. With 250 of 1000 ticks left this is 15, and the minute becomes 59 - 15 = 44.
    const int32_t passed = perHour > 0 ? int32_t(int64_t(time->m_remaining) * 60 / perHour) : 0;
    // A full 60 gives -1, and % keeps that sign, so 60 is added before the second % to land on 59.
    minute = (((59 - passed) % 60) + 60) % 60;
}

int32_t TGameTime::FormatTextId(int32_t n)
{
    // Tested before the last digit, which would otherwise claim them: 11 gives 164, but 21 gives
    // 165, 22 gives 166 and 13 gives 167.
    if (n == 11 || n == 12)
        return 164;
    if (n % 10 == 1)
        return 165;
    if (n % 10 == 2)
        return 166;
    return 167;
}

std::string TGameTime::Format() const
{
    // A saved day at the end of the range shows as itself.
    const int32_t n = day < INT32_MAX ? day + 1 : day;
    const int32_t values[] = {n, hour, minute};
    return FormatIntegers(g_Translator.GetText(kQuestTextGroup, FormatTextId(n)), values, 63);
}

bool TGameTime::IsLaterThan(const TGameTime& other) const
{
    if (day != other.day)
        return day > other.day;
    if (hour != other.hour)
        return hour > other.hour;
    return minute > other.minute;
}

bool operator==(const TGameTime& a, const TGameTime& b)
{
    return a.day == b.day && a.hour == b.hour && a.minute == b.minute;
}

// ---- CQuestLogMan

void CQuestLogMan::Clear()
{
    m_quests.clear();
}

void CQuestLogMan::ResetStates()
{
    // The clock is read once, so all entries get equal stamps. Ids, parents and texts stay.
    TGameTime now;
    now.SetNow();
    for (auto& [id, entry] : m_quests) {
        entry->state = 0;
        entry->flag = 0;
        entry->expanded = 1;
        entry->started = now;
        entry->changed = now;
    }
    m_filter = 0;
    m_markedQuest = -1;
}

void CQuestLogMan::AddEntry(int32_t id, int32_t parent, const char* title, const char* description)
{
    auto entry = std::make_unique<TQuestEntry>();
    entry->id = id;
    entry->parent = parent;
    entry->title = title ? title : "";
    entry->description = description ? description : "";
    entry->started.SetNow();
    entry->changed = entry->started;
    // A repeated id replaces the earlier entry and frees it, so a pointer to the old one must not
    // be kept.
    m_quests[id] = std::move(entry);
}

bool CQuestLogMan::ReadTexts(const std::string& text)
{
    size_t at = 0;
    std::string line;
    while (NextLine(text, at, line)) {
        // Skipped only where a group starts: a title or description may itself begin with #. A
        // blank line here fails the header scan, and groups added before the failure stay in the
        // log.
        if (!line.empty() && line[0] == '#')
            continue;
        long id = 0;
        long parent = 0;
        long hasDescription = 0;
        if (std::sscanf(line.c_str(), "%ld %ld %ld", &id, &parent, &hasDescription) != 3)
            return false;
        std::string title;
        if (!NextLine(text, at, title))
            return false;
        std::string description;
        // After "7 3 1" come the title and the description of entry 7 under parent 3; after "7 3
        // 0" the line following the title already starts the next group.
        if (hasDescription != 0 && !NextLine(text, at, description))
            return false;
        AddEntry(int32_t(id), int32_t(parent), title.c_str(), description.c_str());
    }
    return true;
}

bool CQuestLogMan::LoadTexts()
{
    Clear();
    std::string text;
    if (!ReadDiaryTextFile("diary_quests.txt", true, text))
        return false;
    return ReadTexts(text);
}

bool CQuestLogMan::Save(const char* path) const
{
    // Six header bytes (mark and filter), then 34 per entry: three entries make 108. Load reads
    // the same offsets, so both must change together.
    std::vector<uint8_t> bytes(6 + kRecordBytes * m_quests.size());
    std::memcpy(bytes.data(), kMagic3, 5);
    bytes[5] = m_filter;
    uint8_t* p = bytes.data() + 6;
    for (const auto& [id, entry] : m_quests) {
        PutLE32(p, entry->id);
        p[4] = entry->expanded;
        PutLE32(p + 5, entry->state);
        p[9] = entry->flag;
        PutTime(p + 10, entry->started);
        PutTime(p + 22, entry->changed);
        p += kRecordBytes;
    }
    FILE* file = GameFopen(path, "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing flushes buffered bytes and can fail by itself. It comes first in the expression so
    // the file is closed after a short write too.
    return (std::fclose(file) == 0) && written;
}

bool CQuestLogMan::Load(const char* path)
{
    std::vector<uint8_t> bytes;
    if (!ReadQuestLogFile(path, bytes))
        return false;
    size_t at = 0;
    size_t recordBytes = kLegacyRecordBytes;
    bool hasFilter = false;
    if (bytes.size() >= 5 && std::memcmp(bytes.data(), kMagic3, 5) == 0) {
        if (bytes.size() < 6)
            return false;
        at = 6;
        recordBytes = kRecordBytes;
        hasFilter = true;
    } else if (bytes.size() >= 5 && std::memcmp(bytes.data(), kMagic2, 5) == 0) {
        at = 5;
        recordBytes = kRecordBytes;
    }
    // A part record is damage: nothing is applied.
    if ((bytes.size() - at) % recordBytes != 0)
        return false;
    // The loaded game's states replace the running game's.
    const uint8_t filter = m_filter;
    // Runs only after the size checks, so a rejected file changes nothing. Entries the file does
    // not name keep these reset values, and the marked quest is gone after a load.
    ResetStates();
    // ResetStates has just zeroed the filter; forms that store none get the running game's value
    // back.
    m_filter = hasFilter ? bytes[5] : filter;
    for (; at < bytes.size(); at += recordBytes) {
        const uint8_t* p = bytes.data() + at;
        TQuestEntry* entry = FindEntry(GetLE32(p));
        if (!entry)
            continue;
        entry->expanded = p[4];
        entry->state = GetLE32(p + 5);
        entry->flag = p[9];
        // Legacy records hold no stamps, so their entries keep the time of loading set by
        // ResetStates.
        if (recordBytes == kRecordBytes) {
            entry->started = GetTime(p + 10);
            entry->changed = GetTime(p + 22);
        }
    }
    return true;
}

bool CQuestLogMan::SetQuestState(int32_t id, int32_t state)
{
    TQuestEntry* entry = FindEntry(id);
    if (!entry)
        return false;
    TGameTime now;
    now.SetNow();
    // Only state 1 marks the quest and restarts its start stamp; other states move just the change
    // stamp.
    if (state == 1) {
        m_markedQuest = id;
        entry->started = now;
    }
    entry->state = state;
    entry->changed = now;
    if (entry->parent != 0)
        if (TQuestEntry* parent = FindEntry(entry->parent))
            parent->expanded = 1;
    return true;
}

bool CQuestLogMan::SetQuestFlag(int32_t id, uint8_t flag)
{
    TQuestEntry* entry = FindEntry(id);
    if (!entry)
        return false;
    entry->flag = flag;
    return true;
}

int CQuestLogMan::CountQuests() const
{
    return CountSubEntries(0);
}

TQuestEntry* CQuestLogMan::GetQuest(int n) const
{
    return GetSubEntry(0, n);
}

int CQuestLogMan::CountSubEntries(int32_t parent) const
{
    int count = 0;
    for (const auto& [id, entry] : m_quests)
        count += entry->parent == parent ? 1 : 0;
    return count;
}

TQuestEntry* CQuestLogMan::GetSubEntry(int32_t parent, int n) const
{
    for (const auto& [id, entry] : m_quests)
        if (entry->parent == parent && n-- == 0)
            return entry.get();
    return nullptr;
}

TQuestEntry* CQuestLogMan::FindEntry(int32_t id) const
{
    auto found = m_quests.find(id);
    return found == m_quests.end() ? nullptr : found->second.get();
}
