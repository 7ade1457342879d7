/*
 * Builds, draws and feeds input to a centred book whose pages show quests, a text file, paged
 * lists of enemies, spells and buried items, and the player's notes. Open builds the pages and the
 * layout form that hosts them; Draw paints form, extra control, popup and tooltip into one pixel
 * buffer, which reaches the screen as a single sprite. Input passes through Offer, which gives an
 * open popup the events alone. Buttons call back into the pages through handlers registered just
 * before each form is loaded. Closing a popup or the book is a request that Update carries out, so
 * Update must keep being called.
 */
#include "menus/ClueBook.h"

#include "graphics/Font.h"
#include "graphics/PreparedString.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteBlit.h"
#include "graphics/SpriteShape.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMGui.h"
#include "gui/BMLookPictures.h"
#include "gui/BMStringEditControl.h"
#include "gui/BMTextItem.h"
#include "gui/BMTextViewControl.h"
#include "gui/BmgLayout.h"
#include "plates/MessagePlate.h"

#include <algorithm>
#include <ctime>

// May be null; the note controls and the free functions at the end test it before use.
CClueBook* g_ClueBook = nullptr;

namespace {

constexpr int kClueFont = 21;
constexpr int kClueHighlightFont = 1;
constexpr int32_t kCluePageWidth = 560;
constexpr int32_t kCluePageHeight = 360;
// Where the popup stands in the book.
constexpr int32_t kCluePopupX = 70;
// CNoteEditor takes twice these offsets off the book's size, which centres it, and Offer subtracts
// them from mouse points. All three must agree or clicks miss what is drawn.
constexpr int32_t kCluePopupY = 90;
constexpr int32_t kNoteHeaderGap = 10;
constexpr uint16_t kClueBookBackground = 0x18C3;
constexpr uint16_t kNotePanelColour = 0x2104;
constexpr uint16_t kNoteBorderColour = 0x8410;

// The position in this table is also the object id under which Build registers the page, so the
// order must match the pages array there.
const char* const kCluePageNames[6] = {"quest_view",  "text_view", "killed_list",
                                       "spell_list", "buried_list", "note_viewer"};

// Gives null while there is no GUI. The lists then lay out their pictures without text.
CFont* ClueFont(int n)
{
    return g_BMGui ? g_BMGui->GetFont(n) : nullptr;
}

// Draws prepared text into the surface at buffer point (x, y).
void ClueDrawPrepared(CBMSurface* surface, const CPreparedString& text, int x, int y, int alignment)
{
    // The drawing call works relative to the clip's corner, so the point is shifted by left and
    // top. The row skip is in 16-bit pixels while pitch is in bytes: a pitch of 1280 with a clip
    // 600 wide skips 640 - 600 = 40 pixels after each row.
    const int width = surface->right - surface->left;
    const int height = surface->bottom - surface->top;
    if (width <= 0 || height <= 0)
        return;
    text.DrawToSurface(surface->ClipOrigin(), width, height, surface->pitch / 2 - width, x - surface->left,
                       y - surface->top, alignment);
}

void ClueDrawSprite(CBMSurface* surface, const TSprite* sprite, int x, int y)
{
    const int width = surface->right - surface->left;
    const int height = surface->bottom - surface->top;
    if (!sprite || width <= 0 || height <= 0)
        return;
    BlitSprite16(surface->ClipOrigin(), sprite, width, height, x - surface->left, y - surface->top,
                 surface->pitch / 2 - width);
}

// The same kind has to be used to request, draw and release a picture, so all three helpers derive
// it here.
int32_t ClueVisualKind(const TClueBookVisual& visual)
{
    return visual.isAnimation ? kLookAnimation : kLookImage;
}

// Returns -1 for a visual without a list or index, the value that ClueSprite and ClueRelease treat
// as no picture. Each other handle has to be given back through ClueRelease.
int32_t ClueRequest(const TClueBookVisual& visual)
{
    if (visual.list < 0 || visual.index < 0)
        return -1;
    int32_t width = 0, height = 0;
    return RequestLookPicture(ClueVisualKind(visual), visual.index, visual.list, &width, &height);
}

void ClueRelease(const TClueBookVisual& visual, int32_t handle)
{
    if (handle != -1)
        ReleaseLookPicture(ClueVisualKind(visual), handle, visual.list);
}

const TSprite* ClueSprite(const TClueBookVisual& visual, int32_t handle, int32_t frameCounter, int32_t* dx,
                          int32_t* dy)
{
    if (handle == -1)
        return nullptr;
    const int32_t kind = ClueVisualKind(visual);
    const int32_t frames = LookFrameCount(kind, handle, visual.list);
    // The counter grows without limit and is wrapped here: counter 13 in a 5-frame animation shows
    // frame 3. Still images and animations that report no frames use frame 0, which also avoids
    // dividing by zero.
    const int32_t frame = kind == kLookAnimation && frames > 0 ? frameCounter % frames : 0;
    return LookPictureSprite(kind, handle, frame, visual.list, dx, dy);
}

// A hosted confirmation box with a yes (0) and a no (1) button; the answer
// is kept until the owner reads it after the box's input returns.
// One function per button: the box's keys call back without the index.
void OnClueConfirmYes(void* data, int32_t, intptr_t)
{
    *static_cast<int32_t*>(data) = kMessageYes;
}

void OnClueConfirmNo(void* data, int32_t, intptr_t)
{
    *static_cast<int32_t*>(data) = kMessageNo;
}

// The buttons write through the answer pointer, so it must stay valid as long as the box. The
// owners pass their own m_answer member, which is -1 while nothing has been chosen.
std::unique_ptr<CMessagePlate> MakeConfirmation(int32_t width, const char* text, int32_t* answer)
{
    auto box = std::make_unique<CMessagePlate>(width, text, ClueFont(kClueFont));
    box->SetButton(kMessageYes, OnClueConfirmYes, answer);
    box->SetButton(kMessageNo, OnClueConfirmNo, answer);
    box->Layout();
    return box;
}

void DrawConfirmation(CMessagePlate* box, CBMSurface* surface, int32_t x, int32_t y)
{
    if (!box || !surface)
        return;
    // Works on a copy with the clip opened to the full surface, so the box may reach beyond the
    // page or popup that owns it while the caller's clip stays as it was. The pixels are shared,
    // not copied.
    CBMSurface whole = *surface;
    whole.left = whole.top = 0;
    whole.right = whole.width;
    whole.bottom = whole.height;
    box->DrawCentered(&whole, x, y);
    // The button form is placed by the same centring on the whole surface: a box 240 wide on a
    // surface 640 wide starts at x 200.
    const int32_t boxX = (whole.width - box->m_width) / 2;
    const int32_t boxY = (whole.height - box->m_height) / 2;
    if (box->ButtonsForm())
        reinterpret_cast<CBMControl*>(box->ButtonsForm())->DrawToSurface(&whole, boxX, boxY, kDrawNormal);
}

// The text of the current note as the viewer's lines.
class CNoteTextItem : public CBMTextItem {
public:
    // Keeps only the pointer, so the string must outlive this item. CNoteViewer passes its
    // m_shownText and changes the content in place.
    explicit CNoteTextItem(const std::string* text) : m_text(text) {}
    int GetLineCount() override
    {
        Split();
        return int(m_lines.size());
    }
    // The returned pointer is good until the text changes and is split again; an index out of
    // range gives null.
    const char* GetLine(int index) override
    {
        Split();
        return index >= 0 && index < int(m_lines.size()) ? m_lines[size_t(index)].c_str() : nullptr;
    }

private:
    // Splits again only when the text differs from the last one split, so the view can ask for
    // lines repeatedly at the cost of a comparison. Empty text yields no lines.
    void Split()
    {
        if (m_split == *m_text && !m_lines.empty())
            return;
        m_split = *m_text;
        m_lines.clear();
        size_t at = 0;
        // The search runs up to and including the end position, to reach a last line without a
        // newline. For "a\r\nb\n" it stores "a" and "b": the carriage return is cut, and the empty
        // rest after the final newline is dropped by the test below. Blank lines inside the text
        // are kept.
        while (at <= m_split.size()) {
            size_t end = m_split.find('\n', at);
            if (end == std::string::npos)
                end = m_split.size();
            std::string line = m_split.substr(at, end - at);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (end < m_split.size() || !line.empty())
                m_lines.push_back(line);
            at = end + 1;
        }
    }

