// The object list window: the doors and chests, the keys or the levers of
// the whole map from a world object scan, one row each; Goto moves the map
// view to the chosen one and Edit opens a property dialog on it. The door
// and chest list and the key list are also written to text files.
#pragma once

#include "editor/WorldObjectScan.h"
#include "plates/EditorWindow.h"

#include <cstdint>
#include <memory>

class CEditorListBox;

enum : int32_t {
    kObjectListDoorsAndChests = 1,
    kObjectListKeys = 2,
    kObjectListChildren = 3,
    kObjectListLevers = 4,
};

constexpr char kObjectListLayout[] = "ObjLstWindow";
constexpr int kObjectListWidth = 486;
constexpr int kObjectListHeight = 349;
constexpr char kDoorChestExportFile[] = "editor\\dc_export.txt";
constexpr char kKeyExportFile[] = "editor\\k_export.txt";

class CObjLstWindow : public CEditorWindow {
public:
    static constexpr int kListObject = 1;
    static constexpr int kGotoButton = 1;
    static constexpr int kEditButton = 2;

    // Lists the kind at once; the callback hears (data, -1, window) when
    // the window goes.
    CObjLstWindow(int32_t kind, TBMCallback callback, void* data);
    ~CObjLstWindow() override;

    void ListDoorsAndChests();
    void ListKeys();
    // Children are not listed: the list stays empty.
    void ListChildren() {}
    void ListLevers();
    // The view centred on the chosen entry.
    void GotoEntry();
    // A property dialog on the chosen entry's object, on the editor's layer.
    void EditEntry();

    CEditorListBox* List() const { return m_list; }
    int32_t Selected() const { return m_selected; }
    const CWorldObjectScan& Scan() const { return m_scan; }

private:
    // Fills the list from the scan; the rows go to the export file too when
    // one is named and can be made, after its heading.
    void Fill(CWorldObjectScan::TCollector collector, const char* exportFile, const char* heading);
    static void OnSelect(void* data, int32_t value, const char* text);
    static void OnGoto(void* data, int32_t, intptr_t);
    static void OnEdit(void* data, int32_t, intptr_t);

    CWorldObjectScan m_scan;
    TBMCallback m_callback;
    void* m_data;
    int32_t m_selected = -1;
    CEditorListBox* m_list;
    std::unique_ptr<CEditorListBox> m_ownList;
};
