/*
 * Exercises a symbol table kept as a binary tree ordered by name without regard to case:
 * insertion, lookup, typed values, the saved form, removal and the text dump. Most tests build a
 * tree in m_tree, save it through a scratch file and compare the bytes or load them into m_loaded.
 * Image values go through g_SymImageHooks, which one test fills with simple memory blocks and
 * another leaves alone. Two tests use chains of 200000 nodes to show that depth is no problem for
 * the tree walks. A last small test covers printing a script tree node to a stream.
 */
#include "core/SymbolTable.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Writes a name as the saved form has it: length, then the characters without a terminating zero.
// It does not suit an empty name, whose stored length is -1 and not 0.
void PutName(Bytes& bytes, const char* name)
{
    AppendInt32(bytes, int32_t(std::strlen(name)));
    bytes.insert(bytes.end(), name, name + std::strlen(name));
}

Bytes SaveToBytes(const TSymbol* tree)
{
    FILE* file = std::fopen("tree.bin", "wb");
    EXPECT_EQ(SymSave(tree, file), 1);
    std::fclose(file);
    return ReadBinaryFile("tree.bin");
}

// Hands the load's result back instead of checking it, so that damaged input can be tested too.
// The bytes go through a real file because SymLoad reads from a FILE.
int LoadFromBytes(const Bytes& bytes, TSymbol** root)
{
    WriteBinaryFile("tree.bin", bytes);
    FILE* file = std::fopen("tree.bin", "rb");
    int result = SymLoad(root, file);
    std::fclose(file);
    return result;
}

// Sets the value alone: a new node is a float with id -1 from the start, which the first test
// checks.
TSymbol* AddFloat(TSymbol** root, const char* name, float value)
{
    TSymbol* node = SymInsert(name, root);
    node->value.f = value;
    return node;
}

TSymbol* AddLong(TSymbol** root, const char* name, int32_t value, int32_t id)
{
    TSymbol* node = SymInsert(name, root);
    node->type = kSymLong;
    node->value.l = value;
    node->id = id;
    return node;
}

class SymbolTableTest : public testing::Test {
protected:
    // Runs while m_hooks is still alive, so images left in a tree are freed through the hooks the
    // test installed. Trees that a test has freed already are null here, which SymFreeTree
    // accepts.
    void TearDown() override
    {
        SymFreeTree(&m_tree);
        SymFreeTree(&m_loaded);
    }
    CHookSnapshot m_hooks;
    TempDir dir;
    TSymbol* m_tree = nullptr;
    TSymbol* m_loaded = nullptr;
};

} // namespace

TEST_F(SymbolTableTest, InsertAndFindIgnoreCase)
{
    TSymbol* middle = AddFloat(&m_tree, "Middle", 1.0f);
    AddFloat(&m_tree, "alpha", 2.0f);
    AddFloat(&m_tree, "zulu", 3.0f);
    // An equal name does not overwrite the first node; it becomes a node of its own further down.
    TSymbol* again = AddFloat(&m_tree, "MIDDLE", 4.0f);

    EXPECT_EQ(middle->id, -1);
    EXPECT_EQ(middle->type, kSymFloat);
    EXPECT_STREQ(m_tree->left->name, "alpha");
    EXPECT_STREQ(m_tree->right->name, "zulu");
    // An equal name goes right: below zulu, on its left.
    EXPECT_EQ(m_tree->right->left, again);
    // The search stops at the first match on the way down, which is the older of two equal names.
    EXPECT_EQ(SymFind("middle", m_tree), middle);
    EXPECT_EQ(SymFind("ZULU", m_tree), m_tree->right);
    // The search runs the full depth: right of "Middle", left of "zulu", right of "MIDDLE", where
    // nothing hangs.
    EXPECT_EQ(SymFind("mike", m_tree), nullptr);
    EXPECT_EQ(SymFind("x", nullptr), nullptr);
}

