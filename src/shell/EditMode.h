// The older edit mode: edits the world in the game's own view, without the
// editor shell. Objects are placed, picked, attached and given semantics,
// tiles are painted and copied as tile macros ("TileMac.%d"), cell and tile
// heights and flags change, eggs are edited when the configuration allows
// it, regions and locations are drawn, and a whole-map overview moves blocks
// of tiles. The editor frame runs it while the editor flag is set and the
// editor kind is not 2.
#pragma once

#include "world/TileRecord.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CFloorRenderer;
class CLocationList;
class CObjectInstance;
struct TSprite;

// Modes: the image list each shows.
enum : int32_t {
    kEditModeNone = -1,
    kEditModeObjects = 0,
    kEditModeCharacters = 1,
    kEditModeTiles = 2,
    kEditModeInventory = 5,
};

// The image list of the egg picture.
constexpr int32_t kEditModeEggList = 8;
// Bit 0x02 of an instance's flag word: the selected instance's highlight.
constexpr int32_t kInstanceSelected = 0x2;
// Tile macro files "TileMac.1" to "TileMac.12".
constexpr int32_t kMacroFileCount = 12;
// A macro read from a file holds at most this many tiles each way.
constexpr int32_t kMacroMaxSide = 64;
constexpr int32_t kOverviewWidth = kWorldColumns;
constexpr int32_t kOverviewHeight = kWorldRows;

// The overview's two rectangles, in tiles.
struct TOverviewRect {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The egg editor's settings kept across frames.
struct TEggEditSettings {
    int32_t behaviour = -1;
    int32_t parameter = 0;
    int32_t override = -1;
    int32_t movingEgg = -1;
};

class CEditMode {
public:
    CEditMode();
    virtual ~CEditMode();
    CEditMode(const CEditMode&) = delete;
    CEditMode& operator=(const CEditMode&) = delete;

    // --- Per frame, in the editor frame's order ---
    // The overview's keys and picture.
    virtual void Update();
    // The pick rectangle, the keys, the pick and the mouse.
    virtual void HandleInput();
    virtual void DrawStatus();
    virtual void DrawSelection();
    // One step of the moving objects.
    virtual void UpdateObjects();

    // --- View ---
    void SetView(int32_t x, int32_t y);
    // True when the mouse in an edge zone scrolled the view.
    bool EdgeScroll();
    // Screen position and height for a new object of the current picture
    // next to the selected instance; false without one.
    bool GetAttachPosition(int32_t* x, int32_t* y, int32_t* z) const;

    // --- Selections ---
    void SetOwnerInSelection(int32_t npc);
    void MarkSelectionCovered(int32_t flag);

    // --- Keys ---
    void HandleKeys();

    // --- The editor's windows in the edit mode (F2, F3, F4, 'K') ---
    // The NPC chooser: the chosen agent becomes the NPC of the owner keys.
    void ChooseNpc();
    // The tool box: objects or tiles, the overview, the general commands
    // and the file open dialog.
    void OpenToolBox();
    // The general commands window, unless it is open already.
    void OpenGeneralCommands();
    void OpenFileDialog();
    // The object property form over the picked object's semantics and its
    // type record; what OK changed is written back.
    void EditPickedProperties();
    // Whether the picked object's meta object stands complete around it;
    // the answer shows in the status lines.
    void CheckPickedMetaObject();
    const std::string& MetaCheckText() const { return m_metaCheck; }
    // What the last region or location save wrote, or that it failed; shown
    // in the status lines.
    const std::string& SaveNoteText() const { return m_saveNote; }
    void NoteSave(bool saved, const char* what, const char* path);

    // --- Tile macros ---
    void CopyMacro();
    bool LoadMacro(int32_t n);
    bool SaveMacro(int32_t n) const;
    void BuildMacroPicture();
    void FreeMacro();
    // Writes the macro's floors and covers with its top-left tile at the
    // tile (column, row).
    void PasteMacro(int32_t column, int32_t row);

