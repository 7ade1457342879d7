// How the text readers reach pack archives: open a pack, open one of its
// entries in text mode and read it line by line. The pack reader supplies
// these functions; until it does, no pack can be opened.
#pragma once

struct TPackTextAccess {
    // An open pack, or null when it cannot be read.
    void* (*openPack)(const char* path);
    void (*closePack)(void* pack);
    // An open entry of the pack ("rt" or "rb"), or null when it is missing.
    void* (*openEntry)(void* pack, const char* name, const char* mode);
    void (*closeEntry)(void* pack, void* entry);
    // fgets over the entry: the buffer, or null at its end.
    char* (*gets)(char* buffer, int size, void* entry);
};

// Null removes the access; the table is copied.
void SetPackTextAccess(const TPackTextAccess* access);
// Null while no pack reader is installed.
const TPackTextAccess* GetPackTextAccess();
