// The clue book: the older full-screen book of quests and clues, a text
// page, three picture lists (defeated enemies, known spells, buried items)
// and the clue-book notes with their viewer and editor. Made by the loading
// order and built on demand; its layout is "cluebook.bmg". The automap's
// bar opens it; while it is open the main loop runs its frame.
#pragma once

#include "gui/BMControl.h"
#include "gui/BMSurface.h"
#include "menus/QuestList.h"
#include "menus/SpellInfo.h"
#include "menus/UserNotes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBMStringEditControl;
class CBMTextViewControl;
class CMessagePlate;
class CNoteViewer;
class CPreparedString;
class VorskedRenderer;
struct TSprite;

constexpr const char* kClueBookLayout = "cluebook.bmg";
constexpr const char* kClueBookTextFile = "chattest.txt";
constexpr int32_t kClueBookWidth = 640;
constexpr int32_t kClueBookHeight = 480;
// The note editor's author of every note it saves.
constexpr const char* kNoteEditorAuthor = "Arvid Lindt";

// The local date the note editor stamps: year, month 0-11, day.
using TNoteToday = void (*)(int32_t* year, int32_t* month, int32_t* day);
// Null: the system's local date. Returns the previous one.
TNoteToday SetNoteToday(TNoteToday today);

// A paged list of items with a picture and lines each, drawn into surfaces.
class COracleList : public CBMControl {
public:
    // The source stays the caller's; the title is copied.
    COracleList(CClueBookSource* source, const char* title, bool clickSelection);
    ~COracleList() override;

    // The paging form, loaded from the layout (callbacks 0 and 1).
    void LoadPagingForm(const char* name);
    void NextPage();
    void PreviousPage();

    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int x, int y) override;
    int MouseMove(int x, int y) override;
    void Draw(VorskedRenderer*, int, int, int*, int, int) override {}
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int Refresh() override;
    int HitTest(int, int) override { return 1; }

    int32_t FirstShown() const { return m_first; }
    int32_t NextPageFirst() const { return m_nextFirst; }
    int32_t Hovered() const { return m_hovered; }
    int32_t Selected() const { return m_selected; }
    CBMControl* PagingForm() const { return m_paging; }

    static constexpr int32_t kIndent = 40;
    static constexpr int32_t kTitleSpacing = 20;
    static constexpr int32_t kItemSpacing = 20;

private:
    struct TItemVisual {
        TClueBookVisual normal;
        TClueBookVisual highlight;
        int32_t normalHandle = -1;
        int32_t highlightHandle = -1;
    };
    void ReloadVisuals();
    void ReleaseVisuals();
    // The item laid out at `top` of a surface `width` wide: its height;
    // draws it when `surface` is given.
    int32_t LayOutItem(CBMSurface* surface, int32_t item, int32_t x, int32_t top, int32_t width);
    // The first item of the page after the one starting at `first`.
    int32_t PageAfter(int32_t first, int32_t height);

    CClueBookSource* m_source;
    std::string m_title;
    std::vector<TItemVisual> m_visuals;
    int32_t m_frame = 0;
    int32_t m_mouseX = -10000;
    int32_t m_mouseY = -10000;
    int32_t m_pressed = -1;
    int32_t m_hovered = -1;
    int32_t m_selected = -1;
    int32_t m_first = 0;
    int32_t m_nextFirst = 0;
    bool m_clickSelection;
    CBMControl* m_paging = nullptr;
    // The item rectangles of the last drawing: top and height.
    std::vector<std::pair<int32_t, int32_t>> m_placed;
    int32_t m_placedFirst = 0;
};

// The editor of one note of a user-notes list, as the book's popup.
class CNoteEditor : public CBMControl {
public:
    // `index` -1 for a new note; `note` (may be null) gives the position,
    // map, shown value and key of the note saved.
    CNoteEditor(int32_t list, int32_t index, const char* text, const TUserNote* note, bool allowDelete);
    ~CNoteEditor() override;

    void Save();
    void Cancel();
    void Delete();
    // The string editor's text.
    const char* Text() const;
    CBMStringEditControl* Editor() const { return m_editor; }
    CMessagePlate* Confirmation() const { return m_box.get(); }
    // Answers the open confirmation box (0 yes, 1 no), as its buttons do.
    void AnswerConfirmation(int32_t button);

    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int x, int y) override;
    int MouseMove(int x, int y) override;
    int HotkeyTest(int virtualKey, int modifiers) override;
    int KeyChar(int character, int second) override;
    int KeyBindingInput(int virtualKey, int modifiers) override;
    void Draw(VorskedRenderer*, int, int, int*, int, int) override {}
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int Refresh() override;
    int HitTest(int, int) override { return 1; }

