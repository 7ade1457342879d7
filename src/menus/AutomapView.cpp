/*
 * Runs the full-screen automap: a tiled background, markers for the party's leader and the notes,
 * and plates laid over them. Open requests pictures and sound and builds the button plate; input
 * then changes scroll, focus, zoom and mode, and Draw clamps the scroll before anything uses it.
 * Plate buttons return through OnAutomapButton to OnCommand. One note plate at a time either shows
 * the hovered note or edits a new one, and its destructor calls back into the view, so the order
 * of closing it and setting the mode matters.
 */
#include "menus/AutomapView.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/AgentSeams.h"
#include "core/TimeOfDay.h"
#include "graphics/Sprite.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMAnimationControl.h"
#include "gui/BMEditControl.h"
#include "gui/BMGui.h"
#include "gui/BMLookPictures.h"
#include "gui/BmgLayout.h"
#include "menus/ClueBook.h"
#include "menus/Diary.h"
#include "menus/UserNotes.h"
#include "platform/win32/UserDataPath.h"
#include "plates/BugReportWindow.h"
#include "plates/ControlPlate.h"
#include "platform/win32/WinUser.h"
#include "sound/SoundManager.h"

#include <algorithm>
#include <string>

CAutomapView* g_AutomapView = nullptr;
TAutomapHooks g_AutomapHooks;

namespace {

constexpr const char* kAutomapLayout = "automap.bmg";
constexpr int32_t kAutomapFrameList = 12;
constexpr int32_t kAutomapMarkerList = 8;
constexpr int32_t kLeaderMarkerImage = 411;
constexpr int32_t kNoteMarkerImage = 410;
constexpr int32_t kAutomapHighlight = 0x200000;
// Behind the markers (depth 0) and the frame: a larger depth lies further back.
constexpr int32_t kBackgroundDepth = 1;
constexpr int32_t kAutomapMargin = 64;
constexpr int32_t kNotePlateX = 50;
constexpr int32_t kNotePlateY = 50;
// World units along each side of the map. ScaleX and ScaleY give the same sides in pixels at the
// current zoom, so a pixel is world * scale / side.
constexpr int32_t kViewWorldWidth = 32768;
constexpr int32_t kViewWorldHeight = 65536;
constexpr int32_t kHalfWorld = 32768;
constexpr int32_t kArrowStep = 32;
constexpr int kAutomapBugReportKey = 0x42;
constexpr int32_t kPlaceSound = 2;
constexpr int32_t kDeleteSound = 3;
constexpr const char* kAutomapNoText = "<no text given...>";

// Callback id of "automap.bmg" and the command it gives.
struct TAutomapButton {
    // The layout's ids and the commands of OnCommand are numbered apart: id 6 gives command 5,
    // which closes the map.
    int id;
    int command;
};
// Callback 12, command 10: the clue book.
constexpr TAutomapButton kAutomapButtons[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {6, 5},
                                              {7, 6}, {10, 7}, {9, 9}, {11, 8}, {12, 10}};

// Any other width, 1280 for instance, uses the 640 layout and frame.
int AutomapWidthClass(int32_t width)
{
    return width == 1024 || width == 800 ? width : 640;
}

void OnAutomapButton(void* data, int32_t, intptr_t command)
{
    static_cast<CAutomapInterface*>(data)->View()->OnCommand(int(command));
}

// Commit only retires the plate, so it outlives this call from its own edit control.
void OnNoteEnter(void* data, int32_t, intptr_t)
{
    static_cast<CUserNoteInterface*>(data)->Commit();
}

// Null when the plate, its form or the name is missing, or when the control is of another type;
// callers must test it.
CBMAnimationControl* AutomapButton(CControlPlate* plate, const char* name)
{
    CBMControl* form = plate ? plate->GetForm() : nullptr;
    return form ? dynamic_cast<CBMAnimationControl*>(form->MatchName(name)) : nullptr;
}

void FlushTextures()
{
    if (g_VorskedTextureCache)
        g_VorskedTextureCache->ReleaseAll();
}

// The cheap octagonal distance of the hover test.
uint32_t NoteDistance(int32_t dx, int32_t dy)
{
    uint32_t a = uint32_t(dx < 0 ? -dx : dx);
    uint32_t b = uint32_t(dy < 0 ? -dy : dy);
    // The weights below expect the longer side in a.
    if (a < b)
        std::swap(a, b);
    // Close to the straight-line distance without a root. Offsets 8 and 6 give 8 + 6 / 4 = 9, as
    // the other integer terms drop to 0; the exact value is 10.
    return a + a / 32 + a / 128 + b / 4 + b / 8 + b / 64 + b / 128;
}

// Width and height are written only when there is a sprite, so callers set them beforehand.
const TSprite* ImageSprite(int32_t handle, int32_t list, int32_t* width = nullptr, int32_t* height = nullptr)
{
    if (handle == -1)
        return nullptr;
    int32_t dx = 0, dy = 0;
    const TSprite* sprite = LookPictureSprite(kLookImage, handle, 0, list, &dx, &dy);
    if (sprite && width)
        *width = sprite->width;
    if (sprite && height)
        *height = sprite->height;
    return sprite;
}

// The player's notes are the user's: they go to the user's data folder,
// never into the installed tree.
void SaveUserNotesFile()
{
    // An empty path means there is nowhere to write, and the notes then stay in memory only.
    const std::string path = UserDataPath(kUserNotesFile, true);
    if (!path.empty())
        GetUserNotes().SaveFile(path.c_str());
}

} // namespace

