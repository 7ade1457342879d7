/*
 * Builds a fixed-size window of skill icons, one form per page, around a layout whose buttons call
 * back into the plate by number. Objects and callbacks must be registered with g_BMGui before the
 * layout is loaded, because loading is when the layout picks them up. Input goes to the form of
 * the current page and to the main layout. A click on an icon only sets m_preview; Accept then has
 * g_SkillSet improve that skill, recomputes the looks and clears the preview. Pages are switched
 * by SelectPage, which also refills the block gauges and drops the tooltip.
 */
#include "plates/ResearchPlate.h"

#include "agents/AgentManager.h"
#include "core/Translator.h"
#include "graphics/Font.h"
#include "graphics/Sprite.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMAnimationControl.h"
#include "gui/BMFormControl.h"
#include "gui/BMGui.h"
#include "gui/BMLookPictures.h"
#include "gui/BMValueBarControl.h"
#include "gui/BmgLayout.h"
#include "plates/ExtendedTooltip.h"
#include "plates/PlateManager.h"
#include "plates/PlateText.h"
#include "rules/Skill.h"
#include "rules/SkillSet.h"

#include <cstdio>

// Holds the number as passed to SelectPage, before wrapping: going on from page 2 stores 3, which
// the next plate's SelectPage turns into page 0 again.
int32_t g_ResearchLastPage = 0;

namespace {

constexpr int32_t kResearchBarImage = 193;
constexpr int kResearchTextGroup = 10000;
constexpr int kResearchIconCallback = 9999;
constexpr int32_t kResearchIconList = 3;
constexpr int32_t kResearchGuiList = 8;
constexpr int32_t kResearchLockedImage = 784;
constexpr int32_t kResearchPipImage = 805;
constexpr int32_t kResearchEmptyPreviewImage = 716;
// A skill at this level counts as finished: ClickIcon refuses it, and Draw gives it 80 / 20 + 1 =
// 5 pips.
constexpr int32_t kResearchTopLevel = 80;
constexpr int kResearchEscape = 27;

// x and y are the top left corner of the block's icon grid, titleX and titleY that of its title,
// all relative to the plate. The order of the table is that of the block numbers.
struct TResearchBlock {
    int x, y, titleX, titleY;
};
constexpr TResearchBlock kResearchBlocks[4] = {{16, 47, 17, 17}, {342, 47, 343, 17}, {16, 227, 17, 197}, {342, 227, 343, 197}};

// Look sets for SetIconLooks. RebuildLooks gives A to a learnt skill at the top level, B to one
// that can be improved now, C to the remaining unlocked ones.
enum : int { kResearchLooksA, kResearchLooksB, kResearchLooksC, kResearchLooksLocked };

// Ids start at 1, so one is taken off first: 32 is still on page 0 and 33 is the first of page 1.
int ResearchPageOf(int32_t id)
{
    return (id - 1) / kResearchSkillsPerPage;
}

// Eight consecutive ids share a block: 41 gives 40 % 32 = 8, and 8 / 8 is block 1.
int ResearchBlockOf(int32_t id)
{
    return ((id - 1) % kResearchSkillsPerPage) / 8;
}

// Titles 0 to 2 name the pages and 3 to 14 the blocks, four for each page, so the texts run from
// 381 to 395.
const char* ResearchTitle(int n)
{
    return g_Translator.GetText(kResearchTextGroup, 381 + n);
}

// Writes one look as three numbers: kind, image and list. An absent look gets image -1 whatever
// the caller passed.
void ResearchLook(int32_t* looks, int kind, int32_t image, int32_t list)
{
    looks[0] = kind;
    looks[1] = kind == kLookNone ? -1 : image;
    looks[2] = list;
}

// The twelve numbers are four looks in the order normal, highlight, pressed, disabled. A null
// control or one of another type is left alone, so callers may pass a layout object that was not
// found.
void ApplyResearchLooks(CBMControl* control, const int32_t looks[12])
{
    if (auto* button = dynamic_cast<CBMAnimationControl*>(control))
        button->SetLooks(looks[0], looks[1], looks[2], looks[3], looks[4], looks[5], looks[6], looks[7], looks[8],
                         looks[9], looks[10], looks[11]);
}

// A negative highlight, pressed or disabled image means that state has no look of its own; the
// normal image is used unchecked.
void ResearchFourImages(CBMControl* control, int32_t normal, int32_t highlight, int32_t pressed, int32_t disabled,
                int32_t list)
{
    int32_t looks[12];
    ResearchLook(looks, kLookImage, normal, list);
    ResearchLook(looks + 3, highlight < 0 ? kLookNone : kLookImage, highlight, list);
    ResearchLook(looks + 6, pressed < 0 ? kLookNone : kLookImage, pressed, list);
    ResearchLook(looks + 9, disabled < 0 ? kLookNone : kLookImage, disabled, list);
    ApplyResearchLooks(control, looks);
}

void ResearchIconClicked(void* plate, int32_t id, intptr_t)
{
    static_cast<CResearchPlate*>(plate)->ClickIcon(id);
}

void ResearchPreviousPage(void* plate, int32_t, intptr_t)
{
    static_cast<CResearchPlate*>(plate)->PreviousPage();
}

void ResearchNextPage(void* plate, int32_t, intptr_t)
{
    static_cast<CResearchPlate*>(plate)->NextPage();
}

void ResearchAccept(void* plate, int32_t, intptr_t)
{
    static_cast<CResearchPlate*>(plate)->Accept();
}

void ResearchCancel(void* plate, int32_t, intptr_t)
{
    static_cast<CResearchPlate*>(plate)->CancelPreview();
}

void ResearchNothing(void*, int32_t, intptr_t) {}

} // namespace