private:
    enum class TAsk { kNone, kCancel, kDelete };
    void Ask(int32_t width, const char* text, TAsk ask);
    template <class Call>
    int BoxInput(Call&& call);
    void CloseSelf();
    void DropBox();

    int32_t m_list;
    int32_t m_index;
    TUserNote m_template;
    std::string m_original;
    CBMStringEditControl* m_editor = nullptr;
    // The editor when no form took it.
    std::unique_ptr<CBMStringEditControl> m_ownEditor;
    CBMControl* m_form = nullptr;
    CBMControl* m_deleteForm = nullptr;
    std::unique_ptr<CMessagePlate> m_box;
    TAsk m_ask = TAsk::kNone;
    int32_t m_answer = -1;
};

// The clue-book notes (list 2) one at a time, with their buttons.
class CNoteViewer : public CBMControl {
public:
    CNoteViewer();
    ~CNoteViewer() override;

    void LoadForms();
    void Next();
    void Previous();
    void NewNote();
    void EditNote();
    void DeleteNote();
    int32_t Current() const { return m_current; }
    CMessagePlate* Confirmation() const { return m_box.get(); }
    void AnswerConfirmation(int32_t button);

    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int x, int y) override;
    int MouseMove(int x, int y) override;
    void Draw(VorskedRenderer*, int, int, int*, int, int) override {}
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int Refresh() override;
    int HitTest(int, int) override { return 1; }

    bool m_wrap = false;

private:
    void Clamp();
    template <class Call>
    int BoxInput(Call&& call);

    int32_t m_current = 0;
    int32_t m_answer = -1;
    int32_t m_contentTop = 0;
    std::unique_ptr<CBMTextViewControl> m_text;
    std::string m_shownText;
    CBMControl* m_buttons = nullptr;
    CBMControl* m_contents = nullptr;
    std::unique_ptr<CMessagePlate> m_box;
};

class CClueBook {
public:
    // The extra control (may be null) stays the caller's.
    explicit CClueBook(CBMControl* extra = nullptr);
    virtual ~CClueBook();
    CClueBook(const CClueBook&) = delete;
    CClueBook& operator=(const CClueBook&) = delete;

    // Builds the pages and shows the book; a close request hides it.
    virtual void Open();
    bool IsOpen() const { return m_open; }
    void SetOpen(bool open) { m_open = open; }

    virtual void Update();
    // Into the book's buffer, then onto the screen centred.
    virtual void Draw(VorskedRenderer* renderer);
    // Screen coordinates; button 0 left, 1 right. True when taken.
    virtual bool MouseDown(int button, int x, int y);
    virtual bool MouseUp(int button, int x, int y);
    virtual bool MouseMove(int x, int y);
    bool KeyDown(int virtualKey, int modifiers);
    bool Char(int character);
    bool KeyUp(int virtualKey, int modifiers);

    void SetPopup(CBMControl* popup);
    void RequestClosePopup() { m_closePopup = true; }
    void RequestClose() { m_closeRequest = true; }
    virtual void Build();
    void Destroy();

    // The quest state, then the user notes.
    bool SaveState(FILE* file) const;
    bool LoadState(FILE* file);

    bool IsBuilt() const { return m_built; }
    CBMControl* Popup() const { return m_popup.get(); }
    CBMControl* Form() const { return m_form.get(); }
    CQuestState& QuestState() { return m_questState; }
    CQuestList* QuestList() const { return m_questList.get(); }
    CNoteViewer* NoteViewer() const { return m_noteViewer; }
    COracleList* PictureList(int n) const { return m_lists[n]; }
    CQuestView* QuestView() const { return m_questView; }
    const std::vector<uint16_t>& Pixels() const { return m_pixels; }
    // Where the book stands on the screen.
    int32_t Left() const;
    int32_t Top() const;

private:
    template <class Each>
    bool Offer(Each&& each);

    CBMControl* m_extra;
    bool m_open = false;
    bool m_built = false;
    bool m_closeRequest = false;
    bool m_closePopup = false;
    std::unique_ptr<CBMControl> m_form;
    std::vector<uint16_t> m_pixels;
    CBMSurface m_surface;
    TSprite* m_sprite = nullptr;
    std::unique_ptr<CQuestList> m_questList;
    CQuestState m_questState;
    std::unique_ptr<CClueBookSource> m_sources[3];
    // The pages; those the form did not take stay here.
    std::vector<std::unique_ptr<CBMControl>> m_ownPages;
    CQuestView* m_questView = nullptr;
    COracleList* m_lists[3] = {};
    CNoteViewer* m_noteViewer = nullptr;
    std::unique_ptr<CBMControl> m_popup;
};

extern CClueBook* g_ClueBook;
// The book exists and is open.
bool ClueBookOpen();
// The automap's entry: opens the book when it exists.
void OpenClueBook();
