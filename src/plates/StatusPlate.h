// The status plate: thirty positioned lines of a party member's statistics
// with explanatory tooltips, and the buttons that place unspent attribute
// points on Strength, Dexterity, Intelligence and MaxStamina before they
// are committed.
#pragma once

#include "core/Hook.h"
#include "graphics/PreparedString.h"
#include "plates/Plate.h"
#include "plates/PlateImage.h"

#include <cstdint>
#include <memory>
#include <string>

class CBMControl;
class CCharacterStatistics;
class CAgent;
class CMessageManager;

constexpr char kStatusLayout[] = "statuspl.bmg";
constexpr char kStatusLayoutText[] = "bmg\\statuspl.dat";
constexpr char kStatusLayoutTable[] = "dat\\statuspl.cmp";
constexpr int kStatusLineCount = 30;
constexpr int kStatusLayoutBytes = kStatusLineCount * 3 * 4;
constexpr int32_t kStatusBackground = 186;

enum : int32_t {
    kStatusAlignLeft = 0,
    kStatusAlignCentre = 1,
    kStatusAlignRight = 2,
};

// What the status plate takes from above the panels' floor.
struct TStatusPlateHooks {
    static constexpr char kHookTable[] = "status plate";
    // The word for an amount with the amount, e.g. "Friendly (12)".
    KEL_HOOK(describeAmount, std::string(int32_t value));
};
extern TStatusPlateHooks g_StatusPlateHooks;

struct TStatusLayoutRecord {
    int32_t x = 0;
    int32_t y = 0;
    int32_t alignment = kStatusAlignLeft;
};

struct TStatusLayout {
    TStatusLayoutRecord records[kStatusLineCount];
};

// Parses the text form: "#" comment lines, then records of an alignment
// letter (C, L or R in either case; any other letter leaves left) and two
// integers. Records not given stay 0.
TStatusLayout ParseStatusLayout(const char* text);
// The 360-byte table as little-endian words, and back; false when short.
bool ReadStatusLayoutBytes(const uint8_t* bytes, size_t size, TStatusLayout* layout);
void WriteStatusLayoutBytes(const TStatusLayout& layout, uint8_t bytes[kStatusLayoutBytes]);
// From "dat\statuspl.cmp" of the user's data folder, else of the data
// (through the pack archive when one is open), else parsed from
// "bmg\statuspl.dat" and written to the user's data folder.
TStatusLayout LoadStatusLayout();

// The damage range and armour of the worn items that count.
struct TStatusDamage {
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t armourSum = 0;
    int32_t lowestArmour = 0;
    int32_t highestArmour = 0;
};
TStatusDamage ComputeStatusDamage(const CAgent& agent, const CCharacterStatistics& statistics);

class CStatusPlate : public CPlate {
public:
    // The agent must have a stat-set entry (fatal otherwise).
    CStatusPlate(CMessageManager* messages, int32_t agent);
    ~CStatusPlate() override;

    int GetResizeDirection(int, int) override { return 0; }
    int HitTest(int x, int y) override;
    int IsDragArea(int x, int y) override;
    int MouseMove(int x, int y) override;
    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int held, int x, int y) override;
    int KeyDown(int, int) override { return 0; }
    int Char(int, intptr_t) override { return 0; }
    int KeyUp(int, int) override { return 0; }
    void Resize(int*, int*) override {}
    void RestoreSize() override {}
    void Update(int ticked) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth) override;

    void OneMore(int attribute);
    void OneLess(int attribute);
    void Commit();

    int32_t Agent() const { return m_agent; }
    const TStatusLayout& Layout() const { return m_layout; }
    // The text line n showed at the last draw.
    const std::string& LineText(int n) const { return m_lines[n].text; }
    bool LevelUpShown(int attribute) const;
    bool LevelDownShown(int attribute) const;
    bool CommitShown() const;

private:
    struct Line {
        CPreparedString prepared;
        std::string text;
        int32_t values[2] = {INT32_MIN, INT32_MIN};
        int32_t font = -1;
    };
    void SetLine(int n, int32_t text, int32_t font, int32_t value1, int32_t value2, int count);
    void SetFixedLine(int n, const std::string& text, int32_t font);
    // A line whose text is filled with the wording of an amount.
    void SetTextLine(int n, int32_t text, int32_t font, int32_t value);
    void RefreshLines();
    void DrawLine(int n, int x, int y, int depth);
    void ShowTooltip(int x, int y);
    CBMControl* ActiveButton() const;
    template <class Event>
    int PassOn(Event&& event);

    CMessageManager* m_messages;
    int32_t m_agent;
    CPlateImage m_background;
    TStatusLayout m_layout;
    Line m_lines[kStatusLineCount];
    std::unique_ptr<CBMControl> m_commit;
    std::unique_ptr<CBMControl> m_points;
    std::unique_ptr<CBMControl> m_close;
    std::unique_ptr<CBMControl> m_levelUp[4];
    std::unique_ptr<CBMControl> m_levelDown[4];
    int32_t m_lineTooltip = 0;
    int32_t m_mouseX = -1;
    int32_t m_mouseY = -1;
};
