/*
 * Tells what leaving the editor would lose, and saves it on request. The map is judged by a
 * fingerprint: Start takes one as the saved state, Update takes a new one when the count of game
 * file packs has moved, and Parts and SaveAll compare the present map with it. Cameras and eggs
 * are judged by their own editors, while failed file writes wait in a list with the function that
 * repeats them. Start must run before Update or Parts has any effect.
 */
#include "editor/UnsavedChanges.h"

#include "editor/CameraEditor.h"
#include "editor/ChangePrint.h"
#include "editor/EggEditor.h"
#include "objects/ObjectManager.h"
#include "platform/win32/GamePath.h"
#include "world/CellManager.h"
#include "world/ExternalObjectInfo.h"
#include "world/MapManager.h"
#include "world/World.h"
#include "world/WorldPass.h"

#include <algorithm>
#include <cstdio>

CUnsavedChanges g_UnsavedChanges;

namespace {

constexpr char kMapPart[] = "the map (tiles, objects, marks, cell heights)";
constexpr char kCameraPart[] = "the camera movements";
constexpr char kEggsPart[] = "the eggs";
constexpr int32_t kPrintRecordChunk = 1024;

// A world made of several maps is left out of the comparison and of the saving.
bool MapSavable()
{
    return g_World && !g_MapManager.IsMultiMap();
}

std::string JoinedParts(const std::vector<std::string>& parts)
{
    std::string text;
    for (size_t n = 0; n < parts.size(); ++n)
        text += (n ? ", " : "") + parts[n];
    return text;
}

} // namespace

uint64_t CUnsavedChanges::MapPrint()
{
    if (!MapSavable())
        return 0;
    TChangePrint print;
    // A world file that cannot be opened adds nothing; the other parts still count.
    if (FILE* file = GameFopen(g_MapManager.FileName(kMapWorld), "rb")) {
        std::vector<uint8_t> chunk(1 << 16);
        for (size_t read; (read = std::fread(chunk.data(), 1, chunk.size(), file)) > 0;)
            print.Add(chunk.data(), read);
        std::fclose(file);
    }
    if (g_ObjectManager) {
        const int32_t count = g_ObjectManager->GetExternalCount();
        std::vector<ExternalObjectInfo> records(static_cast<size_t>(kPrintRecordChunk));
        uint8_t bytes[kExternalRecordSize];
        // Records are read in blocks to bound the memory: 2500 records come as 1024, 1024 and 452.
        // A block that cannot be read is passed over.
        for (int32_t first = 0; first < count; first += kPrintRecordChunk) {
            const int32_t n = std::min(kPrintRecordChunk, count - first);
            if (!g_ObjectManager->ReadExternalRecords(first, n, records.data()))
                continue;
            for (int32_t i = 0; i < n; ++i) {
                // The print takes the record's written byte form, so padding or layout of the
                // struct in memory cannot change it.
                WriteExternalRecordBytes(records[size_t(i)], bytes);
                print.Add(bytes, sizeof bytes);
            }
        }
    }
    for (const TOverflowObject& object : g_World->GetOverflowList()) {
        const uint32_t words[3] = {uint32_t(object.tile), object.a, object.b};
        print.Add(words, sizeof words);
    }
    // Heights only: the flags carry the stamps of what the view shows.
    if (g_CellManager)
        for (int32_t i = 0; i < kCellCount; ++i) {
            const CellRecord& cell = g_CellManager->Cell(i);
            const uint8_t heights[2] = {cell.floorHeight, cell.surfaceHeight};
            print.Add(heights, sizeof heights);
        }
    return print.Value();
}

void CUnsavedChanges::Start()
{
    m_started = true;
    m_mapPrint = MapPrint();
    m_packCount = GameFilePackCount();
    m_files.clear();
    RememberSavedCameras();
    RememberSavedEggs();
}

void CUnsavedChanges::Update()
{
    // An unchanged count ends the call here, so the costly MapPrint does not run every frame.
    if (!m_started || GameFilePackCount() == m_packCount)
        return;
    m_packCount = GameFilePackCount();
    m_mapPrint = MapPrint();
}

std::vector<std::string> CUnsavedChanges::Parts()
{
    std::vector<std::string> parts;
    if (!m_started)
        return parts;
    // Catches a save made since the last frame, which would otherwise still be listed as unsaved.
    Update();
    // MapSavable comes first because MapPrint gives 0 without a savable map, and that 0 could pass
    // for a change.
    if (MapSavable() && MapPrint() != m_mapPrint)
        parts.push_back(kMapPart);
    if (CameraMovementsChanged())
        parts.push_back(kCameraPart);
    if (EggsUnsaved())
        parts.push_back(kEggsPart);
    for (const TFailedFile& file : m_files)
        parts.push_back(file.path);
    return parts;
}

bool CUnsavedChanges::SaveAll(std::string* failed)
{
    std::vector<std::string> notSaved;
    Update();
    // The save is the last condition, so it runs only for a changed map, and only its failure puts
    // the map on the list.
    if (MapSavable() && MapPrint() != m_mapPrint && !g_World->CompressWorld())
        notSaved.push_back(kMapPart);
    Update();
    if (CameraMovementsChanged() && !SaveCameraMovements(nullptr))
        notSaved.push_back(kCameraPart);
    if (EggsUnsaved() && !WriteEditorEggs())
        notSaved.push_back(kEggsPart);
    // A copy, because FileWritten erases from m_files during the loop and would break the
    // iteration.
    const std::vector<TFailedFile> files = m_files;
    for (const TFailedFile& file : files) {
        // An entry without a write function cannot be repeated and counts as not saved.
        if (file.write && file.write())
            FileWritten(file.path);
        else
            notSaved.push_back(file.path);
    }
    if (failed) {
        failed->clear();
        for (const std::string& part : notSaved)
            *failed += (failed->empty() ? "" : ", ") + part;
    }
    return notSaved.empty();
}

bool CUnsavedChanges::EggsUnsaved() const
{
    // A failed write of the eggs file is named by the file.
    const std::string eggs = EditorEggsFile();
    // With the eggs file in m_files, Parts names it once, and SaveAll repeats it through the
    // stored function instead of writing the eggs here.
    return EggsChanged() &&
           std::none_of(m_files.begin(), m_files.end(), [&](const TFailedFile& file) { return file.path == eggs; });
}

void CUnsavedChanges::FileFailed(const std::string& path, std::function<bool()> write)
{
    for (TFailedFile& file : m_files)
        if (file.path == path) {
            // The newest writer replaces the older one, so a path appears once however often it
            // fails.
            file.write = std::move(write);
            return;
        }
    m_files.push_back({path, std::move(write)});
}

void CUnsavedChanges::FileWritten(const std::string& path)
{
    std::erase_if(m_files, [&](const TFailedFile& file) { return file.path == path; });
}

std::string UnsavedQuestion(const std::vector<std::string>& parts)
{
    return "Not saved yet: " + JoinedParts(parts) +
           ".\n\nOk saves and leaves the editor. Cancel asks whether to leave without saving.";
}

// Here Ok is the answer that loses the changes, the reverse of UnsavedQuestion.
std::string LeaveUnsavedQuestion(const std::vector<std::string>& parts)
{
    return "Leave WITHOUT saving? Lost will be: " + JoinedParts(parts) +
           ".\n\nOk leaves without saving. Cancel stays in the editor.";
}
