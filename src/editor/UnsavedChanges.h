// What the world builder would lose by leaving the editor now: the map
// (tiles, objects with their owner and treasure marks, cell heights) when it
// differs from what the game file last took, the camera movements and the
// eggs when they differ from their files, and every file whose writer
// failed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CUnsavedChanges {
public:
    // The map and the camera movements as they are count as saved.
    void Start();
    // Once a frame: a game file written since (by any save) takes the map
    // as it is now.
    void Update();
    // The unsaved parts, named for the builder, in a fixed order.
    std::vector<std::string> Parts();
    // Saves every unsaved part; false with *failed naming what was not
    // written (the rest is saved).
    bool SaveAll(std::string* failed);

    // A file whose writer failed stays unsaved, named by its path, until
    // `write` (run again by SaveAll) or another write of it succeeds.
    void FileFailed(const std::string& path, std::function<bool()> write);
    void FileWritten(const std::string& path);

    // What the map is compared by: the world file, the object records, the
    // overflow objects and the cell heights. 0 without a single-map world.
    static uint64_t MapPrint();

private:
    // The eggs differ from the file, and no failed write names it already.
    bool EggsUnsaved() const;

    struct TFailedFile {
        std::string path;
        std::function<bool()> write;
    };

    bool m_started = false;
    uint64_t m_mapPrint = 0;
    int32_t m_packCount = 0;
    std::vector<TFailedFile> m_files;
};

extern CUnsavedChanges g_UnsavedChanges;

// The question asked before the editor ends with unsaved parts (Ok saves),
// and the one its Cancel leads to (Ok leaves without saving).
std::string UnsavedQuestion(const std::vector<std::string>& parts);
std::string LeaveUnsavedQuestion(const std::vector<std::string>& parts);