TEST_F(SymbolTableTest, GettersConvertByType)
{
    struct Case {
        int32_t type;
        float f;
        int32_t l;
        float asFloat;
        int32_t asLong;
    };
    // The float to long conversion is not plain rounding: 2.5 gives 2 and 2.6 gives 3, but -2.6
    // gives -2. A value too large for 32 bits ends at INT32_MAX, and an image counts as 0 in both
    // getters.
    const Case cases[] = {
        {kSymFloat, 2.5f, 0, 2.5f, 2},   {kSymFloat, 2.6f, 0, 2.6f, 3},   {kSymFloat, -2.6f, 0, -2.6f, -2}, {kSymFloat, 1e20f, 0, 1e20f, INT32_MAX},
        {kSymLong, 0, 7, 7.0f, 7},        {kSymLong, 0, -3, -3.0f, -3},    {kSymImage, 0, 0, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 100 + int(c.f * 10) + c.l);
        TSymbol node;
        node.type = c.type;
        if (c.type == kSymFloat)
            node.value.f = c.f;
        else if (c.type == kSymLong)
            node.value.l = c.l;
        else
            node.value.image = nullptr;
        EXPECT_FLOAT_EQ(SymGetFloat(&node), c.asFloat);
        EXPECT_EQ(SymGetLong(&node), c.asLong);
    }
    // A null node reads as zero, so the result of a failed SymFind can go straight into a getter.
    EXPECT_EQ(SymGetLong(nullptr), 0);
    EXPECT_EQ(SymGetFloat(nullptr), 0.0f);
}

TEST_F(SymbolTableTest, SavedFormIsPreOrderLittleEndian)
{
    // An empty tree is saved as a single zero, the same mark that stands for a missing child.
    EXPECT_EQ(SaveToBytes(nullptr), (Bytes{0, 0, 0, 0}));

    AddLong(&m_tree, "m", 0x01020304, 5);
    AddFloat(&m_tree, "a", 1.0f);
    Bytes expected;
    PutName(expected, "m");
    AppendInt32(expected, 5);
    AppendInt32(expected, kSymLong);
    // Four different bytes make the byte order visible: the file holds 04 03 02 01.
    AppendInt32(expected, 0x01020304);
    PutName(expected, "a");
    AppendInt32(expected, -1);
    AppendInt32(expected, kSymFloat);
    // The bits of 1.0f; a float is stored as its raw 32 bits.
    AppendInt32(expected, 0x3F800000);
    // After each node come its left and its right subtree. "a" is the left child of "m", so its
    // two zeros come before the one for the right side of "m".
    AppendInt32(expected, 0); // a's left
    AppendInt32(expected, 0); // a's right
    AppendInt32(expected, 0); // m's right
    EXPECT_EQ(SaveToBytes(m_tree), expected);

    // A node with an empty name stores length -1: 0 means "no node".
    TSymbol* unnamed = nullptr;
    AddLong(&unnamed, "", 7, 3);
    Bytes empty;
    // In file order: the length -1, the id, the type, the value, and two missing children.
    for (int32_t value : {-1, 3, int32_t(kSymLong), 7, 0, 0})
        AppendInt32(empty, value);
    EXPECT_EQ(SaveToBytes(unnamed), empty);
    SymFreeTree(&unnamed);
}

TEST_F(SymbolTableTest, SaveAndLoadKeepEveryNode)
{
    // An empty name is a node too, and the nodes saved after it must follow.
    const char* names[] = {"Kappa", "beta", "Omega", "", "alpha", "delta", "kappa", "Zeta"};
    // The running number serves as the id and picks the type: even ones are longs of number * 100,
    // odd ones floats of number + 0.25, a fraction that a float holds exactly and that can be
    // compared with ==.
    int32_t number = 0;
    for (const char* name : names) {
        if (number % 2)
            AddFloat(&m_tree, name, float(number) + 0.25f)->id = number;
        else
            AddLong(&m_tree, name, number * 100, number);
        ++number;
    }
    Bytes saved = SaveToBytes(m_tree);
    ASSERT_EQ(LoadFromBytes(saved, &m_loaded), 1);
    // Equal bytes after a second save show that the shape of the tree survived, not just its
    // contents.
    EXPECT_EQ(SaveToBytes(m_loaded), saved);
    number = 0;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // "kappa" follows "Kappa" to the right; find the right one by id.
        TSymbol* node = SymFind(name, m_loaded);
        ASSERT_NE(node, nullptr);
        // Equal names lie to the right of one another, so the search goes on from the right child.
        // "kappa" with id 6 is reached past "Kappa" with id 0.
        while (node && node->id != number)
            node = SymFind(name, node->right);
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node->name, name);
        EXPECT_EQ(node->type, number % 2 ? kSymFloat : kSymLong);
        if (number % 2)
            EXPECT_EQ(node->value.f, float(number) + 0.25f);
        else
            EXPECT_EQ(node->value.l, number * 100);
        ++number;
    }
}

