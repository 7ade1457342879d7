// The editor's window for the properties of one object type and, by the way
// it is opened, of one placed object or one inventory item: the type's
// fixed fields and flags, and the semantics of the type, the object or the
// item. Its content is the layout "PropertyDialog" of "editpl.bmg"; the
// controls go back into the records when the dialog goes to another type,
// saves, copies or closes (Cancel closes without storing).
#pragma once

#include "editor/PropertyTemplates.h"
#include "plates/EditorWindow.h"
#include "world/ParentObject.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class CEditorImageView;
class CEditorListBox;
class CLookupWindow;
class CObjectInstance;
class TInventory;
struct TInventoryItem;

enum class EPropertyMode {
    kParentObject,
    kObjectInstance,
    kInstanceAndParent,
    kInventoryItem,
    kTemporaryInstance,
};

// GUI object ids and callback ids of the layout.
enum : int {
    kPropertyItemClassObject = 5,
    kPropertyImageObject = 6,
    kPropertySaveCallback = 1,
    kPropertyPreviousCallback = 4,
    kPropertyNextCallback = 5,
    kPropertyPickLightCallback = 12,
    kPropertyPickFunctionCallback = 13,
    kPropertyPickParameterCallback = 14,
    kPropertyPickTreasureCallback = 15,
    kPropertyAdoptCallback = 16,
    kPropertyCopyCallback = 18,
    kPropertyPasteCallback = 19,
    kPropertyCancelCallback = 20,
};

constexpr int kPropertyDialogWidth = 638;
constexpr int kPropertyDialogHeight = 378;
// The persist keys of its position: (3, 6, 1, 0).
constexpr int32_t kPropertyDialogWindowId = 6;
constexpr char kPropertyDialogLayout[] = "PropertyDialog";
constexpr char kPropertyTemplatesFile[] = "editor\\prop_tmpl.dat";

class CPropertyDialog : public CEditorWindow, public IPropertyTemplateTarget {
public:
    // An instance, or the type of it (with parent: the dialog works on the
    // type and keeps no instance); without an instance type 0. The dialog
    // keeps where the object stands, not the instance, which the view's
    // window may free while the dialog is open.
    CPropertyDialog(CObjectInstance* instance, TBMCallback close, void* data, bool withParent);
    // One item of an inventory; the dialog releases the inventory when it
    // goes. It keeps the item's entry, type and place, not the item, which
    // a removal or an addition in the inventory may move or free.
    CPropertyDialog(TInventory* inventory, TInventoryItem* item, TBMCallback close, void* data);
    // The object of the tile slot at world (x, y), through a temporary
    // instance.
    CPropertyDialog(int32_t x, int32_t y, int32_t slot, TBMCallback close, void* data);
    // Stores the controls (unless cancelled), calls the close callback with
    // (data, 0, dialog) and remembers the tab shown.
    ~CPropertyDialog() override;

    int HitTest(int x, int y) override;
    int IsDragArea(int x, int y) override;
    int MouseMove(int x, int y) override;
    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int held, int x, int y) override;
    int KeyDown(int virtualKey, int modifiers) override;
    int Char(int character, intptr_t lParam) override;
    int KeyUp(int virtualKey, int modifiers) override;
    void Update(int ticked) override;

    // Up and Down step through the types; Ctrl with a key applies its
    // templates (not for an inventory item).
    int OnKeyDown(int virtualKey, int modifiers);

    // Record into controls, controls into record.
    void LoadRecord();
    void StoreRecord();
    // Stores the controls, then writes every type to "static\objects.000";
    // when the write fails, the types this dialog changed go back to what
    // they were and the controls show them.
    bool SaveParents();
    // The Save button: asks before the master file is rewritten.
    void AskSave();
    // The question's Ok.
    void ConfirmSave();
    // Stores the current type and shows the other one in parent object mode.
    void GoToType(int32_t index);
    void PreviousType();
    void NextType();
    // The type of the number in "object_index" (0 when out of range).
    void JumpToTypedType();
    void Copy();
    void Paste();
    // Closes the dialog without storing its controls; what was stored before
    // (another type shown, Save, the story flag) stays.
    void Cancel();
    // The templates' clear.
    void ClearFields();
    // Shift and Ctrl held: the instance takes the first story object of
    // its external record.
    void AdoptStoryObject(bool shiftAndCtrl);
    // A click on "sb_zandre" with the keys held as given.
    void ClickStoryFlag(bool shiftAndCtrl);
    // The confirmed removal of the story flag.
    void RemoveStoryFlag();
    // A new story object of that name for the instance; false (with the
    // message) when the name is taken.
    bool NameStoryObject(const char* name);
    static bool IsStoryNameFree(int32_t id, const char* name);

    // The value lists of the pick buttons, and the functions whose
    // parameter is picked from a list.
    enum : int32_t {
        kPickBooks = 3,
        kPickLights = 4,
        kPickFunctions = 5,
        kPickTreasures = 19,
        kPickGeneratedBooks = 21,
        kFunctionBook = 10,
        kFunctionGeneratedBook = 30,
    };
    // A pick button of that callback id.
    void OnPickButton(int id);
    // A picked value ticks the remembered check box and goes into the
    // remembered field.
    void TakePickedValue(int32_t value);
    int32_t PickList() const { return m_pickList; }
    CPlate* PickWindow() const { return m_pickWindow; }
    CPlate* NameInput() const { return m_nameInput; }
    const std::string& PickBox() const { return m_pickBox; }

    // Control access; a name the layout lacks is ignored.
    bool IsChecked(const char* name) const;
    void SetChecked(const char* name, bool on);
    // The field's text as a decimal number; -1 without such a control.
    int32_t GetNumber(const char* name) const;
    std::string GetText(const char* name) const;
    void SetNumber(const char* name, int32_t n);
    void SetText(const char* name, const char* text);
    void SetReadOnly(const char* name, bool on);

    bool SetCheckBox(const char* name, bool checked) override;
    bool SetValueText(const char* name, const char* text) override;
    void ClearAllFields() override { ClearFields(); }

    EPropertyMode Mode() const { return m_mode; }
    int32_t Index() const { return m_index; }
    // The edited object's record, -1 without one.
    int32_t ExternalIndex() const { return m_editsObject ? m_object.external : -1; }
    CEditorListBox* ItemClassList() const { return m_itemClasses; }
    CEditorImageView* ImageView() const { return m_image; }
    bool LightChanged() const { return m_lightChanged; }
    bool HasModalChild() const { return m_confirmation != nullptr || m_nameInput != nullptr; }
    CPlate* Confirmation() const { return m_confirmation; }
    const CPropertyTemplates& Templates() const { return m_templates; }

    // The tab shown when the last dialog closed.
    static int32_t RememberedTab();
    static void SetRememberedTab(int32_t tab);
    // The copied properties; null before the first copy.
    static const CParentObject* Clipboard();
    static void ForgetClipboard();