// ---- CPlateInterface

CPlateInterface::~CPlateInterface() = default;

// Like the other forwarders, expects coordinates relative to the plate and answers 0 without one,
// so the map keeps working when no layout was loaded.
int CPlateInterface::MouseDown(int button, int x, int y)
{
    return m_plate ? m_plate->MouseDown(button, x, y) : 0;
}

int CPlateInterface::MouseUp(int button, int x, int y)
{
    return m_plate ? m_plate->MouseUp(button, 0, x, y) : 0;
}

int CPlateInterface::MouseMove(int x, int y)
{
    return m_plate ? m_plate->MouseMove(x, y) : 0;
}

int CPlateInterface::MouseWheel(int step)
{
    return m_plate ? m_plate->MouseWheel(step) : 0;
}

int CPlateInterface::KeyDown(int virtualKey, int modifiers)
{
    return m_plate ? m_plate->KeyDown(virtualKey, modifiers) : 0;
}

int CPlateInterface::Char(int character, intptr_t keyData)
{
    return m_plate ? m_plate->Char(character, keyData) : 0;
}

int CPlateInterface::KeyUp(int virtualKey, int modifiers)
{
    return m_plate ? m_plate->KeyUp(virtualKey, modifiers) : 0;
}

int CPlateInterface::HitTest(int x, int y)
{
    return m_plate ? m_plate->HitTest(x, y) : 0;
}

void CPlateInterface::Draw(VorskedRenderer* renderer, int x, int y, int* depth)
{
    if (m_plate)
        m_plate->Draw(renderer, x, y, depth);
}

void CPlateInterface::Update(int ticked)
{
    if (m_plate)
        m_plate->Update(ticked);
}

// ---- CAutomapInterface

CAutomapInterface::CAutomapInterface(CAutomapView* view) : m_view(view)
{
    // The interface goes along as the data that OnAutomapButton casts back, and the command as the
    // value.
    if (g_BMGui)
        for (const TAutomapButton& button : kAutomapButtons)
            g_BMGui->RegisterCallback(button.id, OnAutomapButton, this, button.command);
    const int32_t width = view->m_screenWidth;
    const int widthClass = AutomapWidthClass(width);
    const std::string name = "AutomapInterfacePlate" + std::to_string(widthClass);
    m_width = width;
    // Together with m_y this puts the plate at the foot of the screen: 668 + 99 = 767, 500 + 99 =
    // 599 and 400 + 80 = 480.
    m_height = widthClass == 640 ? 80 : 99;
    m_y = widthClass == 1024 ? 668 : widthClass == 800 ? 500 : 400;
    // Without the GUI there are no plates: the map alone shows.
    if (CBMControl* form = g_BMGui ? LoadBmgObject(kAutomapLayout, name.c_str(), 0) : nullptr) {
        m_plate = std::make_unique<CControlPlate>(form, m_width, m_height);
        if (CBMAnimationControl* notUsed = AutomapButton(m_plate.get(), "button_2"))
            notUsed->SetEnabled(0);
    }
}

// ---- CUserNoteInterface

CUserNoteInterface::CUserNoteInterface(CAutomapView* view, int32_t list, int32_t index, int32_t x, int32_t halfY)
    : m_view(view), m_new(index < 0), m_x(x), m_halfY(halfY)
{
    // If the form or its edit control is missing, m_edit stays null and Keep stores nothing.
    CBMControl* form = g_BMGui ? LoadBmgObject(kAutomapLayout, "UserNotePlate", 0) : nullptr;
    if (!form)
        return;
    m_plate = std::make_unique<CControlPlate>(form, 495, 50);
    m_edit = dynamic_cast<CBMEditControl*>(form->MatchName("text"));
    if (!m_edit)
        return;
    m_edit->SetEnterCallback(OnNoteEnter, this);
    m_edit->SetMaxPixelWidth(460);
    // Font 40 exists only when at least 41 were built; otherwise the control keeps its own font.
    if (g_BMGui && g_BMGui->BuiltFontCount() > 40)
        m_edit->SetFont(g_BMGui->GetFont(40));
    if (m_new) {
        m_edit->SetText("");
        m_edit->SetFocus(1);
    } else {
        const TUserNote* note = GetUserNotes().Note(list, index);
        m_edit->SetText(note && note->text ? note->text->c_str() : kAutomapNoText);
        m_edit->SetReadOnly(1);
    }
}

