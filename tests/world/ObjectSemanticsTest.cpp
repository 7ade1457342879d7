/*
 * Checks a compact property record: a 32-bit mask tells which semantics are present, and their
 * values lie one behind another in bit order, taking no, one or two bytes each. Where a value sits
 * therefore follows from the mask bits below it, and adding or removing one can shift those behind
 * it. At most 15 bytes may be used. Changes that would break this are refused with a message box,
 * which the tests read back through Boxes().
 */
#include "world/ObjectSemantics.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using Values = std::vector<int>;

struct SemanticsRecord {
    ObjectSemantics semantics{};

    // Clears the whole record, so that memcmp on two records starts from known bytes.
    SemanticsRecord() { std::memset(&semantics, 0, sizeof semantics); }
    Values Bytes(int count) const { return Values(semantics.values, semantics.values + count); }
};

// A record holding the semantics with their values, set in the given order.
SemanticsRecord Make(const std::vector<std::pair<int, int>>& settings)
{
    SemanticsRecord record;
    for (auto [bit, value] : settings)
        SetObjectSemantic(record.semantics, bit, value);
    return record;
}

// Packs exactly 15 bytes: seven width-2 semantics and one width-1.
SemanticsRecord FullRecord()
{
    // The order of setting does not matter: bit 1, set last, still lands at byte 2, right behind
    // the two bytes of bit 0, and bit 10 ends up at bytes 13 and 14.
    return Make({{0, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {8, 6}, {10, 7}, {1, 8}});
}

std::vector<std::string> Warnings()
{
    std::vector<std::string> texts;
    for (const ShownBox& box : Boxes().shown)
        texts.push_back(box.text);
    return texts;
}

} // namespace

TEST(ObjectSemanticsTest, ValuesArePackedInBitOrderHighByteFirst)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> settings;
        int32_t mask;
        Values bytes;
    };
    // In the third and fourth case 500 is 0x01F4 and belongs to bit 16, so it lies behind the 7 of
    // bit 3 whichever is set first. 300 in one byte leaves 300 - 256 = 44.
    const Case cases[] = {
        {"nothing", {}, 0, {}},
        {"story id 1000", {{8, 1000}}, 0x100, {0x03, 0xE8}},
        {"value then count", {{16, 500}, {3, 7}}, 0x10008, {0x00, 0x07, 0x01, 0xF4}},
        {"count then value", {{3, 7}, {16, 500}}, 0x10008, {0x00, 0x07, 0x01, 0xF4}},
        {"a width-1 value keeps its low byte", {{1, 300}}, 0x2, {44}},
        {"minus one is stored as 0, 255", {{4, -1}}, 0x10, {0, 255}},
        {"flags take no byte", {{7, 9}, {18, 1}, {11, 200}}, 0x40880, {200}},
        {"bit 31 makes the mask negative", {{31, 0x1234}, {0, 0x5678}}, int32_t(0x80000001), {0x56, 0x78, 0x12, 0x34}},
        {"setting again replaces", {{16, 1}, {17, 2}, {16, 0x0304}}, 0x30000, {3, 4, 2}},
    };
    for (const Case& c : cases) {
        const SemanticsRecord record = Make(c.settings);
        EXPECT_EQ(record.semantics.mask, c.mask) << c.what;
        EXPECT_EQ(record.Bytes(int(c.bytes.size())), c.bytes) << c.what;
        EXPECT_EQ(SemanticsSize(record.semantics.mask), int(c.bytes.size())) << c.what;
    }
    EXPECT_TRUE(Boxes().shown.empty());
}

