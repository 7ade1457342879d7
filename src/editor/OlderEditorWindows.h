// Three editor windows that no module opens: a form of yes/no choosers and
// number fields over an object's semantics and its type record, a row of
// four tool buttons that report to one owner function, and three buttons
// for whole-world maintenance.
#pragma once

#include "gui/BMControl.h"
#include "plates/EditorWindow.h"

#include <cstdint>
#include <vector>

struct CParentObject;
struct ObjectSemantics;

constexpr int kObjectPropertyControlCount = 102;
constexpr int kObjectPropertyWidth = 500;
constexpr int kObjectPropertyHeight = 400;
constexpr char kObjectPropertyLayout[] = "ObjectPropertyDialog";
constexpr int kEditorToolBoxWidth = 240;
constexpr int kEditorToolBoxHeight = 50;
constexpr char kEditorToolBoxLayout[] = "Editor Tool Box";
constexpr int kGeneralEditCommandsWidth = 312;
constexpr int kGeneralEditCommandsHeight = 248;
constexpr char kGeneralEditCommandsLayout[] = "GeneralEditCommandsDlg";

class CObjectPropertyDialog : public CEditorWindow {
public:
    CObjectPropertyDialog();
    ~CObjectPropertyDialog() override;

    // Either record may be null; the controls show what is given and keep
    // their values for what is not.
    void Show(ObjectSemantics* semantics, CParentObject* object);
    // The controls back into the records shown.
    void Apply();

    static void OnOk(void* data, int id, intptr_t value);
    static void OnClose(void* data, int id, intptr_t value);

private:
    std::vector<CBMControl*> m_widgets;
    // The light chooser's names, as the chooser reads them.
    std::vector<const char*> m_lightNames;
    const char* const* m_lightTable = nullptr;
    int32_t m_lightCount = 0;
    ObjectSemantics* m_semantics = nullptr;
    CParentObject* m_object = nullptr;
};

// Four buttons (callbacks 1 to 4) that call function(data, button, 0).
class CEditorToolBox : public CEditorWindow {
public:
    CEditorToolBox(void* data, TBMCallback function);
    ~CEditorToolBox() override;
};

class CGeneralEditCommandsDlg : public CEditorWindow {
public:
    // The opener's flag is cleared when the window goes (null: none).
    explicit CGeneralEditCommandsDlg(int* open);
    ~CGeneralEditCommandsDlg() override;

    static void OnUpdateMap(void* data, int id, intptr_t value);
    static void OnCompressWorld(void* data, int id, intptr_t value);
    static void OnRefreshItemSemantics(void* data, int id, intptr_t value);
    // Not wired to a button.
    static void OnClose(void* data, int id, intptr_t value);

private:
    int* m_open;
};
