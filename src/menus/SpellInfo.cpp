/*
 * Supplies list items and their text lines for the clue book, chiefly from a spell file read
 * through the global scanner. Parsing turns each spell block into a record, and a record's
 * position in m_records is the number of the spell bit it describes. Count reads the party afresh
 * and stores the members together with the union of their spell masks; the visuals and lines are
 * then worked out from that stored state. Count therefore has to be called before items are asked
 * for, and again after the party or its spells change.
 */
#include "menus/SpellInfo.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "core/Error.h"
#include "core/Scanner.h"
#include "platform/win32/Win32.h"
#include "rules/PartyManager.h"

#include <bit>
#include <cstdio>

namespace {

// These are compared with ScannerToken, so they have to agree with the numbers the scanner gives
// to the file's words.
constexpr int32_t kSpellTokAnimation = 31;
constexpr int32_t kSpellTokImage = 32;
constexpr int32_t kSpellTokList = 33;
constexpr int32_t kSpellTokIndex = 34;
constexpr int32_t kSpellTokTitle = 38;
constexpr int32_t kSpellTokNormal = 41;
constexpr int32_t kSpellTokHighlight = 42;
constexpr int32_t kSpellTokSpell = 140;
constexpr int32_t kSpellTokGeneral = 141;
constexpr int32_t kSpellTokNote = 142;
constexpr int32_t kSpellTokMin = 143;
constexpr int32_t kSpellTokMax = 144;

constexpr const char* kPlaceholderLine = "So much bullshit it won't fit on my screen";

// Closes the scanner on every return from ParseSpellList, including the one after a failed open.
struct TSpellScanGuard {
    ~TSpellScanGuard() { ScannerClose(); }
};

void SpellExpectWord(int32_t token, const char* word)
{
    ScannerNextToken();
    if (ScannerToken != token)
        FatalError("CVEKSpellInfo:Expected '%s' (%d)", word, ScannerLine);
}

std::string SpellReadString()
{
    ScannerNextToken();
    if (ScannerToken != kTokString)
        FatalError("CVEKSpellInfo:Expected '%s' (%d)", "a string", ScannerLine);
    return ScannerValue.s;
}

// The scanner delivers a minus sign as a token of its own, so the sign is applied at the end. Real
// numbers lose their fraction: -2.7 gives -2.
int32_t SpellReadNumber()
{
    ScannerNextToken();
    bool negative = false;
    if (ScannerToken == kTokMinus) {
        negative = true;
        ScannerNextToken();
    }
    if (ScannerToken != kTokNumber)
        FatalError("CVEKSpellInfo:Expected a number (%d)", ScannerLine);
    const int32_t value = ScannerValueKind == kValueReal ? int32_t(ScannerValue.f) : ScannerValue.l;
    return negative ? -value : value;
}

// The minimum itself is accepted; only smaller values are errors.
int32_t SpellReadAtLeast(int32_t minimum)
{
    const int32_t value = SpellReadNumber();
    if (value < minimum)
        FatalError("CVEKSpellInfo:Expected a number > %d (line %d)", minimum, ScannerLine);
    return value;
}

// The parts must come in a fixed order: the kind, then the list and its number, then the index and
// its number. An image with list 3 and index 12 gives {0, 3, 12}.
TClueBookVisual SpellReadVisual()
{
    TClueBookVisual visual;
    ScannerNextToken();
    if (ScannerToken != kSpellTokImage && ScannerToken != kSpellTokAnimation)
        FatalError("CVEKSpellInfo:Expected '%s' or '%s' (%d)", "image", "animation", ScannerLine);
    visual.isAnimation = ScannerToken == kSpellTokAnimation ? 1 : 0;
    SpellExpectWord(kSpellTokList, "list");
    visual.list = SpellReadAtLeast(0);
    SpellExpectWord(kSpellTokIndex, "index");
    visual.index = SpellReadAtLeast(0);
    return visual;
}

bool AnyBit(const uint32_t (&mask)[kSpellInfoMaskWords])
{
    for (uint32_t word : mask)
        if (word)
            return true;
    return false;
}

} // namespace

