// The editor's state bar: a 15-pixel strip across the screen (the layout
// "StateBar" of "editpl.bmg" around the field control) with named text
// fields written printf-style.
#pragma once

#include "editor/EditorMenuWidgets.h"
#include "plates/EditorWindow.h"

#include <memory>

class CStateBar : public CEditorWindow {
public:
    static constexpr int kHeight = 15;
    static constexpr int kFieldObject = 1;
    static constexpr size_t kTextLimit = 1024;

    // Going away calls closing(data, 0, 0).
    CStateBar(TBMCallback closing, void* data);
    ~CStateBar() override;

    void AddField(const char* name, int width);
    // Formats into a 1024-character buffer; longer texts are cut.
    void SetText(const char* name, const char* format, ...) __attribute__((format(printf, 3, 4)));
    CStateBarControl* Fields() const { return m_fields; }

private:
    // Owned by the form; by the bar when the layout took no control.
    CStateBarControl* m_fields;
    std::unique_ptr<CStateBarControl> m_ownFields;
    TBMCallback m_closing;
    void* m_closingData;
};

// The state bar's layout object and the name of its field control.
constexpr char kStateBarObject[] = "StateBar";
constexpr char kStateBarFieldsName[] = "state_fields";
