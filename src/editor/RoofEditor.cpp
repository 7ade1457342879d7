/*
 * Edits the map's roofs through a small state machine: m_subMode decides what keys, mouse and
 * drawing do. With no submode a click selects a roof, and keys delete it, modify it, cut it with
 * lines or begin a new one. The roofs themselves belong to g_RoofManager; the module keeps only an
 * index, m_currentRoof, which Current turns into a pointer after checking it. Moves and height
 * changes act on the roof at once, while cutting lines are gathered in two lists and reach the
 * roof only through ApplyLines.
 */
#include "editor/RoofEditor.h"

#include "editor/CommandBar.h"
#include "editor/EditorMapView.h"
#include "editor/EditorServices.h"
#include "editor/MapViewLayers.h"
#include "editor/StateBar.h"
#include "graphics/ImageManager.h"
#include "platform/win32/WinUser.h"
#include "world/RoofManager.h"

#include <cstdlib>

namespace {

constexpr int32_t kRoofPieceHeight = 200;
// Width and height given to a new piece that has neither.
constexpr int32_t kRoofNoPieceSize = 100;
constexpr int32_t kRoofFineStep = 1;
constexpr int32_t kRoofCoarseStep = 10;
// A line must be nearer than this to be removed: 9 is near enough, 10 is not.
constexpr int32_t kRoofLineReach = 10;
constexpr int32_t kRoofMarkHalf = 8;

const TCommandTableRow kRoofCommands[] = {
    {kCommandGroupExtra, nullptr, kCommandSeparatorRow},
    {kCommandGroupExtra, "Save roofs", kRoofSaveCommand},
    {kCommandGroupExtra, "Load roofs", kRoofLoadCommand},
    {0, nullptr, kCommandTableEnd},
};

// The module the answer of the open load question goes to; the question
// outlives nothing but the module.
CRoofEditor* g_RoofQuestionOwner = nullptr;

// The question carries no data pointer, so its owner is looked up here; an answer that comes after
// the module is gone finds null and does nothing.
void RoofLoadOk(void*, int32_t, intptr_t)
{
    if (g_RoofQuestionOwner)
        g_RoofQuestionOwner->LoadRoofs();
}

} // namespace

CEditorModule* MakeRoofEditor(CEditorMapView* view)
{
    return new CRoofEditor(view);
}

CRoofEditor::CRoofEditor(CEditorMapView* view) : CEditorModule(view)
{
    if (m_view)
        m_view->SelectProperties("ROOF_EDIT");
    if (g_CommandBar) {
        g_CommandBar->CheckItem(kRoofEditorCommand, true);
        g_CommandBar->ClearGroup(kCommandGroupExtra);
        g_CommandBar->AddItems(kRoofCommands);
    }
    if (g_StateBar)
        g_StateBar->SetText("module_name", "%s", "Roof Editor");
    // The list number is checked first, because the image manager may hold fewer lists than the
    // roof pictures need.
    if (g_ImageManager && kRoofImageList < g_ImageManager->ListCount())
        m_roofTypeCount = g_ImageManager->GetImageCount(kRoofImageList);
    if (g_RoofManager)
        g_RoofManager->SetEditorModule(kRoofEditorModule);
}

CRoofEditor::~CRoofEditor()
{
    // Only this module's own claim on the open question is withdrawn.
    if (g_RoofQuestionOwner == this)
        g_RoofQuestionOwner = nullptr;
    if (g_CommandBar) {
        g_CommandBar->CheckItem(kRoofEditorCommand, false);
        g_CommandBar->ClearGroup(kCommandGroupExtra);
    }
    if (g_RoofManager)
        g_RoofManager->SetEditorModule(-1);
}

int CRoofEditor::OnCommand(int32_t id)
{
    if (id == kRoofSaveCommand) {
        SaveRoofs();
        return 0;
    }
    if (id == kRoofLoadCommand) {
        // The owner is set before the question opens, so that the answer finds it however soon it
        // comes.
        g_RoofQuestionOwner = this;
        AskEditorQuestion(kRoofLoadQuestion, RoofLoadOk, nullptr, nullptr, nullptr);
        return 0;
    }
    return CEditorModule::OnCommand(id);
}

