/*
 * Stores named values in unbalanced binary search trees ordered by strcasecmp, and finds, prunes,
 * saves, loads and prints them. A smaller name goes left and any other goes right; lookup depends
 * on that order, and loading takes it over from the file as it stands. Whole-tree walks keep their
 * own stack instead of recursing, because names inserted in sorted order make a tree as deep as
 * its node count. Saving and loading must push children in the same order, or subtrees would land
 * in the wrong place.
 */
#include "core/SymbolTable.h"
#include "core/ByteOrder.h"
#include "core/Memory.h"
#include "core/Scanner.h"

#include <strings.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <vector>

namespace {

// Name length 0 stands for a missing node, so a node whose name is empty
// stores this length instead.
constexpr int32_t kEmptyNameLength = -1;


char* CopyName(const char* name, size_t length)
{
    char* copy = static_cast<char*>(MEM_ALLOC(length + 1));
    std::memcpy(copy, name, length);
    copy[length] = 0;
    return copy;
}

// Ignores the child links, so a caller must have saved or relinked the children first. The texture
// is dropped before the image itself, since that hook still gets the image's pointer.
void FreeNode(TSymbol* node)
{
    if (node->type == kSymImage && node->value.image) {
        g_SymImageHooks.releaseTexture(node->value.image);
        g_SymImageHooks.free(node->value.image);
    }
    MemFree(node->name);
    delete node;
}

// Bytes from the position to the end of the file, or -1 when unknown.
int64_t RemainingBytes(FILE* file)
{
    long position = std::ftell(file);
    if (position < 0)
        return -1;
    // fstat answers for a regular file without moving the position; anything else is measured by
    // seeking to the end and back.
    struct stat info {};
    if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode))
        return int64_t(info.st_size) - position;
    if (std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    long end = std::ftell(file);
    std::fseek(file, position, SEEK_SET);
    return end < 0 ? -1 : int64_t(end) - position;
}

bool WriteNode(const TSymbol* node, FILE* file)
{
    // A float named "ab" takes 18 bytes: the length 2, the two letters, then id, type and value of
    // 4 bytes each.
    size_t length = std::strlen(node->name);
    if (!WriteLE32(file, length ? int32_t(length) : kEmptyNameLength) ||
        std::fwrite(node->name, 1, length, file) != length)
        return false;
    if (!WriteLE32(file, node->id) || !WriteLE32(file, node->type))
        return false;
    if (node->type != kSymImage) {
        int32_t bits = 0;
        // The raw 32 bits are copied, so floats and longs share one path here and in ReadNode.
        std::memcpy(&bits, &node->value, sizeof bits);
        return WriteLE32(file, bits);
    }
    // The value slot of an image holds a pointer in memory; on disk it is 0.
    if (!WriteLE32(file, 0))
        return false;
    bool canWrite = node->value.image && g_SymImageHooks.fileSize && g_SymImageHooks.write;
    int32_t size = canWrite ? g_SymImageHooks.fileSize(node->value.image) : 0;
    if (!WriteLE32(file, size))
        return false;
    return size == 0 || g_SymImageHooks.write(file, node->value.image);
}

// Reads one node after its name length; null for a damaged record.
TSymbol* ReadNode(FILE* file, int32_t length)
{
    int64_t left = RemainingBytes(file);
    // The 12 bytes are id, type and value. Checking them and the name before allocating keeps a
    // damaged length from asking for a huge buffer; the sum is 64-bit, so it cannot overflow.
    if (length < 0 || left < 0 || int64_t(length) + 12 > left)
        return nullptr;
    std::vector<char> name(size_t(length) + 1, 0);
    if (length && std::fread(name.data(), 1, size_t(length), file) != size_t(length))
        return nullptr;
    int32_t id = 0, type = 0, bits = 0;
    if (!ReadLE32(file, id) || !ReadLE32(file, type) || !ReadLE32(file, bits))
        return nullptr;
    auto* node = new TSymbol;
    node->name = CopyName(name.data(), size_t(length));
    node->id = id;
    node->type = type;
    if (type != kSymImage) {
        std::memcpy(&node->value, &bits, sizeof bits);
        return node;
    }
    node->value.image = nullptr;
    int32_t size = 0;
    // Measured before the size field is read, so it still counts that field's 4 bytes: with 104
    // bytes left, the largest size accepted is 100.
    int64_t rest = RemainingBytes(file);
    if (!ReadLE32(file, size) || size < 0 || rest < 4 || int64_t(size) > rest - 4) {
        FreeNode(node);
        return nullptr;
    }
    if (size == 0)
        return node;
    if (g_SymImageHooks.read) {
        node->value.image = g_SymImageHooks.read(file, size);
        if (!node->value.image) {
            FreeNode(node);
            return nullptr;
        }
    } else if (std::fseek(file, size, SEEK_CUR) != 0) {
        FreeNode(node);
        return nullptr;
    }
    return node;
}

} // namespace

TSymImageHooks g_SymImageHooks;

TSymbol* SymFind(const char* name, TSymbol* root)
{
    if (!name)
        return nullptr;
    while (root) {
        int order = strcasecmp(name, root->name);
        if (order == 0)
            return root;
        root = order < 0 ? root->left : root->right;
    }
    return nullptr;
}

// Walks links instead of nodes, so an empty tree and a free child are filled by the same
// assignment. It does not look for an existing name: a caller that wants one entry per name has to
// call SymFind first. The new node starts as float 0 with id -1.
TSymbol* SymInsert(const char* name, TSymbol** root)
{
    if (!name)
        name = "";
    TSymbol** slot = root;
    while (*slot)
        slot = strcasecmp(name, (*slot)->name) < 0 ? &(*slot)->left : &(*slot)->right;
    auto* node = new TSymbol;
    node->name = CopyName(name, std::strlen(name));
    *slot = node;
    return node;
}