TEST(ObjectSemanticsTest, ReadingGivesTheValueOrZero)
{
    const SemanticsRecord record = Make({{16, 500}, {3, 7}, {1, 255}, {9, 0}, {30, 65535}});
    struct Case {
        int bit;
        int value;
    };
    // Bit 9 was set with 0 and reads 0 although present, just as the absent bits 2, 31 and 0 do;
    // HasSemantic tells the two apart.
    const Case cases[] = {{16, 500}, {3, 7}, {1, 255}, {30, 65535}, {9, 0}, {2, 0}, {31, 0}, {0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(GetObjectSemantic(record.semantics, c.bit), c.value) << c.bit;
        EXPECT_EQ(GetSemantic(record.semantics.values, record.semantics.mask, c.bit), c.value) << c.bit;
    }
    SemanticsRecord empty;
    for (int bit = 0; bit < kSemanticCount; ++bit)
        EXPECT_EQ(GetObjectSemantic(empty.semantics, bit), 0) << bit;
    EXPECT_EQ(SemanticsSize(0), 0);
}

TEST(ObjectSemanticsTest, RemovingMovesTheLaterValuesDown)
{
    SemanticsRecord record = Make({{0, 0x0102}, {1, 3}, {3, 0x0405}, {16, 0x0607}});
    RemoveObjectSemantic(record.semantics, 1);
    // Seven bytes were packed as 1 2 3 4 5 6 7. Dropping bit 1 takes out the 3 and moves four
    // bytes down, which leaves the last 7 twice.
    EXPECT_EQ(record.semantics.mask, 0x10009);
    // The byte behind the packed values keeps what it held.
    EXPECT_EQ(record.Bytes(7), (Values{1, 2, 4, 5, 6, 7, 7}));
    EXPECT_EQ(GetObjectSemantic(record.semantics, 16), 0x0607);

    const ObjectSemantics before = record.semantics;
    RemoveObjectSemantic(record.semantics, 20);
    RemoveObjectSemantic(record.semantics, 9);
    EXPECT_EQ(std::memcmp(&before, &record.semantics, sizeof before), 0);

    SetObjectSemantic(record.semantics, 29, 0);
    RemoveObjectSemantic(record.semantics, 29);
    EXPECT_EQ(record.semantics.mask, 0x10009);
    EXPECT_TRUE(Boxes().shown.empty()) << "removing an absent semantic raises nothing";
}

TEST(ObjectSemanticsTest, FifteenValueBytesAtMost)
{
    SemanticsRecord full = FullRecord();
    ASSERT_EQ(SemanticsSize(full.semantics.mask), 15);
    const ObjectSemantics packed = full.semantics;

    // Bit 11 takes one byte, and 15 + 1 passes the limit, though the value array itself has
    // sixteen.
    SetObjectSemantic(full.semantics, 11, 1);
    EXPECT_EQ(std::memcmp(&packed, &full.semantics, sizeof packed), 0) << "no room for one more byte";
    EXPECT_EQ(Warnings(), std::vector<std::string>{"Object semantics property overflow\nProceed ?"});

    SetObjectSemantic(full.semantics, 25, 0);
    SetObjectSemantic(full.semantics, 9, 0);
    EXPECT_EQ(full.semantics.mask, packed.mask | 1 << 25 | 1 << 9) << "flags always fit";

    // Replacing a value needs no further room, so it works on a full record.
    SetObjectSemantic(full.semantics, 5, 0xABCD);
    EXPECT_EQ(GetObjectSemantic(full.semantics, 5), 0xABCD) << "a present value is replaced in place";
    EXPECT_EQ(GetObjectSemantic(full.semantics, 10), 7);
    EXPECT_EQ(GetObjectSemantic(full.semantics, 1), 8);
    EXPECT_EQ(Boxes().shown.size(), 1u);

    // One byte short of full: room for a width-1 value, then none for a width-2 one.
    SemanticsRecord fourteen = Make({{0, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {8, 6}, {10, 7}});
    SetObjectSemantic(fourteen.semantics, 11, 1);
    EXPECT_EQ(SemanticsSize(fourteen.semantics.mask), 15);
    SetObjectSemantic(fourteen.semantics, 12, 1);
    EXPECT_FALSE(HasSemantic(fourteen.semantics, 12));
    EXPECT_EQ(GetObjectSemantic(fourteen.semantics, 10), 7);

    // SemanticsSizeAfter counts the value bytes of the bits above the given one. With the full
    // mask that is zero for bit 31 alone; in 0x10009 bits 3 and 16 lie above bit 0, giving 2 + 2 =
    // 4.
    for (int bit = 0; bit < kSemanticCount; ++bit)
        EXPECT_EQ(SemanticsSizeAfter(-1, bit) == 0, bit == 31) << bit;
    EXPECT_EQ(SemanticsSizeAfter(0x10009, 0), 4);
    EXPECT_EQ(SemanticsSizeAfter(0x10009, 3), 2);
    EXPECT_TRUE(SemanticsFit(nullptr, full.semantics.mask));
}

TEST(ObjectSemanticsTest, AnIllDefinedRecordIsNeverChanged)
{
    // Sixteen value bytes: eight width-2 semantics.
    SemanticsRecord bad;
    bad.semantics.mask = 1 << 0 | 1 << 3 | 1 << 4 | 1 << 5 | 1 << 6 | 1 << 8 | 1 << 10 | 1 << 12;
    for (int i = 0; i < kSemanticValueBytes; ++i)
        bad.semantics.values[i] = uint8_t(i + 1);
    const ObjectSemantics before = bad.semantics;
    EXPECT_FALSE(SemanticsFit(bad.semantics.values, bad.semantics.mask));
    EXPECT_EQ(SemanticsSize(bad.semantics.mask), -1);
    RemoveObjectSemantic(bad.semantics, 3);
    // Bit 1 is refused because the record is already broken, hence the ill-defined text and not
    // the overflow one.
    SetObjectSemantic(bad.semantics, 1, 5);
    EXPECT_EQ(std::memcmp(&before, &bad.semantics, sizeof before), 0);
    for (const std::string& text : Warnings())
        EXPECT_EQ(text, "Ill defined object semantics\nProceed ?");
    EXPECT_EQ(Warnings().size(), 3u);
    // Reading takes what the mask says, but never past the sixteen bytes.
    EXPECT_EQ(GetObjectSemantic(bad.semantics, 12), 0x0F10);
    // Bit 16 would start at byte 16, just past the array, so it reads as 0; bit 12 at bytes 14 and
    // 15 was the last to fit.
    bad.semantics.mask |= 1 << 16;
    EXPECT_EQ(GetObjectSemantic(bad.semantics, 16), 0);
    EXPECT_EQ(GetObjectSemantic(Make({}).semantics, 16), 0);
    SemanticsRecord all;
    all.semantics.mask = -1;
    std::memset(all.semantics.values, 0xFF, sizeof all.semantics.values);
    for (int bit = 0; bit < kSemanticCount; ++bit)
        EXPECT_LE(GetObjectSemantic(all.semantics, bit), 0xFFFF) << bit;
    EXPECT_EQ(GetObjectSemantic(all.semantics, 31), 0);
}

TEST(ObjectSemanticsTest, TheFileFormIsTheMaskThenTheValues)
{
    const SemanticsRecord record = Make({{31, 0x0102}, {0, 0x0304}});
    uint8_t bytes[kSemanticsRecordSize];
    WriteSemanticsRecord(record.semantics, bytes);
    // The mask is stored low byte first, 0x80000001 as 01 00 00 80, but the values keep their high
    // byte first.
    EXPECT_EQ(Values(bytes, bytes + 8), (Values{0x01, 0, 0, 0x80, 3, 4, 1, 2}));
    const ObjectSemantics back = ReadSemanticsRecord(bytes);
    EXPECT_EQ(std::memcmp(&back, &record.semantics, sizeof back), 0);
    int exported = 0;
    // A negative entry ends the export order; the eighteen before it fill two columns apiece in
    // the exported table.
    for (const int* bit = kSemanticExportOrder; *bit >= 0; ++bit)
        ++exported;
    EXPECT_EQ(exported, 18);
}