// A negative result from SaveText counts as failure, and so does having no roof manager; both are
// told to the user.
bool CRoofEditor::SaveRoofs()
{
    if (g_RoofManager && g_RoofManager->SaveText(kRoofTextFile) >= 0)
        return true;
    ShowEditorMessage("%s", kRoofSaveFailed);
    return false;
}

void CRoofEditor::LoadRoofs()
{
    if (!g_RoofManager)
        return;
    g_RoofManager->Load(kRoofTextFile);
    // The loaded file may hold fewer roofs, so an index past the new end is dropped. An index
    // still in range is kept.
    if (m_currentRoof >= g_RoofManager->RoofCount())
        m_currentRoof = -1;
}

void CRoofEditor::SetSubMode(int32_t mode)
{
    m_subMode = mode;
    // A drag does not carry over into another submode.
    m_dragging = false;
    if (m_view) {
        const char* line = mode == kNone         ? "roof mode / submode none"
                           : mode == kSelectType ? "roof mode / select roof type"
                           : mode == kModify     ? "roof mode / modify roof"
                                                 : "roof mode / illegal submode";
        m_view->SetModeText("%s", line);
    }
    if (mode == kSelectType)
        ShowRoofType();
}

// Gives the piece the current type's picture and puts it at the view's top left corner. The size
// is read after the picture is set, and one positive side is enough to keep it; only a piece with
// neither side gets 100 by 100.
void CRoofEditor::ShowRoofType()
{
    if (!g_RoofManager)
        return;
    // Without roof pictures the piece keeps none.
    if (m_roofType < m_roofTypeCount)
        g_RoofManager->SetSelectedRoofImage(m_roofType, kRoofImageList);
    const CRoof& piece = g_RoofManager->GetSelectedRoofPiece();
    const bool sized = piece.width > 0 || piece.heightPixels > 0;
    g_RoofManager->SetSelectedRoofPiece(m_view ? m_view->GetOriginX() : 0, m_view ? m_view->GetOriginY() : 0,
                                        kRoofPieceHeight, sized ? piece.width : kRoofNoPieceSize,
                                        sized ? piece.heightPixels : kRoofNoPieceSize);
}

// The index is checked on each call, so a stale one gives null instead of a wrong access. A result
// that is not null also proves that g_RoofManager exists.
CRoof* CRoofEditor::Current() const
{
    if (!g_RoofManager || m_currentRoof < 0 || m_currentRoof >= g_RoofManager->RoofCount())
        return nullptr;
    return &g_RoofManager->Roof(m_currentRoof);
}

// The right and bottom edges lie outside: a roof at x 100 with width 50 holds 100 to 149. The
// offset and the height play no part.
bool CRoofEditor::Holds(const CRoof& roof, int32_t x, int32_t y) const
{
    return x >= roof.x && x < roof.x + roof.width && y >= roof.y && y < roof.y + roof.heightPixels;
}

void CRoofEditor::SelectRoofAt(int32_t x, int32_t y)
{
    m_currentRoof = -1;
    if (!g_RoofManager)
        return;
    // Searches from the last roof down, so where roofs overlap the one with the highest index
    // wins. A click on no roof leaves nothing selected.
    for (int32_t n = g_RoofManager->RoofCount() - 1; n >= 0; --n)
        if (Holds(g_RoofManager->Roof(n), x, y)) {
            m_currentRoof = n;
            return;
        }
}

void CRoofEditor::MoveRoof(int32_t dx, int32_t dy)
{
    if (CRoof* roof = Current()) {
        roof->x += dx;
        roof->y += dy;
    }
}

void CRoofEditor::MoveRoofOffset(int32_t dx, int32_t dy)
{
    if (CRoof* roof = Current()) {
        roof->offsetX += dx;
        roof->offsetY += dy;
    }
}