TEST_F(SymbolTableTest, DamagedFilesLoadNothing)
{
    AddLong(&m_tree, "name", 1, 2);
    AddLong(&m_tree, "other", 3, 4);
    Bytes good = SaveToBytes(m_tree);

    Bytes negative;
    AppendInt32(negative, -5);
    Bytes huge;
    // The length claims almost 2 GB while a single byte follows, so it cannot be taken at its
    // word.
    AppendInt32(huge, 0x7FFFFFF0);
    huge.push_back('x');
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"empty file", {}},
        {"cut in the middle", Bytes(good.begin(), good.begin() + 10)},
        {"missing last child", Bytes(good.begin(), good.end() - 4)},
        {"negative name length", negative},
        {"name longer than the file", huge},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // The target already holds a node. A failed load must leave null there, neither the old
        // tree nor a half-read new one.
        AddLong(&m_loaded, "stale", 0, 0);
        EXPECT_EQ(LoadFromBytes(bytes, &m_loaded), 0);
        EXPECT_EQ(m_loaded, nullptr);
    }
}

TEST_F(SymbolTableTest, DegenerateTreesNeedNoDeepRecursion)
{
    // Names inserted in order make a chain; build a long one directly.
    TSymbol** slot = &m_tree;
    // Each insert starts at the empty slot at the end of the chain. Starting at the root would
    // pass every earlier node, some 20 billion comparisons in total. The zero-padded numbers keep
    // the names in order, so the chain is still a valid tree.
    for (int i = 0; i < 200000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "n%07d", i);
        *slot = SymInsert(name, slot);
        slot = &(*slot)->right;
    }
    Bytes saved = SaveToBytes(m_tree);
    ASSERT_EQ(LoadFromBytes(saved, &m_loaded), 1);
    EXPECT_NE(SymFind("n0199999", m_loaded), nullptr);
    // Saving, loading and freeing all have to cope with this depth; one call frame per node could
    // use up the stack.
    SymFreeTree(&m_tree);
    EXPECT_EQ(m_tree, nullptr);
}

namespace {

// Stand-in images: a block whose first int32 is its size.
std::vector<void*> g_released;
// The images handed to the two hooks, in order of the calls. After the free these are addresses to
// compare and must not be read through.
std::vector<void*> g_freed;

// The size counts its own four bytes, so a body of three bytes makes a block of 7. The block comes
// from malloc because the free hook gives it back with std::free.
void* MakeImage(const std::vector<unsigned char>& body)
{
    int32_t size = int32_t(4 + body.size());
    auto* block = static_cast<unsigned char*>(std::malloc(size_t(size)));
    std::memcpy(block, &size, 4);
    std::memcpy(block + 4, body.data(), body.size());
    return block;
}

void InstallImageHooks()
{
    g_SymImageHooks.fileSize = [](const void* image) {
        int32_t size;
        std::memcpy(&size, image, 4);
        return size;
    };
    g_SymImageHooks.write = [](FILE* file, const void* image) {
        int32_t size;
        std::memcpy(&size, image, 4);
        return std::fwrite(image, size_t(size), 1, file) == 1;
    };
    // On a short read the block is freed and null returned, so nothing half-filled gets into the
    // tree.
    g_SymImageHooks.read = [](FILE* file, int32_t size) -> void* {
        void* block = std::malloc(size_t(size));
        if (std::fread(block, size_t(size), 1, file) != 1) {
            std::free(block);
            return nullptr;
        }
        return block;
    };
    // Records the call and leaves the block alone, since the free hook is what gives the memory
    // back.
    g_SymImageHooks.releaseTexture = [](void* image) { g_released.push_back(image); };
    g_SymImageHooks.free = [](void* image) {
        g_freed.push_back(image);
        std::free(image);
    };
}

} // namespace