// Keeps typed text even when the plate is closed without Enter. The view must only forget its
// pointer here, hence false: deletion is already under way.
CUserNoteInterface::~CUserNoteInterface()
{
    Keep();
    if (m_view)
        m_view->CloseNotePlate(false);
}

// Stores a new note at most once, since m_new is cleared below. An empty text stores nothing, so
// leaving the plate blank cancels the note.
void CUserNoteInterface::Keep()
{
    if (!m_new || !m_edit || !m_edit->GetText() || !*m_edit->GetText())
        return;
    TUserNote note;
    // X fills the low 16 bits and the halved Y the high 16: x 0x1234 with half Y 0x0100 packs to
    // 0x01001234.
    note.position = int32_t(uint32_t(m_x & 0xFFFF) | uint32_t(m_halfY) << 16);
    note.map = CAutomapView::ShownMap();
    note.shown = 1;
    note.text = std::make_unique<std::string>(m_edit->GetText());
    GetUserNotes().Add(kPlayerNotes, note);
    // The plate shows the kept note from now on.
    m_new = false;
    SaveUserNotesFile();
}

void CUserNoteInterface::Commit()
{
    if (!m_new)
        return;
    Keep();
    CAutomapView* view = m_view;
    // Detached before the plate is retired. Otherwise its destructor, which runs later, would call
    // CloseNotePlate and make the view forget a newer plate.
    m_view = nullptr;
    if (view)
        view->CloseNotePlate(true);
}

// ---- CAutomapView

CAutomapView::CAutomapView(int32_t mapWidth, int32_t mapHeight, int32_t screenWidth, int32_t screenHeight)
    : m_mapWidth(mapWidth), m_mapHeight(mapHeight), m_screenWidth(screenWidth), m_screenHeight(screenHeight)
{
}

CAutomapView::~CAutomapView()
{
    // The note plates' destructors may call back into this view, so they are deleted here in the
    // body while the members still exist.
    Close();
    DeleteNotePlate();
    DropRetiredNotePlate();
    m_interface.reset();
}

int32_t CAutomapView::ShownMap()
{
    // A negative map number counts as map 0, for drawing as well as for storing notes.
    return std::max(CurrentMap(), 0);
}

// On false x and y are untouched; Draw relies on this to fall back to the focus.
bool CAutomapView::LeaderPosition(int32_t& x, int32_t& y) const
{
    const CAgent* member = g_AgentManager ? g_AgentManager->GetAgent(CurrentPartyMember()) : nullptr;
    if (!member)
        return false;
    x = member->TrueX();
    y = member->TrueY();
    return true;
}

int32_t CAutomapView::ScreenX(int32_t worldX) const
{
    // The product is formed in 64 bits so that it cannot overflow. World 16384 at scale 2048 is
    // pixel 1024; with scroll 500 and the margin of 64 it lands at 588.
    return int32_t(int64_t(worldX) * m_background.ScaleX() / kViewWorldWidth) - m_scrollX + kAutomapMargin;
}

int32_t CAutomapView::ScreenY(int32_t worldY) const
{
    return int32_t(int64_t(worldY) * m_background.ScaleY() / kViewWorldHeight) - m_scrollY + kAutomapMargin;
}

void CAutomapView::Open()
{
    if (m_open)
        return;
    m_open = 1;
    m_tooltipReset = true;
    // Until the player drags the map, ApplyZoom centres it on the leader.
    m_userMoved = false;
    m_mode = kAutomapBrowse;
    // Close puts this shape back.
    m_savedCursor = g_AutomapHooks.cursorShape();
    if (g_SoundManager) {
        if (m_sound)
            g_SoundManager->ReleaseSoundInstance(m_sound);
        m_sound = g_SoundManager->CreateSoundInstance(2, 3, 0);
    }
    if (g_VorskedRenderer)
        g_VorskedRenderer->SetModeSetting(0);
    FlushTextures();
    // Dropped first, because the assignment below would build the new interface before destroying
    // the old one.
    m_interface.reset();
    m_interface = std::make_unique<CAutomapInterface>(this);
    // Needs the new interface, whose zoom buttons it enables or disables, and opens the background
    // refreshed next.
    ApplyZoom();
    m_background.RefreshShroud();
    const int widthClass = AutomapWidthClass(m_screenWidth);
    // Each width class has four consecutive frame pictures: 27 to 30, 31 to 34 or 35 to 38.
    const int32_t first = widthClass == 1024 ? 27 : widthClass == 800 ? 31 : 35;
    int32_t w = 0, h = 0;
    for (int n = 0; n < 4; ++n)
        m_frameImages[n] = RequestLookPicture(kLookImage, first + n, kAutomapFrameList, &w, &h);
    m_leaderMarker = RequestLookPicture(kLookImage, kLeaderMarkerImage, kAutomapMarkerList, &w, &h);
    m_noteMarker = RequestLookPicture(kLookImage, kNoteMarkerImage, kAutomapMarkerList, &w, &h);
}