// The height stops at 0: a height of 5 changed by -10 becomes 0.
void CRoofEditor::ChangeRoofHeight(int32_t d)
{
    if (CRoof* roof = Current())
        roof->height = roof->height + d < 0 ? 0 : roof->height + d;
}

// Takes a point relative to the roof's top left corner. A diagonal is kept as the sum x + y, which
// is the same for every point on it: a click at (30, 20) stores 50, the line from (50, 0) to (0,
// 50). A horizontal line needs only its y.
void CRoofEditor::AddLine(int32_t x, int32_t y, bool diagonal)
{
    if (diagonal)
        m_diagonal.push_back(x + y);
    else
        m_horizontal.push_back(y);
}

// Removes at most one line, the nearest from both lists together. For a click at (30, 20), a
// horizontal at 26 is 6 away and a diagonal of 45 is 5 away from the sum 50, so the diagonal goes.
void CRoofEditor::RemoveNearestLine(int32_t x, int32_t y)
{
    std::vector<int32_t>* list = nullptr;
    size_t index = 0;
    int32_t best = 0;
    auto search = [&](std::vector<int32_t>& lines, int32_t value) {
        for (size_t n = 0; n < lines.size(); ++n) {
            const int32_t distance = std::abs(lines[n] - value);
            // While list is null nothing has been found and the reach is the limit; after that a
            // line must beat the best distance. The strict comparison leaves a tie with the line
            // found first, so horizontals win over diagonals.
            if ((list && distance < best) || (!list && distance < kRoofLineReach)) {
                list = &lines;
                index = n;
                best = distance;
            }
        }
    };
    search(m_horizontal, y);
    search(m_diagonal, x + y);
    if (list)
        list->erase(list->begin() + std::ptrdiff_t(index));
}

void CRoofEditor::ApplyLines()
{
    CRoof* roof = Current();
    if (!roof)
        return;
    // The old splits are cleared first, so the gathered lines replace them instead of adding to
    // them; with no lines gathered the roof ends up without splits.
    roof->splits.Clear();
    for (int32_t y : m_horizontal)
        roof->splits.AddRowSplit(y);
    for (int32_t s : m_diagonal)
        roof->splits.AddDiagonalSplit(s);
}

bool CRoofEditor::OnKey(const EditorKeyRecord& key)
{
    if (CEditorModule::OnKey(key))
        return true;
    // The frame's key went down since the last frame; a played key is not
    // held yet when the frame reads it.
    if (!key.key)
        return true;
    const int k = key.key;
    switch (m_subMode) {
    case kNone:
        if (k == 'C') {
            SetSubMode(kSelectType);
        } else if (k == 'D' || k == 'M' || k == 'T') {
            // Deleting, modifying and cutting all need a selected roof; without one the user is
            // told and the submode stays.
            if (!Current()) {
                ShowEditorMessage("%s", kRoofSelectFirst);
            } else if (k == 'D') {
                g_RoofManager->RemoveRoof(m_currentRoof);
                // The index no longer names the removed roof, so the selection is cleared.
                m_currentRoof = -1;
            } else {
                SetSubMode(k == 'M' ? kModify : kLines);
            }
        }
        break;
    // A adds the piece and S leaves without adding. Plus and minus step through the types and wrap
    // round; adding the count less 1 keeps the step back from going negative: with 5 types, type 0
    // goes to (0 + 4) % 5 = 4.
    case kSelectType:
        if (k == 'A') {
            // Without roof pictures the piece has none: no roof is made.
            if (g_RoofManager && m_roofType < m_roofTypeCount)
                g_RoofManager->AddSelectedRoof();
            SetSubMode(kNone);
        } else if (k == 'S') {
            SetSubMode(kNone);
        } else if ((k == VK_ADD || k == VK_SUBTRACT) && m_roofTypeCount > 0) {
            // Without roof pictures there is no type to step to.
            m_roofType = k == VK_ADD ? (m_roofType + 1) % m_roofTypeCount
                                     : (m_roofType + m_roofTypeCount - 1) % m_roofTypeCount;
            ShowRoofType();
        }
        break;
    // Ctrl makes the step 10 instead of 1, and Shift moves the roof's offset instead of the roof.
    // Page Up lowers the height and Page Down raises it. Every step changes the roof directly, so
    // A only leaves the submode.
    case kModify: {
        const int32_t step = key.ctrl ? kRoofCoarseStep : kRoofFineStep;
        const bool offset = key.shift != 0;
        auto move = [&](int32_t dx, int32_t dy) {
            if (offset)
                MoveRoofOffset(dx, dy);
            else
                MoveRoof(dx, dy);
        };
        switch (k) {
        case VK_PRIOR: ChangeRoofHeight(-step); break;
        case VK_NEXT: ChangeRoofHeight(step); break;
        case VK_END: move(step, 0); break;
        case VK_HOME: move(-step, 0); break;
        case VK_INSERT: move(0, -step); break;
        case VK_DELETE: move(0, step); break;
        case 'A': SetSubMode(kNone); break;
        default: break;
        }
        break;
    }
    // A writes the gathered lines to the roof; S leaves with the roof's splits as they were.
    case kLines:
        if (k == 'A') {
            ApplyLines();
            SetSubMode(kNone);
        } else if (k == 'S') {
            SetSubMode(kNone);
        }
        break;
    default: break;
    }
    return true;
}