    const std::string* m_text;
    std::string m_split;
    std::vector<std::string> m_lines;
};

// Replaces the system clock as the source of note dates when set; null means the local date is
// used.
TNoteToday g_noteToday = nullptr;

void ClueToday(TUserNote& note)
{
    int32_t year = 0, month = 0, day = 0;
    if (g_noteToday) {
        g_noteToday(&year, &month, &day);
    } else {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // tm_year counts from 1900, so it is made a full year, while the month stays zero-based:
        // January is stored as 0. A replacement date function has to follow the same convention.
        year = local.tm_year + 1900;
        month = local.tm_mon;
        day = local.tm_mday;
    }
    note.year = int16_t(year);
    note.month = int8_t(month);
    note.day = int8_t(day);
}

// Takes the control from the form when the form shows it; else the caller
// keeps it.
bool FormTook(CBMControl* form, CBMControl* control, const char* name)
{
    // The name must be set first because the form is then searched by it. Getting this very
    // control back proves the form holds it and will delete it; any other result leaves the
    // deletion to the caller.
    control->SetName(name);
    return form && form->MatchName(name) == control;
}

// The value is the last argument given to RegisterCallback: 0 turns back, anything else turns
// forward.
void OnPagingButton(void* data, int32_t, intptr_t value)
{
    auto* list = static_cast<COracleList*>(data);
    if (value == 0)
        list->PreviousPage();
    else
        list->NextPage();
}

void OnNoteViewerButton(void* data, int32_t, intptr_t value)
{
    auto* viewer = static_cast<CNoteViewer*>(data);
    switch (value) {
    case 0: viewer->Previous(); break;
    case 1: viewer->Next(); break;
    case 2: viewer->NewNote(); break;
    case 3: viewer->DeleteNote(); break;
    case 4: viewer->EditNote(); break;
    default: break;
    }
}

void OnNoteEditorButton(void* data, int32_t, intptr_t value)
{
    auto* editor = static_cast<CNoteEditor*>(data);
    switch (value) {
    case 0: editor->Cancel(); break;
    case 1: editor->Save(); break;
    case 2: editor->Delete(); break;
    default: break;
    }
}

// The close button belongs to the form that Destroy deletes, so the handler just records a request
// and Update tears the book down after the input has returned.
void OnClueBookClose(void* data, int32_t, intptr_t)
{
    static_cast<CClueBook*>(data)->RequestClose();
}

} // namespace

// Returns the previous function so that a caller can put it back; passing null returns to the
// system clock.
TNoteToday SetNoteToday(TNoteToday today)
{
    const TNoteToday old = g_noteToday;
    g_noteToday = today;
    return old;
}

// ---- COracleList

COracleList::COracleList(CClueBookSource* source, const char* title, bool clickSelection)
    : m_source(source), m_title(title ? title : ""), m_clickSelection(clickSelection)
{
    m_width = kCluePageWidth;
    m_height = kCluePageHeight;
}

COracleList::~COracleList()
{
    ReleaseVisuals();
    delete m_paging;
}