// Each handle goes back to the list it was requested from and becomes -1, so a repeated call does
// nothing.
void CAutomapView::ReleaseImages()
{
    for (int32_t& image : m_frameImages) {
        if (image != -1)
            ReleaseLookPicture(kLookImage, image, kAutomapFrameList);
        image = -1;
    }
    for (int32_t* image : {&m_leaderMarker, &m_noteMarker}) {
        if (*image != -1)
            ReleaseLookPicture(kLookImage, *image, kAutomapMarkerList);
        *image = -1;
    }
}

// Can be reached from a button of the interface itself, through OnCommand. The interface is
// therefore left alive here and is dropped by the next Open or by the destructor.
void CAutomapView::Close()
{
    if (!m_open)
        return;
    if (m_savedCursor != -1)
        g_AutomapHooks.setCursorShape(m_savedCursor);
    m_savedCursor = -1;
    if (m_sound && g_SoundManager)
        g_SoundManager->ReleaseSoundInstance(m_sound);
    m_sound = nullptr;
    m_bugReport.reset();
    if (g_VorskedRenderer)
        g_VorskedRenderer->SetModeSetting(1);
    if (g_BMGui)
        g_BMGui->Tooltip().ClearIfCurrent(nullptr, 1);
    m_open = 0;
    if (g_TimeOfDay)
        g_TimeOfDayLinks.setTwilightTime(g_TimeOfDay->ColouringTime(), 1);
    ReleaseImages();
}

void CAutomapView::ApplyZoom()
{
    int32_t x = 0, y = 0;
    // Without a leader, or once the player has dragged the map, the stored focus stays.
    if (!m_userMoved && LeaderPosition(x, y))
        SetFocus(x, y);
    // Zoom levels 2 to 4 open the background as 1 to 3.
    if (m_background.Open(ShownMap(), m_zoom - 1, false))
        m_background.SetView(m_screenWidth, m_screenHeight, 0, 0);
    CControlPlate* plate = m_interface ? m_interface->Plate() : nullptr;
    CBMAnimationControl* zoomIn = AutomapButton(plate, "zoomin_button");
    CBMAnimationControl* zoomOut = AutomapButton(plate, "zoomout_button");
    // The limits match ZoomBy, so a button is off when its step would be refused.
    if (zoomIn)
        zoomIn->SetEnabled(m_zoom != 4);
    if (zoomOut)
        zoomOut->SetEnabled(m_zoom != 2);
    FlushTextures();
    // Computed after the background is opened, as the scale depends on the zoom. It puts the focus
    // in mid-screen: focus 16384, scale 2048 and width 1024 give 1024 - 512 + 64 = 576, and
    // ScreenX then returns 512.
    m_scrollX = int32_t(int64_t(m_focusX) * m_background.ScaleX() / kViewWorldWidth) - m_screenWidth / 2 + kAutomapMargin;
    m_scrollY = int32_t(int64_t(m_focusY) * m_background.ScaleY() / kViewWorldHeight) - m_screenHeight / 2 + kAutomapMargin;
}

// A step outside 2 to 4 changes nothing, not even the scroll.
void CAutomapView::ZoomBy(int32_t step)
{
    const int32_t zoom = m_zoom + step;
    if (zoom > 4 || zoom < 2)
        return;
    m_zoom = zoom;
    ApplyZoom();
}

// Keeps the view inside the half of the map where the leader stands, or the focus when there is no
// leader. For a map 2048 high on a screen of 768, the lower half allows 1024 to 1472 and the upper
// half 0 to 448.
void CAutomapView::ClampScroll(int32_t leaderY)
{
    const int32_t wmap = m_background.ScaleX();
    const int32_t hmap = m_background.ScaleY();
    if (leaderY >= kHalfWorld) {
        m_scrollX = std::max(m_scrollX, 0);
        m_scrollY = std::max(m_scrollY, hmap / 2);
        // Applied last in this branch, so the far limit wins if the range is empty; in the other
        // branch the near limit wins.
        m_scrollX = std::min(m_scrollX, wmap + 128 - m_screenWidth);
        m_scrollY = std::min(m_scrollY, hmap + 192 - m_screenHeight);
    } else {
        m_scrollX = std::min(m_scrollX, wmap + 128 - m_screenWidth);
        m_scrollY = std::min(m_scrollY, hmap / 2 + 192 - m_screenHeight);
        m_scrollX = std::max(m_scrollX, 0);
        m_scrollY = std::max(m_scrollY, 0);
    }
}