void CRoofEditor::OnMouse(const EditorMouseRecord& mouse)
{
    CEditorModule::OnMouse(mouse);
    // The mouse comes in screen coordinates and roofs lie in world ones, so the view's origin is
    // added: origin 600 and mouse 50 give 650.
    const int32_t px = (m_view ? m_view->GetOriginX() : 0) + mouse.x;
    const int32_t py = (m_view ? m_view->GetOriginY() : 0) + mouse.y;
    switch (m_subMode) {
    case kNone:
        if (mouse.leftPressed)
            SelectRoofAt(px, py);
        break;
    case kSelectType:
        if (m_dragging && g_RoofManager) {
            CRoof& piece = g_RoofManager->GetSelectedRoofPiece();
            g_RoofManager->SetSelectedRoofPiece(piece.x + px - m_anchorX, piece.y + py - m_anchorY, piece.height,
                                                piece.offsetX, piece.offsetY);
        }
        // The anchor follows the mouse on every record, so the next drag step measures only the
        // movement since this one.
        m_anchorX = px;
        m_anchorY = py;
        // The release is handled before the press, so a record with both starts a new drag. A
        // button found up ends the drag even when no release was seen.
        if (mouse.leftReleased || !mouse.leftDown)
            m_dragging = false;
        if (mouse.leftPressed)
            m_dragging = true;
        break;
    case kModify: {
        CRoof* roof = Current();
        if (!roof || !Holds(*roof, px, py))
            break;
        // The move comes before the drag flag and the anchor change: the record with the press
        // moves nothing yet, and the one with the release still applies its last movement.
        if (m_dragging)
            MoveRoof(px - m_anchorX, py - m_anchorY);
        if (mouse.leftReleased || !mouse.leftDown)
            m_dragging = false;
        if (mouse.leftPressed)
            m_dragging = true;
        m_anchorX = px;
        m_anchorY = py;
        break;
    }
    case kLines: {
        const CRoof* roof = Current();
        if (!mouse.leftPressed || !roof || !Holds(*roof, px, py))
            break;
        // Ctrl is tested first, so with both keys held a line is removed; Shift alone makes the
        // new line diagonal. Lines are stored relative to the roof's corner and so stay in place
        // on it when it moves.
        if (mouse.ctrl)
            RemoveNearestLine(px - roof->x, py - roof->y);
        else
            AddLine(px - roof->x, py - roof->y, mouse.shift);
        break;
    }
    default: break;
    }
}

