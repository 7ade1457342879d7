/*
 * Shows a party member's statistics and lets the player spread unspent points over four
 * attributes. Placed points wait in the stat-set table under the member's agent index until Commit
 * sends them off as one message and clears them. Each Draw reads the statistics anew through
 * RefreshLines, rebuilds lines whose values changed and places them by the layout records. The
 * mouse handlers offer events to the visible buttons through PassOn; a move that hits none asks
 * the next Draw for a tooltip on the line under the cursor.
 */
#include "plates/StatusPlate.h"

#include "agents/Agent.h"
#include "agents/AgentInventory.h"
#include "agents/AgentManager.h"
#include "agents/AgentStoryValues.h"
#include "agents/MessageCodes.h"
#include "core/ByteOrder.h"
#include "core/Error.h"
#include "core/GlobalVars.h"
#include "core/MessageManager.h"
#include "core/PackFile.h"
#include "core/TextUtils.h"
#include "core/Translator.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteShape.h"
#include "graphics/VorskedBinding.h"
#include "gui/AgentIconTable.h"
#include "gui/BMGui.h"
#include "gui/BmgLayout.h"
#include "objects/ItemStatistic.h"
#include "platform/win32/GamePath.h"
#include "platform/win32/UserDataPath.h"
#include "plates/EnergySlotPlate.h"
#include "plates/ExtendedTooltip.h"
#include "plates/PlateText.h"
#include "plates/QuickItemBar.h"
#include "plates/StatSets.h"
#include "rules/CombatSkills.h"
#include "rules/PartyManager.h"
#include "rules/Skill.h"
#include "rules/SkillSet.h"
#include "rules/Statistics.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

TStatusPlateHooks g_StatusPlateHooks;

namespace {

constexpr int kStatusTextGroup = 10000;
constexpr int32_t kStatusGuiList = 8;
constexpr int kStatusMoreCallback = 0;
constexpr int kStatusCommitCallback = 3;
constexpr int kStatusCloseCallback = 99;
// Share of each equipment slot in the armour value, in percent: the weights add up to 100. Slots
// with weight 0 never add to the sum.
constexpr int32_t kStatusSlotWeights[11] = {20, 0, 25, 0, 30, 0, 0, 10, 5, 5, 5};
// Factors per character class, indexed by StatusClassIndex. F1 and F2 scale Dexterity, F3
// Strength, F4 MaxStamina and F5 Intelligence.
constexpr float kStatusClassF1[3] = {2.0f, 1.5f, 1.5f};
constexpr float kStatusClassF2[3] = {1.5f, 1.5f, 2.0f};
constexpr float kStatusClassF3[3] = {0.2f, 0.1f, 0.14285715f};
constexpr float kStatusClassF4[3] = {6.0f, 4.0f, 5.0f};
constexpr float kStatusClassF5[3] = {3.0f, 6.0f, 4.0f};
constexpr int kStatusTooltipWidth = 40;
// The widest a line may grow.
constexpr int kStatusLineWidth = 280;

// A class outside 0..2 is treated as class 0, which keeps the index inside the three-entry factor
// tables.
int StatusClassIndex(const CCharacterStatistics& s)
{
    return s.CharacterClass >= 0 && s.CharacterClass <= 2 ? s.CharacterClass : 0;
}

// Takes 64 bits so that an attribute and its pending points can be summed without overflow before
// a negative result becomes 0.
int32_t StatusClamped(int64_t value)
{
    return value < 1 ? 0 : int32_t(value);
}

// The fraction is cut off: Strength 37 gives 7 for class 0 (37 * 0.2 = 7.4) and 5 for class 2
// (about 5.29).
int32_t StatusScaled(int32_t value, const float factors[3], int c)
{
    return int32_t(float(value) * factors[c]);
}

const CCharacterStatistics* StatusCharacterOf(const CAgent* agent)
{
    return agent ? dynamic_cast<const CCharacterStatistics*>(agent->m_statistics.get()) : nullptr;
}

// One table row per 20 skill levels, so level 45 reads row 2. Row 0 is valid, which is why an
// unlearnt skill gives -1 and callers test for level >= 0.
int32_t StatusIncreasedDamageLevel()
{
    const CSkill* skill = g_SkillSet ? g_SkillSet->FindLearntSkill(kSkillIncreasedDamage) : nullptr;
    return skill ? skill->level / 20 : -1;
}

// Breaks after `width` characters at the next blank.
std::string StatusWrap(const char* text, int width)
{
    std::string out;
    int column = 0;
    for (const char* c = text; *c; ++c) {
        // The newline itself is counted below, so starting at -1 makes the next line begin at
        // column 0.
        if (*c == '\n')
            column = -1;
        // The blank becomes the line break. Words are never split, so a line can run past the
        // width: at 40, a word covering columns 35 to 45 stays whole and the break follows it.
        if (*c == ' ' && column >= width) {
            out += '\n';
            column = 0;
            continue;
        }
        out += *c;
        ++column;
    }
    return out;
}

// The text's format filled with the integers and, when given, one text
// after them.
std::string StatusFormat(int32_t text, std::initializer_list<int32_t> values, const char* word = nullptr)
{
    // A missing text yields an empty string, which hides the line or clears the tooltip.
    const char* format = g_Translator.GetText(kStatusTextGroup, text);
    if (!format)
        return {};
    std::vector<TFormatArgument> arguments;
    for (int32_t value : values)
        arguments.push_back({value, nullptr});
    if (word)
        arguments.push_back({0, word});
    return FormatArguments(format, arguments);
}

std::string StatusAmountText(int32_t value)
{
    const auto& describe = g_StatusPlateHooks.describeAmount;
    return describe ? describe(value) : std::to_string(value);
}

void StatusMoreCallback(void* plate, int32_t, intptr_t attribute)
{
    static_cast<CStatusPlate*>(plate)->OneMore(int(attribute));
}

void StatusLessCallback(void* plate, int32_t, intptr_t attribute)
{
    static_cast<CStatusPlate*>(plate)->OneLess(int(attribute));
}

void StatusCommitCallback(void* plate, int32_t, intptr_t)
{
    static_cast<CStatusPlate*>(plate)->Commit();
}

void StatusCloseCallback(void* plate, int32_t, intptr_t)
{
    auto* status = static_cast<CStatusPlate*>(plate);
    status->Close();
    // The tooltip is filed under this plate's pointer and would otherwise stay until the plate is
    // destroyed.
    ExtendedTooltip()->Clear(status);
}

} // namespace