// Bits 0 and 1 of the position are the column and bit 2 is the row, so a block is four cells wide
// and two high. Id 41 at position 6 lies in block 1, column 2, row 1: x = 342 + 2 * 58 = 458 and y
// = 47 + 58 = 105. For an id out of range x and y stay untouched.
bool ResearchIconPosition(int32_t id, int32_t position, int* x, int* y)
{
    if (id < 1 || id > kResearchSkillCount)
        return false;
    const TResearchBlock& block = kResearchBlocks[ResearchBlockOf(id)];
    *x = block.x + (position & 3) * kResearchCellPitch;
    *y = block.y + ((position & 7) / 4) * kResearchCellPitch;
    return true;
}

CResearchPlate::CResearchPlate(int viewOnly) : m_viewOnly(viewOnly)
{
    // The locked flags decide below which icons can be clicked and how they look, so they are
    // brought up to date first.
    if (g_SkillSet)
        g_SkillSet->RefreshLockedFlags();
    for (auto& page : m_pages)
        page = std::make_unique<CBMFormControl>();
    for (int32_t id = 1; id <= kResearchSkillCount; ++id) {
        CSkill* skill = SkillOf(id);
        if (!skill)
            continue;
        // Icon images other than the normal one are filled in by SetIconLooks further down.
        auto* icon = new CBMAnimationControl(kLookImage, skill->icon4, skill->iconFrames, -1, -1, -1, -1, -1, -1, -1, -1, -1);
        icon->SetHotArea(0, 0, kResearchIconSize, kResearchIconSize);
        icon->SetClickSound(2, 8, 0, 24);
        // Without the callback an icon is only a picture. Levels 80 to 99 still pass this test, as
        // 99 / 20 is 4, but ClickIcon turns them away.
        const bool open = !m_viewOnly && !skill->locked && skill->level / 20 <= 4;
        if (open)
            icon->SetCallback(ResearchIconClicked, this, id, 0);
        m_icons[id] = icon;
        int x = 0;
        int y = 0;
        ResearchIconPosition(id, skill->position, &x, &y);
        m_pages[ResearchPageOf(id)]->AddChild(icon, x, y);
        // First looks for the icons of all pages. SelectPage at the end recomputes those of the
        // page it shows, and the others when their turn comes.
        if (skill->locked)
            SetIconLooks(id, kResearchLooksLocked);
        else if (skill->learnt && skill->level < kResearchTopLevel)
            SetIconLooks(id, kResearchLooksB);
        else
            SetIconLooks(id, kResearchLooksC);
    }
    m_width = kResearchWidth;
    m_height = kResearchHeight;
    // Zero stands for no preview, which works because skill ids start at 1.
    m_preview = g_SkillSet ? g_SkillSet->researchSkill : 0;
    auto* pageButton = new CBMAnimationControl(kLookImage, 194, kResearchGuiList, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    m_pageButton = pageButton;
    if (g_BMGui) {
        // The page button and the four gauges are made here but placed by the layout, which finds
        // them under the numbers 1 and 10 to 13.
        g_BMGui->RegisterObject(1, pageButton);
        g_BMGui->RegisterCallback(0, ResearchPreviousPage, this, 0);
        g_BMGui->RegisterCallback(1, ResearchNextPage, this, 0);
        g_BMGui->RegisterCallback(2, ResearchAccept, this, 0);
        g_BMGui->RegisterCallback(3, ResearchNothing, this, 0);
        g_BMGui->RegisterCallback(4, ResearchCancel, this, 0);
        for (int block = 0; block < 4; ++block) {
            m_bars[block] = new CResearchBlockBar();
            g_BMGui->RegisterObject(10 + block, m_bars[block]);
        }
    }
    // From here on the registered objects are in use, and the preview icon can be looked up by its
    // name. It stays null if the layout or the name is not found.
    m_main.reset(LoadBmgObject(kResearchLayout, "Research Plate 2", 0));
    m_previewIcon = m_main ? m_main->MatchName("previewicon") : nullptr;
    m_backdrop.reset(LoadBmgObject(kResearchLayout, "Research Plate 2 Backdrop", 0));
    if (g_BMGui) {
        // The numbers are cleared again so that a layout loaded later does not pick up this
        // plate's controls. The callbacks stay registered until the destructor.
        g_BMGui->RegisterObject(1, nullptr);
        for (int block = 0; block < 4; ++block)
            g_BMGui->RegisterObject(10 + block, nullptr);
    }
    // Held while the plate lives.
    m_held.Set(0, 7);
    m_pip.Set(kResearchPipImage, kResearchIconList);
    // Comes after the icons, the page button and the gauges exist, since it sets all of them up
    // for the page.
    SelectPage(g_ResearchLastPage);
    SetName(kResearchPlateName);
}

// Makes all the bars at once; AddValue and Reset later only change how many of them count. The
// height covers all eight with one pixel under each, however few are filled.
CResearchBlockBar::CResearchBlockBar()
{
    for (auto& bar : m_bars) {
        bar = std::make_unique<CBMValueBarControl>(kResearchBarImage, kResearchGuiList, -1, 0);
        bar->SetRange(0, 100);
    }
    m_width = m_bars[0]->Width();
    m_height = (m_bars[0]->Height() + 1) * kResearchBlockBarValues;
}

CResearchBlockBar::~CResearchBlockBar() = default;

// Fills the next free bar. Reset sets only the count back, so older bars keep their value but are
// neither drawn nor reported.
void CResearchBlockBar::AddValue(int32_t value)
{
    if (m_count < kResearchBlockBarValues)
        m_bars[m_count++]->SetValue(value);
}

// Checks against the filled count rather than the array size, so a value left over from before a
// Reset is not returned.
int32_t CResearchBlockBar::ValueAt(int32_t index) const
{
    return index >= 0 && index < m_count ? m_bars[index]->Value() : 0;
}

void CResearchBlockBar::Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last)
{
    for (int32_t i = 0; i < m_count; ++i)
        m_bars[i]->Draw(renderer, x, y + i * (m_bars[i]->Height() + 1), depth, state, last);
}