void CRoofEditor::DrawRoofOutline(const CRoof& roof)
{
    const int32_t ox = m_view ? m_view->GetOriginX() : 0;
    const int32_t oy = m_view ? m_view->GetOriginY() : 0;
    const int32_t l = roof.x - ox;
    const int32_t t = roof.y - oy;
    // The last pixel inside the roof, matching Holds: with the left edge at 20 and a width of 50
    // this is 69.
    const int32_t r = l + roof.width - 1;
    const int32_t b = t + roof.heightPixels - 1;
    MapViewLine(l, t, r, t, kMapViewWhite);
    MapViewLine(r, t, r, b, kMapViewWhite);
    MapViewLine(r, b, l, b, kMapViewWhite);
    MapViewLine(l, b, l, t, kMapViewWhite);
}

void CRoofEditor::OnFrame()
{
    if (!m_view)
        return;
    // The map is drawn first, so that the marks below lie on top of it.
    m_view->Draw();
    const CRoof* roof = Current();
    // The roof's corner on the screen. Without a roof it is 0, and the submodes that use it draw
    // nothing then.
    const int32_t sx = roof ? roof->x - m_view->GetOriginX() : 0;
    const int32_t sy = roof ? roof->y - m_view->GetOriginY() : 0;
    switch (m_subMode) {
    case kNone:
        if (roof)
            DrawRoofOutline(*roof);
        break;
    case kSelectType:
        if (g_RoofManager)
            g_RoofManager->DrawSelectedRoof(m_view->GetOriginX(), m_view->GetOriginY());
        break;
    case kModify: {
        if (!roof)
            break;
        DrawRoofOutline(*roof);
        // The offset point, marked with a red cross in a green box reaching 8 pixels each way. The
        // blue lines show the height as two uprights running down from the point's level, one at
        // the roof's left edge and one at the point: with py 40 and height 25 they run from 40 to
        // 65.
        const int32_t px = sx + roof->offsetX;
        const int32_t py = sy + roof->offsetY;
        const int32_t h = roof->height;
        MapViewLine(px - kRoofMarkHalf, py - kRoofMarkHalf, px + kRoofMarkHalf, py + kRoofMarkHalf, kMapViewRed);
        MapViewLine(px + kRoofMarkHalf, py - kRoofMarkHalf, px - kRoofMarkHalf + 1, py + kRoofMarkHalf, kMapViewRed);
        MapViewLine(px - kRoofMarkHalf, py - kRoofMarkHalf, px + kRoofMarkHalf, py - kRoofMarkHalf, kMapViewGreen);
        MapViewLine(px + kRoofMarkHalf, py - kRoofMarkHalf, px + kRoofMarkHalf, py + kRoofMarkHalf, kMapViewGreen);
        MapViewLine(px + kRoofMarkHalf, py + kRoofMarkHalf, px - kRoofMarkHalf, py + kRoofMarkHalf, kMapViewGreen);
        MapViewLine(px - kRoofMarkHalf, py + kRoofMarkHalf, px - kRoofMarkHalf, py - kRoofMarkHalf, kMapViewGreen);
        MapViewLine(sx, py, sx, py + h, kMapViewBlue);
        MapViewLine(sx, py, px, py, kMapViewBlue);
        MapViewLine(px, py, px, py + h, kMapViewBlue);
        break;
    }
    case kLines:
        if (!roof)
            break;
        DrawRoofOutline(*roof);
        for (int32_t y : m_horizontal)
            MapViewLine(sx, sy + y, sx + roof->width, sy + y, kMapViewBlue);
        // A diagonal starts on the top edge at x = s and runs down to the left until it meets the
        // bottom or the left edge. On a roof 100 high, s = 150 ends at (50, 100) and s = 60 ends
        // at (0, 60).
        for (int32_t s : m_diagonal) {
            if (roof->heightPixels < s)
                MapViewLine(sx + s, sy, sx + s - roof->heightPixels, sy + roof->heightPixels, kMapViewBlue);
            else
                MapViewLine(sx + s, sy, sx, sy + s, kMapViewBlue);
        }
        break;
    default: break;
    }
}
