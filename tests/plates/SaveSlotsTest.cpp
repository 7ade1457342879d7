// The ten save slots: their files written and read back field by field,
// slot numbers out of range, damaged files, the walk over used slots; and
// the slot screen built from the sample's "savegame.bmg": its rows with
// their fields and buttons, and its save, replace, delete and load with
// their questions.
#include "PanelsFixture.h"

#include "plates/MessagePlate.h"
#include "plates/SaveSlotPlate.h"
#include "plates/SaveSlots.h"

#include "core/ByteOrder.h"
#include "core/FileUtils.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteBlit.h"
#include "graphics/SpriteShape.h"
#include "gui/BMScrollBarControl.h"
#include "support/MemorySurface.h"
#include "support/TestSupport.h"
#include "tools/datawriters/SampleSaveSlots.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The slots keep records in memory across tests. They are freed in the constructor and again in
// the destructor, so no test is handed a record read from another test's directory.
class SaveSlotsTest : public testing::Test {
protected:
    SaveSlotsTest() { FreeSaveSlots(); }
    ~SaveSlotsTest() override { FreeSaveSlots(); }
    TempDir m_dir;
};

// Draws the sprite into a buffer of its own size, so two sprites are compared by their pixels and
// not by how they are stored. The buffer starts at zero, so pixels the sprite leaves undrawn
// compare equal.
std::vector<uint16_t> SlotSpritePixels(const TSprite* sprite)
{
    std::vector<uint16_t> pixels(size_t(sprite->width) * size_t(sprite->height), 0);
    BlitSprite16(pixels.data(), sprite, sprite->width, sprite->height, 0, 0, 0);
    return pixels;
}

// Fills a record with values that differ from each other, so fields swapped in the file would show
// up. The thumbnail is made anew on each call.
void FillSlotRecord(TSaveSlotRecord& record, const char* text1, const char* text2)
{
    record.value1 = 7;
    // Has its top bit set, so it comes back right only if all 32 bits survive.
    record.value2 = 0xFFFFFFF0u;
    record.text1 = text1;
    record.text2 = text2;
    // Day, month counted from 0, year, hour, minute and a number: month 11 is December.
    const int32_t date[kSlotDateCount] = {24, 11, 2026, 21, 5, 3};
    std::copy(date, date + kSlotDateCount, record.date);
    record.thumbnail = MakePlaceholderThumbnail();
}

TEST_F(SaveSlotsTest, ASlotWrittenAndReadBackKeepsItsFields)
{
    TSaveSlotRecord record;
    FillSlotRecord(record, "first text", "");
    // Write hands back the file still open, and the caller must close it. Closing also flushes it,
    // so the test may read the file only after that.
    FILE* file = SaveSlots()->Write(4, record);
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    ASSERT_TRUE(fs::exists("save4.keltaron"));

    // The header as the file has it, little-endian field by field.
    const Bytes bytes = ReadBinaryFile("save4.keltaron");
    // The two values take 8 bytes, the first text 4 for its length and 11 for its characters, the
    // empty text 4 and 1, and the six date fields 24. That makes 52 bytes before the thumbnail.
    ASSERT_GE(bytes.size(), 8u + 4 + 11 + 4 + 1 + 24);
    EXPECT_EQ(Int32At(bytes, 0), 7);
    EXPECT_EQ(uint32_t(Int32At(bytes, 4)), 0xFFFFFFF0u);
    // The lengths fix the offsets that follow: the first text starts at 12 and ends before 12 + 11
    // = 23, where the second length stands. Its single zero byte is at 27, so the date starts at
    // 28 and the year, its third field, is at 36.
    EXPECT_EQ(Int32At(bytes, 8), 11) << "the text's length with its zero";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 12)), "first text");
    EXPECT_EQ(Int32At(bytes, 23), 1);
    EXPECT_EQ(Int32At(bytes, 28), 24);
    EXPECT_EQ(Int32At(bytes, 36), 2026);

    // Drops the kept record, so that GetRecord has to read the file instead of returning what was
    // written.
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
    // A null file is not a failure by itself. Together with a filled record pointer it means the
    // record came from memory and there is nothing to close.
    EXPECT_EQ(SaveSlots()->Read(4, &kept), nullptr);
    EXPECT_EQ(kept, read);
    // The first Reread only drops the kept record, and the second opens the file. The pointers
    // taken earlier are not used past this line.
    FILE* again = SaveSlots()->Reread(4);
    EXPECT_EQ(again, nullptr) << "a kept record is forgotten without the file";
    again = SaveSlots()->Reread(4);
    ASSERT_NE(again, nullptr) << "now read from the file";
    // Nothing follows the thumbnail in this file, so reading all of the record leaves no bytes.
    EXPECT_EQ(BytesLeftInFile(again), 0) << "positioned after the thumbnail";
    std::fclose(again);
}