void CAutomapView::DrawBackground(VorskedRenderer* renderer, bool upperHalf)
{
    // Rounds down for negative scrolls too: -1 gives column -1 and a start at -63. Plain division
    // would give column 0 and leave a gap at the edge.
    const int32_t firstColumn = m_scrollX >= 0 ? m_scrollX / 64 : (m_scrollX - 63) / 64;
    const int32_t firstRow = m_scrollY >= 0 ? m_scrollY / 64 : (m_scrollY - 63) / 64;
    const int32_t startX = 64 * firstColumn - m_scrollX;
    const int32_t startY = 64 * firstRow - m_scrollY;
    // The last row start still drawn for the upper half. With a height of 2048 this is 960: row 15
    // shows, row 16 starts at 1024 and is blank.
    const int32_t halfLine = m_background.ScaleY() / 2 - 64;
    bool blankRows = false;
    for (int32_t r = 0; startY + 64 * r < m_screenHeight; ++r) {
        // One row back for the 64-pixel margin, as with the column below, so tile 0 starts at
        // pixel 64 when the scroll is 0.
        const int32_t row = firstRow + r - 1;
        if (upperHalf && row * 64 > halfLine)
            blankRows = true;
        for (int32_t c = 0; startX + 64 * c < m_screenWidth; ++c) {
            const int32_t x = startX + 64 * c;
            const int32_t y = startY + 64 * r;
            // Cells outside the shown half or without a tile get a filled box, so the whole screen
            // is painted.
            const TSprite* tile = blankRows ? nullptr : m_background.TileSprite(firstColumn + c - 1, row);
            if (tile)
                renderer->DrawSprite(tile, x, y, kBackgroundDepth, 0, 0, 0, 0);
            else
                renderer->FillBox(x, y, kBackgroundDepth, 64, 64, 0, 0, 0);
        }
    }
}

void CAutomapView::DrawNotes(VorskedRenderer* renderer, int32_t list, int* depth)
{
    int32_t w = 0, h = 0;
    const TSprite* marker = ImageSprite(m_noteMarker, kAutomapMarkerList, &w, &h);
    // Without the marker picture no note is drawn.
    if (!marker)
        return;
    const CUserNotes& notes = GetUserNotes();
    const int32_t map = ShownMap();
    for (int32_t n = 0; n < notes.Count(list); ++n) {
        const TUserNote* note = notes.Note(list, n);
        if (!note->shown || note->map != map)
            continue;
        const int32_t sx = ScreenX(NotePositionX(note->position));
        const int32_t sy = ScreenY(NotePositionY(note->position));
        // The picture stands on the note's point with its lower left corner.
        const int32_t top = sy - h;
        if (sx < 0 || sx > m_screenWidth || top < 0 || top > m_screenHeight)
            continue;
        // Both are compared, since the two lists count from 0 and share indices.
        const bool hovered = n == m_hoveredIndex && list == m_hoveredList;
        renderer->DrawSprite(marker, sx, top, *depth, hovered ? kAutomapHighlight : 0, 0, 0, 0);
    }
}

void CAutomapView::Draw(VorskedSurface*)
{
    // Runs even when the map is closed, so a plate retired just before closing is still freed.
    DropRetiredNotePlate();
    VorskedRenderer* renderer = g_VorskedRenderer;
    if (!m_open || !renderer)
        return;
    // Start from the focus, which then decides the map half if there is no leader.
    int32_t leaderX = m_focusX, leaderY = m_focusY;
    const bool hasLeader = LeaderPosition(leaderX, leaderY);
    // Comes before anything is placed, because dragging and the arrow keys change the scroll
    // without limits.
    ClampScroll(leaderY);
    renderer->SetViewPosition(m_scrollX, m_scrollY);
    // The background counts from its own corner, so the margin is taken off.
    m_background.Update(m_scrollX - kAutomapMargin, m_scrollY - kAutomapMargin);
    if (m_background.IsOpen())
        DrawBackground(renderer, leaderY < kHalfWorld);
    int depth = 0;
    int32_t w = 0, h = 0;
    // Unlike a note's marker, this one has its lower right corner on the point.
    if (const TSprite* leader = hasLeader ? ImageSprite(m_leaderMarker, kAutomapMarkerList, &w, &h) : nullptr)
        renderer->DrawSprite(leader, ScreenX(leaderX) - w, ScreenY(leaderY) - h, depth, 0, 0, 0, 0);
    DrawNotes(renderer, kPlayerNotes, &depth);
    DrawNotes(renderer, kStoryNotes, &depth);
    const int widthClass = AutomapWidthClass(m_screenWidth);
    const int row = widthClass == 1024 ? 0 : widthClass == 800 ? 1 : 2;
    // Rows are the width classes 1024, 800 and 640; columns follow the order in which Open
    // requested the four pictures.
    static const int32_t kFramePlaces[3][4][2] = {{{0, 0}, {0, 630}, {0, 65}, {909, 65}},
                                                  {{0, 0}, {0, 487}, {0, 42}, {715, 42}},
                                                  {{0, 0}, {0, 389}, {0, 33}, {574, 33}}};
    // The frame pieces take depths -1 to -4, in front of the markers at 0. The count drops for a
    // missing piece too, so the plates start at -5.
    depth = -1;
    for (int n = 0; n < 4; ++n) {
        if (const TSprite* piece = ImageSprite(m_frameImages[n], kAutomapFrameList))
            renderer->DrawSprite(piece, kFramePlaces[row][n][0], kFramePlaces[row][n][1], depth, 0, 0, 0, 0);
        --depth;
    }
    if (m_interface)
        m_interface->Draw(renderer, m_interface->m_x, m_interface->m_y, &depth);
    if (m_notePlate)
        m_notePlate->Draw(renderer, kNotePlateX, kNotePlateY, &depth);
    if (m_bugReport)
        m_bugReport->Draw(renderer, BugReportX(), BugReportY(), &depth);
}

