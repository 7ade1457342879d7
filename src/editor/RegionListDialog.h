// The region editor's list window: every region of the type being edited,
// with buttons to go to, delete, create and name regions and to close.
#pragma once

#include "plates/EditorWindow.h"

#include <cstdint>

class CBMStringEditControl;
class CEditorListBox;
class CEditorMapView;
class CRegionEditor;

constexpr int kRegionListWidth = 486;
constexpr int kRegionListHeight = 349;
constexpr char kRegionListObject[] = "LocationDialog";
constexpr int kRegionListMaxName = 50;
constexpr int kRegionListNameWidth = 100;

class CRegionListDialog : public CEditorWindow {
public:
    enum : int {
        kListObject = 1,
        kGotoButton = 2,
        kDeleteButton = 3,
        kNewButton = 4,
        kNameButton = 5,
        kCloseButton = 6,
        kNameObject = 7,
    };

    CRegionListDialog(CEditorMapView* view, CRegionEditor* editor);
    ~CRegionListDialog() override;

    void Fill();
    void GotoSelected();
    void DeleteSelected();
    void NewRegion();
    void NameSelected();
    // Enter in the name field.
    void ConfirmName();
    // The editor goes first: the window no longer tells it anything.
    void Detach() { m_editor = nullptr; }

    CEditorListBox* List() const { return m_list; }
    int32_t Naming() const { return m_naming; }
    // The name field's text.
    const char* NameText() const;
    void SetNameText(const char* text);

private:
    static void OnGoto(void* data, int32_t, intptr_t);
    static void OnDelete(void* data, int32_t, intptr_t);
    static void OnNew(void* data, int32_t, intptr_t);
    static void OnName(void* data, int32_t, intptr_t);
    static void OnClose(void* data, int32_t, intptr_t);
    static void OnEnter(void* data, int32_t, intptr_t);
    int32_t SelectedRegion() const;

    CEditorMapView* m_view;
    CRegionEditor* m_editor;
    CEditorListBox* m_list;
    CEditorListBox* m_ownList = nullptr;
    CBMStringEditControl* m_name;
    CBMStringEditControl* m_ownName = nullptr;
    int32_t m_naming = -1;
};
