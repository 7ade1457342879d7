// The wall editor: walls dragged on the 64-unit grid out of the wall
// elements of the current wall type (the wall builder chooses them, the
// edge rules give the junction pieces at both ends), doors and windows put
// in, elements turned inside or outside or into their variations, removed,
// hung with attachments and torches, a region drawn, and an object type's
// see-through flag toggled.
#pragma once

#include "editor/EditorModule.h"
#include "editor/WallBuilder.h"

#include <cstdint>

class CEditorMapView;
class CObjectInstance;

// Sub-modes of the wall editor.
enum EWallSubMode : int32_t {
    kWallModeNone = 0,
    kWallModeDraw = 1,
    kWallModeSelect = 2,
    kWallModeDoor = 3,
    kWallModeWindow = 4,
    kWallModeAttach = 5,
    kWallModeFinalize = 6,
    kWallModeRegion = 7,
    kWallModeSchematic = 8,
    kWallModeRemove = 9,
    kWallModeInside = 10,
    kWallModeOutside = 11,
    kWallModeVariation = 12,
    kWallModeTorch = 13,
    kWallModeSeeThrough = 14,
};

constexpr int32_t kWallEditorCommand = 4003;
constexpr int32_t kWallGrid = 64;
// Colour of the picked element in draw mode.
constexpr int32_t kWallPickColour = 0x8BEF;
constexpr char kWallSeeThroughQuestion[] = "Toggle see-through of this object type and rewrite static\\objects.000?";

class CWallEditor : public CEditorModule {
public:
    explicit CWallEditor(CEditorMapView* view);
    ~CWallEditor() override;

    void OnFrame() override;
    bool OnKey(const EditorKeyRecord& key) override;
    void OnMouse(const EditorMouseRecord& mouse) override;

    void SetSubMode(int32_t mode);
    // The object under the pointer as the info instance; the picked element
    // too when it belongs to a WALL meta object.
    void PickWallElement();

    // --- Junctions and wall geometry (absolute world points) ---
    void PlaceJunctions(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void PlaceJunction(int32_t x, int32_t y);
    bool HasWallEndAt(int32_t x, int32_t y) const;
    int32_t WallNeighbourMask(int32_t x, int32_t y) const;
    // Window-relative rectangle.
    void DrawWallElementsInRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void DrawWallPreview();

    // --- Element operations ---
    // Attachments first; the pointer becomes null.
    void DeleteWallObject(CObjectInstance*& instance);
    void RemoveAttachmentsOf(const CObjectInstance* instance);
    // The first part of meta object `meta` made where the picked element's
    // cube stands, then the old element removed; null (and the old element
    // kept) when nothing could be made.
    CObjectInstance* ReplaceElement(CObjectInstance*& picked, int32_t meta);
    void RemoveWallElementAt(int32_t x, int32_t y);
    CObjectInstance* FindWallElementAt(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    bool FindPartners(const CObjectInstance* instance);
    static int32_t DirectionCode(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool xRunning);
    void ExtendWall(bool create);
    bool IsDrawing() const { return m_drawing; }
    void GetDragPoints(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) const;
    int32_t Unused() const { return 0; }

    // --- State ---
    int32_t GetSubMode() const { return m_subMode; }
    int32_t GetWallType() const { return m_wallType; }
    void SetWallType(int32_t type) { m_wallType = type; }
    int32_t GetAttachEntry() const { return m_attachEntry; }
    int32_t GetDoor() const { return m_door; }
    bool GetDoorAxis() const { return m_doorAxis; }
    int32_t GetRegion() const { return m_region; }
    bool GetWarning() const { return m_warning != 0; }
    bool GetInside() const { return m_inside; }
    CObjectInstance* GetInfoInstance() const { return m_infoInstance; }
    CObjectInstance* GetPartner(int n) const { return n == 0 ? m_partner1 : m_partner2; }
    const CWallBuilder& Builder() const { return m_builder; }
    int32_t GetWallOriginX() const { return m_wallOriginX; }
    int32_t GetWallOriginY() const { return m_wallOriginY; }
    bool GetWallAxis() const { return m_wallAxis; }

    // Toggles the see-through flag of the type and rewrites
    // "static\objects.000" (through a temporary file); false when it could
    // not be written.
    static bool ToggleSeeThrough(int32_t type);

    // The held instances (picked, info, partners) that are no longer live
    // become none.
    void ForgetGoneInstances();

private:
    void DrawMouse(const EditorMouseRecord& mouse);
    void PlaceDraggedWall();
    void NextDoor();
    void FinishRegion();
    void ElementMouse(const EditorMouseRecord& mouse);
    // Mark or clear the inside mark and store the instance's semantics.
    static void SetInsideMark(CObjectInstance* instance, bool inside);
    // The grid point under the mouse and the same point on the screen.
    int32_t GridX() const;
    int32_t GridY() const;
    int32_t ScreenGridX() const;
    int32_t ScreenGridY() const;

    int32_t m_subMode = kWallModeNone;
    bool m_drawing = false;
    int32_t m_dragStartX = 0, m_dragStartY = 0;
    int32_t m_dragEndX = 0, m_dragEndY = 0;
    CWallBuilder m_builder;
    CObjectInstance* m_partner1 = nullptr;
    CObjectInstance* m_partner2 = nullptr;
    CObjectInstance* m_infoInstance = nullptr;
    int32_t m_infoType = -1;
    int32_t m_region = -2;
    int32_t m_wallOriginX = 0, m_wallOriginY = 0;
    bool m_wallAxis = true;
    // The length asked of the builder by the last preview, and whether it
    // was filled.
    int32_t m_wallLength = 0;
    bool m_filled = true;
    int32_t m_wallType = -1;
    int32_t m_attachEntry = -1;
    bool m_doorAxis = true;
    int32_t m_door = -1;
    int32_t m_warning = 0;
    bool m_inside = false;
};

CEditorModule* MakeWallEditor(CEditorMapView* view);

// The wall-type editor: wall types named, added and removed, the elements
// of the current one walked, re-typed, re-sided and removed. Keyboard only;
// the tables change in memory.
class CWallElementPicker : public CEditorModule {
public:
    enum : int32_t { kSelectType = 0, kNaming = 1, kEditElements = 2, kViewElements = 3 };
    static constexpr size_t kNameLimit = 63;

    explicit CWallElementPicker(CEditorMapView* view);
    ~CWallElementPicker() override;
    // The top of the name prompt's line: above the state bar, which would
    // hide it.
    static int32_t NamePromptY();

    void OnFrame() override;
    bool OnKey(const EditorKeyRecord& key) override;
    // A left click picks the object under the pointer: its type becomes
    // the picture-list object, whose meta object A adds as an element.
    void OnMouse(const EditorMouseRecord& mouse) override;

    void SetMode(int32_t mode);
    int32_t GetMode() const { return m_mode; }
    int32_t GetWallType() const { return m_wallType; }
    void SetWallType(int32_t type) { m_wallType = type; }
    int32_t GetElement() const { return m_element; }
    void SetElement(int32_t element) { m_element = element; }
    int32_t GetPictureObject() const { return m_pictureObject; }
    void SetPictureObject(int32_t type) { m_pictureObject = type; }
    const char* GetName() const { return m_name; }

private:
    void ElementKey(int key);
    void StepElement(int direction);

    int32_t m_mode = kSelectType;
    char m_name[kNameLimit + 1] = {};
    int32_t m_wallType = -1;
    int32_t m_pictureObject = -1;
    int32_t m_element = -1;
};

CEditorModule* MakeWallElementPicker(CEditorMapView* view);