// Without a GUI the list has no paging form and shows its items in one run, with no page breaks.
void COracleList::LoadPagingForm(const char* name)
{
    if (!g_BMGui)
        return;
    // Registered directly before the load because the other lists, the note viewer, the note
    // editor and the book use the same ids for their own buttons.
    g_BMGui->RegisterCallback(0, OnPagingButton, this, 0);
    g_BMGui->RegisterCallback(1, OnPagingButton, this, 1);
    delete m_paging;
    m_paging = LoadBmgObject(kClueBookLayout, name, 0);
}

// Each record keeps the visual together with its handles, because a release needs the list and
// kind that the picture was requested with.
void COracleList::ReleaseVisuals()
{
    for (const TItemVisual& visual : m_visuals) {
        ClueRelease(visual.normal, visual.normalHandle);
        ClueRelease(visual.highlight, visual.highlightHandle);
    }
    m_visuals.clear();
}

// Compares the source's visuals with the stored ones and requests pictures again only after a
// difference, since this runs on each draw and refresh. A differing count sets the flag first, so
// the comparison loop never indexes past the stored records.
void COracleList::ReloadVisuals()
{
    const int32_t count = m_source ? std::max(m_source->Count(), 0) : 0;
    bool changed = count != int32_t(m_visuals.size());
    for (int32_t item = 0; item < count && !changed; ++item)
        changed = !(m_visuals[size_t(item)].normal == m_source->GetNormalVisual(item)) ||
                  !(m_visuals[size_t(item)].highlight == m_source->GetHighlightVisual(item));
    if (!changed)
        return;
    ReleaseVisuals();
    m_visuals.resize(size_t(count));
    for (int32_t item = 0; item < count; ++item) {
        TItemVisual& visual = m_visuals[size_t(item)];
        visual.normal = m_source->GetNormalVisual(item);
        visual.highlight = m_source->GetHighlightVisual(item);
        visual.normalHandle = ClueRequest(visual.normal);
        visual.highlightHandle = ClueRequest(visual.highlight);
    }
    // The list may have shrunk below the current page; it then starts over at the first item.
    if (m_first >= count)
        m_first = 0;
}

// Measures an item and, when a surface is given, draws it; a null surface gives the height alone.
// The taller of picture and text decides the height and the other is centred: a 32-pixel picture
// beside two 14-pixel lines gives 32, with the text starting 2 pixels down. Hovered and selected
// items use another picture and font, so their height can differ.
int32_t COracleList::LayOutItem(CBMSurface* surface, int32_t item, int32_t x, int32_t top, int32_t width)
{
    const bool lit = item == m_hovered || item == m_selected;
    const TItemVisual* visual = item < int32_t(m_visuals.size()) ? &m_visuals[size_t(item)] : nullptr;
    int32_t dx = 0, dy = 0;
    const TSprite* sprite = nullptr;
    if (visual)
        sprite = lit ? ClueSprite(visual->highlight, visual->highlightHandle, m_frame, &dx, &dy)
                     : ClueSprite(visual->normal, visual->normalHandle, m_frame, &dx, &dy);
    CFont* font = ClueFont(lit ? kClueHighlightFont : kClueFont);
    std::vector<std::unique_ptr<CPreparedString>> lines;
    int32_t linesHeight = 0;
    const int32_t lineCount = m_source ? m_source->GetLineCount(item) : 0;
    for (int32_t line = 0; line < lineCount && font; ++line) {
        auto prepared = std::make_unique<CPreparedString>();
        const std::string text = m_source->GetLine(item, line);
        // Wrapping needs a positive width, so an item narrower than the indent is still given 1.
        prepared->PrepareBitmapText(text.c_str(), std::max(width - kIndent, 1), font);
        linesHeight += prepared->Height();
        lines.push_back(std::move(prepared));
    }
    const int32_t pictureHeight = sprite ? sprite->height : 0;
    const int32_t height = std::max(pictureHeight, linesHeight);
    if (surface) {
        if (sprite)
            ClueDrawSprite(surface, sprite, x + dx, top + (height - pictureHeight) / 2 + dy);
        int32_t lineTop = top + (height - linesHeight) / 2;
        for (const auto& line : lines) {
            ClueDrawPrepared(surface, *line, x + kIndent, lineTop, kAlignLeft);
            lineTop += line->Height();
        }
    }
    return height;
}

// Finds the first item of the page that follows the one starting at first, or 0 when the rest
// fits. It repeats the title offset, spacing and break rule of DrawToSurface without drawing; a
// change to one must be made in both or turning back lands on wrong pages.
int32_t COracleList::PageAfter(int32_t first, int32_t height)
{
    CPreparedString title;
    if (CFont* font = ClueFont(kClueFont))
        title.PrepareBitmapText(m_title.c_str(), m_width, font);
    int32_t top = title.Height() + kTitleSpacing;
    const int32_t count = int32_t(m_visuals.size());
    for (int32_t item = first; item < count; ++item) {
        const int32_t itemHeight = LayOutItem(nullptr, item, 0, top, m_width);
        // A page shows at least one item, so paging always moves on.
        if (m_paging && top + itemHeight > height && item > first)
            return item;
        top += itemHeight + kItemSpacing;
    }
    return 0;
}

