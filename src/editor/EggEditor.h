// Editor module 9: where monsters come from. Manual eggs are placed and
// deleted one by one or by rectangle and marked as boss monsters; boss
// points are set; the monster generator fills a monster region with eggs
// and clears them again; the monster region window edits a region's
// generator values and groups. "Save Eggs" writes the eggs, the generator
// file and the generation points.
#pragma once

#include "editor/EditorModule.h"
#include "plates/EditorWindow.h"

#include <cstdint>
#include <vector>

class CEditorListBox;
class CLookupWindow;
class CMonsterRegion;
class CMRegionWindow;

constexpr int32_t kEggModuleCommand = 4007;
constexpr int32_t kEggPickLimit = 15;
constexpr int32_t kBossPointRadius = 10;

enum EEggSubmode : int32_t {
    kEggNone = 0,
    kEggDeleteSingle = 1,
    kEggSelectMultiple = 2,
    kEggSelectRegion = 3,
    kEggBossPoints = 4,
    kEggAddManual = 5,
    kEggMarkBoss = 6,
};

enum EEggCommand : int32_t {
    kEggCmdSave = 22001,
    kEggCmdBossPoints = 22002,
    kEggCmdUpdate = 22003,
    kEggCmdRegionMenu = 22100,
    kEggCmdSelectRegion = 22101,
    kEggCmdGenerate = 22102,
    kEggCmdRegenerate = 22103,
    kEggCmdClearGenerated = 22104,
    kEggCmdRegionProperties = 22105,
    kEggCmdRegionStats = 22106,
    kEggCmdWorldStats = 22107,
    kEggCmdManualMenu = 22200,
    kEggCmdSelectMultiple = 22201,
    kEggCmdDeleteSelected = 22202,
    kEggCmdDeleteSingle = 22203,
    kEggCmdAddManual = 22204,
    kEggCmdMarkBoss = 22205,
};

// A 16-bit colour of 8-bit parts, each cut to the bits its field holds
// (5-6-5 with the configuration's 565 setting, else 5-5-5).
int32_t MakeColour16(int32_t red, int32_t green, int32_t blue);

// The egg of the map nearest to the point within `limit` (the last of
// equally near ones), -1 when none.
int32_t FindNearestEgg(int32_t x, int32_t y, int32_t map, int32_t limit);

// The eggs file the editor writes: "global\eggs.000" with several maps,
// else "dat\eggs.000".
const char* EditorEggsFile();
// The eggs as they are now count as saved (the editor's start, a save).
void RememberSavedEggs();
// Whether the eggs differ from what was last remembered as saved.
bool EggsChanged();
// Writes the eggs file; they count as saved when it was written.
bool WriteEditorEggs();

class CEggEditor : public CEditorModule {
public:
    explicit CEggEditor(CEditorMapView* view);
    ~CEggEditor() override;

    int OnCommand(int32_t id) override;
    void OnFrame() override;
    bool OnKey(const EditorKeyRecord& key) override;
    void OnMouse(const EditorMouseRecord& mouse) override;

    void SetSubmode(int32_t submode);
    void SaveEggs();
    void GenerateRegion(bool regenerate);
    void OpenRegionWindow();
    void CloseWindows();
    void DeleteEggsInRect();
    void SelectMonsterRegionAt(int32_t x, int32_t y);
    void PickBossPoint(int32_t x, int32_t y);
    void DrawEggCounts() const;

    int32_t Submode() const { return m_submode; }
    int32_t SelectedRegion() const { return m_region; }
    void SetSelectedRegion(int32_t region) { m_region = region; }
    int32_t EggUnderCursor() const { return m_egg; }
    int32_t BossPoint() const { return m_bossPoint; }
    int32_t ChosenClass() const { return m_class; }
    void SetChosenClass(int32_t classIndex) { m_class = classIndex; }
    CMRegionWindow* RegionWindow() const { return m_regionWindow; }
    CLookupWindow* ClassLookup() const { return m_classLookup; }
    void SetRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    {
        m_rect[0] = x1;
        m_rect[1] = y1;
        m_rect[2] = x2;
        m_rect[3] = y2;
    }

private:
    static void OnRegionWindowEnd(void* data, int32_t result);
    static void OnClassChosen(void* data, int32_t value, CLookupWindow* window);
    void ToggleClassLookup();

    int32_t m_submode = kEggNone;
    int32_t m_region = -1;
    int32_t m_egg = -1;
    int32_t m_bossPoint = -1;
    int32_t m_class = -1;
    CMRegionWindow* m_regionWindow = nullptr;
    CLookupWindow* m_classLookup = nullptr;
    int32_t m_rect[4] = {-1, -1, -1, -1};
};

CEditorModule* MakeEggEditor(CEditorMapView* view);

// (data, result): 1 after OK, 0 after Cancel, -1 when the window goes.
using TMRegionCallback = void (*)(void* data, int32_t result);

// The generator values and groups of one monster region.
class CMRegionWindow : public CEditorWindow {
public:
    enum : int {
        kOkButton = 1,
        kCancelButton = 2,
        kOthersObject = 1,
        kMembersObject = 2,
    };

    CMRegionWindow(TMRegionCallback callback, void* data, int32_t region);
    ~CMRegionWindow() override;

    // Checks and stores the four values and the region's groups; a value
    // that fails its check is told and keeps the window open. True when
    // stored (the window then closes).
    bool Ok();
    void Cancel();
    // Moves the group between the lists.
    void MoveToMembers(int32_t group);
    void MoveToOthers(int32_t group);
    void Detach()
    {
        m_callback = nullptr;
        m_data = nullptr;
    }

    CEditorListBox* Others() const { return m_others; }
    CEditorListBox* Members() const { return m_members; }
    // The field of that name's text; set for tests and the recorded input.
    void SetField(const char* name, const char* text);

private:
    static void OnOk(void* data, int32_t, intptr_t);
    static void OnCancel(void* data, int32_t, intptr_t);
    static void OnOtherChosen(void* data, int32_t value, const char* text);
    static void OnMemberChosen(void* data, int32_t value, const char* text);
    CMonsterRegion* Record() const;

    TMRegionCallback m_callback;
    void* m_data;
    int32_t m_region;
    CEditorListBox* m_others;
    CEditorListBox* m_members;
    CEditorListBox* m_ownOthers = nullptr;
    CEditorListBox* m_ownMembers = nullptr;
};

constexpr int kMRegionWindowWidth = 586;
constexpr int kMRegionWindowHeight = 340;
constexpr char kMRegionWindowObject[] = "MRegionWindow";