// Centres the window: 400 wide on a 1024 screen starts at 312. The mouse handlers subtract the
// same value, so drawing and hits agree.
int32_t CAutomapView::BugReportX() const
{
    return m_bugReport ? (m_screenWidth - m_bugReport->m_width) / 2 : 0;
}

int32_t CAutomapView::BugReportY() const
{
    return m_bugReport ? (m_screenHeight - m_bugReport->m_height) / 2 : 0;
}

void CAutomapView::Update()
{
    DropRetiredNotePlate();
    if (!m_open)
        return;
    if (m_tooltipReset) {
        if (g_BMGui)
            g_BMGui->Tooltip().ClearIfCurrent(nullptr, 1);
        m_tooltipReset = false;
    }
    if (m_interface)
        m_interface->Update(1);
    if (m_notePlate)
        m_notePlate->Update(1);
    if (m_bugReport) {
        m_bugReport->Update(1);
        // Checked after the window's own Update has returned, so it is not destroyed inside its
        // own call.
        if (m_bugReport->IsClosing())
            m_bugReport.reset();
    }
}

void CAutomapView::DeleteNotePlate()
{
    // The destructor stores typed text and calls CloseNotePlate, which may set the mode back to
    // browsing. Set a new mode after this call, not before.
    delete m_notePlate;
    m_notePlate = nullptr;
}

void CAutomapView::DropRetiredNotePlate()
{
    delete m_retiredNotePlate;
    m_retiredNotePlate = nullptr;
}

void CAutomapView::CloseNotePlate(bool destroy)
{
    CUserNoteInterface* plate = m_notePlate;
    m_notePlate = nullptr;
    // Its own edit control's Enter asks for this: the plate goes once that
    // call has returned.
    if (destroy && plate) {
        // Only one retired plate is held, so an earlier one is freed first.
        DropRetiredNotePlate();
        m_retiredNotePlate = plate;
    }
    // Deleting survives the closing of a plate, because in that mode moving from note to note
    // opens and closes plates.
    if (m_mode != kAutomapDeleteNote)
        m_mode = kAutomapBrowse;
}

void CAutomapView::UpdateHover(int x, int y)
{
    int32_t w = 0, h = 0;
    // Without the picture the note's bare point is tested.
    if (!ImageSprite(m_noteMarker, kAutomapMarkerList, &w, &h))
        w = h = 0;
    const CUserNotes& notes = GetUserNotes();
    const int32_t map = ShownMap();
    uint32_t best = 20;
    int32_t bestIndex = -1;
    int32_t bestList = 0;
    for (int32_t list : {kPlayerNotes, kStoryNotes}) {
        for (int32_t n = 0; n < notes.Count(list); ++n) {
            const TUserNote* note = notes.Note(list, n);
            if (note->map != map || (list == kStoryNotes && !note->shown))
                continue;
            // Measures from the middle of the marker as DrawNotes places it, right of and above
            // the note's point.
            const int32_t cx = ScreenX(NotePositionX(note->position)) + w / 2;
            const int32_t cy = ScreenY(NotePositionY(note->position)) - h / 2;
            if (cx < 0 || cx > m_screenWidth || cy < 0 || cy > m_screenHeight)
                continue;
            const uint32_t d = NoteDistance(cx - x, cy - y);
            // Strictly nearer only, so on a tie the first found wins, and the player's notes come
            // before the story's.
            if (d < 10 && d < best) {
                best = d;
                bestIndex = n;
                bestList = list;
            }
        }
    }
    // The same note as before keeps its plate instead of rebuilding it with each move.
    if (bestIndex == m_hoveredIndex && (bestIndex == -1 || bestList == m_hoveredList))
        return;
    // A plate for a new note has no hovered index, so it stays open while the pointer crosses
    // empty map.
    if (m_hoveredIndex != -1)
        DeleteNotePlate();
    m_hoveredIndex = bestIndex;
    m_hoveredList = bestList;
    if (bestIndex != -1) {
        // Also closes a new note's plate when the pointer reaches another note; its typed text is
        // kept by the destructor.
        DeleteNotePlate();
        m_notePlate = new CUserNoteInterface(this, bestList, bestIndex, 0, 0);
    }
}