void COracleList::DrawToSurface(CBMSurface* surface, int x, int y, int state)
{
    if (!surface || !surface->pixels)
        return;
    ReloadVisuals();
    CPreparedString title;
    if (CFont* font = ClueFont(kClueFont)) {
        title.PrepareBitmapText(m_title.c_str(), m_width, font);
        ClueDrawPrepared(surface, title, x + m_width / 2, y, kAlignCentre);
    }
    int32_t top = y + title.Height() + kTitleSpacing;
    const int32_t count = int32_t(m_visuals.size());
    // Rebuilt on each draw as top and height relative to the list's origin. MouseMove finds the
    // item under the pointer from these entries, adding m_placedFirst to the entry's position.
    m_placed.clear();
    m_placedFirst = m_first;
    // Stays 0 when the loop reaches the end of the list, so NextPage on the last page goes round
    // to the first.
    m_nextFirst = 0;
    for (int32_t item = m_first; item < count; ++item) {
        // Measured before drawing, since both the page break and the hover test need the height.
        const int32_t height = LayOutItem(nullptr, item, x, top, m_width);
        if (m_paging && top + height > y + m_height && item > m_first) {
            m_nextFirst = item;
            break;
        }
        // Tests the last known mouse point again here, because turning a page clears the hover and
        // the pointer may then rest without sending another move.
        if (m_clickSelection && m_mouseX >= 0 && m_mouseX < m_width && m_mouseY >= top - y &&
            m_mouseY < top - y + height)
            m_hovered = item;
        LayOutItem(surface, item, x, top, m_width);
        m_placed.push_back({top - y, height});
        top += height + kItemSpacing;
    }
    if (m_paging)
        m_paging->DrawToSurface(surface, x, y, state);
}

int COracleList::Refresh()
{
    ReloadVisuals();
    ++m_frame;
    // The added 1 reports the list itself as changed, since the frame counter moved and animated
    // pictures may show another frame.
    return (m_paging ? m_paging->Refresh() : 0) + 1;
}

// Relies on m_nextFirst from the last draw, the one place where it is worked out.
void COracleList::NextPage()
{
    m_first = m_nextFirst;
    m_hovered = -1;
}

// Page starts depend on item heights, so the previous one is found by walking forward and round
// until a page is followed by the current one. With pages starting at 0, 5 and 9 and 5 shown, it
// tries 9, whose follower is 0, then 0, whose follower is 5, and stops there. From page 0 the same
// walk ends at 9, the last page.
void COracleList::PreviousPage()
{
    const int32_t count = int32_t(m_visuals.size());
    int32_t page = m_nextFirst;
    // Bounds the walk in case no page leads exactly to m_first, as can happen when item heights
    // have changed; the page then stays where it is.
    for (int32_t guard = 0; guard <= count + 1; ++guard) {
        const int32_t following = PageAfter(page, m_height);
        if (following == m_first) {
            m_first = page;
            break;
        }
        page = following;
    }
    m_hovered = -1;
}

// Remembers the item under the pointer for MouseUp. A list with click selection reports the event
// as taken (0) whatever its paging form answers.
int COracleList::MouseDown(int button, int x, int y)
{
    if (m_clickSelection && button == 0)
        m_pressed = m_hovered;
    const int taken = m_paging ? m_paging->MouseDown(button, x, y) : -1;
    return m_clickSelection ? 0 : taken;
}

int COracleList::MouseUp(int button, int x, int y)
{
    if (m_clickSelection && button == 0 && m_pressed >= 0) {
        // The item pressed is the one selected, even if the pointer has moved off it since. The
        // press is cleared before the source is told, so one press selects once.
        const int32_t item = m_pressed;
        m_pressed = -1;
        m_selected = item;
        if (m_source)
            m_source->OnSelect(item);
    }
    const int taken = m_paging ? m_paging->MouseUp(button, x, y) : -1;
    return m_clickSelection ? 0 : taken;
}

int COracleList::MouseMove(int x, int y)
{
    m_mouseX = x;
    m_mouseY = y;
    if (m_clickSelection) {
        m_hovered = -1;
        for (size_t n = 0; n < m_placed.size(); ++n)
            if (x >= 0 && x < m_width && y >= m_placed[n].first && y < m_placed[n].first + m_placed[n].second)
                m_hovered = m_placedFirst + int32_t(n);
    }
    if (m_paging)
        m_paging->MouseMove(x, y);
    return 0;
}

// ---- CNoteEditor

CNoteEditor::CNoteEditor(int32_t list, int32_t index, const char* text, const TUserNote* note, bool allowDelete)
    : m_list(list), m_index(index), m_original(text ? text : "")
{
    // Copies just the fields the player can't edit here. Author, date and text are written anew by
    // Save, and the copy means the stored note need not outlive the constructor.
    if (note) {
        m_template.position = note->position;
        m_template.map = note->map;
        m_template.shown = note->shown;
        m_template.key = note->key;
    }
    m_width = kClueBookWidth - 2 * kCluePopupX;
    m_height = kClueBookHeight - 2 * kCluePopupY;
    m_editor = new CBMStringEditControl(m_original.c_str(), 1);
    // Leaves 20 pixels at the left, right and top and 60 at the bottom for the buttons, matching
    // the offsets and clip used when the editor is drawn without a form.
    m_editor->SetViewSize(m_width - 40, m_height - 80);
    bool taken = false;
    if (g_BMGui) {
        g_BMGui->RegisterObject(0, m_editor);
        g_BMGui->RegisterCallback(0, OnNoteEditorButton, this, 0);
        g_BMGui->RegisterCallback(1, OnNoteEditorButton, this, 1);
        if (allowDelete)
            g_BMGui->RegisterCallback(2, OnNoteEditorButton, this, 2);
        m_form = LoadBmgObject(kClueBookLayout, "NoteEditor", 0);
        // Clears the slot so that a form loaded later can't pick up this editor.
        g_BMGui->RegisterObject(0, nullptr);
        taken = FormTook(m_form, m_editor, "note_text");
        if (allowDelete)
            m_deleteForm = LoadBmgObject(kClueBookLayout, "NoteEditor Delete Button", 0);
    }
    // From here on either the form or m_ownEditor owns the editor, and m_editor is a plain pointer
    // to it in both cases.
    if (!taken) {
        // The editor stands on its own inside the popup.
        delete m_form;
        m_form = nullptr;
        m_ownEditor.reset(m_editor);
    }
}

CNoteEditor::~CNoteEditor()
{
    DropBox();
    delete m_deleteForm;
    delete m_form;
}

