/*
 * Keeps the NPC script file in memory as text blocks, with an index of the NPCs found in it.
 * Loading runs each line through the statement reader and starts a new block at an NPC's opening
 * line and after its closing one. An entry names its block by index, so whatever adds or removes a
 * block has to keep the entries in step. Changes stay in memory until Save writes the blocks in
 * order; only AddNpcAt also saves the story location list at once. The checks near the end decide
 * whether a name or an edited script can go into the file.
 */
#include "editor/NpcList.h"

#include "agents/AgentManager.h"
#include "core/ReplacementFile.h"
#include "editor/LocationEditor.h"
#include "editor/StatementReader.h"
#include "platform/win32/GamePath.h"
#include "world/LocationList.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

CNpcList* g_NpcList = nullptr;

namespace {

// The values are indexes into kNpcPatterns, as GetMatch returns them, so both must stay in the
// same order.
enum : int32_t {
    kNpcOpens = 0,
    kNpcEnds = 1,
    kNpcLocation = 2,
    kNpcClothOpens = 3,
};

// Load takes names by word position counted from 0, literals included: in the first pattern the
// name is word 2, and with "cloth" in front of it word 3.
const char* const kNpcPatterns[] = {"new npc $ from $", "end npc", "set location $",
                                    "new cloth npc $ from $ using clothing $"};

CLocationList* NpcStoryLocations()
{
    return g_LocationLists[kLocationStory];
}

// One physical line, whole however long, without its line feed; false at
// the end of the file.
bool ReadNpcFileLine(FILE* file, std::string& line)
{
    line.clear();
    int c = 0;
    bool any = false;
    while ((c = std::fgetc(file)) != EOF) {
        any = true;
        if (c == '\n')
            return true;
        line.push_back(char(c));
    }
    return any;
}

// The location index of a name on the story list and its point.
void PlaceNpcEntry(NpcEntry& entry, const char* location)
{
    const CLocationList* list = NpcStoryLocations();
    // With no list or an unknown name the location is -1, and x and y keep what they held.
    entry.location = list ? list->Find(location) : -1;
    if (entry.location != -1) {
        entry.x = list->At(entry.location).x;
        entry.y = list->At(entry.location).y;
    }
}

bool FormatNpcLine(std::string& out, const char* format, const char* a, const char* b = "")
{
    char line[kNpcStatementSize];
    const int length = std::snprintf(line, sizeof line, format, a, b);
    // snprintf returns the length the whole text needs, so 512 or more means it was cut; out then
    // stays as it was. Formats with a single %s ignore b.
    if (length < 0 || length >= int(sizeof line))
        return false;
    out = line;
    return true;
}

int32_t NpcQuoteCount(const std::string& line)
{
    int32_t quotes = 0;
    for (char c : line)
        quotes += c == '"';
    return quotes;
}

} // namespace

int32_t ApproxDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // Two int32 coordinates can lie further apart than an int32 holds, hence 64 bits here and the
    // cap at the end.
    const int64_t dx = std::llabs(int64_t(x1) - x2);
    const int64_t dy = std::llabs(int64_t(y1) - y2);
    const int64_t big = dx > dy ? dx : dy;
    const int64_t small = dx > dy ? dy : dx;
    // Each division drops its remainder. Differences of 400 and 300 give 400 + 12 + 3 + 75 + 37 +
    // 4 + 2 = 533, where the true distance is 500.
    const int64_t d = big + big / 32 + big / 128 + small / 4 + small / 8 + small / 64 + small / 128;
    return d > INT32_MAX ? INT32_MAX : int32_t(d);
}

bool CNpcTextBlock::Write(FILE* file, const char* lineEnd) const
{
    for (const std::string& line : m_lines)
        if (std::fwrite(line.data(), 1, line.size(), file) != line.size() || std::fputs(lineEnd, file) == EOF)
            return false;
    return true;
}

CNpcList::CNpcList() = default;
CNpcList::~CNpcList() = default;

bool CNpcList::Load()
{
    return Load(kNpcListFile);
}