TEST_F(SymbolTableTest, ImageNodesSaveLoadAndReleaseTheirSprite)
{
    // These lists are globals and would otherwise keep entries from an earlier run of the test.
    g_released.clear();
    g_freed.clear();
    InstallImageHooks();
    TSymbol* node = SymInsert("picture", &m_tree);
    node->type = kSymImage;
    node->value.image = MakeImage({1, 2, 3});
    AddLong(&m_tree, "after", 9, 1);

    Bytes saved = SaveToBytes(m_tree);
    Bytes expected;
    PutName(expected, "picture");
    AppendInt32(expected, -1);
    AppendInt32(expected, kSymImage);
    // The place of the pointer is saved as zero, so the file does not depend on where the image
    // lay in memory.
    AppendInt32(expected, 0); // the pointer slot
    AppendInt32(expected, 7); // size of the image's file form
    // The second 7 belongs to the image itself: the write hook puts out the whole block, and that
    // begins with its size.
    AppendInt32(expected, 7);
    expected.insert(expected.end(), {1, 2, 3});
    PutName(expected, "after");
    AppendInt32(expected, 1);
    AppendInt32(expected, kSymLong);
    AppendInt32(expected, 9);
    // "after" sorts before "picture" and hangs on its left: two zeros close "after", the third is
    // the missing right child of "picture".
    AppendInt32(expected, 0);
    AppendInt32(expected, 0);
    AppendInt32(expected, 0);
    EXPECT_EQ(saved, expected);

    ASSERT_EQ(LoadFromBytes(saved, &m_loaded), 1);
    TSymbol* loaded = SymFind("PICTURE", m_loaded);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->type, kSymImage);
    EXPECT_EQ(std::memcmp(loaded->value.image, node->value.image, 7), 0);
    EXPECT_EQ(SymFind("after", m_loaded)->value.l, 9);

    // Taken before the tree is freed, because the node that holds it goes too. One entry in each
    // list then proves that the image was released once and freed once.
    void* image = loaded->value.image;
    SymFreeTree(&m_loaded);
    EXPECT_EQ(g_released, std::vector<void*>{image});
    EXPECT_EQ(g_freed, std::vector<void*>{image});
}

TEST_F(SymbolTableTest, ImagesWithoutTheSpriteFormatAreSkipped)
{
    // No image hooks are installed in this test, which stands for a program without the sprite
    // format.
    TSymbol* node = SymInsert("picture", &m_tree);
    node->type = kSymImage;
    node->value.image = MakeImage({1, 2, 3});
    Bytes saved = SaveToBytes(m_tree);
    // Saved with size 0 and no block.
    EXPECT_EQ(saved.size(), size_t(4 + 7 + 4 * 4 + 4 + 4));

    Bytes withImage;
    PutName(withImage, "p");
    AppendInt32(withImage, 3);
    AppendInt32(withImage, kSymImage);
    AppendInt32(withImage, 0);
    AppendInt32(withImage, 5);
    // Five bytes of image data that the load cannot interpret but has to step over; otherwise it
    // would take them for the left child of "p".
    withImage.insert(withImage.end(), {9, 9, 9, 9, 9});
    AppendInt32(withImage, 0);
    PutName(withImage, "q");
    AppendInt32(withImage, 4);
    AppendInt32(withImage, kSymLong);
    AppendInt32(withImage, 6);
    AppendInt32(withImage, 0);
    AppendInt32(withImage, 0);
    ASSERT_EQ(LoadFromBytes(withImage, &m_loaded), 1);
    EXPECT_EQ(SymFind("p", m_loaded)->value.image, nullptr);
    EXPECT_EQ(SymFind("q", m_loaded)->value.l, 6);
    // The test made this block and no free hook is there to do it, so it frees the block itself.
    // The pointer is set to null so that TearDown does not find a freed image in the node.
    std::free(node->value.image);
    node->value.image = nullptr;
}

namespace {

// The names of the tree in order, each checked against its place.
std::vector<std::string> NamesInOrder(const TSymbol* root, bool& ordered)
{
    std::vector<std::string> names;
    ordered = true;
    std::vector<std::pair<const TSymbol*, bool>> pending;
    if (root)
        pending.push_back({root, false});
    while (!pending.empty()) {
        auto [node, visited] = pending.back();
        pending.pop_back();
        if (visited) {
            if (!names.empty() && strcasecmp(names.back().c_str(), node->name) > 0)
                ordered = false;
            names.push_back(node->name);
            continue;
        }
        if (node->right)
            pending.push_back({node->right, false});
        pending.push_back({node, true});
        if (node->left)
            pending.push_back({node->left, false});
    }
    return names;
}

} // namespace