int CAutomapView::MouseDown(int button, int x, int y)
{
    if (!m_open)
        return 0;
    // -1 marks that no drag is running; only a press on the bare map in browse mode starts one.
    m_dragX = m_dragY = -1;
    // Plates lie over the map, so they get the press first, in their own coordinates, and the map
    // does not see it.
    if (m_interface && m_interface->HitTest(x - m_interface->m_x, y - m_interface->m_y)) {
        m_interface->MouseDown(button, x - m_interface->m_x, y - m_interface->m_y);
        return 0;
    }
    if (m_notePlate && m_notePlate->HitTest(x - kNotePlateX, y - kNotePlateY)) {
        m_notePlate->MouseDown(button, x - kNotePlateX, y - kNotePlateY);
        return 0;
    }
    if (m_bugReport) {
        m_bugReport->MouseDown(button, x - BugReportX(), y - BugReportY());
        return 1;
    }
    // This button drops the add or delete mode. The mode is browsing by the next test, so the same
    // press also starts a drag.
    if (button == 1) {
        g_AutomapHooks.setCursorShape(kCursorNormal);
        m_mode = kAutomapBrowse;
    }
    if (m_mode == kAutomapBrowse) {
        m_dragX = x;
        m_dragY = y;
    } else if (m_mode == kAutomapAddNote) {
        const int32_t wmap = m_background.ScaleX();
        const int32_t hmap = m_background.ScaleY();
        // An open plate blocks a second new note, and the sides are checked because they divide
        // below.
        if (!m_notePlate && wmap > 0 && hmap > 0) {
            // Turns the pixel back into world units: scroll 0, x 194 and a map 2048 wide give 128
            // * 32768 / 2048 = 2048.
            const int64_t worldX = int64_t(m_scrollX + x - 66) * kViewWorldWidth / wmap;
            const int64_t worldY = int64_t(m_scrollY + y - 36) * kViewWorldHeight / hmap;
            if (worldX >= 0 && worldX < kViewWorldWidth && worldY >= 0 && worldY / 2 < kViewWorldHeight) {
                m_notePlate = new CUserNoteInterface(this, kPlayerNotes, -1, int32_t(worldX), int32_t(worldY / 2));
                // Tells UpdateHover that this plate belongs to no existing note.
                m_hoveredIndex = -1;
            }
        }
        if (m_sound && g_SoundManager)
            g_SoundManager->PlayVariant(m_sound, kPlaceSound);
        g_AutomapHooks.setCursorShape(kCursorNormal);
    } else if (m_mode == kAutomapDeleteNote && m_hoveredIndex != -1) {
        if (m_sound && g_SoundManager)
            g_SoundManager->PlayVariant(m_sound, kDeleteSound);
        // The plate showing the note goes before the note itself.
        DeleteNotePlate();
        // Only the player's own notes go; the story's stay with the story.
        if (m_hoveredList == kPlayerNotes)
            GetUserNotes().Remove(kPlayerNotes, m_hoveredIndex);
        // The index no longer names the removed note, so it must not be used again.
        m_hoveredIndex = -1;
        SaveUserNotesFile();
        g_AutomapHooks.setCursorShape(kCursorNormal);
        m_mode = kAutomapBrowse;
    }
    return 0;
}

int CAutomapView::MouseUp(int button, int x, int y)
{
    if (!m_open)
        return 0;
    // A release ends the drag wherever it happens.
    m_dragX = m_dragY = -1;
    if (m_interface && m_interface->HitTest(x - m_interface->m_x, y - m_interface->m_y))
        m_interface->MouseUp(button, x - m_interface->m_x, y - m_interface->m_y);
    else if (m_notePlate && m_notePlate->HitTest(x - kNotePlateX, y - kNotePlateY))
        m_notePlate->MouseUp(button, x - kNotePlateX, y - kNotePlateY);
    // Not part of the chain above: an open report window gets the release even if a plate took it.
    if (m_bugReport) {
        m_bugReport->MouseUp(button, 0, x - BugReportX(), y - BugReportY());
        return 1;
    }
    return 0;
}