TEST_F(SaveSlotsTest, SlotsOutsideTheTenReadAndWriteNothing)
{
    TSaveSlotRecord record;
    FillSlotRecord(record, "a", "b");
    // -1 and 10 are the nearest numbers outside 0 to 9, which makes them the ones to catch a bound
    // that is off by one.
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
    // One good file is written, and each case below is a damaged copy of it.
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
    // Offset 8 holds the first text's length. One case claims far more bytes than the file has,
    // the other a count below zero; both must be refused before the text is read.
    PutInt32(cases[2].bytes, 8, 0x7FFFFFF0);
    PutInt32(cases[3].bytes, 8, -5);
    for (const auto& c : cases) {
        // Without this, a record kept in memory could be returned and the damaged file would not
        // be read.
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
    // The slot number is both input and output: the search begins after it, so -1 starts at slot
    // 0. When no used slot is left, the number keeps its value, as the third call shows with 7.
    int slot = -1;
    ASSERT_NE(SaveSlots()->NextUsed(&slot), nullptr);
    EXPECT_EQ(slot, 3);
    ASSERT_NE(SaveSlots()->NextUsed(&slot), nullptr);
    EXPECT_EQ(slot, 7);
    EXPECT_EQ(SaveSlots()->NextUsed(&slot), nullptr);
    EXPECT_EQ(slot, 7);
    SaveSlots()->Delete(3);
    EXPECT_FALSE(fs::exists("save3.keltaron"));
    // A start further below zero still begins at the first slot. With slot 3 deleted, the walk
    // goes straight to 7.
    slot = -5;
    ASSERT_NE(SaveSlots()->NextUsed(&slot), nullptr);
    EXPECT_EQ(slot, 7);
}

// The screen on the sample's "savegame.bmg", with GUI fonts for its texts,
// drawn into a screen of its own.
class SaveSlotScreenTest : public PanelsFixture {
protected:
    // The fonts are built and the layout is on disk before a test constructs its plate. Records
    // left over from earlier tests are dropped first.
    SaveSlotScreenTest()
    {
        FreeSaveSlots();
        for (int n = 0; n <= 24; ++n)
            g_BMGui->AddSystemFont("Helmet", 12, 255, 255, 255, 0, 0, 0);
        g_BMGui->BuildFonts(1);
        EXPECT_TRUE(WriteSampleSaveSlots("."));
    }
    ~SaveSlotScreenTest() override { FreeSaveSlots(); }

    // A press and a release at a point of the screen.
    static void Click(CSaveSlotPlate& plate, int x, int y)
    {
        // The move comes first so that the plate knows what is under the pointer when the press
        // arrives. ResetInput ends the round of input, and the tests look at the outcome only
        // after it.
        plate.MouseMove(x, y);
        plate.MouseDown(0, x, y);
        plate.MouseUp(0, x, y);
        plate.ResetInput();
    }
    // A button of the row of `slot` (shown from the list's top), by its
    // place in the row.
    static void ClickRow(CSaveSlotPlate& plate, int slot, int buttonY)
    {
        // Adds up the corners of the screen, the list, the row and the button; the 10 and 8 then
        // step inside the button. The row is counted from the list's visible top, so once the list
        // is paged it is no longer the slot's number.
        Click(plate, plate.OriginX() + kSampleSlotListX + kSampleSlotButtonX + 10,
              plate.OriginY() + kSampleSlotListY + slot * kSampleSlotRowHeight + buttonY + 8);
    }
    // A button of the open question, drawn over the screen.
    void ClickAnswer(CSaveSlotPlate& plate, int answer)
    {
        plate.Draw(&m_screen);
        CMessagePlate* question = plate.Question();
        // A failure here leaves only this helper, and the calling test carries on, so the tests
        // check Question() themselves before they answer.
        ASSERT_NE(question, nullptr);
        // The question is centred on the screen, so half of the difference in size gives its
        // corner: a plate 600 wide and a question 300 wide put it 150 in. The buttons stand in the
        // bottom kMessageButtonRow pixels.
        Click(plate, plate.OriginX() + (plate.Width() - question->m_width) / 2 + question->ButtonX(answer) + 10,
              plate.OriginY() + (plate.Height() - question->m_height) / 2 + question->m_height - kMessageButtonRow + 8);
    }

    MemorySurface m_screen{640, 480};
};

TEST_F(SaveSlotScreenTest, TheScreenIsTheLayoutsFormWithARowPerSlotInItsList)
{
    CSaveSlotPlate plate(kSlotModeSave);
    ASSERT_NE(plate.Form(), nullptr);
    EXPECT_EQ(plate.Width(), kSampleSlotScreenWidth);
    EXPECT_EQ(plate.Height(), kSampleSlotScreenHeight);
    ASSERT_NE(plate.List(), nullptr);
    // Looking the list up by name in the form proves that it was placed in the layout and not
    // merely created beside it.
    EXPECT_EQ(plate.Form()->MatchName("save_slot_list"), plate.List()) << "the form shows the list";
    EXPECT_EQ(plate.List()->RowCount(), kSaveSlotCount);
    EXPECT_EQ(plate.List()->RowHeight(), kSampleSlotRowHeight) << "measured with a template row";
    EXPECT_EQ(plate.List()->Width(), kSampleSlotRowWidth);
    for (int slot = 0; slot < kSaveSlotCount; ++slot) {
        SCOPED_TRACE(slot);
        // Rows are in slot order, so the row's index and its slot agree. The row acts on its slot
        // number.
        const CSaveSlotControl* row = plate.List()->Row(slot);
        EXPECT_EQ(row->Slot(), slot);
        ASSERT_NE(row->Form(), nullptr);
        EXPECT_EQ(row->Form()->Width(), kSampleSlotRowWidth);
        for (int field = 0; field < kSlotFieldCount; ++field)
            EXPECT_NE(row->Field(field), nullptr) << "the row's form shows field " << field;
    }
}

TEST_F(SaveSlotScreenTest, ARowShowsItsButtonsByTheModeAndItsRecord)
{
    TSaveSlotRecord record;
    FillSlotRecord(record, "a", "b");
    std::fclose(SaveSlots()->Write(4, record));
    // Slot 4 has a record and slot 5 has none. An empty slot offers nothing to load or delete, but
    // it can still be saved to.
    const struct {
        int mode;
        int slot;
        bool loadOrSave;
        bool remove;
        const char* button;
    } cases[] = {
        {kSlotModeLoad, 4, true, true, "slot_load_button"}, {kSlotModeLoad, 5, false, false, "slot_load_button"},
        {kSlotModeSave, 4, true, true, "slot_save_button"}, {kSlotModeSave, 5, true, false, "slot_save_button"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", slot " << c.slot);
        // The mode is given at construction, so each case needs a plate of its own.
        CSaveSlotPlate plate(c.mode);
        const CSaveSlotControl* row = plate.List()->Row(c.slot);
        EXPECT_EQ(row->ShowsLoadSaveButton(), c.loadOrSave);
        EXPECT_EQ(row->ShowsDeleteButton(), c.remove);
        // The button exists even in a row that does not show it, so being shown is a separate
        // question from being there. Its name tells which of the two the mode chose.
        ASSERT_NE(row->LoadSaveButton(), nullptr);
        EXPECT_NE(row->LoadSaveButton()->MatchName(c.button), nullptr);
        ASSERT_NE(row->DeleteButton(), nullptr);
        EXPECT_NE(row->DeleteButton()->MatchName("slot_delete_button"), nullptr);
    }
}

TEST_F(SaveSlotScreenTest, ARowShowsItsRecordsTextsDateTimeNumberAndThumbnail)
{
    TSaveSlotRecord record;
    FillSlotRecord(record, "first text", "second text");
    // The record is written before the plate is constructed, so the rows find it as they are
    // built.
    std::fclose(SaveSlots()->Write(1, record));
    CSaveSlotPlate plate(kSlotModeLoad);
    const CSaveSlotControl* used = plate.List()->Row(1);
    const CSaveSlotControl* empty = plate.List()->Row(2);
    // Texts made from the date 24, 11, 2026, 21, 5, 3. The minute is not padded, so five past nine
    // in the evening reads "21:5".
    const std::pair<int, std::string> kShown[] = {{kSlotFieldText1, "first text"},
                                                  {kSlotFieldText2, "second text"},
                                                  {kSlotFieldDate, "Thursday, December 24, 2026"},
                                                  {kSlotFieldTime, "21:5"},
                                                  {kSlotFieldNumber, "3"}};
    for (const auto& [field, text] : kShown) {
        EXPECT_EQ(used->Field(field)->Text(), text) << field;
        // An empty slot must give empty texts, not a date or time made of zeros.
        EXPECT_EQ(empty->Field(field)->Text(), "") << field;
    }
    // The thumbnail's white X stands in the second row's field.
    plate.Draw(&m_screen);
    // Slot 1 is the second row, hence the one row height added to y. The X puts white in the
    // corners, while the pixel beside the first corner has the background's value. One row higher,
    // the same spot belongs to the empty slot 0.
    const int x = plate.OriginX() + kSampleSlotListX + kSampleSlotThumbnailX;
    const int y = plate.OriginY() + kSampleSlotListY + kSampleSlotRowHeight + kSampleSlotThumbnailY;
    EXPECT_EQ(m_screen.At(x, y), 0xFFFF);
    EXPECT_EQ(m_screen.At(x + 1, y), 0x0D0D);
    EXPECT_EQ(m_screen.At(x + kSaveSlotThumbnailSide - 1, y + kSaveSlotThumbnailSide - 1), 0xFFFF);
    EXPECT_NE(m_screen.At(x, y - kSampleSlotRowHeight), 0xFFFF) << "the first row has no thumbnail";
}

TEST_F(SaveSlotScreenTest, TheRowsButtonsActOnTheirOwnSlot)
{
    CSaveSlotPlate plate(kSlotModeSave);
    plate.Draw(&m_screen);
    // The same button is clicked twice in this test. The first click finds the slot empty and
    // writes it; the second finds a record and has to ask.
    ClickRow(plate, 2, kSampleSlotFirstButtonY);
    EXPECT_EQ(plate.Question(), nullptr) << "an empty slot is written at once";
    ASSERT_TRUE(fs::exists("save2.keltaron"));
    // The neighbouring slot must stay empty, which would fail if rows passed on the wrong number.
    EXPECT_FALSE(fs::exists("save1.keltaron"));
    EXPECT_TRUE(plate.List()->Row(2)->ShowsDeleteButton()) << "the row shows the new record";

    ClickRow(plate, 2, kSampleSlotFirstButtonY);
    ASSERT_NE(plate.Question(), nullptr);
    EXPECT_STREQ(plate.Question()->Text(), "Are you sure you want to replace this game ?");
    // The slot is remembered while the question is open, since the answer itself does not say
    // which slot it is about.
    EXPECT_EQ(plate.PendingSlot(), 2);
    // No closes the question and leaves the record in place, so the delete below has something to
    // ask about.
    ClickAnswer(plate, kMessageNo);
    EXPECT_EQ(plate.Question(), nullptr);

    ClickRow(plate, 2, kSampleSlotDeleteButtonY);
    ASSERT_NE(plate.Question(), nullptr);
    EXPECT_STREQ(plate.Question()->Text(), "Are you sure you want to delete this game ?");
    ClickAnswer(plate, kMessageYes);
    EXPECT_EQ(plate.Question(), nullptr);
    EXPECT_FALSE(fs::exists("save2.keltaron")) << "Yes deletes";
    // The row has to drop its record along with the file, or it would go on offering to delete an
    // empty slot.
    EXPECT_FALSE(plate.List()->Row(2)->ShowsDeleteButton());
}

// The list shows three rows at once; paged on, a click on the top row's
// button acts on the fourth slot.
TEST_F(SaveSlotScreenTest, APagedListActsOnTheRowsInView)
{
    CSaveSlotPlate plate(kSlotModeSave);
    plate.Draw(&m_screen);
    auto* scroll = dynamic_cast<CBMScrollBarControl*>(plate.Form()->MatchName("save_slot_scroll"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->ViewHeight(), kSampleSlotRowHeight * kSampleSlotRowsShown);
    // Ten slots with three in view leave seven rows to scroll through.
    EXPECT_EQ(scroll->MaxScroll(), kSampleSlotRowHeight * (kSaveSlotCount - kSampleSlotRowsShown));
    // A page is the three rows in view, so the top row moves from slot 0 to slot 3. The screen is
    // drawn again before the click, and ClickRow is given row 0.
    scroll->PageDown();
    plate.Draw(&m_screen);
    ClickRow(plate, 0, kSampleSlotFirstButtonY);
    EXPECT_TRUE(fs::exists("save3.keltaron"));
    EXPECT_FALSE(fs::exists("save0.keltaron"));
}

TEST_F(SaveSlotScreenTest, LoadingReadsTheSlotAgain)
{
    TSaveSlotRecord record;
    FillSlotRecord(record, "kept", "");
    std::fclose(SaveSlots()->Write(0, record));
    CSaveSlotPlate plate(kSlotModeLoad);
    plate.Draw(&m_screen);
    // Loading asks no question, as it overwrites no slot.
    ClickRow(plate, 0, kSampleSlotFirstButtonY);
    EXPECT_EQ(plate.Question(), nullptr);
    ASSERT_NE(plate.List()->Row(0)->Record(), nullptr);
    // Reading again replaces the kept record. The row must therefore take the new pointer, since
    // the one it had belongs to the dropped record.
    EXPECT_EQ(plate.List()->Row(0)->Record(), SaveSlots()->GetRecord(0)) << "the row shows the record read again";
    EXPECT_EQ(plate.List()->Row(0)->Field(kSlotFieldText1)->Text(), "kept");
}

TEST_F(SaveSlotScreenTest, TheQuestionsAnswerTheirKeys)
{
    // The ASCII codes of carriage return and escape.
    constexpr int kSlotEnter = 13;
    constexpr int kSlotEscape = 27;
    CSaveSlotPlate plate(kSlotModeSave);
    plate.AskSave(2);
    EXPECT_EQ(plate.Question(), nullptr) << "an empty slot is written at once";
    const TSaveSlotRecord* written = SaveSlots()->GetRecord(2);
    ASSERT_NE(written, nullptr);
    // What a save puts in a slot here: fixed values and placeholder texts, a year checked only for
    // being plausible, and the hour at zero.
    EXPECT_EQ(written->value1, 1u);
    EXPECT_EQ(written->value2, 0u);
    EXPECT_EQ(written->text1, kSlotPlaceholderText1);
    EXPECT_EQ(written->text2, kSlotPlaceholderText2);
    EXPECT_GE(written->date[kSlotYear], 2000);
    EXPECT_EQ(written->date[kSlotHour], 0);
    const std::vector<uint16_t> pixels = SlotSpritePixels(written->thumbnail);
    // The pixels run row by row, so index 0 and index side - 1 are the two top corners, both on
    // the white X. Index 1 is background.
    ASSERT_EQ(pixels.size(), size_t(kSaveSlotThumbnailSide * kSaveSlotThumbnailSide));
    EXPECT_EQ(pixels[0], 0xFFFF);
    EXPECT_EQ(pixels[size_t(kSaveSlotThumbnailSide - 1)], 0xFFFF);
    EXPECT_EQ(pixels[1], 0x0D0D);

    // The slot now has a record, so the same call asks this time.
    plate.AskSave(2);
    ASSERT_NE(plate.Question(), nullptr);
    // Escape answers No. The key is both pressed and released, and the question is gone once the
    // input is reset. The record survives, which the delete below relies on.
    plate.Question()->KeyDown(kSlotEscape, 0);
    plate.Question()->KeyUp(kSlotEscape, 0);
    plate.ResetInput();
    EXPECT_EQ(plate.Question(), nullptr);

    plate.AskDelete(2);
    ASSERT_NE(plate.Question(), nullptr);
    // Enter answers Yes.
    plate.Question()->KeyDown(kSlotEnter, 0);
    plate.Question()->KeyUp(kSlotEnter, 0);
    plate.ResetInput();
    EXPECT_FALSE(fs::exists("save2.keltaron")) << "Yes deletes";
    // The record kept in memory has to go with the file; otherwise GetRecord would still hand it
    // out.
    EXPECT_EQ(SaveSlots()->GetRecord(2), nullptr);
}

} // namespace

TEST(SaveSlotDate, TheLongDateNamesTheWeekdayOfTheDate)
{
    // Months count from 0, so 11 is December and 1 is February. The cases cover a day below ten,
    // padded to "01", and the leap day of 2028. The first element names the tuple type for the
    // others.
    for (const auto& [day, month, year, text] :
         {std::tuple{24, 11, 2026, "Thursday, December 24, 2026"}, {1, 0, 2026, "Thursday, January 01, 2026"},
          {29, 1, 2028, "Tuesday, February 29, 2028"}, {16, 11, 2026, "Wednesday, December 16, 2026"}}) {
        // The last three fields are zero, so the weekday can come only from the day, month and
        // year.
        const int32_t date[kSlotDateCount] = {day, month, year, 0, 0, 0};
        EXPECT_EQ(SaveSlotLongDate(date), text);
    }
}