std::string CDefeatedEnemiesSource::GetLine(int32_t item, int32_t line)
{
    if (item < 0 || item >= Count() || line < 0 || line >= GetLineCount(item))
        return {};
    char text[128];
    std::snprintf(text, sizeof text, "Item %d, line %d : %s", item, line, kPlaceholderLine);
    return text;
}

// The box has no owner window, and the call returns only once the user has closed it.
void CBuriedItemsSource::OnSelect(int32_t item)
{
    char text[64];
    std::snprintf(text, sizeof text, "Clicked item %d", item);
    MessageBoxA(nullptr, text, "Diz", MB_OK);
}

CVEKSpellInfo::CVEKSpellInfo() : CVEKSpellInfo(kSpellInfoFile) {}

CVEKSpellInfo::CVEKSpellInfo(const char* file)
{
    if (file)
        ParseSpellList(file);
}

void CVEKSpellInfo::ParseSpellList(const char* file)
{
    // The scanner's state is global, so a file left open elsewhere is closed before this one is
    // opened.
    ScannerClose();
    TSpellScanGuard guard;
    if (!ScannerOpen(file))
        return;
    for (;;) {
        ScannerNextToken();
        if (ScannerToken == kTokEnd)
            break;
        if (ScannerToken != kTokKeyBegin)
            FatalError("CVEKSpellInfo::ParseSpellList : BEGIN SPELL expected");
        SpellExpectWord(kSpellTokSpell, "spell");
        // The record is added before it is parsed, and the order of blocks in the file decides
        // which spell each one describes. Inserting or removing a block shifts the spell numbers
        // of all blocks after it.
        m_records.emplace_back();
        ParseSpell(m_records.back());
    }
}

// Reads statements in any order until the block's end. A repeated title, visual or general note
// replaces the earlier one, while ranged notes pile up in file order, which matters when Lines
// picks one.
void CVEKSpellInfo::ParseSpell(TSpellRecord& record)
{
    for (;;) {
        ScannerNextToken();
        switch (ScannerToken) {
        case kTokEnd:
            // A block cut off by the end of the file ends with it.
            return;
        case kSpellTokTitle:
            record.title = SpellReadString();
            record.hasTitle = true;
            break;
        case kSpellTokNormal:
            record.normal = SpellReadVisual();
            break;
        case kSpellTokHighlight:
            record.highlight = SpellReadVisual();
            break;
        case kSpellTokGeneral:
            SpellExpectWord(kSpellTokNote, "note");
            record.generalNote = SpellReadString();
            record.hasGeneralNote = true;
            break;
        case kSpellTokNote: {
            TSpellNote note;
            SpellExpectWord(kSpellTokMin, "min");
            note.minimum = SpellReadAtLeast(0);
            SpellExpectWord(kSpellTokMax, "max");
            // Taking the minimum as the lower bound keeps every range non-empty; equal ends cover
            // a single level.
            note.maximum = SpellReadAtLeast(note.minimum);
            note.text = SpellReadString();
            record.notes.push_back(std::move(note));
            break;
        }
        case kTokKeyEnd:
            SpellExpectWord(kSpellTokSpell, "spell");
            return;
        // Other tokens are skipped without an error.
        default:
            break;
        }
    }
}

std::vector<TSpellMember> CVEKSpellInfo::Members() const
{
    std::vector<TSpellMember> members;
    if (!g_PartyManager || !g_AgentManager)
        return members;
    // Slots without an agent are left out, so an index into the result need not equal the party
    // slot.
    for (int32_t slot = 0; slot < g_PartyManager->MemberCount(); ++slot) {
        const CAgent* agent = g_AgentManager->GetAgent(g_PartyManager->GetMemberAgent(slot));
        if (!agent)
            continue;
        TSpellMember member;
        member.name = agent->m_name;
        // Both sizes bound the copy, so neither the agent's array nor the member's is overrun if
        // they differ. Words not copied stay 0.
        for (int word = 0; word < kSpellInfoMaskWords && word < kSpellMaskWords; ++word)
            member.mask[word] = agent->ClassValues.SpellKnowledge[word];
        for (int spell = 0; spell < kSpellCount && spell < kSpellInfoMaskWords * 32; ++spell)
            member.levels[spell] = agent->ClassValues.SpellLevels[spell];
        members.push_back(std::move(member));
    }
    return members;
}