bool CNpcList::Load(const char* path)
{
    // Cleared before the file is opened, so a failed load leaves no blocks, not even block 0.
    m_blocks.clear();
    m_entries.clear();
    m_crlf = false;
    FILE* file = GameFopen(path, "rb");
    if (!file)
        return false;
    CStatementReader reader;
    reader.SetKeywords(kNpcPatterns, int32_t(std::size(kNpcPatterns)));
    m_blocks.push_back(std::make_unique<CNpcTextBlock>());
    NpcEntry current;
    std::string line;
    bool first = true;
    while (ReadNpcFileLine(file, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
            m_crlf = m_crlf || first;
        }
        first = false;
        // A line too long for the reader matches nothing and stays as it is.
        const int32_t match =
            line.size() < size_t(kStatementLineSize) && reader.ReadStatementFromBuffer(line.c_str()) ? reader.GetMatch()
                                                                                                    : -1;
        if (match == kNpcOpens || match == kNpcClothOpens) {
            current = NpcEntry{};
            // Taken before the push, the count is the index the new block is about to get.
            current.block = GetBlockCount();
            current.name = reader.GetString(match == kNpcOpens ? 2 : 3);
            m_blocks.push_back(std::make_unique<CNpcTextBlock>());
            m_blocks.back()->AppendLine(line);
            continue;
        }
        m_blocks.back()->AppendLine(line);
        // The closing line is already in the NPC's block when the entry is recorded; the fresh
        // block then takes what follows. The -1 test makes a stray "end npc" plain text, and an
        // NPC that is never closed keeps its text but gets no entry.
        if (match == kNpcEnds && current.block != -1) {
            m_entries.push_back(current);
            m_blocks.push_back(std::make_unique<CNpcTextBlock>());
            current.block = -1;
        } else if (match == kNpcLocation) {
            PlaceNpcEntry(current, reader.GetString(2));
        }
    }
    std::fclose(file);
    return true;
}

bool CNpcList::Save() const
{
    return Save(kNpcListFile);
}

bool CNpcList::Save(const char* path) const
{
    // The game reads this file at every start: it is replaced whole.
    TReplacementFile replacement;
    if (!replacement.Open(path))
        return false;
    bool ok = true;
    for (const auto& block : m_blocks)
        ok = block->Write(replacement.File(), m_crlf ? "\r\n" : "\n") && ok;
    if (!ok) {
        replacement.Abandon();
        return false;
    }
    return replacement.Commit();
}

int32_t CNpcList::AddNpc(const char* name, const char* templateName, const char* location)
{
    std::string opens, place;
    if (!IsNpcNameWritable(name) || !IsNpcNameWritable(templateName) || !IsNpcNameWritable(location) ||
        !FormatNpcLine(opens, "new npc \"%s\" from \"%s\"", name, templateName) ||
        !FormatNpcLine(place, "set location \"%s\"", location))
        return -1;
    NpcEntry entry;
    entry.block = GetBlockCount();
    entry.name = name;
    // An unknown location does not stop the addition: the line is written and the entry keeps
    // location -1.
    PlaceNpcEntry(entry, location);
    m_entries.push_back(entry);
    auto block = std::make_unique<CNpcTextBlock>();
    for (const std::string& line : {opens, place, std::string("end preprocess"), std::string("set loop point"),
                                    std::string("jump to loop point"), std::string("end npc")})
        block->AppendLine(line);
    m_blocks.push_back(std::move(block));
    return GetCount() - 1;
}

int32_t CNpcList::AddBareNpc(const char* name, const char* templateName)
{
    std::string opens;
    if (!IsNpcNameWritable(name) || !IsNpcNameWritable(templateName) ||
        !FormatNpcLine(opens, "new npc \"%s\" from \"%s\"", name, templateName))
        return -1;
    NpcEntry entry;
    entry.block = GetBlockCount();
    entry.name = name;
    m_entries.push_back(entry);
    auto block = std::make_unique<CNpcTextBlock>();
    block->AppendLine(opens);
    block->AppendLine("end npc");
    m_blocks.push_back(std::move(block));
    return GetCount() - 1;
}

