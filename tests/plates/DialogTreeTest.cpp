// The dialog tree: its binary round trip, the refusal of damaged files and
// the line counts of its texts.
#include "plates/DialogTree.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// The sample mixes the cases the tests need: a text of two lines, a grandchild and a child with
// empty texts. A child is moved into its parent, so "a" gets its own child first.
std::unique_ptr<CDialogTreeNode> SampleTree()
{
    auto root = std::make_unique<CDialogTreeNode>("root", "Who goes there?", "", "x");
    auto first = std::make_unique<CDialogTreeNode>("a", "A friend.\nFrom the village.", "v1", "");
    first->AddChild(std::make_unique<CDialogTreeNode>("a1", "Welcome.", "", ""));
    root->AddChild(std::move(first));
    root->AddChild(std::make_unique<CDialogTreeNode>("b", "", "", ""));
    return root;
}

std::vector<uint8_t> Written(const CDialogTreeNode& node)
{
    FILE* file = std::tmpfile();
    EXPECT_TRUE(node.Write(file));
    // After writing, the file position is the size. A failed ftell gives -1, which the next line
    // turns into an empty vector.
    const long size = std::ftell(file);
    std::vector<uint8_t> bytes(size_t(size > 0 ? size : 0));
    std::rewind(file);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
    return bytes;
}

bool ReadBytes(CDialogTreeNode& node, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    const bool ok = node.Read(file);
    std::fclose(file);
    return ok;
}

TEST(DialogTree, ATreeReadsBackAsItWasWritten)
{
    const auto tree = SampleTree();
    const std::vector<uint8_t> bytes = Written(*tree);
    // "root" node: four texts (4+4, 4+15, 4+0, 4+1) and its count.
    ASSERT_GE(bytes.size(), size_t(36));
    // The low byte of the length comes first, which is what the damaged copies in the next test
    // rely on.
    EXPECT_EQ(bytes[0], 4);
    EXPECT_EQ(std::string(bytes.begin() + 4, bytes.begin() + 8), "root");
    CDialogTreeNode read;
    ASSERT_TRUE(ReadBytes(read, bytes));
    EXPECT_EQ(read.name, "root");
    EXPECT_EQ(read.text, "Who goes there?");
    EXPECT_EQ(read.fourth, "x");
    ASSERT_EQ(read.ChildCount(), 2);
    EXPECT_EQ(read.GetChild(0)->third, "v1");
    ASSERT_EQ(read.GetChild(0)->ChildCount(), 1);
    EXPECT_EQ(read.GetChild(0)->GetChild(0)->text, "Welcome.");
    // Writing the copy again and comparing the bytes also covers the fields that are not checked
    // one by one.
    EXPECT_EQ(Written(read), bytes);
}

TEST(DialogTree, DamagedFilesAreRefused)
{
    const std::vector<uint8_t> bytes = Written(*SampleTree());
    std::vector<std::vector<uint8_t>> damaged;
    // One copy loses only its last byte; the other ends in the middle of the very first length.
    damaged.emplace_back(bytes.begin(), bytes.end() - 1);
    damaged.emplace_back(bytes.begin(), bytes.begin() + 2);
    // The name's length beyond the file.
    damaged.push_back(bytes);
    // The length 4 becomes 0xFFFF, or 65535, far more than the sample holds.
    damaged.back()[0] = 0xFF;
    damaged.back()[1] = 0xFF;
    // A negative length.
    damaged.push_back(bytes);
    // This is the top byte of the length, so the sign bit of the 32-bit value is set.
    damaged.back()[3] = 0x80;
    // The root's child count far beyond what the file can hold.
    damaged.push_back(bytes);
    // The sum is 38, the third byte of the count that starts at 36, so the 2 becomes 0x7F0002.
    damaged.back()[4 + 4 + 4 + 15 + 4 + 4 + 1 + 2] = 0x7F;
    for (size_t n = 0; n < damaged.size(); ++n) {
        CDialogTreeNode read;
        EXPECT_FALSE(ReadBytes(read, damaged[n])) << n;
        // A refused read must leave the node empty, with nothing of the part that was read before
        // the damage was met.
        EXPECT_EQ(read.ChildCount(), 0) << n;
        EXPECT_EQ(read.name, "") << n;
    }
}

TEST(DialogTree, AChildOutOfRangeIsReportedAndGivesNone)
{
    const auto tree = SampleTree();
    testing::internal::CaptureStderr();
    EXPECT_EQ(tree->GetChild(2), nullptr);
    EXPECT_EQ(tree->GetChild(-1), nullptr);
    // An index out of range counts as no lines, the same as a child with an empty text.
    EXPECT_EQ(tree->CountChildLines(5, nullptr, 100), 0);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("NULL child requested, nr 2"), std::string::npos);
    EXPECT_NE(errors.find("NULL child requested, nr -1"), std::string::npos);
}

TEST(DialogTree, LinesAreCountedPerTextAndOverTheChildren)
{
    const auto tree = SampleTree();
    EXPECT_EQ(tree->CountTextLines(nullptr, 100), 1);
    // With a null font the line feed alone divides the text: "A friend.\nFrom the village." gives
    // 2 and an empty text gives 0.
    EXPECT_EQ(tree->CountChildLines(0, nullptr, 100), 2);
    EXPECT_EQ(tree->CountChildLines(1, nullptr, 100), 0);
    // Only direct children are added up, 2 + 0; the grandchild "Welcome." is left out.
    EXPECT_EQ(tree->CountChildrenLines(nullptr, 100), 2);
    // The value does not tell whether a node has children: this root has two and holds 1, while a
    // default-made node holds 0.
    EXPECT_EQ(tree->leaf, 1);
    EXPECT_EQ(CDialogTreeNode().leaf, 0);
}

} // namespace