// Reads records of a letter and two numbers, such as "C 120 40" for text centred on x 120 at y 40.
// Any letter but C or R, in either case, means left. White space separates records, and a # in
// place of a letter skips to the end of the line. Records the text does not reach keep their
// defaults, and a null text gives the default layout.
TStatusLayout ParseStatusLayout(const char* text)
{
    TStatusLayout layout;
    int record = 0;
    const char* p = text;
    while (p && *p && record < kStatusLineCount) {
        while (*p && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        if (!*p)
            break;
        if (*p == '#') {
            while (*p && *p != '\n')
                ++p;
            continue;
        }
        const char letter = char(std::toupper(static_cast<unsigned char>(*p++)));
        char* end = nullptr;
        // strtol returns 0 and does not advance when no number follows, so a missing coordinate
        // becomes 0; the letter consumed above keeps the loop moving on.
        const long x = std::strtol(p, &end, 10);
        p = end;
        const long y = std::strtol(p, &end, 10);
        p = end;
        TStatusLayoutRecord& r = layout.records[record++];
        r.x = int32_t(x);
        r.y = int32_t(y);
        r.alignment = letter == 'C' ? kStatusAlignCentre : letter == 'R' ? kStatusAlignRight : kStatusAlignLeft;
    }
    return layout;
}

// Each record takes 12 bytes: x, y and alignment as little-endian 32-bit integers, so record 2
// starts at byte 24. Too short a buffer fails before the layout is touched.
bool ReadStatusLayoutBytes(const uint8_t* bytes, size_t size, TStatusLayout* layout)
{
    if (size < size_t(kStatusLayoutBytes))
        return false;
    for (int i = 0; i < kStatusLineCount; ++i) {
        TStatusLayoutRecord& r = layout->records[i];
        r.x = GetLE32(bytes + 12 * i);
        r.y = GetLE32(bytes + 12 * i + 4);
        r.alignment = GetLE32(bytes + 12 * i + 8);
    }
    return true;
}

// Must keep the same offsets and byte order as ReadStatusLayoutBytes, which reads this table back
// at a later start.
void WriteStatusLayoutBytes(const TStatusLayout& layout, uint8_t bytes[kStatusLayoutBytes])
{
    for (int i = 0; i < kStatusLineCount; ++i) {
        const TStatusLayoutRecord& r = layout.records[i];
        PutLE32(bytes + 12 * i, r.x);
        PutLE32(bytes + 12 * i + 4, r.y);
        PutLE32(bytes + 12 * i + 8, r.alignment);
    }
}

namespace {

// Whether the tree's layout text was changed after the table at `table`
// was built (false when either is missing).
bool TextNewerThan(const std::string& table)
{
    std::error_code error;
    const auto text = std::filesystem::last_write_time(MapGamePath(kStatusLayoutText), error);
    if (error)
        return false;
    const auto built = std::filesystem::last_write_time(table, error);
    return !error && text > built;
}

bool ReadStatusLayoutFile(const char* path, TStatusLayout* layout)
{
    FILE* file = GameFopen(path, "rb");
    if (!file)
        return false;
    uint8_t bytes[kStatusLayoutBytes];
    const size_t read = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    return ReadStatusLayoutBytes(bytes, read, layout);
}

} // namespace

// Tries the user's table first, then the game's own, from the pack if there is one and from the
// game folder otherwise, and parses the text only if neither serves. Tables on disk are passed
// over when the text is newer; the one in the pack is not compared.
TStatusLayout LoadStatusLayout()
{
    TStatusLayout layout;
    uint8_t bytes[kStatusLayoutBytes];
    // The table the program built before lies in the user's data folder (a
    // folder of this data tree); a text edited since is read again.
    const std::string user = UserDataPath(kStatusLayoutTable, false);
    if (!user.empty() && !TextNewerThan(user) && ReadStatusLayoutFile(user.c_str(), &layout))
        return layout;
    if (g_GlobalPack) {
        if (TPackStream* stream = g_GlobalPack->OpenEntry(kStatusLayoutTable, "rb")) {
            const size_t read = PackRead(bytes, 1, sizeof bytes, stream);
            g_GlobalPack->CloseEntry(stream);
            if (ReadStatusLayoutBytes(bytes, read, &layout))
                return layout;
        }
    } else if (!TextNewerThan(MapGamePath(kStatusLayoutTable)) && ReadStatusLayoutFile(kStatusLayoutTable, &layout)) {
        return layout;
    }
    std::vector<char> text;
    if (FILE* file = GameFopen(kStatusLayoutText, "rb")) {
        char chunk[4096];
        size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
            text.insert(text.end(), chunk, chunk + n);
        std::fclose(file);
    }
    // The parser expects a terminated string; a missing text file thus becomes an empty one.
    text.push_back('\0');
    layout = ParseStatusLayout(text.data());
    WriteStatusLayoutBytes(layout, bytes);
    // Kept for the next start where the user's files go, not in the
    // installed tree.
    const std::string written = UserDataPath(kStatusLayoutTable, true);
    // If the table cannot be written, the layout is still returned and a later load parses the
    // text again.
    if (FILE* file = written.empty() ? nullptr : GameFopen(written.c_str(), "wb")) {
        std::fwrite(bytes, 1, sizeof bytes, file);
        std::fclose(file);
    }
    return layout;
}

// Adds up dice and armour over the equipment, then the bonuses from Strength and the skill. An
// item worn without meeting its requirements counts like an empty slot. Example: 2 dice of 6 with
// 3 added give 2 + 3 = 5 to 2 * 6 + 3 = 15.
TStatusDamage ComputeStatusDamage(const CAgent& agent, const CCharacterStatistics& statistics)
{
    TStatusDamage d;
    bool anyArmour = false;
    for (int32_t slot = 0; slot < kEquipmentSlotCount; ++slot) {
        const CItemStatistic* item = agent.m_equipment[slot];
        const bool counts = item && statistics.MeetsRequirements(slot);
        if (!counts) {
            // An uncovered slot that has a weight pulls the lowest armour down to 0, and anyArmour
            // stops a later item from raising it again.
            if (kStatusSlotWeights[slot] != 0)
                d.lowestArmour = 0, anyArmour = true;
            continue;
        }
        if (item->diceType != 0) {
            d.minimum += item->numDice;
            d.maximum += item->numDice * item->diceType;
        }
        d.minimum += item->diceAdd;
        d.maximum += item->diceAdd;
        if (item->armorClass != 0) {
            if (!anyArmour || item->armorClass < d.lowestArmour)
                d.lowestArmour = item->armorClass;
            if (item->armorClass > d.highestArmour)
                d.highestArmour = item->armorClass;
            anyArmour = true;
            // armorClass 10 in slot 4 adds 10 * 30 = 300; RefreshLines divides the total by 100.
            d.armourSum += item->armorClass * kStatusSlotWeights[slot];
        }
    }
    const int c = StatusClassIndex(statistics);
    const int32_t k = StatusScaled(statistics.Strength, kStatusClassF3, c);
    int32_t i = 0;
    int32_t r = 0;
    if (const int32_t level = StatusIncreasedDamageLevel(); level >= 0) {
        i = CombatTableValue("IncreasedDamageDamage", level);
        r = CombatTableValue("IncreasedDamageRandomDamage", level);
    }
    // The random part r raises just the maximum: with i = 4 and r = 6 the skill adds 4 to 10. The
    // Strength bonus k goes to both ends.
    d.minimum = i + k + d.minimum;
    d.maximum = d.maximum + k + i + r;
    return d;
}

CStatusPlate::CStatusPlate(CMessageManager* messages, int32_t agent) : m_messages(messages), m_agent(agent)
{
    if (!FindStatSetUpgrades(agent))
        FatalError("Statistics plate points to non party member (not found in CStatSetUpgrade, at least)");
    m_background.Set(kStatusBackground, kStatusGuiList);
    m_width = m_background.Width();
    m_height = m_background.Height();
    m_layout = LoadStatusLayout();
    // LoadBmgObject binds a button to what is registered under its callback number at that moment,
    // so each registration must come before its load.
    if (g_BMGui)
        g_BMGui->RegisterCallback(kStatusCommitCallback, StatusCommitCallback, this, 0);
    m_commit.reset(LoadBmgObject(kStatusLayout, "StatusPlate Commit Button", 0));
    m_points.reset(LoadBmgObject(kStatusLayout, "StatusPlate Points Backdrop", 0));
    if (g_BMGui)
        g_BMGui->RegisterCallback(kStatusCloseCallback, StatusCloseCallback, this, 0);
    m_close.reset(LoadBmgObject(kStatusLayout, "StatusPlate Close Button", 0));
    for (int i = 0; i < kStatAttributeCount; ++i) {
        if (g_BMGui)
            g_BMGui->RegisterCallback(kStatusMoreCallback, StatusMoreCallback, this, i);
        m_levelUp[i].reset(LoadBmgObject(kStatusLayout, "StatusPlate Level Up", 0));
        // The minus button uses the same number as the plus button, so the function under it is
        // swapped between the two loads.
        if (g_BMGui)
            g_BMGui->RegisterCallback(kStatusMoreCallback, StatusLessCallback, this, i);
        m_levelDown[i].reset(LoadBmgObject(kStatusLayout, "StatusPlate Level Down", 0));
    }
    // Other windows use the same numbers, so they are released; a layout loaded later could
    // otherwise call into this plate.
    if (g_BMGui)
        for (int id : {kStatusMoreCallback, kStatusCommitCallback, kStatusCloseCallback})
            g_BMGui->RegisterCallback(id, nullptr, nullptr, 0);
}

CStatusPlate::~CStatusPlate()
{
    ExtendedTooltip()->Clear(this);
}

void CStatusPlate::OneMore(int attribute)
{
    int32_t* upgrades = FindStatSetUpgrades(m_agent);
    if (!upgrades || attribute < 0 || attribute >= kStatAttributeCount || GetStatSetPoints(m_agent) <= 0)
        return;
    // A point moves from the unspent count to the pending upgrade, so their sum stays the same;
    // the member's statistics are not touched here.
    ++upgrades[attribute];
    AddStatSetPoints(m_agent, -1);
}

void CStatusPlate::OneLess(int attribute)
{
    int32_t* upgrades = FindStatSetUpgrades(m_agent);
    // Only pending points can be taken back, so an attribute cannot fall below its committed
    // value.
    if (!upgrades || attribute < 0 || attribute >= kStatAttributeCount || upgrades[attribute] <= 0)
        return;
    --upgrades[attribute];
    AddStatSetPoints(m_agent, 1);
}

void CStatusPlate::Commit()
{
    const int32_t* upgrades = FindStatSetUpgrades(m_agent);
    if (!upgrades)
        return;
    TAttributeRecord record{};
    record.agent = m_agent;
    // The values are copied out because upgrades points into the table that ClearStatSetUpgrades
    // zeroes below.
    for (int i = 0; i < kStatAttributeCount; ++i)
        record.attributes[i] = upgrades[i];
    if (m_messages)
        m_messages->RaiseAttributes(record);
    ClearStatSetUpgrades(m_agent);
    if (GetStatSetPoints(m_agent) == 0)
        SetEnergySlotIcon(kHudStatus, 129, kStatusGuiList, 130, 165, -1);
    if (CEnergySlotPlate* hud = FindEnergySlotPlate())
        hud->Update(0);
    RefreshQuickItemPage3();
}

// Looks at the pending upgrades instead of the changed flag, so taking back the last placed point
// hides the button again.
bool CStatusPlate::CommitShown() const
{
    const int32_t* upgrades = FindStatSetUpgrades(m_agent);
    if (!upgrades)
        return false;
    for (int i = 0; i < kStatAttributeCount; ++i)
        if (upgrades[i] != 0)
            return true;
    return false;
}

bool CStatusPlate::LevelUpShown(int attribute) const
{
    return attribute >= 0 && attribute < kStatAttributeCount && GetStatSetPoints(m_agent) != 0;
}

bool CStatusPlate::LevelDownShown(int attribute) const
{
    const int32_t* upgrades = FindStatSetUpgrades(m_agent);
    return upgrades && attribute >= 0 && attribute < kStatAttributeCount && upgrades[attribute] != 0;
}

// Commit and Close take turns: pending points must be committed or taken back before the Close
// button appears.
CBMControl* CStatusPlate::ActiveButton() const
{
    return CommitShown() ? m_commit.get() : m_close.get();
}

// Offers an event to the visible buttons until one answers something other than -1, and returns
// that answer. The order is the active button, then plus and minus of each attribute. The event
// receives the button's offset to make the coordinates relative; attribute 2 has its line in
// record 6 and its buttons in 7 and 8.
template <class Event>
int CStatusPlate::PassOn(Event&& event)
{
    int result = -1;
    if (CBMControl* button = ActiveButton())
        result = event(button, 0, 0);
    for (int i = 0; i < kStatAttributeCount && result == -1; ++i) {
        const TStatusLayoutRecord& up = m_layout.records[3 * i + 1];
        const TStatusLayoutRecord& down = m_layout.records[3 * i + 2];
        if (LevelUpShown(i) && m_levelUp[i])
            result = event(m_levelUp[i].get(), up.x, up.y);
        if (result == -1 && LevelDownShown(i) && m_levelDown[i])
            result = event(m_levelDown[i].get(), down.x, down.y);
    }
    return result;
}

int CStatusPlate::HitTest(int x, int y)
{
    const TSprite* background = m_background.Sprite();
    return background ? SpriteHitTest(background, x, y) : (x >= 0 && y >= 0 && x < m_width && y < m_height);
}

int CStatusPlate::IsDragArea(int x, int y)
{
    // Answering 0 for a hit stops PassOn early; -1 from all visible buttons means the point may
    // drag the window.
    return PassOn([&](CBMControl* c, int ox, int oy) { return c->HitTest(x - ox, y - oy) ? 0 : -1; }) == -1;
}

int CStatusPlate::MouseMove(int x, int y)
{
    m_mouseX = x;
    m_mouseY = y;
    const int result = PassOn([&](CBMControl* c, int ox, int oy) { return c->MouseMove(x - ox, y - oy); });
    // The tooltip waits for Draw, where the line sizes have just been brought up to date.
    if (result == -1 && HitTest(x, y))
        m_lineTooltip = 1;
    return 1;
}

int CStatusPlate::MouseDown(int button, int x, int y)
{
    if (button == 1)
        return 1;
    const int result = PassOn([&](CBMControl* c, int ox, int oy) { return c->MouseDown(button, x - ox, y - oy); });
    return result == -1 ? 0 : 1;
}

int CStatusPlate::MouseUp(int button, int, int x, int y)
{
    if (button == 1) {
        Close();
        ExtendedTooltip()->Clear(this);
        return 1;
    }
    const int result = PassOn([&](CBMControl* c, int ox, int oy) { return c->MouseUp(button, x - ox, y - oy); });
    return result == -1 ? 0 : 1;
}

void CStatusPlate::Update(int)
{
    for (CBMControl* control : {m_commit.get(), m_points.get(), m_close.get()})
        if (control)
            control->Refresh();
    const int32_t current = g_PartyManager ? g_PartyManager->CurrentAgent() : -1;
    // Follows the party's current member, but only to one with a stat set. Points pending for the
    // former member stay in the table under its own key.
    if (current >= 0 && current != m_agent && FindStatSetUpgrades(current)) {
        m_agent = current;
        m_background.Set(kStatusBackground, kStatusGuiList);
    }
}

void CStatusPlate::SetLine(int n, int32_t text, int32_t font, int32_t value1, int32_t value2, int count)
{
    Line& line = m_lines[n];
    // Formatting and measuring are skipped while font and values are unchanged. With count 1 the
    // second value is not compared.
    if (!line.text.empty() && line.values[0] == value1 && (count < 2 || line.values[1] == value2) &&
        line.font == font)
        return;
    line.values[0] = value1;
    line.values[1] = value2;
    line.font = font;
    line.text = StatusFormat(text, {value1, value2});
    line.prepared.PrepareBitmapText(line.text.c_str(), kStatusLineWidth, PlateFont(font));
}

void CStatusPlate::SetTextLine(int n, int32_t text, int32_t font, int32_t value)
{
    Line& line = m_lines[n];
    if (!line.text.empty() && line.values[0] == value && line.font == font)
        return;
    line.values[0] = value;
    line.font = font;
    line.text = StatusFormat(text, {}, StatusAmountText(value).c_str());
    line.prepared.PrepareBitmapText(line.text.c_str(), kStatusLineWidth, PlateFont(font));
}

void CStatusPlate::SetFixedLine(int n, const std::string& text, int32_t font)
{
    Line& line = m_lines[n];
    if (line.text == text && line.font == font)
        return;
    line.text = text;
    line.font = font;
    line.prepared.PrepareBitmapText(line.text.c_str(), kStatusLineWidth, PlateFont(font));
}

void CStatusPlate::RefreshLines()
{
    const CAgent* agent = AgentAt(m_agent);
    const CCharacterStatistics* s = StatusCharacterOf(agent);
    const int32_t* up = FindStatSetUpgrades(m_agent);
    if (!s || !up)
        return;
    const int32_t attributes[4] = {s->Strength, s->Dexterity, s->Intelligence, s->MaxStamina};
    // Attribute lines are 0, 3, 6 and 9; the records between belong to the buttons. Pending points
    // are included and change the font: Strength 20 with 3 pending shows 23 in font 31.
    for (int i = 0; i < kStatAttributeCount; ++i)
        SetLine(3 * i, 222 + i, up[i] ? 31 : 1, StatusClamped(int64_t(attributes[i]) + up[i]), 0, 1);
    SetLine(12, 226, 12, StatusClamped(s->Hp), StatusClamped(s->MaxHitpoints), 2);
    SetLine(13, 227, 17, StatusClamped(s->Mana), StatusClamped(s->MaxMana), 2);
    SetLine(14, 228 + StatusClassIndex(*s), 22, s->Level, 0, 1);
    SetLine(15, 231, 2, StatusClamped(s->Experience), 0, 1);
    SetLine(16, 233, 7, StatusClamped(s->Offense), 0, 1);
    SetLine(17, 234, 7, StatusClamped(s->Defense), 0, 1);
    CAgentInventory holder;
    holder.Attach(m_agent);
    const int32_t weight = holder.GetWeight();
    // Strength 30 gives 30 * 20 + 1600 = 2200. ShowTooltip repeats this formula, so both must
    // change together.
    const int64_t capacity = int64_t(s->Strength) * 20 + 1600;
    SetLine(18, 237, (agent->StateFlags & SF_Overloaded) ? 32 : 7, StatusClamped(weight),
            capacity > 0 ? int32_t(capacity) : 0, 2);
    SetLine(19, 239, 7, holder.CountGold(), 0, 1);
    const uint32_t next = uint32_t(s->Level) + 1;
    // Computed from the next level: level 4 gives 1000 * (5 * 5 - 1) * 5 / 3 = 40000. The product
    // of three neighbouring numbers is divisible by 3, so the division loses nothing, and the
    // product fits 32 bits up to level 161.
    SetLine(20, 232, 2, int32_t(1000u * (next * next - 1u) * next / 3u), 0, 1);
    const TStatusDamage damage = ComputeStatusDamage(*agent, *s);
    SetLine(21, 235, 7, StatusClamped(damage.minimum), StatusClamped(damage.maximum), 2);
    // The slot weights add up to 100, so this division gives a weighted average of the armour.
    SetLine(22, 236, 7, StatusClamped(damage.armourSum / 100), 0, 1);
    SetLine(23, 240, 2, s->ResistanceToLightning, 0, 1);
    SetLine(24, 241, 2, s->ResistanceToFire, 0, 1);
    SetLine(25, 242, 2, s->ResistanceToPoison, 0, 1);
    SetLine(26, 243, 2, s->ResistanceToSpirit, 0, 1);
    SetTextLine(27, 244, 27, AgentStoryValue(m_agent));
    // The title: the name the player gave the hero, a companion's own.
    SetFixedLine(28, m_agent == 0 ? std::string(g_HeroName) : agent->GetDisplayName(), 22);
    SetLine(29, 245, 22, GetStatSetPoints(m_agent), 0, 1);
}

void CStatusPlate::DrawLine(int n, int x, int y, int depth)
{
    const Line& line = m_lines[n];
    if (line.text.empty())
        return;
    const TStatusLayoutRecord& r = m_layout.records[n];
    int left = x + r.x;
    if (r.alignment == kStatusAlignCentre)
        left -= line.prepared.Width() / 2;
    else if (r.alignment == kStatusAlignRight)
        left -= line.prepared.Width();
    line.prepared.Draw(left, y + r.y, depth, 0, 0);
}

void CStatusPlate::ShowTooltip(int x, int y)
{
    const CAgent* agent = AgentAt(m_agent);
    const CCharacterStatistics* s = StatusCharacterOf(agent);
    if (!s)
        return;
    int under = -1;
    // The boxes are computed as in DrawLine but relative to the plate, like the mouse position,
    // and the two must agree. There is no early exit, so where boxes overlap the last line wins.
    for (int n = 0; n < kStatusLineCount; ++n) {
        const Line& line = m_lines[n];
        const TStatusLayoutRecord& r = m_layout.records[n];
        if (line.text.empty())
            continue;
        int left = r.x;
        if (r.alignment == kStatusAlignCentre)
            left -= line.prepared.Width() / 2;
        else if (r.alignment == kStatusAlignRight)
            left -= line.prepared.Width();
        if (x >= left && x < left + line.prepared.Width() && y >= r.y && y < r.y + line.prepared.Height())
            under = n;
    }
    const int c = StatusClassIndex(*s);
    int32_t combat[4] = {};
    agent->GetCombatValues(&combat[0], &combat[1], &combat[2], &combat[3]);
    const TStatusDamage damage = ComputeStatusDamage(*agent, *s);
    const int64_t capacity = std::max<int64_t>(0, int64_t(s->Strength) * 20 + 1600);
    std::string text;
    int width = kStatusTooltipWidth;
    // The cases are the line numbers used in RefreshLines. A line without a case, or no line at
    // all, leaves the text empty and so clears the tooltip.
    switch (under) {
    case 0: text = StatusFormat(721, {4, 34, StatusScaled(s->Strength, kStatusClassF3, c), s->Strength * 20}); break;
    case 3: text = StatusFormat(722, {4, 34, StatusScaled(s->Dexterity, kStatusClassF1, c), StatusScaled(s->Dexterity, kStatusClassF2, c)}); break;
    case 6: text = StatusFormat(723, {4, 34, StatusScaled(s->Intelligence, kStatusClassF5, c)}); break;
    case 9: text = StatusFormat(724, {4, 34, StatusScaled(s->MaxStamina, kStatusClassF4, c), s->MaxStamina * 300}); break;
    case 12: text = StatusFormat(725, {4, 34, s->Level, combat[0]}); break;
    case 13: text = StatusFormat(726, {4}); break;
    case 14: text = StatusFormat(747, {4}); break;
    case 15: text = StatusFormat(727, {4}); break;
    case 20: text = StatusFormat(728, {4}); break;
    case 16: text = StatusFormat(729, {4, 34, combat[1], s->Level}); break;
    case 17: text = StatusFormat(730, {4, 34, combat[2], s->Level}); break;
    case 21:
        text = StatusFormat(731, {4, 34, combat[3], s->Level});
        if (const int32_t level = StatusIncreasedDamageLevel(); level >= 0) {
            const int32_t i = CombatTableValue("IncreasedDamageDamage", level);
            text += StatusFormat(737, {34, i, i + CombatTableValue("IncreasedDamageRandomDamage", level)});
        }
        width = 50;
        break;
    case 22: text = StatusFormat(738, {4, 34, damage.lowestArmour, damage.highestArmour}); break;
    case 18: text = StatusFormat(739, {4, 34, int32_t(capacity * 3 / 4)}); break;
    case 19: text = StatusFormat(740, {4}); break;
    case 23: case 24: case 25: case 26: text = StatusFormat(741 + under - 23, {4}); break;
    case 27: text = StatusFormat(745, {4, 34}, StatusAmountText(AgentStoryValue(m_agent)).c_str()); break;
    case 29: text = StatusFormat(746, {4}); break;
    default: break;
    }
    if (text.empty())
        ExtendedTooltip()->Clear(this);
    else
        ExtendedTooltip()->SetText(this, StatusWrap(text.c_str(), width).c_str());
}

void CStatusPlate::Draw(VorskedRenderer* renderer, int x, int y, int* depth)
{
    if (const TSprite* background = m_background.Sprite())
        renderer->DrawSprite(background, x, y, (*depth)--, 0, 0, 0, 0);
    if (CBMControl* button = ActiveButton())
        button->Draw(renderer, x, y, depth, 0, 0);
    // Must come before DrawLine and ShowTooltip, which use the texts and sizes prepared here.
    RefreshLines();
    for (int n = 0; n < kStatusLineCount; ++n)
        if (n != 29 || GetStatSetPoints(m_agent) != 0)
            DrawLine(n, x, y, (*depth)--);
    for (int i = 0; i < kStatAttributeCount; ++i) {
        const TStatusLayoutRecord& up = m_layout.records[3 * i + 1];
        const TStatusLayoutRecord& down = m_layout.records[3 * i + 2];
        if (LevelUpShown(i) && m_levelUp[i])
            m_levelUp[i]->Draw(renderer, x + up.x, y + up.y, depth, 0, 0);
        if (LevelDownShown(i) && m_levelDown[i])
            m_levelDown[i]->Draw(renderer, x + down.x, y + down.y, depth, 0, 0);
    }
    // A mouse move asks for one tooltip update; without a new move the last tooltip is left as it
    // is.
    if (m_lineTooltip)
        ShowTooltip(m_mouseX, m_mouseY);
    m_lineTooltip = 0;
}