int32_t CNpcList::AddNpcAt(const char* name, int32_t classIndex, int32_t x, int32_t y)
{
    const CAgentClass* agentClass =
        g_AgentManager && classIndex >= 0 && classIndex < g_AgentManager->ClassCount() ? g_AgentManager->GetClass(classIndex)
                                                                                      : nullptr;
    CLocationList* locations = NpcStoryLocations();
    if (!agentClass || !locations || !IsNpcNameWritable(name) || !IsNpcNameWritable(agentClass->name.c_str()))
        return -1;
    const std::string location = std::string(kNpcLocationPrefix) + name;
    std::string opens, place;
    if (!FormatNpcLine(opens, "new npc \"%s\" from \"%s\"", name, agentClass->name.c_str()) ||
        !FormatNpcLine(place, "set location \"%s\"", location.c_str()))
        return -1;
    NpcEntry entry;
    entry.block = GetBlockCount();
    entry.x = x;
    entry.y = y;
    // The location is added only after both lines could be formatted, since a refusal after this
    // point would leave a location without its NPC. The index is kept in the entry so that
    // DeleteNpc can clear the name again.
    entry.location = locations->Add(x, y, location.c_str());
    entry.name = name;
    SaveLocationList(locations);
    m_entries.push_back(entry);
    auto block = std::make_unique<CNpcTextBlock>();
    for (const std::string& line : {opens, place, std::string("end preprocess"), std::string(),
                                    std::string("set loop point"), std::string("jump to loop point"), std::string(),
                                    std::string("end npc")})
        block->AppendLine(line);
    m_blocks.push_back(std::move(block));
    return GetCount() - 1;
}

void CNpcList::DeleteNpc(int32_t n)
{
    if (n < 0 || n >= GetCount())
        return;
    // A copy, because the block number is still needed after the entry is erased.
    const NpcEntry entry = m_entries[size_t(n)];
    if (entry.location != -1)
        if (CLocationList* locations = NpcStoryLocations())
            locations->ClearName(entry.location);
    m_blocks.erase(m_blocks.begin() + entry.block);
    m_entries.erase(m_entries.begin() + n);
    // Blocks behind the erased one move down by one. With NPCs in blocks 1, 3 and 5, deleting the
    // second erases block 3 and the third NPC's block becomes 4; the lines between the NPCs stay.
    for (NpcEntry& other : m_entries)
        if (other.block >= entry.block)
            --other.block;
}

bool IsNpcNameWritable(const char* name)
{
    if (!name || !*name || (*name >= '0' && *name <= '9') || *name == '-')
        return false;
    // At most 223 bytes pass. An opening line with two such names takes 223 + 223 + 18 = 464
    // bytes, which fits the 512-byte buffer; the location line has room for the prefix because it
    // quotes one name.
    const size_t length = std::strlen(name);
    // The longest generated line quotes two names.
    if (length + 32 >= size_t(kNpcStatementSize) / 2)
        return false;
    // The cast lets bytes from 0x80 up pass where char is signed; otherwise they would compare as
    // below 0x20.
    for (const char* c = name; *c; ++c)
        if (*c == '"' || static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F)
            return false;
    return true;
}

bool CheckNpcScript(const std::vector<std::string>& lines, std::string* why)
{
    auto refuse = [why](const char* reason) {
        if (why)
            *why = reason;
        return false;
    };
    CStatementReader reader;
    reader.SetKeywords(kNpcPatterns, int32_t(std::size(kNpcPatterns)));
    // Line indexes, -1 until found. first and last span only the lines the reader takes as
    // statements, so others may stand before the opening or after the end.
    int32_t opens = -1;
    int32_t ends = -1;
    int32_t first = -1;
    int32_t last = -1;
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        if (line.size() > size_t(kNpcGameLineSize))
            return refuse("a line is too long for the game's reader");
        if (line.find('\n') != std::string::npos)
            return refuse("a line holds a line break");
        if (NpcQuoteCount(line) % 2 != 0)
            return refuse("a line has an unpaired quotation mark");
        if (!reader.ReadStatementFromBuffer(line.c_str()))
            continue;
        if (first == -1)
            first = int32_t(n);
        last = int32_t(n);
        const int32_t match = reader.GetMatch();
        if (match == kNpcOpens || match == kNpcClothOpens) {
            if (opens != -1)
                return refuse("the script opens a second npc");
            opens = int32_t(n);
        } else if (match == kNpcEnds) {
            if (ends != -1)
                return refuse("the script has a second \"end npc\"");
            ends = int32_t(n);
        }
    }
    if (opens == -1 || opens != first)
        return refuse("the script must begin with its \"new npc\" line");
    if (ends == -1 || ends != last)
        return refuse("the script must end with \"end npc\"");
    return true;
}

CNpcList* GetNpcList()
{
    // The pointer is set whether or not the load worked, so the file is not read again until
    // FreeNpcList has run.
    if (!g_NpcList) {
        g_NpcList = new CNpcList;
        g_NpcList->Load();
    }
    return g_NpcList;
}

void FreeNpcList()
{
    delete g_NpcList;
    g_NpcList = nullptr;
}