    // --- Overview ---
    // On with a new screen buffer when off, else off with the buffer freed.
    void ToggleOverviewBuffer();
    // The tiles of rectangle 0 to rectangle 1, the sources cleared.
    void MoveMapBlock();
    void BuildOverviewPicture();

    // --- Modes ---
    // The mode's image list made current and its pictures listed; the
    // current picture becomes 0.
    void SetMode(int32_t mode);

    // The selection in world points (start x -1: none; end x -1: only the
    // start).
    void SetSelection(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        m_selStartX = x0;
        m_selStartY = y0;
        m_selEndX = x1;
        m_selEndY = y1;
    }
    void SelectInstance(CObjectInstance* instance);

    int32_t ViewX() const { return m_viewX; }
    int32_t ViewY() const { return m_viewY; }
    int32_t Mode() const { return m_mode; }
    int32_t CurrentPicture() const { return m_currentPicture; }
    void SetCurrentPicture(int32_t picture) { m_currentPicture = picture; }
    int32_t PictureCount() const { return int32_t(m_pictures.size()); }
    int32_t PictureAt(int32_t position) const { return m_pictures[size_t(position)]; }
    int32_t ObjectHeight() const { return m_objectHeight; }
    bool CellAlign() const { return m_cellAlign; }
    int32_t AttachDirection() const { return m_attachDirection; }
    int32_t CursorColumn() const { return m_cursorColumn; }
    int32_t CursorRow() const { return m_cursorRow; }
    void SetCursor(int32_t column, int32_t row)
    {
        m_cursorColumn = column;
        m_cursorRow = row;
    }
    int32_t NpcIndex() const { return m_npcIndex; }
    CObjectInstance* SelectedInstance() const { return m_selected; }
    int32_t PickedObject() const { return m_pickedObject; }
    // Tests and the frame: the pick as the last sort left it.
    void SetPickedObject(int32_t index) { m_pickedObject = index; }
    bool EggEditing() const { return m_eggEditing; }
    int32_t EggClass() const { return m_eggClass; }
    int32_t EggGroup() const { return m_eggGroup; }
    const TEggEditSettings& EggSettings() const { return m_egg; }

    int32_t MacroWidth() const { return m_macroWidth; }
    int32_t MacroHeight() const { return m_macroHeight; }
    const std::vector<TileRecord>& MacroRecords() const { return m_macroRecords; }
    const TSprite* MacroPicture() const { return m_macroPicture; }

    bool OverviewOn() const { return m_overviewOn; }
    bool HasOverviewPicture() const { return !m_overviewPicture.empty(); }
    uint16_t OverviewPixel(int32_t column, int32_t row) const
    {
        return m_overviewPicture.empty() ? 0 : m_overviewPicture[size_t(row) * kOverviewWidth + size_t(column)];
    }
    int32_t OverviewScrollY() const { return m_overviewScrollY; }
    int32_t OverviewRectWidth() const { return m_rectWidth; }
    int32_t OverviewRectHeight() const { return m_rectHeight; }
    int32_t ActiveRect() const { return m_activeRect; }
    const TOverviewRect& OverviewRect(int32_t n) const { return m_rects[n]; }
    void SetOverviewRect(int32_t n, const TOverviewRect& rect) { m_rects[n] = rect; }
    CLocationList* Locations() const { return m_locations.get(); }

protected:
    // The world point under the mouse.
    int32_t MouseWorldX() const;
    int32_t MouseWorldY() const;

private:
    void HandleMouse();
    void ObjectMouse();
    void TileMouse();
    void DragSelection();
    void PlaceHeldObject();
    void AttachNewObject();
    void TakePickedObject(bool keepInWorld);
    void RemovePickedObject();