// The tooltip is filed under this plate's address and the five callbacks carry it, so both have to
// go before the plate does.
CResearchPlate::~CResearchPlate()
{
    ExtendedTooltip()->Clear(this);
    if (g_BMGui)
        for (int id = 0; id <= 4; ++id)
            g_BMGui->RegisterCallback(id, nullptr, nullptr, 0);
}

// Null for an id out of range as well as without a skill set. Callers rely on that for 0 (no
// preview) and -1 (nothing hovered), and may use g_SkillSet unchecked once they have a skill.
CSkill* CResearchPlate::SkillOf(int32_t id) const
{
    return g_SkillSet && id >= 1 && id <= kResearchSkillCount ? g_SkillSet->GetSkill(id) : nullptr;
}

// The array has one entry more than there are skills, so that ids index it directly; entry 0 stays
// null.
CBMAnimationControl* CResearchPlate::Icon(int32_t id) const
{
    return id >= 1 && id <= kResearchSkillCount ? m_icons[id] : nullptr;
}

void CResearchPlate::SetIconLooks(int32_t id, int set)
{
    CSkill* skill = SkillOf(id);
    CBMAnimationControl* icon = Icon(id);
    if (!skill || !icon)
        return;
    // In a view-only plate, or from level 100 up, the icon does not react to the pointer: sets B
    // and C then lose their highlight and pressed looks.
    const int k = !m_viewOnly && skill->level / 20 <= 4 ? kLookImage : kLookNone;
    const int32_t list = skill->iconFrames;
    int32_t looks[12];
    switch (set) {
    case kResearchLooksA:
        ResearchLook(looks, kLookImage, skill->icon4, list);
        ResearchLook(looks + 3, kLookImage, skill->icon4, list);
        ResearchLook(looks + 6, kLookNone, -1, list);
        ResearchLook(looks + 9, kLookImage, skill->icon4, list);
        break;
    case kResearchLooksB:
        ResearchLook(looks, kLookImage, skill->icon1, list);
        ResearchLook(looks + 3, k, skill->icon3, list);
        ResearchLook(looks + 6, k, skill->icon2, list);
        ResearchLook(looks + 9, kLookImage, skill->icon4, list);
        break;
    case kResearchLooksC:
        ResearchLook(looks, kLookImage, skill->icon4, list);
        ResearchLook(looks + 3, k, skill->icon4, list);
        ResearchLook(looks + 6, k, skill->icon2, list);
        ResearchLook(looks + 9, kLookImage, skill->icon4, list);
        break;
    default:
        ResearchLook(looks, kLookImage, kResearchLockedImage, kResearchIconList);
        for (int look = 1; look < 4; ++look)
            ResearchLook(looks + 3 * look, kLookNone, -1, kResearchIconList);
        break;
    }
    ApplyResearchLooks(icon, looks);
}