// A spell known to several members counts once: masks 0101 and 0110 join to 0111, which is 3 bits.
void CVEKSpellInfo::ReadMembers()
{
    m_members = Members();
    m_bits = 0;
    for (int word = 0; word < kSpellInfoMaskWords; ++word) {
        m_mask[word] = 0;
        for (const TSpellMember& member : m_members)
            m_mask[word] |= member.mask[word];
        m_bits += std::popcount(m_mask[word]);
    }
}

// More than a getter: it refreshes the members and the mask that the item methods depend on. The
// result is also capped by the number of records, so 5 known spells with 3 records give 3 items.
int32_t CVEKSpellInfo::Count()
{
    ReadMembers();
    return std::min(m_bits, RecordCount());
}

// Walks the bits from lowest to highest, counting the set ones. With bits 0, 3 and 33 set, item 2
// gives 33, which is bit 1 of word 1. Before the first Count the mask is empty and the result is
// -1.
int32_t CVEKSpellInfo::RecordOfItem(int32_t item) const
{
    if (item < 0)
        return -1;
    int32_t seen = 0;
    for (int32_t bit = 0; bit < kSpellInfoMaskWords * 32; ++bit) {
        if (!(m_mask[bit / 32] & (1u << (bit % 32))))
            continue;
        if (seen++ == item)
            return bit;
    }
    return -1;
}

TClueBookVisual CVEKSpellInfo::GetNormalVisual(int32_t item)
{
    const int32_t r = RecordOfItem(item);
    return r >= 0 && r < RecordCount() ? m_records[size_t(r)].normal : TClueBookVisual{};
}

TClueBookVisual CVEKSpellInfo::GetHighlightVisual(int32_t item)
{
    const int32_t r = RecordOfItem(item);
    return r >= 0 && r < RecordCount() ? m_records[size_t(r)].highlight : TClueBookVisual{};
}

// Builds the whole text of an item: title, a block for each member, then the general note. Longer
// member lines are cut to fit the 512-byte buffer.
std::vector<std::string> CVEKSpellInfo::Lines(int32_t item)
{
    std::vector<std::string> lines;
    const int32_t r = RecordOfItem(item);
    // An item whose bit has no record shows nothing.
    if (r < 0 || r >= RecordCount())
        return lines;
    const TSpellRecord& record = m_records[size_t(r)];
    if (record.hasTitle)
        lines.push_back(record.title);
    char text[512];
    for (const TSpellMember& member : m_members) {
        // This looks at the whole mask, not at bit r: only members who know no spell at all are
        // left out.
        if (!AnyBit(member.mask))
            continue;
        const int32_t level = member.levels[r];
        std::snprintf(text, sizeof text, "%s : Skill Level %d", member.name.c_str(), level);
        lines.push_back(text);
        // The first note whose range holds the level wins, and the search stops there even if its
        // text is empty. With notes for 0 to 2 and 3 to 5, level 3 takes the second.
        for (const TSpellNote& note : record.notes) {
            if (level < note.minimum || level > note.maximum)
                continue;
            if (!note.text.empty())
                lines.push_back(note.text);
            break;
        }
        std::snprintf(text, sizeof text, "Consumes %d points.  Damage %d", record.points, record.damage);
        lines.push_back(text);
    }
    if (record.hasGeneralNote)
        lines.push_back(record.generalNote);
    return lines;
}

// Both this and GetLine rebuild all the lines on each call, so they agree as long as no Count
// comes in between with a changed party.
int32_t CVEKSpellInfo::GetLineCount(int32_t item)
{
    return int32_t(Lines(item).size());
}

std::string CVEKSpellInfo::GetLine(int32_t item, int32_t line)
{
    const std::vector<std::string> lines = Lines(item);
    return line >= 0 && line < int32_t(lines.size()) ? lines[size_t(line)] : std::string();
}
