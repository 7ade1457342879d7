// The key numbers in use ("editor\keylist.bin": int32 count, then the
// numbers in list order), gathered from the door, key, chest and lever
// semantics of the placed objects and of the inventories' items, so that a
// new door, key, chest or lever gets a number no other one has. Door, key,
// chest and lever numbers share one number space.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr char kKeyListFile[] = "editor\\keylist.bin";

class CKeyList {
public:
    // Loads "editor\keylist.bin".
    CKeyList();

    // Empties the list, then reads the file; false when it is missing or
    // holds no count (the list then stays empty). A file shorter than its
    // count gives the numbers it holds, with a message naming it.
    bool Load(const char* path);
    // The list as the world has it: the file loaded whole and not older
    // than the map's object files, else generated (and saved). True when
    // the list then matches the world.
    bool BringUpToDate();
    // Whether the list was brought up to date or generated and saved.
    bool IsCurrent() const { return m_current; }
    // False when the file cannot be made or written whole (the old one kept).
    bool Save(const char* path) const;
    // The numbers of the map's external-info file (in multi-map mode of the
    // five map files) and of the inventories, then saved; a collection that
    // fails saves nothing. False then.
    bool Generate();
    // Appends the door, key, chest and lever numbers (in that order per
    // record) of the file's used records; false with the message when the
    // file cannot be opened, its size is no whole number of records or a
    // record cannot be read.
    bool CollectFromFile(const char* path);
    // The same of every item of every inventory of the loaded lists.
    void CollectFromInventories();
    // The lowest positive number above the run of used numbers from the
    // start, added to the list and saved.
    int32_t NextFreeNumber();

    const std::vector<int32_t>& Numbers() const { return m_numbers; }

private:
    // Whether one of the map's object files was written after the file.
    static bool OlderThanObjects(const char* path);

    std::vector<int32_t> m_numbers;
    // The file the list was read from whole; empty when none.
    std::string m_source;
    bool m_current = false;
};