// Recomputes the icons of the current page only; page 1 covers ids 33 to 64. The order of the
// tests matters: a learnt skill at the top level gets set A even if it is flagged locked, and
// CanImproveSkill is asked only for unlocked skills.
void CResearchPlate::RebuildLooks()
{
    for (int32_t id = m_page * kResearchSkillsPerPage + 1; id <= (m_page + 1) * kResearchSkillsPerPage; ++id) {
        CSkill* skill = SkillOf(id);
        if (!skill)
            continue;
        if (skill->learnt && skill->level >= kResearchTopLevel)
            SetIconLooks(id, kResearchLooksA);
        else if (skill->locked)
            SetIconLooks(id, kResearchLooksLocked);
        else if (g_SkillSet->CanImproveSkill(skill) == 1)
            SetIconLooks(id, kResearchLooksB);
        else
            SetIconLooks(id, kResearchLooksC);
    }
}

void CResearchPlate::SelectPage(int32_t page)
{
    g_ResearchLastPage = page;
    // Wraps any number, negative ones included, into 0 to 2: 3 becomes 0, and -1 becomes (-1 + 3)
    // % 3 = 2. PreviousPage adds 2 for the same effect as taking 1 off.
    m_page = ((page % kResearchPages) + kResearchPages) % kResearchPages;
    const bool special = g_AgentManager && g_AgentManager->GetHeroSpecialType() > 2;
    // The page number is part of the picture, as the images for the three pages follow one
    // another: 194 to 196, or 611 to 613 for the special hero types.
    ResearchFourImages(m_pageButton, (special ? 611 : 194) + m_page, -1, -1, -1, kResearchGuiList);
    for (int block = 0; block < 4; ++block) {
        CResearchBlockBar* bar = m_bars[block];
        // Without g_BMGui the gauges were never made.
        if (!bar)
            continue;
        bar->Reset();
        // Page 1, block 2 starts at 32 + 16 + 1 = 49 and ends at 56.
        const int32_t first = m_page * kResearchSkillsPerPage + block * 8 + 1;
        // Skills not yet learnt take up no bar, so the bars close up and do not line up with the
        // ids. Adding 20 turns levels 0 to 80 into 20 to 100, which leaves a visible bar for a
        // skill just learnt.
        for (int32_t id = first; id < first + 8; ++id)
            if (const CSkill* skill = SkillOf(id); skill && skill->learnt)
                bar->AddValue(skill->level + 20);
    }
    // Forgetting the hovered id makes the next MouseMove set the tooltip anew for whatever lies
    // under the pointer on this page.
    m_hovered = -1;
    ExtendedTooltip()->Clear(this);
    RebuildLooks();
}

