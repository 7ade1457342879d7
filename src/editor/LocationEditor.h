// Editor module 8: the story, trap and generation locations. A location is
// dragged on the map (snapped to the cell grid unless 'G' turned that off);
// the location list window lists the edited list and goes to, deletes,
// creates and names its locations. Every change is saved at once.
#pragma once

#include "editor/EditorModule.h"
#include "plates/EditorWindow.h"

#include <cstdint>

class CBMStringEditControl;
class CEditorListBox;
class CLocationEditor;
class CLocationList;

enum ELocationEditorCommand : int32_t {
    kLocationCommandList = 16001,
    kLocationCommandNormal = 16002,
    kLocationCommandTraps = 16003,
    kLocationCommandGeneration = 16004,
};

constexpr int32_t kLocationModuleCommand = 4006;
constexpr char kLocationDialogObject[] = "LocationDialog";
constexpr int kLocationDialogWidth = 486;
constexpr int kLocationDialogHeight = 349;
constexpr char kNewLocationName[] = "<new location> ";

// The cell-grid snap of a view point (x, y) under the view origin.
void SnapLocationPoint(int32_t originX, int32_t originY, int32_t& x, int32_t& y);
// Writes the list; when it cannot be written, says so and keeps it among
// the editor's unsaved work (saved again on leaving) rather than losing it.
bool SaveLocationList(CLocationList* list);

class CLocationDialog : public CEditorWindow {
public:
    static constexpr int kListObject = 1;
    static constexpr int kNameObject = 7;
    static constexpr int kGoToButton = 2;
    static constexpr int kDeleteButton = 3;
    static constexpr int kNewButton = 4;
    static constexpr int kNameButton = 5;
    static constexpr int kCloseButton = 6;

    CLocationDialog(CLocationList* list, CEditorMapView* view, CLocationEditor* editor);
    ~CLocationDialog() override;

    void Fill();
    void GoTo();
    void Delete();
    // "New" and "Set name": a name typed into the field first is given at
    // once; with the field empty the naming starts, which Enter ends.
    void New();
    void Name();
    // The name field's Enter.
    void Rename();

    CEditorListBox* List() const { return m_list; }
    CBMStringEditControl* NameField() const { return m_name; }
    int32_t Naming() const { return m_naming; }

private:
    static void OnButton(void* data, int32_t id, intptr_t value);
    static void OnEnter(void* data, int32_t, intptr_t);
    // The selected record when it is named, else -1.
    int32_t SelectedNamed() const;
    bool FieldEmpty() const;
    void SayHowNamingEnds();

    CLocationList* m_locations;
    CEditorMapView* m_view;
    CLocationEditor* m_editor;
    CEditorListBox* m_list;
    CBMStringEditControl* m_name;
    CEditorListBox* m_ownList = nullptr;
    CBMStringEditControl* m_ownName = nullptr;
    int32_t m_naming = -1;
};

class CLocationEditor : public CEditorModule {
public:
    explicit CLocationEditor(CEditorMapView* view);
    ~CLocationEditor() override;

    int OnCommand(int32_t id) override;
    void OnFrame() override;
    bool OnKey(const EditorKeyRecord& key) override;
    void OnMouse(const EditorMouseRecord& mouse) override;

    void SetList(CLocationList* list);
    void ToggleWindow();
    void CloseWindow();
    // The window tells its editor when it goes.
    void WindowGone() { m_window = nullptr; }

    CLocationList* List() const { return m_list; }
    CLocationDialog* Window() const { return m_window; }
    bool Snapping() const { return m_snap; }
    int32_t Dragged() const { return m_dragged; }

private:
    CLocationDialog* m_window = nullptr;
    CLocationList* m_list = nullptr;
    bool m_snap = true;
    int32_t m_dragged = -1;
};

CEditorModule* MakeLocationEditor(CEditorMapView* view);