int CAutomapView::MouseMove(int x, int y)
{
    if (!m_open)
        return 0;
    bool overPlate = false;
    if (m_interface) {
        // The interface hears of moves outside it as well, while the note plate gets only those
        // over it.
        m_interface->MouseMove(x - m_interface->m_x, y - m_interface->m_y);
        overPlate = m_interface->HitTest(x - m_interface->m_x, y - m_interface->m_y) != 0;
    }
    if (m_notePlate && m_notePlate->HitTest(x - kNotePlateX, y - kNotePlateY)) {
        m_notePlate->MouseMove(x - kNotePlateX, y - kNotePlateY);
        overPlate = true;
    }
    // An open report window stops both dragging and hovering.
    if (m_bugReport) {
        m_bugReport->MouseMove(x - BugReportX(), y - BugReportY());
        return 1;
    }
    if (m_mode == kAutomapBrowse) {
        g_AutomapHooks.setCursorShape(overPlate ? kCursorNormal : kCursorOverMap);
        if (m_dragX != -1) {
            // The map follows the pointer: moving 10 to the right lowers the scroll by 10.
            m_scrollX += m_dragX - x;
            m_scrollY += m_dragY - y;
            const int32_t wmap = m_background.ScaleX();
            const int32_t hmap = m_background.ScaleY();
            // The reverse of ApplyZoom, so a later zoom keeps the middle of the screen: (512 + 576
            // - 64) * 32768 / 2048 = 16384. It uses the full scroll rather than the step, so
            // movement not yet counted is included.
            if (m_userMoved && wmap && hmap) {
                m_focusX = int32_t(int64_t(m_screenWidth / 2 + m_scrollX - kAutomapMargin) * kViewWorldWidth / wmap);
                m_focusY = int32_t(int64_t(m_screenHeight / 2 + m_scrollY - kAutomapMargin) * kViewWorldHeight / hmap);
            }
            m_dragX = x;
            m_dragY = y;
            m_userMoved = true;
        } else {
            // Hover is tested only between drags, so plates do not open while the map slides.
            UpdateHover(x, y);
        }
    } else if (m_mode == kAutomapDeleteNote) {
        UpdateHover(x, y);
    }
    return 1;
}

bool CAutomapView::KeyDown(int virtualKey, int modifiers)
{
    if (!m_open)
        return false;
    if (m_interface && m_interface->KeyDown(virtualKey, modifiers) > 0)
        return true;
    // An open note plate takes the remaining keys, so typing neither moves the map nor closes it.
    if (m_notePlate) {
        m_notePlate->KeyDown(virtualKey, modifiers);
        return true;
    }
    if (m_bugReport) {
        m_bugReport->KeyDown(virtualKey, modifiers);
        return true;
    }
    switch (virtualKey) {
    case kAutomapBugReportKey: m_bugReport = std::make_unique<CBugReportWindow>(-1); break;
    case VK_ESCAPE: Close(); break;
    // The arrows change the scroll but not the focus, so the next zoom centres on the old focus.
    // Draw applies the limits.
    case VK_LEFT: m_scrollX -= kArrowStep; break;
    case VK_UP: m_scrollY -= kArrowStep; break;
    case VK_RIGHT: m_scrollX += kArrowStep; break;
    case VK_DOWN: m_scrollY += kArrowStep; break;
    case VK_ADD: ZoomBy(1); break;
    case VK_SUBTRACT: ZoomBy(-1); break;
    default: break;
    }
    // While open, the map claims unknown keys too.
    return true;
}

bool CAutomapView::Char(int character)
{
    if (!m_open)
        return false;
    if (m_interface)
        m_interface->Char(character, 0);
    // The interface has already had the character; of the other two, the note plate comes first.
    if (m_notePlate)
        m_notePlate->Char(character, 0);
    else if (m_bugReport)
        m_bugReport->Char(character, 0);
    return true;
}

bool CAutomapView::KeyUp(int virtualKey, int modifiers)
{
    if (!m_open)
        return false;
    if (m_interface)
        m_interface->KeyUp(virtualKey, modifiers);
    if (m_notePlate)
        m_notePlate->KeyUp(virtualKey, modifiers);
    else if (m_bugReport)
        m_bugReport->KeyUp(virtualKey, modifiers);
    return true;
}

void CAutomapView::OnCommand(int command)
{
    switch (command) {
    case 1: ZoomBy(1); break;
    case 2: ZoomBy(-1); break;
    case 3:
        // Must precede the mode, since closing the plate can set it back to browsing.
        DeleteNotePlate();
        m_mode = kAutomapAddNote;
        g_AutomapHooks.setCursorShape(kCursorPlaceNote);
        break;
    case 4:
        m_mode = kAutomapDeleteNote;
        g_AutomapHooks.setCursorShape(kCursorDeleteNote);
        // Forgets the hovered note, so the next mouse move finds it afresh and a click deletes
        // nothing before that.
        m_hoveredIndex = -1;
        break;
    case 5: Close(); break;
    case 6:
    case 7:
    case 8:
    case 9: {
        // Indexed by command - 6: commands 6, 7, 8 and 9 open pages 1, 2, 4 and 3.
        static const int kPages[] = {1, 2, 4, 3};
        // A diary that is already open keeps its page; the automap closes either way.
        if (g_Diary && !g_Diary->IsOpen())
            g_Diary->Open(kPages[command - 6]);
        Close();
        break;
    }
    case 10:
        // Without a clue book the command does nothing and the map stays open.
        if (g_ClueBook) {
            // The book replaces the diary and the automap.
            if (g_Diary && g_Diary->IsOpen())
                g_Diary->Close();
            OpenClueBook();
            Close();
        }
        break;
    default: break;
    }
}
