// The world editor's top object: its own mouse, the map view with the
// command bar and the state bar, the active editing module and the running
// world capture. The editor frame runs it once per pass of the main loop;
// the window procedure hands it the mouse messages.
#pragma once

#include "editor/EditorModule.h"
#include "gui/BMControl.h"
#include "platform/win32/WinUser.h"

#include <cstdint>
#include <memory>
#include <string>

class CEditorMapView;
class CEditorMouse;

// Module ids: 0 none, 1 to 19 the editing modules.
constexpr int32_t kEditorModuleNone = 0;
constexpr int32_t kEditorModuleCount = 19;
constexpr int32_t kEditorModuleRoofs = 11;
constexpr char kNoModuleText[] = "no editing module selected!";

// The view key, the command and the keypad key of a module; a null `make`
// for a module not built yet (selecting it selects none).
struct TEditorModuleRow {
    int32_t id;
    const char* viewKey;
    int32_t command;  // -1 none
    int32_t command2; // a second command, -1 none
    int32_t keypad;   // -1 none
    CEditorModule* (*make)(CEditorMapView* view);
};
// Ids 1 to 19 in order.
extern const TEditorModuleRow kEditorModules[kEditorModuleCount];
const TEditorModuleRow* FindEditorModuleRow(int32_t id);
// The module a command of 4001-4019 selects; 0 for none.
int32_t EditorModuleOfCommand(int32_t command);

// The scaled image lists the shell makes when missing.
class CImageManager;
extern CImageManager* g_ScaledImageManager;

// The whole-world tile capture's tiles.
constexpr int32_t kTileCaptureStep = 0x800;
constexpr int32_t kTileCaptureSize = 3072;
constexpr int32_t kTileCaptureLastX = 0x7400;
constexpr int32_t kTileCaptureLastY = 0xF400;

class CEditorShell {
public:
    // Makes the editor's mouse on the main window, the view, the shared rule
    // tables that are missing, reads "editor\editor.dat", adds the state bar
    // and the command bar to the editor's plate layer and starts with the
    // plain module.
    CEditorShell();
    virtual ~CEditorShell();
    CEditorShell(const CEditorShell&) = delete;
    CEditorShell& operator=(const CEditorShell&) = delete;

    // --- The editor frame ---
    // The frame's mouse and key into the plates, the command bar and the
    // module; then the mouse's state becomes the previous frame's.
    virtual void UpdateInput();
    virtual void OnFrame();
    // Objects moving to a target height, or the capture's next strip.
    virtual void UpdateCapture();
    virtual void ClearMouseEvents();
    virtual LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);
    virtual int32_t GetViewX() const;
    virtual int32_t GetViewY() const;
    void SaveMouseState();

    // --- Inside the editor ---
    void SetModule(int32_t id);
    // The command bar's commands; the module selection here, the rest of
    // the shell's own commands, then the active module.
    void OnCommand(int32_t id);
    // The command bar's callback with the shell as data.
    static void CommandCallback(void* data, int32_t command, intptr_t value);
    bool SetViewOrigin(int32_t x, int32_t y);
    int32_t GetModuleId() const { return m_moduleId; }
    CEditorModule* GetModule() const { return m_module.get(); }
    CEditorMouse* Mouse() const { return m_mouse.get(); }
    CEditorMapView* View() const;
    bool RightDrag() const { return m_rightDrag; }
    int32_t TileCaptureX() const { return m_tileCaptureX; }
    int32_t TileCaptureY() const { return m_tileCaptureY; }
    // Starts the whole-world tile capture at its first tile.
    void StartTileCapture();
    // Whether the editor may end now. With unsaved parts it asks first,
    // naming them (Ok saves and ends; Cancel asks whether to end without
    // saving), and says no until an answer lets it end.
    bool MayClose();
    // The exit question's answer: the editor ends at the next close.
    void AllowClose();
    // A question of the way out; while one is open no close asks again.
    void AskCloseQuestion(const std::string& text, TBMCallback ok, TBMCallback cancel);
    // File, Save: the map, then the camera movements when they changed.
    void SaveWork();
    // A capture into `file` is about to move the view: where the view is
    // now is where it goes back to when the capture (or the whole-world
    // series) ends, and the file is what its end message names.
    void CaptureStarting(const char* file);
    // The input records of the last frame.
    const EditorMouseRecord& MouseRecord() const { return m_mouseRecord; }
    const EditorKeyRecord& KeyRecord() const { return m_keyRecord; }

protected:
    // For frame doubles: nothing is made.
    struct TBare {};
    explicit CEditorShell(TBare);

    void OnMouse();
    void OnKey();
    // Starts the next tile of the whole-world capture, or ends it.
    void NextCaptureTile();
    // The noted capture ended, by itself or stopped (Escape): the view goes
    // back and a message says what was written.
    void CaptureEnded(bool stopped, bool written);
    // Escape: the running capture and the rest of the series are dropped.
    void StopCapture();
    // The shell's own commands (EditorShellCommands.cpp): false for an id
    // that is not one of them.
    bool RunShellCommand(int32_t id);
    // "Select Map..." items of a multi-map world.
    void AddMapItems();
    // Compares the object-cube record with the cubes and reports changes.
    void RunCubeCheck();
    // Takes the editor's windows that no module owns off its layer.
    static void CloseOrphanWindows();

    std::unique_ptr<CEditorMouse> m_mouse;
    int32_t m_mouseX = 0;
    int32_t m_mouseY = 0;
    int32_t m_previousMouseX = 0;
    int32_t m_previousMouseY = 0;
    int32_t m_moduleId = kEditorModuleNone;
    std::unique_ptr<CEditorModule> m_module;
    bool m_rightDrag = false;
    int32_t m_tileCaptureX = -1;
    int32_t m_tileCaptureY = -1;
    // The capture noted by CaptureStarting.
    bool m_captureNoted = false;
    int32_t m_captureReturnX = 0;
    int32_t m_captureReturnY = 0;
    std::string m_captureFile;
    std::string m_firstTileFile;
    int32_t m_tileFailures = 0;

    // Input state kept between frames.
    EditorMouseRecord m_mouseRecord;
    EditorKeyRecord m_keyRecord;
    bool m_leftState = false;
    bool m_beganOverPlate = false;
    bool m_rightDragFlag = false;
    // Questions of the way out on the screen; an answer let the editor end.
    int32_t m_closeQuestions = 0;
    bool m_closeAllowed = false;
    int32_t m_dragAnchorX = 0;
    int32_t m_dragAnchorY = 0;
};

// The one shell while the editor runs, else null.
extern CEditorShell* g_EditorShell;
