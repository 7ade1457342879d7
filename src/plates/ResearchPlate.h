// Where the player spends skill points: the 96 skills of the hero's skill
// set as icons on three pages of four blocks, a preview of the picked skill,
// and "accept" to learn or raise it.
#pragma once

#include "gui/BMControl.h"
#include "plates/Plate.h"
#include "plates/PlateImage.h"

#include <cstdint>
#include <memory>

class CBMAnimationControl;
class CBMControl;
class CBMFormControl;
class CBMValueBarControl;
class CSkill;

constexpr char kResearchPlateName[] = "_ResearchPlate2_";
constexpr char kResearchLayout[] = "research.bmg";
constexpr int kResearchPlateLayer = 7;
constexpr int kResearchWidth = 580;
constexpr int kResearchHeight = 340;
constexpr int kResearchPages = 3;
constexpr int kResearchSkillsPerPage = 32;
constexpr int kResearchSkillCount = 96;
constexpr int kResearchIconSize = 48;
constexpr int kResearchCellPitch = 58;

constexpr int kResearchBlockBarValues = 8;

// A block's gauge: one bar of image 193 (list 8) per value, one under the
// other, each in the range 0..100.
class CResearchBlockBar : public CBMControl {
public:
    CResearchBlockBar();
    ~CResearchBlockBar() override;

    int MouseDown(int, int, int) override { return -1; }
    int MouseUp(int, int, int) override { return -1; }
    int MouseMove(int, int) override { return -1; }
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last) override;
    void DrawToSurface(CBMSurface*, int, int, int) override {}
    int Refresh() override { return 1; }
    int HitTest(int, int) override { return 0; }

    void Reset() { m_count = 0; }
    // Past eight values the rest are dropped.
    void AddValue(int32_t value);
    int32_t Count() const { return m_count; }
    int32_t ValueAt(int32_t index) const;

private:
    std::unique_ptr<CBMValueBarControl> m_bars[kResearchBlockBarValues];
    int32_t m_count = 0;
};

// Survives the plate: the page reopened next time.
extern int32_t g_ResearchLastPage;

// The cell of a skill id (1 to 96) relative to the plate; false for others.
bool ResearchIconPosition(int32_t id, int32_t position, int* x, int* y);

class CResearchPlate : public CPlate {
public:
    explicit CResearchPlate(int viewOnly);
    ~CResearchPlate() override;

    int GetResizeDirection(int, int) override { return 0; }
    int HitTest(int x, int y) override;
    int IsDragArea(int, int) override { return 0; }
    int MouseMove(int x, int y) override;
    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int held, int x, int y) override;
    int KeyDown(int virtualKey, int modifiers) override;
    int Char(int character, intptr_t lParam) override;
    int KeyUp(int virtualKey, int modifiers) override;
    void Resize(int*, int*) override {}
    void RestoreSize() override {}
    void Update(int ticked) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth) override;

    void SelectPage(int32_t page);
    void NextPage() { SelectPage(m_page + 1); }
    void PreviousPage() { SelectPage(m_page + 2); }
    void ClickIcon(int32_t id);
    void Accept();
    void CancelPreview();

    int32_t Page() const { return m_page; }
    int32_t PreviewedSkill() const { return m_preview; }
    // The icon of a skill id, null when the skill set has no such skill.
    CBMAnimationControl* Icon(int32_t id) const;
    CResearchBlockBar* BlockBar(int block) const { return m_bars[block]; }

private:
    void RebuildLooks();
    void SetIconLooks(int32_t id, int set);
    void SetAcceptLooks(bool preview);
    CSkill* SkillOf(int32_t id) const;
    template <class Event>
    int PassOn(Event&& event);

    int32_t m_viewOnly;
    std::unique_ptr<CBMFormControl> m_pages[kResearchPages];
    CBMAnimationControl* m_icons[kResearchSkillCount + 1] = {};
    std::unique_ptr<CBMControl> m_main;
    std::unique_ptr<CBMControl> m_backdrop;
    CBMControl* m_previewIcon = nullptr;
    CBMControl* m_pageButton = nullptr;
    CResearchBlockBar* m_bars[4] = {};
    int32_t m_page = 0;
    int32_t m_preview = 0;
    int32_t m_hovered = -1;
    CPlateImage m_pip;
    CPlateImage m_held;
};

// Unless a research plate is open, adds one on layer 7, centred.
void OpenResearchPlate(int viewOnly);
