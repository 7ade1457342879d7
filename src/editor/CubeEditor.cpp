/*
 * Keeps a table of cube records in memory while its editor module lives, lets the keys page
 * through and resize them, and draws the selected one each frame. Loading raises m_loaded and
 * saving lowers it, and edits are refused while it is down. Key handling moves m_objectIndex,
 * which resizing, moving and drawing then read, so they act on the same record. The file is read
 * and written field by field in little-endian order, independent of the struct's layout in memory.
 */
#include "editor/CubeEditor.h"

#include "core/ByteOrder.h"
#include "core/ReplacementFile.h"
#include "core/ShellState.h"
#include "editor/CommandBar.h"
#include "editor/EditorMapView.h"
#include "editor/EditorServices.h"
#include "graphics/ScreenText.h"
#include "platform/win32/GamePath.h"

#include <cstdio>

namespace {

constexpr uint8_t kCubeTextKey = 'S';
constexpr uint8_t kCubeNextKey = 'N';
constexpr uint8_t kCubePreviousKey = 'P';
constexpr uint8_t kCubeGrowKey = 0x6B;   // keypad plus
constexpr uint8_t kCubeShrinkKey = 0x6D; // keypad minus
// The texts' line step.
constexpr int32_t kCubeTextStep = 10;

} // namespace

const char* CubeListPath()
{
    // Static so that the returned pointer outlives the call; callers share this one buffer and
    // must not free it.
    static char path[64];
    std::snprintf(path, sizeof path, kCubeListFormat, int(kCubeListNumber));
    return path;
}

bool ReadCubeList(const char* path, std::vector<CubeListRecord>* records)
{
    records->clear();
    FILE* file = GameFopen(path, "rb");
    if (!file)
        return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    ok = ok && size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    const long count = ok ? size / kCubeListRecordSize : 0;
    // A file with too many records fails as a whole before anything is read, rather than being cut
    // to the limit.
    ok = ok && count <= kCubeListMaxRecords;
    for (long i = 0; ok && i < count; ++i) {
        uint8_t bytes[kCubeListRecordSize];
        ok = std::fread(bytes, 1, sizeof bytes, file) == sizeof bytes;
        if (ok)
            records->push_back({GetLE32(bytes), GetLE32(bytes + 4), GetLE32(bytes + 8), GetLE32(bytes + 12),
                                GetLE32(bytes + 16)});
    }
    std::fclose(file);
    // A short read may leave some records behind; dropping them means a failed call hands back an
    // empty list.
    if (!ok)
        records->clear();
    return ok;
}

bool WriteCubeList(const char* path, const std::vector<CubeListRecord>& records)
{
    TReplacementFile file;
    if (!file.Open(path))
        return false;
    for (const CubeListRecord& record : records) {
        // The field order on disk must stay the one ReadCubeList() fills the struct in: depth
        // comes last, after the offsets.
        uint8_t bytes[kCubeListRecordSize];
        PutLE32(bytes, record.width);
        PutLE32(bytes + 4, record.height);
        PutLE32(bytes + 8, record.xOffset);
        PutLE32(bytes + 12, record.yOffset);
        PutLE32(bytes + 16, record.depth);
        if (std::fwrite(bytes, 1, sizeof bytes, file.File()) != sizeof bytes)
            return false;
    }
    return file.Commit();
}

CCubeEditor::CCubeEditor(CEditorMapView* view) : CEditorModule(view)
{
    LoadCubeList();
    if (m_view)
        m_view->SetModeText("cube editing mode");
}

CCubeEditor::~CCubeEditor()
{
    SaveCubeList();
}

bool CCubeEditor::LoadCubeList()
{
    if (m_loaded)
        return false;
    // A failed read leaves m_loaded false, so SaveCubeList() later skips the write and does not
    // replace the file with an empty table.
    m_loaded = ReadCubeList(CubeListPath(), &m_records);
    return m_loaded;
}

void CCubeEditor::SaveCubeList()
{
    if (!m_loaded)
        return;
    WriteCubeList(CubeListPath(), m_records);
    m_records.clear();
    m_loaded = false;
}

CubeListRecord* CCubeEditor::Current()
{
    // The pointer goes straight into m_records, so it holds only until the table is saved or
    // reloaded.
    if (!m_loaded || m_listIndex == -1 || m_objectIndex < 0 || m_objectIndex >= int32_t(m_records.size()))
        return nullptr;
    return &m_records[size_t(m_objectIndex)];
}

