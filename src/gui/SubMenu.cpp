/*
 * Lays out, draws and hit-tests a tree of text entries, and adds an animated pointer and a sprite
 * coverage test. Draw and Update walk the tree with the same steps, so both need the same start
 * position to agree; Update sets the open flags that the following Draw reads. Entries link to
 * each other by plain pointers and own nothing, so whoever creates them must keep them alive, as
 * g_testEntries does for the test tree.
 */
#include "gui/SubMenu.h"

#include "core/Error.h"
#include "graphics/AnimationListFormat.h"
#include "graphics/AnimationManager.h"
#include "graphics/Font.h"
#include "graphics/Sprite.h"
#include "gui/BMHotkeyLabel.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kMenuFont = 21;
constexpr int kMeasureWidth = 1024;
constexpr int kMenuDepth = -32000;
constexpr int kTestX = 100;
constexpr int kTestY = 100;
constexpr int kPointerAnimation = 31;
constexpr int kPointerList = 1;
constexpr int kCoverSize = 64;

CFont* MenuFont()
{
    return GuiFont(kMenuFont);
}

// Without the font both this and LineHeight give 0, so Update finds no entry under the pointer.
int TextWidth(const std::string& text)
{
    CFont* font = MenuFont();
    if (!font)
        return 0;
    const char* cursor = nullptr;
    return font->BreakLine(text.c_str(), kMeasureWidth, &cursor, nullptr);
}

int LineHeight()
{
    CFont* font = MenuFont();
    return font ? font->LineHeight() : 0;
}

// Owns the test entries. The tree's links point at the objects themselves, which stay put when the
// vector grows.
std::vector<std::unique_ptr<CSubMenu>> g_testEntries;

void ShowId(int id)
{
    Warning("Id is %d", id);
}

} // namespace

CSubMenu::CSubMenu(const char* text, int id, int vertical, TSubMenuCallback callback)
    : m_text(text ? text : ""), m_id(id), m_callback(callback), m_vertical(vertical)
{
}

// Walks the links rather than the entries, so an empty list and the tail are one case. An entry
// has one sibling link and can therefore be in one list only.
void CSubMenu::AddChild(CSubMenu* entry)
{
    CSubMenu** link = &m_firstChild;
    while (*link)
        link = &(*link)->m_nextSibling;
    *link = entry;
}

void CSubMenu::ChildStart(int x, int y, int* childX, int* childY) const
{
    *childX = m_vertical ? x : x + TextWidth(m_text);
    *childY = y;
}

void CSubMenu::Draw(int x, int y)
{
    if (CFont* font = MenuFont())
        font->Printf(x, y, kMenuDepth, 0, "%s", m_text.c_str());
    // A closed entry still shows its own text; only its children are left out.
    if (!m_open && !m_alwaysOpen)
        return;
    int childX = 0, childY = 0;
    ChildStart(x, y, &childX, &childY);
    for (CSubMenu* child = m_firstChild; child; child = child->m_nextSibling) {
        // A vertical entry lists its children one line below the previous.
        if (m_vertical)
            childY += LineHeight();
        child->Draw(childX, childY);
        if (!m_vertical)
            childX += TextWidth(child->m_text);
    }
}

void CSubMenu::Update(int x, int y, int pointerX, int pointerY, int click)
{
    // The hit area is as wide as the widest of the entry and its children: widths 40, 60 and 50
    // give 60. Its height stays one line.
    int width = TextWidth(m_text);
    for (CSubMenu* child = m_firstChild; child; child = child->m_nextSibling)
        width = std::max(width, TextWidth(child->m_text));
    const bool inside = pointerX >= x && pointerX < x + width && pointerY >= y && pointerY < y + LineHeight();
    m_open = inside ? 1 : 0;
    if (inside && click && m_callback)
        m_callback(m_id);
    int childX = 0, childY = 0;
    ChildStart(x, y, &childX, &childY);
    for (CSubMenu* child = m_firstChild; child; child = child->m_nextSibling) {
        if (m_vertical)
            childY += LineHeight();
        // The child's flag is still that of the previous call, because its own Update runs below.
        // Opening thus climbs one level per call: with the pointer on A21, the first call opens
        // A21, the second A2 and the third Top2.
        if (child->m_open)
            m_open = 1;
        child->Update(childX, childY, pointerX, pointerY, click);
        if (!m_vertical)
            childX += TextWidth(child->m_text);
    }
}

