// The ten save slots: their files written and read back field by field,
// slot numbers out of range, damaged files, the walk over used slots, and
// the slot screen's save, replace and delete with their questions.
#include "plates/MessagePlate.h"
#include "plates/SaveSlotPlate.h"
#include "plates/SaveSlots.h"

#include "core/ByteOrder.h"
#include "core/FileUtils.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteBlit.h"
#include "graphics/SpriteShape.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

class SaveSlotsTest : public testing::Test {
protected:
    SaveSlotsTest() { FreeSaveSlots(); }
    ~SaveSlotsTest() override { FreeSaveSlots(); }
    TempDir m_dir;
};

std::vector<uint16_t> SlotSpritePixels(const TSprite* sprite)
{
    std::vector<uint16_t> pixels(size_t(sprite->width) * size_t(sprite->height), 0);
    BlitSprite16(pixels.data(), sprite, sprite->width, sprite->height, 0, 0, 0);
    return pixels;
}

void FillSlotRecord(TSaveSlotRecord& record, const char* text1, const char* text2)
{
    record.value1 = 7;
    record.value2 = 0xFFFFFFF0u;
    record.text1 = text1;
    record.text2 = text2;
    const int32_t date[kSlotDateCount] = {24, 11, 2026, 21, 5, 3};
    std::copy(date, date + kSlotDateCount, record.date);
    record.thumbnail = MakePlaceholderThumbnail();
}

TEST_F(SaveSlotsTest, ASlotWrittenAndReadBackKeepsItsFields)
{
    TSaveSlotRecord record;
    FillSlotRecord(record, "first text", "");
    FILE* file = SaveSlots()->Write(4, record);
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    ASSERT_TRUE(fs::exists("save4.keltaron"));

    // The header as the file has it, little-endian field by field.
    const Bytes bytes = ReadBinaryFile("save4.keltaron");
    ASSERT_GE(bytes.size(), 8u + 4 + 11 + 4 + 1 + 24);
    EXPECT_EQ(Int32At(bytes, 0), 7);
    EXPECT_EQ(uint32_t(Int32At(bytes, 4)), 0xFFFFFFF0u);
    EXPECT_EQ(Int32At(bytes, 8), 11) << "the text's length with its zero";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 12)), "first text");
    EXPECT_EQ(Int32At(bytes, 23), 1);
    EXPECT_EQ(Int32At(bytes, 28), 24);
    EXPECT_EQ(Int32At(bytes, 36), 2026);

    FreeSaveSlots();
    const TSaveSlotRecord* read = SaveSlots()->GetRecord(4);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->value1, 7u);
    EXPECT_EQ(read->value2, 0xFFFFFFF0u);
    EXPECT_EQ(read->text1, "first text");
    EXPECT_EQ(read->text2, "");
    for (int i = 0; i < kSlotDateCount; ++i)
        EXPECT_EQ(read->date[i], record.date[i]) << i;
    ASSERT_NE(read->thumbnail, nullptr);
    EXPECT_EQ(read->thumbnail->width, kSaveSlotThumbnailSide);
    EXPECT_EQ(read->thumbnail->height, kSaveSlotThumbnailSide);
    EXPECT_EQ(SlotSpritePixels(read->thumbnail), SlotSpritePixels(record.thumbnail));

    // A kept record is handed out without opening the file again.
    TSaveSlotRecord* kept = nullptr;
    EXPECT_EQ(SaveSlots()->Read(4, &kept), nullptr);
    EXPECT_EQ(kept, read);
    FILE* again = SaveSlots()->Reread(4);
    EXPECT_EQ(again, nullptr) << "a kept record is forgotten without the file";
    again = SaveSlots()->Reread(4);
    ASSERT_NE(again, nullptr) << "now read from the file";
    EXPECT_EQ(BytesLeftInFile(again), 0) << "positioned after the thumbnail";
    std::fclose(again);
}

TEST_F(SaveSlotsTest, SlotsOutsideTheTenReadAndWriteNothing)
{
    TSaveSlotRecord record;
    FillSlotRecord(record, "a", "b");
    for (int slot : {-1, 10, 99}) {
        EXPECT_EQ(SaveSlots()->Write(slot, record), nullptr) << slot;
        TSaveSlotRecord* read = nullptr;
        EXPECT_EQ(SaveSlots()->Read(slot, &read), nullptr) << slot;
        EXPECT_EQ(read, nullptr);
        SaveSlots()->Delete(slot);
    }
    EXPECT_FALSE(fs::exists("save-1.keltaron"));
    EXPECT_FALSE(fs::exists("save10.keltaron"));
}

