// Two general editor windows: the lookup window picks one entry of a list of
// the world's named things and hands its value to the caller's callback;
// the input window asks for one line of text under a prompt. Both live on
// the editor's plate layer until they close; the caller keeps no pointer.
#pragma once

#include "plates/EditorWindow.h"

#include <cstdint>

class CEditorListBox;
class CLookupWindow;

// (data, value, window): the chosen value, then -1 when the window goes.
using TLookupCallback = void (*)(void* data, int32_t value, CLookupWindow* window);
// (data, result, text): 1 with the text when confirmed, 0 when cancelled,
// -1 when the window goes. The text lives in the field: copy it to keep it.
using TInputCallback = void (*)(void* data, int32_t result, const char* text);

// What a lookup window lists.
enum : int32_t {
    kLookupLocations = 1,
    kLookupTraps = 2,
    kLookupBooks = 3,
    kLookupLights = 4,
    kLookupObjectKinds = 5,
    kLookupWallTypes = 6,
    kLookupRegions = 7,
    kLookupCameraEvents = 9,
    kLookupTemplateTypes = 10,
    kLookupAgents = 11,
    kLookupMusicRegions = 12,
    kLookupMonsterRegions = 13,
    kLookupTrapLocations = 14,
    kLookupTreasureRegions = 15,
    kLookupRegionTypes = 16,
    kLookupNpcs = 17,
    kLookupReverbRegions = 18,
    kLookupTreasureTables = 19,
    kLookupStoryObjects = 20,
    kLookupItemLinks = 21,
    kLookupGenerationLocations = 22,
};

constexpr int kLookupWindowWidth = 486;
constexpr int kLookupWindowHeight = 349;
constexpr int kInputWindowWidth = 486;
constexpr int kInputWindowHeight = 100;
constexpr char kLookupWindowObject[] = "LookupWindow";
constexpr char kInputWindowObject[] = "InputWindow";
constexpr char kInputDefaultPrompt[] = "Please specify a name";

// The object kinds a lookup of type 5 lists: name and function kind
// (semantic 17); ends with a null name.
struct TLookupObjectKind {
    const char* name;
    int32_t value;
};
extern const TLookupObjectKind kLookupObjectKindTable[];

// Clears the list and adds the items of the list type, sorted where the
// type asks for it. Unknown types list nothing.
void FillLookupList(CEditorListBox& list, int32_t type);

class CLookupWindow : public CEditorWindow {
public:
    // List object and button callback ids of the layout.
    static constexpr int kListObject = 1;
    static constexpr int kChooseButton = 1;
    static constexpr int kEditButton = 2;
    static constexpr int kAddButton = 3;

    CLookupWindow(int32_t listType, TLookupCallback callback, void* data);
    ~CLookupWindow() override;

    void Fill();
    // Escape closes the window without a choice.
    int KeyDown(int virtualKey, int modifiers) override;
    // The buttons and the name field's Enter.
    void Choose();
    void Edit();
    void Add();
    void Rename();

    // The caller goes before the window: no callback reaches it any more.
    void Detach()
    {
        m_callback = nullptr;
        m_data = nullptr;
    }
    int32_t ListType() const { return m_type; }
    int32_t ChosenValue() const { return m_chosen; }
    CEditorListBox* List() const { return m_list; }

private:
    static void OnSelect(void* data, int32_t value, const char* text);
    static void OnChoose(void* data, int32_t, intptr_t);
    static void OnEdit(void* data, int32_t, intptr_t);
    static void OnAdd(void* data, int32_t, intptr_t);
    static void OnRename(void* data, int32_t, intptr_t);
    void SetField(const char* text);
    const char* FieldText() const;

    // Owned by the form; by the window when the layout took no list.
    CEditorListBox* m_list;
    CEditorListBox* m_ownList = nullptr;
    TLookupCallback m_callback;
    void* m_data;
    int32_t m_type;
    int32_t m_chosen = -1;
};

class CInputWindow : public CEditorWindow {
public:
    static constexpr int kConfirmButton = 1;
    static constexpr int kCancelButton = 2;

    // A null prompt asks "Please specify a name".
    CInputWindow(TInputCallback callback, void* data, const char* prompt);
    ~CInputWindow() override;

    void SetText(const char* text);
    // The caller goes before the window: no callback reaches it any more.
    void Detach()
    {
        m_callback = nullptr;
        m_data = nullptr;
    }
    // Escape cancels.
    int KeyDown(int virtualKey, int modifiers) override;
    void Confirm();
    void Cancel();

private:
    static void OnConfirm(void* data, int32_t, intptr_t);
    static void OnCancel(void* data, int32_t, intptr_t);

    TInputCallback m_callback;
    void* m_data;
};