    bool EggKeys(int key, bool shift, bool ctrl);
    bool ArrowKeys(int key, bool shift);
    bool PictureKeys(int key);
    bool TileKeys(int key, bool shift, bool ctrl);
    bool HeldKeys(int key);
    void CommandKeys(int key, bool shift, bool ctrl);
    void StoryObjectKey(bool shift);
    void EditPickedSemantics();
    void EditParentSemantics();
    void CopyPreviousParent();
    void ChangeParentWord(int32_t delta);
    void ChangeHeightAtMouse(int32_t delta, bool shift, bool ctrl);
    void ToggleCursorTileFlag(uint8_t flag, int set);
    CObjectInstance* PickedInstance() const;
    void RewritePicked(CObjectInstance* instance);
    int32_t EggUnderMouse() const;
    void SaveEggs() const;
    void ApplyEggBehaviour();

    // A picture of a list at screen (x, y); its height. The picture column
    // puts its top right at x and draws sprites only. The picture stays held
    // until the next frame's drawing.
    void DrawPicture(int32_t list, int32_t image, int32_t x, int32_t y, int32_t depth, int32_t* height,
                     bool column = false);
    void ReleaseFramePictures();
    void DrawPictureColumn();
    void DrawRegionLines();
    void DrawEggs();
    void DrawModeLine();
    void DrawAttachPreview();
    void CopyOverviewToScreen();
    void MarkOverviewRect();
    void OverviewKeys(int key);
    void LoadMacroPictures();
    void ReleaseMacroPictures();
    void FreeMetaTables();

    int32_t m_zoneWidth = 16, m_zoneHeight = 16;
    int32_t m_speedX = 0, m_speedY = 0;
    int32_t m_acceleration = 2;
    int32_t m_speedLimit = 64;
    int32_t m_viewX = 0, m_viewY = 0;
    int32_t m_objectHeight = 0;
    bool m_viewPlaced = false;
    int32_t m_cursorColumn = 0, m_cursorRow = 0;
    std::vector<int32_t> m_pictures;
    int32_t m_mode = kEditModeNone;
    int32_t m_currentPicture = 0;
    int32_t m_selStartX = -1, m_selStartY = -1, m_selEndX = -1, m_selEndY = -1;
    // Tile macro: records, picture, size and the image slots of its floors
    // and covers (-1 none).
    std::vector<TileRecord> m_macroRecords;
    TSprite* m_macroPicture = nullptr;
    int32_t m_macroWidth = 0, m_macroHeight = 0;
    std::vector<int32_t> m_macroFloors;
    std::vector<int32_t> m_macroCovers;
    CObjectInstance* m_selected = nullptr;
    int32_t m_attachDirection = 0;
    bool m_cellAlign = false;
    int32_t m_npcIndex = 0;
    bool m_eggEditing = false;
    int32_t m_eggClass = 0;
    int32_t m_eggGroup = -1;
    TEggEditSettings m_egg;
    std::vector<uint16_t> m_overviewPicture;
    bool m_overviewOn = false;
    int32_t m_overviewScrollX = 0, m_overviewScrollY = 0;
    int32_t m_rectWidth = 8, m_rectHeight = 8;
    TOverviewRect m_rects[2];
    int32_t m_activeRect = 0;
    std::vector<uint16_t> m_overviewScreen;
    TSprite* m_overviewSprite = nullptr;
    int32_t m_eggPicture = 0;
    std::unique_ptr<CLocationList> m_locations;
    std::unique_ptr<CFloorRenderer> m_floor;
    // The pictures drawn this frame: held slots and sprites made of tiles.
    std::vector<std::pair<int32_t, int32_t>> m_frameSlots;
    std::vector<TSprite*> m_frameSprites;
    int32_t m_pickedObject = -1;
    int32_t m_pickedAgent = -1;
    bool m_leftWasDown = false;
    // Set while the general commands window is open.
    int m_generalCommandsOpen = 0;
    std::string m_metaCheck;
    std::string m_saveNote;
    // The meta-object tables the meta check made (the editor shell's when
    // it runs).
    bool m_madeMetaTables = false;
};

extern CEditMode* g_EditMode;

// The frame's key (LastKeyPressed) with Shift and Ctrl as held keys: a
// played key holds its modifiers for its frame.
bool EditModeShiftHeld();
bool EditModeCtrlHeld();
// The key is down now: held on the keyboard or the played key of the frame.
bool EditModeKeyHeld(int key);
