// The cube editor: the editor's table of collision-cube boxes,
// "static\imagelists\cubelist.0" (20-byte records: width, height, x offset,
// y offset, depth, no header), shown one record at a time. The table is
// loaded when the module starts and written back, changed or not, when it
// ends.
#pragma once

#include "editor/EditorModule.h"

#include <cstdint>
#include <vector>

constexpr char kCubeListFormat[] = "static\\imagelists\\cubelist.%d";
constexpr int32_t kCubeListNumber = 0;

struct CubeListRecord {
    int32_t width = 0;
    int32_t height = 0;
    int32_t xOffset = 0;
    int32_t yOffset = 0;
    int32_t depth = 0;

    bool operator==(const CubeListRecord&) const = default;
};
constexpr int32_t kCubeListRecordSize = 20;
// No more records than this are read (the file is a small table).
constexpr int32_t kCubeListMaxRecords = 1 << 20;

// The records of a cube list file (a trailing part record is dropped);
// false when it does not open or cannot be read whole.
bool ReadCubeList(const char* path, std::vector<CubeListRecord>* records);
// Through a temporary file; false (the old file kept) on any failure.
bool WriteCubeList(const char* path, const std::vector<CubeListRecord>& records);
// "static\imagelists\cubelist.0".
const char* CubeListPath();

class CCubeEditor : public CEditorModule {
public:
    explicit CCubeEditor(CEditorMapView* view);
    // Writes the table back.
    ~CCubeEditor() override;

    void OnFrame() override;
    // S toggles between the current record's text and the objects; N and
    // P step through the records; keypad plus and minus grow and shrink
    // the current one by 1 each way.
    bool OnKey(const EditorKeyRecord& key) override;
    void OnMouse(const EditorMouseRecord& mouse) override;

    // False when a table is loaded already or the file does not open.
    bool LoadCubeList();
    // Writes the table when loaded, then drops it.
    void SaveCubeList();
    void DrawCube(int32_t n, int32_t x, int32_t y) const;
    void SetCube(int32_t n, int32_t xOffset, int32_t yOffset, int32_t width, int32_t height, int32_t depth);
    void ResizeCube(int16_t dw, int16_t dh, int16_t dd);
    void MoveCube(int16_t dx, int16_t dy);

    int32_t ListIndex() const { return m_listIndex; }
    int32_t ObjectIndex() const { return m_objectIndex; }
    bool ShowsCubeText() const { return m_showCubeText; }
    bool Loaded() const { return m_loaded; }
    const std::vector<CubeListRecord>& Records() const { return m_records; }

private:
    CubeListRecord* Current();

    int32_t m_listIndex = 0;
    int32_t m_objectIndex = 0;
    bool m_showCubeText = true;
    bool m_loaded = false;
    std::vector<CubeListRecord> m_records;
};
