// Writes an item links file ("itemstat\itemlink.dat") in the lines the item
// link manager reads: "set link item" and "set link charm".
#pragma once

#include <cstdint>
#include <cstdio>

class CItemLinkWriter {
public:
    // Creates (or empties) the file at the game path.
    explicit CItemLinkWriter(const char* path);
    ~CItemLinkWriter();
    CItemLinkWriter(const CItemLinkWriter&) = delete;
    CItemLinkWriter& operator=(const CItemLinkWriter&) = delete;

    bool IsOpen() const { return m_file != nullptr; }
    // An item class: its id and the name of its item prototype.
    void Item(const char* prototype, int32_t id);
    void Charm(const char* charm, int32_t id);
    // False when any line could not be written.
    bool Close();

private:
    FILE* m_file;
    bool m_ok;
};
