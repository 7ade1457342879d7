// The property editor: works on object types through the objects on the
// map. Space opens the property dialog on the pointed object's type; R, A
// and W rename it and set its value and weight; C and V copy all
// properties of one type onto another and write the pointed object back;
// a click marks or unmarks its type for export. Commands place a sample of
// every meta object, keep the export list and write the export table and
// the object types.
#pragma once

#include "editor/EditorModule.h"
#include "editor/ObjectTypeFiles.h"
#include "editor/PropertyTemplates.h"

#include <cstdint>

class CInputWindow;
class CPropertyDialog;

enum : int32_t {
    kPropertyGenerateCommand = 17001,
    kPropertyExportCommand = 17002,
    kPropertyReadListCommand = 17003,
    kPropertySaveListCommand = 17004,
    kPropertySaveParentsCommand = 17005,
};

constexpr char kPropertyExportFile[] = "export\\export.txt";
constexpr int32_t kGenerateStartY = 1000;
constexpr int32_t kGenerateRowX = 500;
constexpr int32_t kGenerateGap = 10;

class CPropertyEditor : public CEditorModule {
public:
    explicit CPropertyEditor(CEditorMapView* view);
    // Closes the dialog and the prompt while the module still hears them.
    ~CPropertyEditor() override;

    int OnCommand(int32_t id) override;
    void OnFrame() override;
    bool OnKey(const EditorKeyRecord& key) override;
    void OnMouse(const EditorMouseRecord& mouse) override;

    void GenerateObjects();
    bool ReadExportList();
    bool SaveExportList();
    bool ExportProperties();
    void DrawMarks();
    // The semantics, weight, flags, class and trade priority of one type
    // onto another.
    static void CopyProperties(int32_t from, int32_t to);
    // The instance takes its type's semantics and is written back (its
    // tile entry, then its external info stored and read again).
    static void RefreshInstance(CObjectInstance* instance);

    const CExportList& ExportList() const { return m_exportList; }
    CPropertyDialog* Dialog() const { return m_dialog; }
    CInputWindow* Prompt() const { return m_input; }
    int32_t CopiedType() const { return m_copiedType; }
    const CPropertyTemplates& Templates() const { return m_templates; }

private:
    enum class EPrompt { kName, kValue, kWeight };
    void OpenPrompt(EPrompt kind, const char* prompt, const char* text);
    void ToggleDialog();
    static void DialogClosed(void* data, int32_t, intptr_t);
    static void NameEntered(void* data, int32_t result, const char* text);
    static void ValueEntered(void* data, int32_t result, const char* text);
    static void WeightEntered(void* data, int32_t result, const char* text);
    void ClosePlates();

    CExportList m_exportList;
    CPropertyDialog* m_dialog = nullptr;
    CInputWindow* m_input = nullptr;
    int32_t m_promptType = -1;
    CPropertyTemplates m_templates;
    int32_t m_copiedType = -1;
};
