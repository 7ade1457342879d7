// Editor module 15: places and removes the bird flocks of the current map
// and writes the bird file after every change. Page Up and Page Down choose
// the kind a click adds; Ctrl-click removes the nearest flock.
#pragma once

#include "editor/EditorModule.h"

#include <cstdint>

constexpr int32_t kBirdModuleCommand = 4016;
constexpr int32_t kBirdPickRadius = 10;

// The flock of the current map nearest to the world point by truncated
// Euclidean distance, below `radius`; -1 none (the first of equally near).
int32_t FindBirdNear(int32_t worldX, int32_t worldY, int32_t radius);

class CBirdEditor : public CEditorModule {
public:
    explicit CBirdEditor(CEditorMapView* view);
    ~CBirdEditor() override;

    void OnFrame() override;
    bool OnKey(const EditorKeyRecord& key) override;
    void OnMouse(const EditorMouseRecord& mouse) override;

    int32_t Kind() const { return m_kind; }
    // The flock under the cursor at the last frame, -1 none.
    int32_t Hovered() const { return m_hovered; }

private:
    // The flocks into the bird file; a failure is said and kept unsaved.
    void SaveBirds();

    int32_t m_kind = -1;
    int32_t m_hovered = -1;
};

CEditorModule* MakeBirdEditor(CEditorMapView* view);