const char* CNoteEditor::Text() const
{
    return m_editor ? m_editor->GetText() : "";
}

// Asks the book to drop the popup instead of deleting it, because this runs inside the editor's
// own input and button handlers.
void CNoteEditor::CloseSelf()
{
    if (g_ClueBook)
        g_ClueBook->RequestClosePopup();
}

void CNoteEditor::DropBox()
{
    m_box.reset();
    m_ask = TAsk::kNone;
    m_answer = -1;
}

// Replaces an edited note by removing the old one and adding a new one with today's date, keeping
// its position, map, shown and key values. An index of -1 means a new note with nothing to remove.
// Empty text is ignored and the editor stays open.
void CNoteEditor::Save()
{
    const char* text = Text();
    if (!text || !*text)
        return;
    CUserNotes& notes = GetUserNotes();
    if (m_index >= 0)
        notes.Remove(m_list, m_index);
    TUserNote note;
    note.position = m_template.position;
    note.map = m_template.map;
    note.shown = m_template.shown;
    note.key = m_template.key;
    ClueToday(note);
    note.author = std::make_unique<std::string>(kNoteEditorAuthor);
    note.text = std::make_unique<std::string>(text);
    notes.Add(m_list, note);
    // A second save must not remove the note that replaced this one.
    m_index = -1;
    CloseSelf();
}

// Drops any earlier box first, which also resets m_answer, so an old answer can't be read as the
// reply to this question.
void CNoteEditor::Ask(int32_t width, const char* text, TAsk ask)
{
    DropBox();
    m_box = MakeConfirmation(width, text, &m_answer);
    m_ask = ask;
}

// Closes at once when the text equals what the editor started with; otherwise the player has to
// confirm.
void CNoteEditor::Cancel()
{
    if (m_original == Text()) {
        CloseSelf();
        return;
    }
    Ask(240, "Are you sure you want to cancel the changes ?", TAsk::kCancel);
}

void CNoteEditor::Delete()
{
    Ask(240, "Are you sure you want to delete the note ?", TAsk::kDelete);
}

void CNoteEditor::AnswerConfirmation(int32_t button)
{
    // Read before DropBox, which resets it to kNone.
    const TAsk ask = m_ask;
    DropBox();
    if (button != kMessageYes)
        return;
    // A yes to either question closes the editor; only the delete question also removes the note.
    // A no has already returned, with the text untouched.
    if (ask == TAsk::kDelete && m_index >= 0) {
        GetUserNotes().Remove(m_list, m_index);
        m_index = -1;
    }
    CloseSelf();
}

// Runs one event through the box and acts on the answer only after the call returns, so the box
// isn't destroyed while its own handler is still running. A box that closes without an answer is
// just dropped. Returning 0 marks the event as taken, which keeps the editor beneath from seeing
// it.
template <class Call>
int CNoteEditor::BoxInput(Call&& call)
{
    m_answer = -1;
    call(*m_box);
    if (m_answer >= 0)
        AnswerConfirmation(m_answer);
    else if (m_box && m_box->IsClosing())
        DropBox();
    return 0;
}

// Offers the event to the confirmation box, then the delete button, then the form; -1 means not
// taken. Without a form the editor sits 20 pixels in, so a press at (50, 70) reaches it as (30,
// 50). The other mouse handlers follow the same order and offset.
int CNoteEditor::MouseDown(int button, int x, int y)
{
    if (m_box)
        return BoxInput([&](CMessagePlate& box) { box.MouseDown(button, x, y); });
    if (m_deleteForm && m_deleteForm->MouseDown(button, x, y) != -1)
        return 0;
    if (m_form)
        return m_form->MouseDown(button, x, y);
    return m_editor->MouseDown(button, x - 20, y - 20);
}

int CNoteEditor::MouseUp(int button, int x, int y)
{
    if (m_box)
        return BoxInput([&](CMessagePlate& box) { box.MouseUp(button, 0, x, y); });
    if (m_deleteForm && m_deleteForm->MouseUp(button, x, y) != -1)
        return 0;
    if (m_form)
        return m_form->MouseUp(button, x, y);
    return m_editor->MouseUp(button, x - 20, y - 20);
}

int CNoteEditor::MouseMove(int x, int y)
{
    if (m_box)
        return BoxInput([&](CMessagePlate& box) { box.MouseMove(x, y); });
    if (m_deleteForm)
        m_deleteForm->MouseMove(x, y);
    if (m_form)
        return m_form->MouseMove(x, y);
    return m_editor->MouseMove(x - 20, y - 20);
}

// Carries key presses, which the box receives as KeyDown; releases come through KeyBindingInput
// and reach it as KeyUp.
int CNoteEditor::HotkeyTest(int virtualKey, int modifiers)
{
    if (m_box)
        return BoxInput([&](CMessagePlate& box) { box.KeyDown(virtualKey, modifiers); });
    if (m_deleteForm && m_deleteForm->HotkeyTest(virtualKey, modifiers) != -1)
        return 0;
    return m_form ? m_form->HotkeyTest(virtualKey, modifiers) : m_editor->HotkeyTest(virtualKey, modifiers);
}

int CNoteEditor::KeyChar(int character, int second)
{
    if (m_box)
        return BoxInput([&](CMessagePlate& box) { box.Char(character, second); });
    if (m_deleteForm && m_deleteForm->KeyChar(character, second) != -1)
        return 0;
    return m_form ? m_form->KeyChar(character, second) : m_editor->KeyChar(character, second);
}

int CNoteEditor::KeyBindingInput(int virtualKey, int modifiers)
{
    if (m_box)
        return BoxInput([&](CMessagePlate& box) { box.KeyUp(virtualKey, modifiers); });
    if (m_deleteForm && m_deleteForm->KeyBindingInput(virtualKey, modifiers) != -1)
        return 0;
    return m_form ? m_form->KeyBindingInput(virtualKey, modifiers) : m_editor->KeyBindingInput(virtualKey, modifiers);
}

