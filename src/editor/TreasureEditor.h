// Editor module 16: marks single objects as treasure holders. Objects that
// hold treasure (semantic 2) show red, those that could (they have an
// inventory, semantic 30) green; a click marks one, a Ctrl-click unmarks.
#pragma once

#include "editor/EditorModule.h"

constexpr int32_t kTreasureModuleCommand = 4017;

class CTreasureEditor : public CEditorModule {
public:
    explicit CTreasureEditor(CEditorMapView* view);
    ~CTreasureEditor() override;

    void OnFrame() override;
    bool OnKey(const EditorKeyRecord& key) override;
    void OnMouse(const EditorMouseRecord& mouse) override;
};

CEditorModule* MakeTreasureEditor(CEditorMapView* view);