private:
    void Create();
    void SetMode(EPropertyMode mode);
    CParentObject* Record() const;
    bool CanBrowse() const;
    bool EditsInstance() const;
    void ShowImage();

    void LoadStatic(const CParentObject& record);
    void StoreStatic(CParentObject& record);
    void LoadSemantics(const ObjectSemantics& semantics);
    // `storyNames`: a ticked story flag names the story object of the id.
    void StoreSemantics(ObjectSemantics& semantics, bool inventoryItem, bool storyNames);
    void LoadStoryFlag(const ObjectSemantics& semantics);
    void FillItemClasses(int32_t selected);
    // The edited object, live or through a temporary instance made from its
    // tile entry; null when no object of its type and record stands at its
    // place and slot any more.
    CObjectInstance* FindObject();
    // As FindObject, with the message when the object is gone.
    CObjectInstance* FindObjectOrSay();
    // The edited item, found again by its entry, type and place; null when
    // no such item is in the inventory any more.
    TInventoryItem* FindItem();
    // The object's tile entry and external record rewritten from it.
    void WriteInstance(CObjectInstance* object);
    void OpenPickWindow(int32_t listType, const char* box, const char* value);
    void ClosePickWindow();
    void OpenNameInput();
    // Takes an open child off the editor's layer at once.
    static void RemoveChild(CPlate* child);
    static void OnPicked(void* data, int32_t value, CLookupWindow* window);
    static void OnNameInput(void* data, int32_t result, const char* text);

    static void OnButton(void* data, int32_t id, intptr_t value);
    static void OnCheck(intptr_t data, int checked, const char* name);
    static void OnIndexEnter(void* data, int32_t, intptr_t);
    static void OnConfirmRemove(void* data, int32_t button, intptr_t);
    static void OnConfirmSave(void* data, int32_t, intptr_t);
    // Puts up a question whose Ok calls `ok`; false when it could not.
    bool AskQuestion(const char* text, TBMCallback ok);
    static void OnChildGone(void* data, int32_t, intptr_t plate);

    EPropertyMode m_mode = EPropertyMode::kParentObject;
    int32_t m_index = 0;
    // Where the edited object stands (world units), its tile slot, record
    // and type.
    struct TEditedObject {
        int32_t x = 0;
        int32_t y = 0;
        int32_t slot = -1;
        int32_t external = -1;
        int32_t type = -1;
    };
    TEditedObject m_object;
    bool m_editsObject = false;
    std::unique_ptr<CObjectInstance> m_temporary;
    bool m_withParent = false;
    TInventory* m_inventory = nullptr;
    // The edited item: its entry when last found, its type and its place in
    // the inventory panel and slot.
    struct TEditedItem {
        int32_t entry = -1;
        int32_t type = -1;
        int32_t x = 0;
        int32_t y = 0;
        int32_t slot = -1;
    };
    TEditedItem m_item;
    TBMCallback m_close = nullptr;
    void* m_closeData = nullptr;
    CPlate* m_confirmation = nullptr;
    CPlate* m_nameInput = nullptr;
    CPlate* m_pickWindow = nullptr;
    int32_t m_pickList = -1;
    std::string m_pickBox;
    std::string m_pickValue;
    bool m_lightChanged = false;
    bool m_cancelled = false;
    // The types this dialog stored into since they were last written, as
    // they were before.
    std::map<int32_t, CParentObject> m_unsaved;
    CPropertyTemplates m_templates;
    CEditorListBox* m_itemClasses = nullptr;
    CEditorImageView* m_image = nullptr;
    std::unique_ptr<CEditorListBox> m_ownItemClasses;
    std::unique_ptr<CEditorImageView> m_ownImage;
};

// The instance of the tile slot at world (x, y) (bit 31 of the slot: an
// overflow entry) with its external record read and its position relative
// to the view; null when there is no such entry. The caller deletes it.
CObjectInstance* MakeTemporaryInstance(int32_t x, int32_t y, int32_t slot);