CSubMenu* BuildSubMenuTestTree()
{
    // The root is the first entry made, so the front of the vector is the tree.
    if (!g_testEntries.empty())
        return g_testEntries.front().get();
    auto make = [](const char* text, int id, int vertical) {
        g_testEntries.push_back(std::make_unique<CSubMenu>(text, id, vertical, ShowId));
        return g_testEntries.back().get();
    };
    CSubMenu* top = make("Top", 1, 0);
    top->m_alwaysOpen = 1;
    CSubMenu* top2 = make("Top2", 1, 1);
    CSubMenu* top3 = make("Top3", 1, 1);
    top->AddChild(top2);
    top->AddChild(top3);
    CSubMenu* a2 = nullptr;
    const char* names[] = {"A1", "A2", "A3"};
    for (int i = 0; i < 3; ++i) {
        // A1 to A3 get ids 2 to 4, and the entries under A2 get 5 to 7.
        CSubMenu* entry = make(names[i], 2 + i, 1);
        top2->AddChild(entry);
        if (i == 1)
            a2 = entry;
    }
    const char* deeper[] = {"A21", "A22", "A23"};
    for (int i = 0; i < 3; ++i)
        a2->AddChild(make(deeper[i], 5 + i, 1));
    return top;
}

void DrawSubMenuTest()
{
    BuildSubMenuTestTree()->Draw(kTestX, kTestY);
}

void UpdateSubMenuTest(int pointerX, int pointerY, int click)
{
    BuildSubMenuTestTree()->Update(kTestX, kTestY, pointerX, pointerY, click);
}

void FreeSubMenuTestTree()
{
    // Order does not matter, since an entry's destructor follows no links. The next use builds the
    // tree again.
    g_testEntries.clear();
}

// ---- CAnimatedPointer

CAnimatedPointer::CAnimatedPointer()
{
    CAnimationManager* animations = g_AnimationManager;
    // A list without the animation leaves the pointer without pictures.
    if (!animations || kPointerList >= animations->ListCount() ||
        kPointerAnimation >= animations->GetAnimationCount(kPointerList))
        return;
    // Each slot makes its own request, which Release gives back slot by slot.
    for (int32_t& handle : m_handles)
        handle = animations->RequestAnimation(kPointerAnimation, kPointerList, 1);
    // Needs the handles filled, as it copies one into m_current.
    Select(0);
}

CAnimatedPointer::~CAnimatedPointer()
{
    Release();
}

void CAnimatedPointer::Select(int index)
{
    if (index < 0 || index > 2)
        return;
    m_index = index;
    m_current = m_handles[index];
    m_frame = 0;
    TAnimationRecord* record =
        g_AnimationManager && m_current >= 0 ? g_AnimationManager->GetAnimation(m_current, kPointerList) : nullptr;
    // A count of 0 makes NextFrame stand still, which also avoids a division by zero.
    m_frameCount = record ? record->frameCount : 0;
}

void CAnimatedPointer::NextFrame()
{
    if (m_frameCount > 0)
        m_frame = (m_frame + 1) % m_frameCount;
}

void CAnimatedPointer::Position(int* x, int* y) const
{
    // Stays 0 when there is no record or frame, leaving the plain position less the selected
    // slot's offset.
    int hotX = 0, hotY = 0;
    TAnimationRecord* record =
        g_AnimationManager && m_current >= 0 ? g_AnimationManager->GetAnimation(m_current, kPointerList) : nullptr;
    if (record && record->frames && m_frame < record->frameCount) {
        hotX = record->frames[m_frame].offset1;
        hotY = record->frames[m_frame].offset2;
    }
    *x = hotX + m_x - m_offsetX[m_index];
    *y = hotY + m_y - m_offsetY[m_index];
}

void CAnimatedPointer::Release()
{
    if (!g_AnimationManager)
        return;
    for (int32_t& handle : m_handles) {
        if (handle < 0)
            continue;
        // The images go first, while the handle still leads to the record.
        if (TAnimationRecord* record = g_AnimationManager->GetAnimation(handle, kPointerList))
            g_AnimationManager->ReleaseAnimationImages(record, 0);
        g_AnimationManager->ReleaseAnimation(handle, kPointerList, 0);
        // Marks the slot as given back, so the destructor can follow an explicit Release.
        handle = -1;
    }
    m_current = -1;
}

int SpriteCoversBlock(const TSprite* sprite, int xLimit, int firstRow)
{
    // With firstRow 10 a sprite needs at least 74 rows, 10 to 73.
    if (!sprite || firstRow < 0 || firstRow + kCoverSize > sprite->height)
        return 0;
    for (int y = firstRow; y < firstRow + kCoverSize; ++y) {
        const uint8_t* row = SpriteRowAt(sprite, y);
        bool covered = false;
        // One span must do it alone: two neighbouring spans of 32 do not count, and a null row
        // fails.
        for (int i = 0; row && i < RowSpanCount(row) && !covered; ++i)
            covered = RowSpanStart(row, i) <= xLimit && RowSpanLength(row, i) >= kCoverSize;
        if (!covered)
            return 0;
    }
    return 1;
}