TEST_F(SaveSlotsTest, DamagedFilesGiveNoRecord)
{
    TSaveSlotRecord record;
    FillSlotRecord(record, "text", "more");
    std::fclose(SaveSlots()->Write(1, record));
    const Bytes whole = ReadBinaryFile("save1.keltaron");
    struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"cut in the thumbnail", Bytes(whole.begin(), whole.end() - 10)},
        {"cut in the header", Bytes(whole.begin(), whole.begin() + 6)},
        {"a text longer than the file", whole},
        {"a negative text length", whole},
    };
    PutInt32(cases[2].bytes, 8, 0x7FFFFFF0);
    PutInt32(cases[3].bytes, 8, -5);
    for (const auto& c : cases) {
        FreeSaveSlots();
        WriteBinaryFile("save1.keltaron", c.bytes);
        EXPECT_EQ(SaveSlots()->GetRecord(1), nullptr) << c.name;
    }
}

TEST_F(SaveSlotsTest, NextUsedWalksTheUsedSlots)
{
    for (int slot : {3, 7}) {
        TSaveSlotRecord record;
        FillSlotRecord(record, "x", "y");
        std::fclose(SaveSlots()->Write(slot, record));
    }
    int slot = -1;
    ASSERT_NE(SaveSlots()->NextUsed(&slot), nullptr);
    EXPECT_EQ(slot, 3);
    ASSERT_NE(SaveSlots()->NextUsed(&slot), nullptr);
    EXPECT_EQ(slot, 7);
    EXPECT_EQ(SaveSlots()->NextUsed(&slot), nullptr);
    EXPECT_EQ(slot, 7);
    SaveSlots()->Delete(3);
    EXPECT_FALSE(fs::exists("save3.keltaron"));
    slot = -5;
    ASSERT_NE(SaveSlots()->NextUsed(&slot), nullptr);
    EXPECT_EQ(slot, 7);
}

TEST_F(SaveSlotsTest, TheScreenSavesAtOnceAsksBeforeReplacingAndDeleting)
{
    constexpr int kSlotEnter = 13;
    constexpr int kSlotEscape = 27;
    CSaveSlotPlate plate(kSlotModeSave);
    plate.AskSave(2);
    EXPECT_EQ(plate.Question(), nullptr) << "an empty slot is written at once";
    const TSaveSlotRecord* written = SaveSlots()->GetRecord(2);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->value1, 1u);
    EXPECT_EQ(written->value2, 0u);
    EXPECT_EQ(written->text1, kSlotPlaceholderText1);
    EXPECT_EQ(written->text2, kSlotPlaceholderText2);
    EXPECT_GE(written->date[kSlotYear], 2000);
    EXPECT_EQ(written->date[kSlotHour], 0);
    const std::vector<uint16_t> pixels = SlotSpritePixels(written->thumbnail);
    ASSERT_EQ(pixels.size(), size_t(kSaveSlotThumbnailSide * kSaveSlotThumbnailSide));
    EXPECT_EQ(pixels[0], 0xFFFF);
    EXPECT_EQ(pixels[size_t(kSaveSlotThumbnailSide - 1)], 0xFFFF);
    EXPECT_EQ(pixels[1], 0x0D0D);

    plate.AskSave(2);
    ASSERT_NE(plate.Question(), nullptr);
    EXPECT_STREQ(plate.Question()->Text(), "Are you sure you want to replace this game ?");
    EXPECT_EQ(plate.PendingSlot(), 2);
    plate.Question()->KeyUp(kSlotEscape, 0);
    plate.ResetInput();
    EXPECT_EQ(plate.Question(), nullptr);

    plate.AskDelete(2);
    ASSERT_NE(plate.Question(), nullptr);
    EXPECT_STREQ(plate.Question()->Text(), "Are you sure you want to delete this game ?");
    plate.Question()->KeyUp(kSlotEnter, 0);
    plate.ResetInput();
    EXPECT_FALSE(fs::exists("save2.keltaron")) << "Yes deletes";
    EXPECT_EQ(SaveSlots()->GetRecord(2), nullptr);

    // The row's buttons in page coordinates: slot 0's save button.
    plate.MouseUp(0, plate.OriginX() + CSaveSlotPlate::kButtonX + 5,
                  plate.OriginY() + CSaveSlotPlate::kListY + CSaveSlotPlate::kFirstButtonY + 5);
    EXPECT_TRUE(fs::exists("save0.keltaron"));
}

} // namespace

TEST(SaveSlotDate, TheLongDateNamesTheWeekdayOfTheDate)
{
    for (const auto& [day, month, year, text] :
         {std::tuple{24, 11, 2026, "Thursday, December 24, 2026"}, {1, 0, 2026, "Thursday, January 01, 2026"},
          {29, 1, 2028, "Tuesday, February 29, 2028"}, {16, 11, 2026, "Wednesday, December 16, 2026"}}) {
        const int32_t date[kSlotDateCount] = {day, month, year, 0, 0, 0};
        EXPECT_EQ(SaveSlotLongDate(date), text);
    }
}
