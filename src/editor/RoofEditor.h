// The roof editor: roof pictures of image list 11 chosen and placed over
// the world, roofs selected, moved, raised, lowered and deleted, a roof's
// picture offset moved, and its split lines drawn; "dat\roofs.txt" loaded
// and saved through the roof manager.
#pragma once

#include "editor/EditorModule.h"

#include <cstdint>
#include <vector>

class CRoof;

constexpr int32_t kRoofEditorCommand = 4012;
constexpr int32_t kRoofSaveCommand = 10001;
constexpr int32_t kRoofLoadCommand = 10002;
constexpr int32_t kRoofImageList = 11;
constexpr char kRoofSaveFailed[] = "Failure saving roofs - changes NOT saved!";
constexpr char kRoofSelectFirst[] = "Please first select the roof to modify";
constexpr char kRoofLoadQuestion[] = "Load roofs and loose changes?";

class CRoofEditor : public CEditorModule {
public:
    enum : int32_t { kNone = 0, kSelectType = 1, kModify = 2, kLines = 3 };

    explicit CRoofEditor(CEditorMapView* view);
    ~CRoofEditor() override;

    int OnCommand(int32_t id) override;
    void OnFrame() override;
    bool OnKey(const EditorKeyRecord& key) override;
    void OnMouse(const EditorMouseRecord& mouse) override;

    // False when the file could not be written (the user is told).
    bool SaveRoofs();
    void LoadRoofs();
    void SetSubMode(int32_t mode);
    void SelectRoofAt(int32_t x, int32_t y);
    void MoveRoof(int32_t dx, int32_t dy);
    void MoveRoofOffset(int32_t dx, int32_t dy);
    void ChangeRoofHeight(int32_t d);
    void AddLine(int32_t x, int32_t y, bool diagonal);
    void RemoveNearestLine(int32_t x, int32_t y);
    void DrawRoofOutline(const CRoof& roof);
    // The current roof type on the selected piece, at the view origin.
    void ShowRoofType();

    int32_t GetSubMode() const { return m_subMode; }
    int32_t GetCurrentRoof() const { return m_currentRoof; }
    void SetCurrentRoof(int32_t n) { m_currentRoof = n; }
    int32_t GetRoofType() const { return m_roofType; }
    int32_t GetRoofTypeCount() const { return m_roofTypeCount; }
    bool IsDragging() const { return m_dragging; }
    const std::vector<int32_t>& HorizontalLines() const { return m_horizontal; }
    const std::vector<int32_t>& DiagonalLines() const { return m_diagonal; }

private:
    // The current roof, or null.
    CRoof* Current() const;
    bool Holds(const CRoof& roof, int32_t x, int32_t y) const;
    void ApplyLines();

    int32_t m_subMode = kNone;
    int32_t m_currentRoof = -1;
    int32_t m_anchorX = 0, m_anchorY = 0;
    bool m_dragging = false;
    int32_t m_roofTypeCount = 0;
    int32_t m_roofType = 0;
    std::vector<int32_t> m_horizontal;
    std::vector<int32_t> m_diagonal;
};

CEditorModule* MakeRoofEditor(CEditorMapView* view);
