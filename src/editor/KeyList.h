// The key numbers in use ("editor\keylist.bin": int32 count, then the
// numbers in list order), gathered from the door, key, chest and lever
// semantics of the placed objects and of the inventories' items, so that a
// new door, key, chest or lever gets a number no other one has. Door, key,
// chest and lever numbers share one number space.
#pragma once

#include <cstdint>
#include <vector>

constexpr char kKeyListFile[] = "editor\\keylist.bin";

class CKeyList {
public:
    // Loads "editor\keylist.bin".
    CKeyList();

    // Empties the list, then reads the file; false when it is missing or
    // its count does not fit the file (the list then stays empty).
    bool Load(const char* path);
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
    std::vector<int32_t> m_numbers;
};