// Picks a skill for the preview and spends nothing yet. Needs at least one skill point and an
// unlocked skill below the top level that CanImproveSkill accepts; otherwise the earlier preview
// stays as it was.
void CResearchPlate::ClickIcon(int32_t id)
{
    if (!g_SkillSet || g_SkillSet->skillPoints <= 0)
        return;
    CSkill* skill = SkillOf(id);
    if (!skill || skill->locked || g_SkillSet->CanImproveSkill(skill) != 1 || skill->level >= kResearchTopLevel)
        return;
    if (const CSkill* previous = SkillOf(m_preview); previous && Icon(m_preview))
        Icon(m_preview)->SetNormalLook(kLookImage, previous->icon1, previous->iconFrames);
    m_preview = id;
    ResearchFourImages(m_previewIcon, skill->icon1, skill->icon3, skill->icon2, skill->icon4, skill->iconFrames);
    SetAcceptLooks(true);
    Icon(id)->SetNormalLook(kLookImage, skill->icon1, skill->iconFrames);
}

// The accept button has two faces, since Accept does two things: with a preview it improves the
// skill, without one it closes the plate. Picture and tooltip must change together with m_preview.
void CResearchPlate::SetAcceptLooks(bool preview)
{
    CBMControl* accept = m_main ? m_main->MatchName("accept") : nullptr;
    if (!accept)
        return;
    if (preview)
        ResearchFourImages(accept, 300, 302, 301, -1, kResearchGuiList);
    else
        ResearchFourImages(accept, 197, 199, 198, -1, kResearchGuiList);
    accept->SetTooltipText(g_Translator.GetText(kResearchTextGroup, preview ? 684 : 249));
}

// With a preview the plate stays open, so several skills can be raised in a row. The looks are
// recomputed after the improvement, because it can change what CanImproveSkill answers.
void CResearchPlate::Accept()
{
    if (!m_preview) {
        Close();
        return;
    }
    if (g_SkillSet)
        g_SkillSet->ImproveSkillById(m_preview);
    RebuildLooks();
    CancelPreview();
}

// Does nothing when no skill is previewed. Afterwards the accept button closes the plate again.
void CResearchPlate::CancelPreview()
{
    if (!m_preview)
        return;
    m_preview = 0;
    ResearchFourImages(m_previewIcon, kResearchEmptyPreviewImage, kResearchEmptyPreviewImage, kResearchEmptyPreviewImage, kResearchEmptyPreviewImage,
               kResearchIconList);
    SetAcceptLooks(false);
}

int CResearchPlate::HitTest(int x, int y)
{
    return x >= 0 && y >= 0 && x < m_width && y < m_height;
}

// Sends an event to the current page and then to the main layout, even if the page has taken it.
// The answer is -1 only if neither took it; if both did, the main layout's answer counts.
template <class Event>
int CResearchPlate::PassOn(Event&& event)
{
    int result = -1;
    const int page = event(m_pages[m_page].get());
    if (page != -1)
        result = page;
    if (m_main) {
        const int main = event(m_main.get());
        if (main != -1)
            result = main;
    }
    return result;
}

int CResearchPlate::MouseMove(int x, int y)
{
    const int result = PassOn([&](CBMControl* c) { return c->MouseMove(x, y); });
    int32_t over = -1;
    // Finds the icon under the pointer by its 48 pixel square. Cells are 58 pixels apart, so the
    // 10 pixels between icons belong to none.
    for (int32_t id = m_page * kResearchSkillsPerPage + 1; id <= (m_page + 1) * kResearchSkillsPerPage; ++id) {
        const CSkill* skill = SkillOf(id);
        int ix = 0;
        int iy = 0;
        if (!skill || !Icon(id) || !ResearchIconPosition(id, skill->position, &ix, &iy))
            continue;
        if (x >= ix && y >= iy && x < ix + kResearchIconSize && y < iy + kResearchIconSize)
            over = id;
    }
    // The tooltip text is built only when the pointer reaches another icon, not on every move.
    if (over != m_hovered) {
        m_hovered = over;
        const CSkill* skill = SkillOf(over);
        // Locked skills show no text, and one with minLevel -1 shows it only while
        // hudButtonState[0] is set.
        const bool shown = skill && !skill->locked && (skill->minLevel != -1 || g_SkillSet->hudButtonState[0]);
        if (shown)
            ExtendedTooltip()->SetText(this, skill->GetDescription(2).c_str());
        else
            ExtendedTooltip()->Clear(this);
    }
    return result == -1 ? 0 : 1;
}

int CResearchPlate::MouseDown(int button, int x, int y)
{
    PassOn([&](CBMControl* c) { return c->MouseDown(button, x, y); });
    return 1;
}

