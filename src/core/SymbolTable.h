// Binary trees of named values (constants, script variables, named images)
// used by the readers of the shared scanner. Names compare without regard to
// letter case; equal names go right.
#pragma once

#include "core/Hook.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <iosfwd>

enum : int32_t {
    kSymFloat = 2,
    kSymImage = 3,
    kSymLong = 4,
};

struct TSymbol {
    TSymbol* left = nullptr;
    TSymbol* right = nullptr;
    char* name = nullptr; // owned (MemAlloc)
    int32_t id = -1;
    int32_t type = kSymFloat;
    union {
        float f;
        int32_t l;
        void* image; // an owned run-length sprite
    } value = {0.0f};
};

TSymbol* SymFind(const char* name, TSymbol* root);
TSymbol* SymInsert(const char* name, TSymbol** root);
float SymGetFloat(const TSymbol* node);
int32_t SymGetLong(const TSymbol* node);
void SymFreeTree(TSymbol** root);
void SymFreeSubtree(TSymbol** root);
// Frees the nodes `drop` picks and returns their number. The others keep
// their memory (pointers to them stay good) and their order.
int32_t SymRemoveIf(TSymbol** root, const std::function<bool(const TSymbol&)>& drop);
// Frees ScannerSymbols.
void SymClear();

// Pre-order, little-endian: 0 for a missing node, else name length (-1 for
// an empty name), name, id, type, value (and for an image its size and file
// form), then the left and the right subtree. Returns 1, or 0 when a write
// fails.
int SymSave(const TSymbol* tree, FILE* file);
// Reads what SymSave wrote into *root (which is freed first). Returns 1, or
// 0 for a short or damaged file, which leaves *root null.
int SymLoad(TSymbol** root, FILE* file);
// Each node in name order: name " == " and its type and value.
void SymDump(const TSymbol* tree, FILE* out = stdout);

// How image nodes reach the sprite format and the render library. The
// graphics library installs these; without them an image is saved with size
// 0, an image read from a file is skipped, and freeing leaves the image alone.
struct TSymImageHooks {
    static constexpr char kHookTable[] = "symbol images";
    // Bytes of the image's file form.
    KEL_HOOK(fileSize, int32_t(const void* image));
    // Writes the file form; false on failure.
    KEL_HOOK(write, bool(FILE* file, const void* image));
    // Reads a file form of `size` bytes; null when damaged.
    KEL_HOOK(read, void*(FILE* file, int32_t size));
    // Drops the image's texture from the render library's cache.
    KEL_HOOK(releaseTexture, void(void* image));
    KEL_HOOK(free, void(void* image));
};
extern TSymImageHooks g_SymImageHooks;

// A node of a script tree of the effect-script compiler; it prints itself.
class TScriptTreeNode {
public:
    virtual ~TScriptTreeNode() = default;
    virtual void Print(std::ostream& out) const = 0;
};

std::ostream& operator<<(std::ostream& out, const TScriptTreeNode& node);
