// The camera editor: the game's scripted camera movements as paths of
// steps on the map, appended, moved and deleted with the mouse, and the
// camera plate that lists the movements and their steps and edits a step's
// way of travelling, delay, caption and event. "Save movements" writes
// "dat\camera.dat" in a form the game's camera reader takes back whole.
#pragma once

#include "editor/EditorModule.h"
#include "plates/EditorWindow.h"

#include <cstdint>
#include <string>
#include <vector>

class CCameraList;
class CEditorListBox;
class CLookupWindow;
struct TCameraMovement;

enum : int32_t {
    kCameraSaveCommand = 11001,
    kCameraAppendCommand = 11002,
    kCameraDeleteCommand = 11003,
    kCameraMoveCommand = 11004,
    kCameraNewCommand = 11005,
};

enum : int32_t {
    kCameraMoveSteps = 0,
    kCameraAppendSteps = 1,
    kCameraDeleteSteps = 2,
    kCameraNoSubmode = 3,
};

constexpr char kCameraPlateLayout[] = "CameraPlate";
constexpr int kCameraPlateWidth = 486;
constexpr int kCameraPlateHeight = 349;
constexpr int32_t kCameraPickRadius = 10;

// Whether the camera reader takes the text back as one quoted word: not
// empty, no quote, no control character, and short enough for its line.
bool CameraTextWritable(const char* text);
// Writes the movements with their names (category "Cameras") and event
// names ("CameraEvents") through a temporary file. Refuses, writing
// nothing and naming the culprit in *refused, when a name or caption could
// not be read back; false then or when the file cannot be written.
bool WriteCameraFile(const char* path, const std::vector<TCameraMovement>& movements, std::string* refused);
// The text WriteCameraFile writes, unchecked.
std::string CameraFileText(const std::vector<TCameraMovement>& movements);

// The movements as they are now count as saved (the editor's start, a save).
void RememberSavedCameras();
// Whether the movements (with the open plate's fields) differ from the
// file as last read or saved.
bool CameraMovementsChanged();
// Stores the open plate's fields and writes "dat\camera.dat"; *report says
// what was saved, or why nothing was.
bool SaveCameraMovements(std::string* report);

// (data, value, gone): gone non-zero when the plate goes; else the
// movement chosen in its list.
class CCameraPlate : public CEditorWindow {
public:
    static constexpr int kListObject = 1;
    static constexpr int kGotoButton = 5;
    static constexpr int kUnusedButton = 6;
    static constexpr int kEventButton = 10;

    CCameraPlate(TBMCallback callback, void* data);
    // Stores the fields into the step and tells the owner (-1, -1).
    ~CCameraPlate() override;

    void FillList();
    // Steps of a movement went or came on the map: the list is made again
    // and the selection follows its step (none when that step went).
    // deleted is the index of the step that went, -1 when one came.
    void StepsChanged(int32_t movement, int32_t deleted);
    // A list value: the movement in the low 16 bits, the step in the high
    // ones (all set: none).
    void SelectItem(int32_t value);
    void ShowFields();
    void StoreFields();
    // The check box of that name changed.
    void OnCheck(const char* name);
    void GotoStep();
    void OpenEventLookup();
    // The lookup's answer: -1 when it goes.
    void OnEventChosen(int32_t value);

    int32_t SelectedMovement() const { return m_movement; }
    int32_t SelectedStep() const { return m_step; }
    CEditorListBox* List() const { return m_list; }
    // The plate on the screen, null when none is.
    static CCameraPlate* Open() { return s_open; }
    CLookupWindow* EventLookup() const { return m_lookup; }

private:
    static void ListSelected(void* data, int32_t value, const char* text);
    static void CheckChanged(intptr_t data, int checked, const char* name);
    static void GotoPressed(void* data, int32_t, intptr_t);
    static void EventPressed(void* data, int32_t, intptr_t);
    static void LookupAnswered(void* data, int32_t value, CLookupWindow* window);
    void CloseLookup();
    void SetField(const char* name, const char* text);
    const char* Field(const char* name) const;
    void SetBox(const char* name, bool on);
    bool Box(const char* name) const;

    struct TLookupRelay {
        CCameraPlate* plate;
    };

    static CCameraPlate* s_open;

    CEditorListBox* m_list;
    CEditorListBox* m_ownList = nullptr;
    TLookupRelay* m_relay = nullptr;
    int32_t m_movement = -1;
    int32_t m_step = -1;
    CLookupWindow* m_lookup = nullptr;
    TBMCallback m_callback;
    void* m_data;
};

class CCameraEditor : public CEditorModule {
public:
    explicit CCameraEditor(CEditorMapView* view);
    ~CCameraEditor() override;

    int OnCommand(int32_t id) override;
    void OnFrame() override;
    // Space opens or closes the camera plate; every key is taken.
    bool OnKey(const EditorKeyRecord& key) override;
    void OnMouse(const EditorMouseRecord& mouse) override;

    void SetSubmode(int32_t submode);
    // A movement named "camera <count>"; its index.
    int32_t NewMovement();
    void AppendStep(int32_t movement, int32_t x, int32_t y);
    // Clears the selected step.
    void DeleteStep(int32_t movement, int32_t step);
    void MoveStep(int32_t movement, int32_t step, int32_t x, int32_t y);
    // The selected movement's step nearest the world point within the pick
    // radius (the first of equally near ones); -1 when none.
    int32_t PickStep(int32_t x, int32_t y) const;
    // "dat\camera.dat", saying what was saved; false when refused or not
    // written. A file that exists but may not be written is left alone.
    bool SaveCameras();

    int32_t Submode() const { return m_submode; }
    int32_t SelectedMovement() const { return m_movement; }
    int32_t SelectedStep() const { return m_step; }
    CCameraPlate* Plate() const { return m_plate; }
    void SelectMovement(int32_t movement);

private:
    static void PlateEvent(void* data, int32_t value, intptr_t gone);
    void ClosePlate();

    int32_t m_submode = kCameraNoSubmode;
    CCameraPlate* m_plate = nullptr;
    int32_t m_movement = -1;
    int32_t m_step = -1;
    bool m_dragging = false;
};

// The camera list the editor works on: the game's; made empty when the
// game has none.
CCameraList* EditorCameraList();