// A release that no control took closes the plate if it was button 1. The event counts as handled
// in any case.
int CResearchPlate::MouseUp(int button, int, int x, int y)
{
    const int result = PassOn([&](CBMControl* c) { return c->MouseUp(button, x, y); });
    if (result == -1 && button == 1)
        Close();
    return 1;
}

int CResearchPlate::KeyDown(int virtualKey, int modifiers)
{
    return PassOn([&](CBMControl* c) { return c->HotkeyTest(virtualKey, modifiers); }) == -1 ? 0 : 1;
}

int CResearchPlate::Char(int character, intptr_t)
{
    return PassOn([&](CBMControl* c) { return c->KeyChar(character, 0); }) == -1 ? 0 : 1;
}

// Escape closes the plate only if no control has claimed the key through its binding.
int CResearchPlate::KeyUp(int virtualKey, int modifiers)
{
    const int result = PassOn([&](CBMControl* c) { return c->KeyBindingInput(virtualKey, modifiers); });
    if (result == -1 && virtualKey == kResearchEscape) {
        Close();
        return 1;
    }
    return result == -1 ? 0 : 1;
}

void CResearchPlate::Update(int)
{
    m_pages[m_page]->Refresh();
    if (m_main)
        m_main->Refresh();
}

// Every draw call takes the current depth and counts it down, so the order of the calls is the
// stacking order: backdrop, main layout, page title, icons, block titles, pips, number.
void CResearchPlate::Draw(VorskedRenderer* renderer, int x, int y, int* depth)
{
    if (m_backdrop)
        m_backdrop->Draw(renderer, x, y, depth, 0, 0);
    if (m_main)
        m_main->Draw(renderer, x, y, depth, 0, 0);
    CFont* font = PlateFont(3);
    DrawCentredText(font, ResearchTitle(m_page), x + 200, y + 161, 176, 27, (*depth)--);
    m_pages[m_page]->Draw(renderer, x, y, depth, 0, 0);
    for (int block = 0; block < 4; ++block)
        DrawCentredText(font, ResearchTitle(3 + 4 * m_page + block), x + kResearchBlocks[block].titleX,
                        y + kResearchBlocks[block].titleY, 219, 25, (*depth)--);
    if (const TSprite* pip = m_pip.Sprite()) {
        for (int32_t id = m_page * kResearchSkillsPerPage + 1; id <= (m_page + 1) * kResearchSkillsPerPage; ++id) {
            const CSkill* skill = SkillOf(id);
            int ix = 0;
            int iy = 0;
            if (!skill || !skill->learnt || !ResearchIconPosition(id, skill->position, &ix, &iy))
                continue;
            // One pip more than the full steps of 20, so level 0 shows one and level 45 three.
            // They run from the left along the icon's lower edge.
            for (int n = 0; n <= skill->level / 20; ++n)
                renderer->DrawSprite(pip, x + ix + n * pip->width, y + iy + kResearchIconSize - pip->height,
                                     (*depth)--, 0, 0, 0, 0);
        }
    }
    // The point count is left out without a skill set, or while the preview id names no skill.
    if (!g_SkillSet || (m_preview && !SkillOf(m_preview)))
        return;
    CFont* numberFont = PlateFont(m_preview ? 3 : 2);
    CFont* lineFont = PlateFont(21);
    if (!numberFont)
        return;
    char number[16];
    std::snprintf(number, sizeof number, "%d", g_SkillSet->skillPoints);
    const int lineHeight = lineFont ? lineFont->LineHeight() : numberFont->LineHeight();
    numberFont->Printf(x + 292 - PlateTextWidth(numberFont, number) / 2, y + 268 - lineHeight / 2, (*depth)--, 0,
                       "%s", number);
}

// One plate at a time, because the callback numbers 0 to 4 are shared: a second plate would take
// them over, and closing it would clear them for the first. On an 800 by 600 screen the plate
// opens at 110, 130.
void OpenResearchPlate(int viewOnly)
{
    if (!g_PlateManager || g_PlateManager->FindPlate(kResearchPlateName, nullptr))
        return;
    g_PlateManager->AddPlate(kResearchPlateLayer, new CResearchPlate(viewOnly), (g_ScreenWidth - kResearchWidth) / 2,
                             (g_ScreenHeight - kResearchHeight) / 2, 1);
}