void CCubeEditor::DrawCube(int32_t n, int32_t x, int32_t y) const
{
    // An unloaded table is empty, so the range check covers that case too.
    if (!m_view || n < 0 || n >= int32_t(m_records.size()))
        return;
    const CubeListRecord& r = m_records[size_t(n)];
    m_view->DrawCubeShape(x, y, r.width, r.height, r.depth, kViewWhite);
}

void CCubeEditor::SetCube(int32_t n, int32_t xOffset, int32_t yOffset, int32_t width, int32_t height,
                          int32_t depth)
{
    if (!m_loaded || n < 0 || n >= int32_t(m_records.size()))
        return;
    // The parameters put the offsets first, the record puts the sizes first; the braces follow the
    // record.
    const CubeListRecord record{width, height, xOffset, yOffset, depth};
    m_records[size_t(n)] = record;
}

void CCubeEditor::ResizeCube(int16_t dw, int16_t dh, int16_t dd)
{
    CubeListRecord* r = Current();
    if (!r)
        return;
    r->width += dw;
    r->height += dh;
    r->depth += dd;
}

void CCubeEditor::MoveCube(int16_t dx, int16_t dy)
{
    CubeListRecord* r = Current();
    if (!r)
        return;
    r->xOffset += dx;
    r->yOffset += dy;
}

bool CCubeEditor::OnKey(const EditorKeyRecord& key)
{
    if (CEditorModule::OnKey(key))
        return true;
    // Only the press acts. Without this, S would toggle on the press and back again on the
    // release.
    if (!key.down)
        return true;
    const int32_t count = int32_t(m_records.size());
    switch (key.key) {
    case kCubeTextKey: m_showCubeText = !m_showCubeText; break;
    case kCubeNextKey:
        if (count > 0)
            m_objectIndex = (m_objectIndex + 1) % count;
        break;
    case kCubePreviousKey:
        // Adding count first keeps the dividend from going negative: with 5 records, index 0 gives
        // (0 + 5 - 1) % 5 = 4, the last one.
        if (count > 0)
            m_objectIndex = (m_objectIndex + count - 1) % count;
        break;
    case kCubeGrowKey: ResizeCube(1, 1, 1); break;
    case kCubeShrinkKey: ResizeCube(-1, -1, -1); break;
    default: break;
    }
    return true;
}

void CCubeEditor::OnMouse(const EditorMouseRecord& mouse)
{
    CEditorModule::OnMouse(mouse);
}

// The texts stand below the command bar; with the cube text the current
// record's cube has its front-bottom-left corner in the middle of the
// screen and the record's picture (image `object index` of list `list
// index`) its top-left corner the record's offsets from there.
void CCubeEditor::OnFrame()
{
    if (m_view) {
        m_view->DrawFloor();
        m_view->DrawPlates();
        m_view->DrawCursor();
    }
    // One step is taken off because the first text adds it back: a bar ending at 30 gives top 20
    // and texts at 30, 40 and 50.
    const int32_t top = g_CommandBar ? g_CommandBar->Bottom() - kCubeTextStep : 0;
    ScreenPrintfAt(0, top + kCubeTextStep, 0, "Current list index = %d", int(m_listIndex));
    ScreenPrintfAt(0, top + 2 * kCubeTextStep, 0, "Current object index = %d", int(m_objectIndex));
    if (!m_showCubeText) {
        if (m_view)
            m_view->DrawObjects();
        return;
    }
    const CubeListRecord* r = Current();
    if (!r) {
        ScreenPrintfAt(0, top + 3 * kCubeTextStep, 0, "Current cube size: no cube selected!");
        return;
    }
    ScreenPrintfAt(0, top + 3 * kCubeTextStep, 0, "Current cube size: (%d, %d)->(%d, %d, %d)", int(r->xOffset),
                   int(r->yOffset), int(r->width), int(r->height), int(r->depth));
    if (!m_view)
        return;
    const int32_t x = g_ScreenWidth / 2, y = g_ScreenHeight / 2;
    // The offsets are subtracted: on a 640 by 480 screen, offsets (12, 30) put the picture's
    // corner at (308, 210).
    m_view->DrawImageSprite(x - r->xOffset, y - r->yOffset, m_listIndex, m_objectIndex);
    DrawCube(m_objectIndex, x, y);
}