void CNoteEditor::DrawToSurface(CBMSurface* surface, int x, int y, int state)
{
    if (!surface || !surface->pixels)
        return;
    surface->FillRect(x, y, x + m_width, y + m_height, kNotePanelColour);
    surface->DrawRect(x, y, x + m_width, y + m_height, kNoteBorderColour);
    if (m_form) {
        // The editor wraps its text into the popup.
        CBMSurface popup = *surface;
        // Narrows a copy of the surface, so the caller's clip is still whole for the delete button
        // drawn below.
        popup.IntersectClip(x, y, x + m_width - 20, y + m_height);
        m_form->DrawToSurface(&popup, x, y, state);
    } else {
        CBMSurface inner = *surface;
        inner.IntersectClip(x + 20, y + 20, x + m_width - 20, y + m_height - 60);
        m_editor->DrawToSurface(&inner, x + 20, y + 20, state);
    }
    if (m_deleteForm)
        m_deleteForm->DrawToSurface(surface, x, y, state);
    // Drawn last so that the question lies on top of the editor.
    DrawConfirmation(m_box.get(), surface, x, y);
}

int CNoteEditor::Refresh()
{
    int changed = m_form ? m_form->Refresh() : m_editor->Refresh();
    if (m_deleteForm)
        changed += m_deleteForm->Refresh();
    return changed;
}

// ---- CNoteViewer

CNoteViewer::CNoteViewer()
{
    m_width = kCluePageWidth;
    m_height = kCluePageHeight;
    // The text item points at m_shownText, which DrawToSurface refills, so the view follows the
    // current note without being rebuilt.
    m_text = std::make_unique<CBMTextViewControl>(new CNoteTextItem(&m_shownText), 0);
    m_text->SetViewSize(kCluePageWidth, kCluePageHeight - 80);
}

CNoteViewer::~CNoteViewer()
{
    // Deleted in the destructor's body, while m_shownText still exists for the text view that the
    // contents form may hold.
    delete m_buttons;
    delete m_contents;
}

void CNoteViewer::LoadForms()
{
    if (!g_BMGui)
        return;
    for (int id = 0; id < 5; ++id)
        g_BMGui->RegisterCallback(id, OnNoteViewerButton, this, id);
    delete m_buttons;
    m_buttons = LoadBmgObject(kClueBookLayout, "NoteViewerButtons", 0);
    g_BMGui->RegisterObject(0, m_text.get());
    delete m_contents;
    m_contents = LoadBmgObject(kClueBookLayout, "NoteViewerContents", 0);
    g_BMGui->RegisterObject(0, nullptr);
    // The form now owns the view and will delete it, so the unique pointer must let go to avoid a
    // second deletion.
    if (FormTook(m_contents, m_text.get(), "note_text_view"))
        m_text.release();
}

// Brings the index back into the list after notes were added or removed elsewhere. The order of
// the tests matters: with no notes the first gives -1 and the second turns it into 0. With 3 notes
// an index of 5 becomes 2.
void CNoteViewer::Clamp()
{
    const int32_t count = GetUserNotes().Count(kClueNotes);
    if (m_current >= count)
        m_current = count - 1;
    if (m_current < 0)
        m_current = 0;
}

void CNoteViewer::Next()
{
    const int32_t count = GetUserNotes().Count(kClueNotes);
    if (m_current < count - 1)
        ++m_current;
    else if (m_wrap)
        m_current = 0;
}

// Goes round to the last note only when wrapping is on and there are notes, so the index never
// becomes -1.
void CNoteViewer::Previous()
{
    const int32_t count = GetUserNotes().Count(kClueNotes);
    if (m_current > 0)
        --m_current;
    else if (m_wrap && count > 0)
        m_current = count - 1;
}

// Index -1 and the missing note tell the editor to create a note, and it offers no delete button.
void CNoteViewer::NewNote()
{
    if (g_ClueBook)
        g_ClueBook->SetPopup(new CNoteEditor(kClueNotes, -1, "", nullptr, false));
}

// Hands the editor the note's index. Offer sends all input to the popup while it is open, so the
// viewer's buttons can't shift the list under that index.
void CNoteViewer::EditNote()
{
    const TUserNote* note = GetUserNotes().Note(kClueNotes, m_current);
    if (!note || !g_ClueBook)
        return;
    g_ClueBook->SetPopup(new CNoteEditor(kClueNotes, m_current, note->text ? note->text->c_str() : "", note, true));
}

void CNoteViewer::DeleteNote()
{
    m_box = MakeConfirmation(200, "Are you sure you want to delete the note ?", &m_answer);
}

void CNoteViewer::AnswerConfirmation(int32_t button)
{
    m_box.reset();
    m_answer = -1;
    if (button == kMessageYes) {
        GetUserNotes().Remove(kClueNotes, m_current);
        // Deleting the last of 3 notes leaves index 2 with 2 notes, which this moves to 1.
        Clamp();
    }
}

template <class Call>
int CNoteViewer::BoxInput(Call&& call)
{
    m_answer = -1;
    call(*m_box);
    if (m_answer >= 0)
        AnswerConfirmation(m_answer);
    else if (m_box && m_box->IsClosing())
        m_box.reset();
    return 0;
}

// The contents are drawn m_contentTop lower than the page, so their y is shifted by the value from
// the last draw. They see the event as well as the buttons, but the buttons' answer is the one
// returned.
int CNoteViewer::MouseDown(int button, int x, int y)
{
    if (m_box)
        return BoxInput([&](CMessagePlate& box) { box.MouseDown(button, x, y); });
    if (m_contents)
        m_contents->MouseDown(button, x, y - m_contentTop);
    return m_buttons ? m_buttons->MouseDown(button, x, y) : -1;
}