float SymGetFloat(const TSymbol* node)
{
    if (!node)
        return 0.0f;
    if (node->type == kSymFloat)
        return node->value.f;
    if (node->type == kSymLong)
        return float(node->value.l);
    return 0.0f;
}

int32_t SymGetLong(const TSymbol* node)
{
    if (!node)
        return 0;
    if (node->type == kSymLong)
        return node->value.l;
    if (node->type != kSymFloat)
        return 0;
    // A positive fraction has to reach about .55 to round up: 2.5 becomes 2.95 and is cut to 2,
    // while 2.6 becomes 3.05 and gives 3.
    float rounded = node->value.f + 0.45f;
    if (std::isnan(rounded))
        return 0;
    // Casting NaN or an out-of-range float to an integer is undefined, so both are handled before
    // the cast. As a float this limit is 2147483648.
    if (rounded >= 2147483647.0f)
        return INT32_MAX;
    if (rounded <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(rounded);
}

void SymFreeTree(TSymbol** root)
{
    if (!root)
        return;
    std::vector<TSymbol*> pending;
    if (*root)
        pending.push_back(*root);
    *root = nullptr;
    while (!pending.empty()) {
        TSymbol* node = pending.back();
        pending.pop_back();
        if (node->left)
            pending.push_back(node->left);
        if (node->right)
            pending.push_back(node->right);
        FreeNode(node);
    }
}

// Given a parent's link such as &node->left, cuts that branch off and leaves the link null.
void SymFreeSubtree(TSymbol** root)
{
    SymFreeTree(root);
}

int32_t SymRemoveIf(TSymbol** root, const std::function<bool(const TSymbol&)>& drop)
{
    if (!root)
        return 0;
    // Children before their parent: a node with two children is replaced
    // by the least of its right subtree, which has been kept by then.
    struct TVisit {
        TSymbol** slot;
        bool childrenDone;
    };
    std::vector<TVisit> pending{{root, false}};
    int32_t removed = 0;
    while (!pending.empty()) {
        const TVisit visit = pending.back();
        pending.pop_back();
        TSymbol* node = *visit.slot;
        if (!node)
            continue;
        // The first visit puts the slot back beneath its children, left on top, so both subtrees
        // are finished before the node is judged. The slots still waiting are the root's or lie in
        // ancestors, which are not freed yet, so their addresses stay good.
        if (!visit.childrenDone) {
            pending.push_back({visit.slot, true});
            pending.push_back({&node->right, false});
            pending.push_back({&node->left, false});
            continue;
        }
        if (!drop(*node))
            continue;
        if (!node->left) {
            *visit.slot = node->right;
        } else if (!node->right) {
            *visit.slot = node->left;
        } else {
            // Dropping 5 with right child 8, whose left child is 6 with right child 7: 6 takes the
            // place of 5, and 7 takes the old place of 6.
            TSymbol** least = &node->right;
            while ((*least)->left)
                least = &(*least)->left;
            TSymbol* successor = *least;
            *least = successor->right;
            // The successor has left its old link by now. When it was the node's own right child,
            // that link is node->right, so the next line picks up the successor's right subtree
            // instead of making the successor point to itself.
            successor->left = node->left;
            successor->right = node->right;
            *visit.slot = successor;
        }
        FreeNode(node);
        ++removed;
    }
    return removed;
}

void SymClear()
{
    SymFreeTree(&ScannerSymbols);
}

int SymSave(const TSymbol* tree, FILE* file)
{
    if (!file)
        return 0;
    // A null child is pushed too and writes a 0, so a single node is its record followed by two
    // zeros, and an empty tree is one 0.
    std::vector<const TSymbol*> pending{tree};
    while (!pending.empty()) {
        const TSymbol* node = pending.back();
        pending.pop_back();
        if (!node) {
            if (!WriteLE32(file, 0))
                return 0;
            continue;
        }
        if (!WriteNode(node, file))
            return 0;
        pending.push_back(node->right);
        pending.push_back(node->left);
    }
    return 1;
}

int SymLoad(TSymbol** root, FILE* file)
{
    if (!root)
        return 0;
    SymFreeTree(root);
    if (!file)
        return 0;
    // Holds the links still to be filled. A node is linked in before its children are read, so
    // freeing the root after a failure reaches everything loaded so far.
    std::vector<TSymbol**> slots{root};
    while (!slots.empty()) {
        TSymbol** slot = slots.back();
        slots.pop_back();
        int32_t length = 0;
        if (!ReadLE32(file, length)) {
            SymFreeTree(root);
            return 0;
        }
        if (length == 0)
            continue;
        TSymbol* node = ReadNode(file, length == kEmptyNameLength ? 0 : length);
        if (!node) {
            SymFreeTree(root);
            return 0;
        }
        *slot = node;
        slots.push_back(&node->right);
        slots.push_back(&node->left);
    }
    return 1;
}

void SymDump(const TSymbol* tree, FILE* out)
{
    if (!out)
        return;
    std::vector<const TSymbol*> pending;
    const TSymbol* node = tree;
    while (node || !pending.empty()) {
        while (node) {
            pending.push_back(node);
            node = node->left;
        }
        node = pending.back();
        pending.pop_back();
        std::fprintf(out, "%s == ", node->name);
        if (node->type == kSymFloat)
            std::fprintf(out, "(float) %f\n", double(node->value.f));
        else if (node->type == kSymImage)
            std::fprintf(out, "(char*) %p\n", node->value.image);
        else
            std::fprintf(out, "(long) %d\n", node->value.l);
        node = node->right;
    }
}

std::ostream& operator<<(std::ostream& out, const TScriptTreeNode& node)
{
    node.Print(out);
    return out;
}
