// The forest editor: captures templates of scenery from the map into the
// template store, places single templates at the mouse, and fills a target
// polygon with random, non-overlapping templates of one type (the layout),
// whose objects and floors it then puts into the world.
#pragma once

#include "editor/EditorModule.h"
#include "world/EditorPolygon.h"

#include <cstdint>
#include <memory>
#include <vector>

class CLookupWindow;
class CTemplateStore;

constexpr int32_t kForestModuleCommand = 4014;
constexpr char kForestViewKey[] = "FOREST_EDIT";
constexpr char kForestModeText[] = "forest template mode";
constexpr int32_t kForestStepAttempts = 50;

enum : int32_t {
    kForestNoSubmode = 0,
    kForestMovePolygon = 1,
    kForestAddVertex = 2,
    kForestDeleteVertex = 3,
    kForestMoveVertex = 4,
    kForestInsertVertex = 5,
    kForestPickTerrain = 6,
    kForestPlaceSingle = 7,
    kForestGenerate = 8,
    kForestPlaceWithTiles = 9,
};

// One placed template of a layout.
struct TemplateInstance {
    CEditorPolygon outline;
    int32_t templateIndex = 0;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
};

// The layout's tests: outlines that share any point overlap; the target
// holds an outline that lies inside or on it.
bool TemplateOutlinesOverlap(const CEditorPolygon& a, const CEditorPolygon& b);
bool TargetHoldsOutline(const CEditorPolygon& target, const CEditorPolygon& outline);

class CForestGenerator {
public:
    explicit CForestGenerator(CTemplateStore& store);

    void SetTarget(const CEditorPolygon& polygon);
    void Start(int32_t type);
    // Places candidates until one overlaps; nothing without a type of the
    // store with templates or with a target box of no width or height.
    void Step(int32_t attempts);
    int32_t GetRatio() const;
    void Draw(int32_t originX, int32_t originY) const;
    void Reset();
    int32_t GetInstanceCount() const { return int32_t(m_instances.size()); }
    const TemplateInstance& GetInstance(int32_t n) const { return *m_instances[size_t(n)]; }
    int32_t GetType() const { return m_type; }
    const CEditorPolygon& GetTarget() const { return m_target; }
    int64_t GetCoveredArea() const { return m_coveredArea; }

    void PlaceObjects() const;
    void PaintBaseFloor();
    void PaintTemplateFloor() const;

    // The layout's random numbers, 0 to 32767; the same seed gives the same
    // layout.
    void SetSeed(uint32_t seed) { m_seed = seed; }
    int32_t NextRandom();

private:
    void Compact();
    bool OverlapsAny(const CEditorPolygon& outline, const TemplateInstance* except) const;
    // The layout's type while it still names templates of the store.
    bool HasTemplates() const;

    CTemplateStore& m_store;
    CEditorPolygon m_target;
    int64_t m_targetArea = 0;
    int64_t m_coveredArea = 0;
    int32_t m_type = -1;
    int32_t m_boxMinX = 0;
    int32_t m_boxMinY = 0;
    int32_t m_boxMaxX = 0;
    int32_t m_boxMaxY = 0;
    std::vector<std::unique_ptr<TemplateInstance>> m_instances;
    std::unique_ptr<TemplateInstance> m_pending;
    uint32_t m_seed = 1;
};

class CForestEditor : public CEditorModule {
public:
    explicit CForestEditor(CEditorMapView* view);
    ~CForestEditor() override;

    int OnCommand(int32_t id) override;
    void OnFrame() override;
    bool OnKey(const EditorKeyRecord& key) override;
    void OnMouse(const EditorMouseRecord& mouse) override;

    void SetSubmode(int32_t submode);
    void AddToTemplateList();
    static void OnTypeChosen(void* module, int32_t index, CLookupWindow* window);

    int32_t GetSubmode() const { return m_submode; }
    int32_t GetSelectedType() const { return m_selectedType; }
    int32_t GetSelectedTemplate() const { return m_selectedTemplate; }
    int32_t GetSelectedVertex() const { return m_selectedVertex; }
    bool IsDragging() const { return m_dragging; }
    CEditorPolygon& Polygon() { return m_polygon; }
    CForestGenerator& Generator() { return m_generator; }
    CLookupWindow* TypeWindow() const { return m_typeWindow; }
    // Where the selected template lands for the mouse at world (wx, wy).
    void GetPlacementAnchor(int32_t wx, int32_t wy, int32_t* ax, int32_t* ay);

private:
    bool HasSelectedType() const;
    bool HasSelectedTemplate() const;
    void CloseTypeWindow();
    void ToggleTypeWindow();
    void PlaceSelected(int32_t wx, int32_t wy, bool withTiles);
    void StepTemplate(int32_t delta);
    void StepType(int32_t delta);
    void DrawPreview(int32_t wx, int32_t wy);

    int32_t m_submode = kForestNoSubmode;
    CEditorPolygon m_polygon;
    bool m_dragging = false;
    int32_t m_anchorX = 0;
    int32_t m_anchorY = 0;
    int32_t m_selectedVertex = -1;
    int32_t m_selectedType = -1;
    int32_t m_selectedTemplate = -1;
    CLookupWindow* m_typeWindow = nullptr;
    CForestGenerator m_generator;
};

CEditorModule* MakeForestEditor(CEditorMapView* view);