int CNoteViewer::MouseUp(int button, int x, int y)
{
    if (m_box)
        return BoxInput([&](CMessagePlate& box) { box.MouseUp(button, 0, x, y); });
    if (m_contents)
        m_contents->MouseUp(button, x, y - m_contentTop);
    return m_buttons ? m_buttons->MouseUp(button, x, y) : -1;
}

int CNoteViewer::MouseMove(int x, int y)
{
    if (m_box)
        return BoxInput([&](CMessagePlate& box) { box.MouseMove(x, y); });
    if (m_contents)
        m_contents->MouseMove(x, y - m_contentTop);
    return m_buttons ? m_buttons->MouseMove(x, y) : -1;
}

void CNoteViewer::DrawToSurface(CBMSurface* surface, int x, int y, int state)
{
    if (!surface || !surface->pixels)
        return;
    // The note editor changes the same list, so the index is checked again before each draw.
    Clamp();
    const TUserNote* note = GetUserNotes().Note(kClueNotes, m_current);
    // Must be set before the view is drawn; the text item notices the difference and splits the
    // lines again.
    m_shownText = note && note->text ? *note->text : std::string();
    m_contentTop = 0;
    if (note) {
        CPreparedString header;
        if (CFont* font = ClueFont(kClueFont)) {
            header.PrepareBitmapText(NoteHeaderText(*note).c_str(), m_width, font);
            ClueDrawPrepared(surface, header, x + m_width / 2, y, kAlignCentre);
        }
        m_contentTop = header.Height() + kNoteHeaderGap;
        if (m_contents)
            m_contents->DrawToSurface(surface, x, y + m_contentTop, state);
        else if (m_text)
            m_text->DrawToSurface(surface, x, y + m_contentTop, state);
    }
    if (m_buttons)
        m_buttons->DrawToSurface(surface, x, y, state);
    DrawConfirmation(m_box.get(), surface, x, y);
}

int CNoteViewer::Refresh()
{
    return (m_buttons ? m_buttons->Refresh() : 0) + (m_contents ? m_contents->Refresh() : 0);
}

// ---- CClueBook

CClueBook::CClueBook(CBMControl* extra) : m_extra(extra) {}

CClueBook::~CClueBook()
{
    m_popup.reset();
    Destroy();
}

// Centres the book and stops at 0, so on a screen narrower than the book the left edge stays
// visible.
int32_t CClueBook::Left() const
{
    return std::max((g_ScreenWidth - kClueBookWidth) / 2, 0);
}

int32_t CClueBook::Top() const
{
    return std::max((g_ScreenHeight - kClueBookHeight) / 2, 0);
}

// The pages are built on first opening and again after each close, since Update destroys them when
// it closes the book.
void CClueBook::Open()
{
    if (!m_built)
        Build();
    m_open = true;
}

// Takes ownership and deletes the popup shown before. A pending close request belonged to that
// one, so it is cleared or the new popup would vanish at the next Update.
void CClueBook::SetPopup(CBMControl* popup)
{
    m_popup.reset(popup);
    m_closePopup = false;
    if (g_BMGui)
        g_BMGui->Tooltip().ClearIfCurrent(nullptr, 1);
}

// Makes the pages, offers them to the book's form by id and keeps those the form doesn't take. The
// surface and the sprite both point into m_pixels, so that buffer must not be resized until
// Destroy has freed the sprite.
void CClueBook::Build()
{
    m_pixels.assign(size_t(kClueBookWidth) * kClueBookHeight, 0);
    const int is565 = g_BMGui && g_BMGui->Surface() ? g_BMGui->Surface()->is565 : 1;
    m_surface.Init(m_pixels.data(), 0, 0, kClueBookWidth, kClueBookHeight, kClueBookWidth * 2, is565);
    m_sprite = MakeRectShapeSprite(m_pixels.data(), kClueBookWidth, kClueBookHeight, 0);
    m_questList = std::make_unique<CQuestList>();
    m_questList->Parse(kQuestListFile);
    CBMControl* pages[6] = {};
    m_questView = new CQuestView(m_questList.get(), &m_questState);
    pages[0] = m_questView;
    auto* text = new CBMTextViewControl(new CBMFileTextItem(kClueBookTextFile), 0);
    text->SetViewSize(kCluePageWidth, kCluePageHeight);
    pages[1] = text;
    m_sources[0] = std::make_unique<CDefeatedEnemiesSource>();
    m_sources[1] = std::make_unique<CVEKSpellInfo>();
    m_sources[2] = std::make_unique<CBuriedItemsSource>();
    const char* const titles[3] = {"Defeated Enemies", "Known Spells", "Buried items"};
    const char* const forms[3] = {"KilledNPCNextPrev", "SpellInfoNextPrev", "BuriedItemsNextPrev"};
    for (int n = 0; n < 3; ++n) {
        // Only the third list, the buried items, reacts to clicks on its entries; the other two
        // are just for reading.
        m_lists[n] = new COracleList(m_sources[n].get(), titles[n], n == 2);
        m_lists[n]->LoadPagingForm(forms[n]);
        pages[2 + n] = m_lists[n];
    }
    m_noteViewer = new CNoteViewer;
    m_noteViewer->LoadForms();
    pages[5] = m_noteViewer;
    if (g_BMGui) {
        for (int id = 0; id < 6; ++id)
            g_BMGui->RegisterObject(id, pages[id]);
        // Registered after the lists and the note viewer have loaded their forms, because they
        // used id 0 for their own buttons.
        g_BMGui->RegisterCallback(0, OnClueBookClose, this, 0);
        m_form.reset(LoadBmgObject(kClueBookLayout, nullptr, 0));
        for (int id = 0; id < 6; ++id)
            g_BMGui->RegisterObject(id, nullptr);
    }
    for (int id = 0; id < 6; ++id)
        if (!FormTook(m_form.get(), pages[id], kCluePageNames[id]))
            m_ownPages.emplace_back(pages[id]);
    m_built = true;
}

