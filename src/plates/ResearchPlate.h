// Where the player spends skill points: the 96 skills of the hero's skill
// set as icons on three pages of four blocks, a preview of the picked skill,
// and "accept" to learn or raise it.
#pragma once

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
    CBMValueBarControl* BlockBar(int block) const { return m_bars[block]; }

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
    CBMValueBarControl* m_bars[4] = {};
    int32_t m_page = 0;
    int32_t m_preview = 0;
    int32_t m_hovered = -1;
    CPlateImage m_pip;
    CPlateImage m_held;
};

// Unless a research plate is open, adds one on layer 7, centred.
void OpenResearchPlate(int viewOnly);