TEST_F(SymbolTableTest, RemovedNodesGoAndTheOthersStayWhereTheyAre)
{
    // Leaves, nodes with one child and with two, the root (n050) and two
    // repeated names.
    std::vector<TSymbol*> nodes;
    // 101 is prime, so the steps of 37 reach each number from 0 to 100 once, in scattered order:
    // 50, 87, 23 and so on. That gives a branching tree with n050 at the root.
    for (int i = 0; i < 101; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "n%03d", (i * 37 + 50) % 101);
        nodes.push_back(AddLong(&m_tree, name, (i * 37 + 50) % 101, 0));
    }
    ASSERT_STREQ(m_tree->name, "n050");
    // The values 1001 and 1000 are not divisible by 3, so both repeated nodes stay. Of the older
    // ones, 12 goes and 13 stays, which gives both cases for equal names.
    TSymbol* secondOf12 = AddLong(&m_tree, "N012", 1001, 0);
    nodes.push_back(secondOf12);
    nodes.push_back(AddLong(&m_tree, "N013", 1000, 0));
    auto gone = [](const TSymbol& node) { return node.value.l % 3 == 0 || node.value.l == 50; };
    std::vector<TSymbol*> kept;
    // The nodes to keep are picked before the removal, while all of them can still be read.
    for (TSymbol* node : nodes)
        if (!gone(*node))
            kept.push_back(node);
    // From 0 to 100 there are 34 multiples of 3, counting 0, and 50 comes on top: 35 of the 103
    // nodes go.
    ASSERT_EQ(kept.size(), 103u - 35u);
    EXPECT_EQ(SymRemoveIf(&m_tree, gone), 35);

    for (TSymbol* node : kept) {
        // The two repeated names are left out because a search finds the older node of a pair
        // first; they are checked one by one below. For the rest the very same node must be found,
        // so removal has to relink nodes and not copy them.
        if (node->value.l < 1000) {
            EXPECT_EQ(SymFind(node->name, m_tree), node) << node->name;
        }
    }
    EXPECT_EQ(SymFind("n050", m_tree), nullptr) << "the old root went";
    EXPECT_EQ(SymFind("n099", m_tree), nullptr);
    EXPECT_EQ(SymFind("n012", m_tree), secondOf12) << "the later of two equal names is found once the first went";
    EXPECT_EQ(SymGetLong(SymFind("n013", m_tree)), 13) << "the first of two equal names is still found first";
    bool ordered = false;
    EXPECT_EQ(NamesInOrder(m_tree, ordered).size(), kept.size());
    EXPECT_TRUE(ordered);

    EXPECT_EQ(SymRemoveIf(&m_tree, [](const TSymbol&) { return true; }), int32_t(kept.size()));
    EXPECT_EQ(m_tree, nullptr);
    EXPECT_EQ(SymRemoveIf(&m_tree, gone), 0);
}

TEST_F(SymbolTableTest, RemovingFromADegenerateTreeNeedsNoDeepRecursion)
{
    TSymbol** slot = &m_tree;
    for (int i = 0; i < 200000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "n%07d", i);
        *slot = SymInsert(name, slot);
        (*slot)->value.l = i;
        slot = &(*slot)->right;
    }
    // One node out of the middle of the chain stays, so long runs before and after it have to go
    // in a single call.
    EXPECT_EQ(SymRemoveIf(&m_tree, [](const TSymbol& node) { return node.value.l != 123456; }), 199999);
    ASSERT_NE(m_tree, nullptr);
    EXPECT_STREQ(m_tree->name, "n0123456");
    // The survivor becomes the root and must not keep a link to a removed neighbour.
    EXPECT_EQ(m_tree->left, nullptr);
    EXPECT_EQ(m_tree->right, nullptr);
}

TEST_F(SymbolTableTest, DumpListsNodesInNameOrder)
{
    AddLong(&m_tree, "b", 7, 0);
    AddFloat(&m_tree, "a", 1.5f);
    TSymbol* image = SymInsert("c", &m_tree);
    image->type = kSymImage;
    image->value.image = nullptr;
    FILE* out = std::fopen("dump.txt", "w");
    SymDump(m_tree, out);
    std::fclose(out);
    std::string text = ReadWholeFile("dump.txt");
    // Only the beginning is compared: how a null pointer is printed depends on the C library.
    EXPECT_EQ(text.rfind("a == (float) 1.500000\nb == (long) 7\nc == (char*) ", 0), 0u) << text;
}

TEST(ScriptTreeNodeTest, StreamInsertionPrintsTheNode)
{
    // A minimal node. The stream operator has to reach this Print through the base class and
    // return the stream, so that the semicolon can follow.
    struct Leaf : TScriptTreeNode {
        void Print(std::ostream& out) const override { out << "leaf(3)"; }
    };
    std::ostringstream out;
    Leaf leaf;
    out << leaf << ";";
    EXPECT_EQ(out.str(), "leaf(3);");
}