void CClueBook::Destroy()
{
    // The pages go with the form or from the book's own list before the
    // sources they read.
    m_form.reset();
    m_ownPages.clear();
    // These were plain pointers to pages that are now deleted. The quest state is left alone, so
    // it survives closing and reopening the book.
    m_questView = nullptr;
    m_noteViewer = nullptr;
    for (COracleList*& list : m_lists)
        list = nullptr;
    for (auto& source : m_sources)
        source.reset();
    m_questList.reset();
    if (m_sprite) {
        // The texture is released while the sprite still exists, and the pixel buffer goes last
        // because the sprite was made over it.
        ReleaseSpriteTexture(m_sprite, 0);
        FreeSprite(&m_sprite);
    }
    m_pixels.clear();
    m_pixels.shrink_to_fit();
    m_built = false;
}

// Carries out the requests that handlers left behind, at a point where none of the book's controls
// is on the call stack. An open popup holds back a request to close the book, which waits until
// the popup is gone. A popup set while the book isn't built makes it build, as the popup is drawn
// into the book's surface.
void CClueBook::Update()
{
    if (m_popup && m_closePopup) {
        m_popup.reset();
        m_closePopup = false;
    }
    if (m_built) {
        if (m_popup) {
            m_popup->Refresh();
        } else if (m_closeRequest) {
            Destroy();
            m_closeRequest = false;
            m_open = false;
        } else {
            if (m_form)
                m_form->Refresh();
            if (m_extra)
                m_extra->Refresh();
        }
    } else if (m_popup) {
        Build();
    }
}

void CClueBook::Draw(VorskedRenderer* renderer)
{
    if (!m_built || m_pixels.empty())
        return;
    // Everything is repainted from back to front on each call: form, extra control, popup,
    // tooltip.
    m_surface.FillRect(0, 0, kClueBookWidth, kClueBookHeight, kClueBookBackground);
    if (m_form)
        m_form->DrawToSurface(&m_surface, 0, 0, kDrawNormal);
    if (m_extra)
        m_extra->DrawToSurface(&m_surface, 0, 0, kDrawNormal);
    if (m_popup)
        m_popup->DrawToSurface(&m_surface, kCluePopupX, kCluePopupY, kDrawNormal);
    if (g_BMGui)
        g_BMGui->Tooltip().DrawToSurface(&m_surface);
    if (renderer && m_sprite) {
        // The pixels have just changed, so the texture made from them earlier is dropped and the
        // renderer has to take the new ones.
        ReleaseSpriteTexture(m_sprite, 0);
        renderer->DrawSprite(m_sprite, Left(), Top(), 0, 0, 0, 0, 0);
    }
}

// Passes an event to the controls with the offset each is drawn at. A popup gets it alone and
// counts as having taken it, whatever it answers. Otherwise the extra control and the form both
// see it, since the call stands before the || and is made even when the first has already taken
// the event.
template <class Each>
bool CClueBook::Offer(Each&& each)
{
    if (m_popup) {
        each(m_popup.get(), kCluePopupX, kCluePopupY);
        return true;
    }
    if (!m_built)
        return false;
    bool taken = false;
    if (m_extra)
        taken = each(m_extra, 0, 0) != -1 || taken;
    if (m_form)
        taken = each(m_form.get(), 0, 0) != -1 || taken;
    return taken;
}

// Screen points become book points, then lose the control's offset: a press at (100, 120) in the
// book reaches the popup as (30, 30).
bool CClueBook::MouseDown(int button, int x, int y)
{
    const int bx = x - Left(), by = y - Top();
    return Offer([&](CBMControl* c, int ox, int oy) { return c->MouseDown(button, bx - ox, by - oy); });
}

bool CClueBook::MouseUp(int button, int x, int y)
{
    const int bx = x - Left(), by = y - Top();
    return Offer([&](CBMControl* c, int ox, int oy) { return c->MouseUp(button, bx - ox, by - oy); });
}

bool CClueBook::MouseMove(int x, int y)
{
    const int bx = x - Left(), by = y - Top();
    return Offer([&](CBMControl* c, int ox, int oy) { return c->MouseMove(bx - ox, by - oy); });
}

// While the book is open a key counts as taken even if no control used it. The other two key
// handlers do the same.
bool CClueBook::KeyDown(int virtualKey, int modifiers)
{
    if (!m_open)
        return false;
    Offer([&](CBMControl* c, int, int) { return c->HotkeyTest(virtualKey, modifiers); });
    return true;
}

bool CClueBook::Char(int character)
{
    if (!m_open)
        return false;
    Offer([&](CBMControl* c, int, int) { return c->KeyChar(character, 0); });
    return true;
}

bool CClueBook::KeyUp(int virtualKey, int modifiers)
{
    if (!m_open)
        return false;
    Offer([&](CBMControl* c, int, int) { return c->KeyBindingInput(virtualKey, modifiers); });
    return true;
}

// The quest state comes first and the notes second, and LoadState reads them in that order. A
// failure in the first part skips the second.
bool CClueBook::SaveState(FILE* file) const
{
    return m_questState.Save(file) && GetUserNotes().Write(file);
}

// The two parts are read in turn, so when the notes fail the quest state has already been loaded.
bool CClueBook::LoadState(FILE* file)
{
    return m_questState.Load(file) && GetUserNotes().Read(file, true);
}

bool ClueBookOpen()
{
    return g_ClueBook && g_ClueBook->IsOpen();
}

// Does nothing when there is no book or it is already open.
void OpenClueBook()
{
    if (g_ClueBook && !g_ClueBook->IsOpen())
        g_ClueBook->Open();
}
