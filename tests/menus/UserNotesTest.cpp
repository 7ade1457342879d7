// The user notes: packing and the file form, adding and removing, damaged
// files (refused for a user's file, fatal for the game's own data), the
// merge of the diary flags and the story's note states.
#include "menus/UserNotes.h"

#include "core/ByteOrder.h"
#include "world/LocationList.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>

namespace {

// The absent strings stay null pointers rather than empty strings, which is what lets the tests
// tell a note without text from one with an empty text. The note starts out shown, so it differs
// from the hidden notes that the diary flags produce.
TUserNote MakeNote(int32_t position, int32_t map, const char* text, const char* author = nullptr)
{
    TUserNote note;
    note.position = position;
    note.map = map;
    note.shown = 1;
    if (text)
        note.text = std::make_unique<std::string>(text);
    if (author)
        note.author = std::make_unique<std::string>(author);
    return note;
}

// Binary mode keeps each byte as stored. A file that can't be opened gives an empty result, so a
// missing file shows up in the size comparison.
Bytes NoteFileBytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteNoteFileBytes(const char* path, const Bytes& bytes)
{
    // The unnamed stream is flushed and closed at the end of this statement, so the file is
    // complete before a test opens it. Opening truncates, which lets a loop write one damaged file
    // after another under the same name.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

// Reads `bytes` as a save's notes stream into `notes`; what the read raised
// (and in `answer` what it returned).
FatalResult ReadGameNotes(const Bytes& bytes, CUserNotes& notes, bool* answer = nullptr)
{
    WriteNoteFileBytes("game.bin", bytes);
    FILE* file = std::fopen("game.bin", "rb");
    if (!file)
        return {true, "game.bin not written"};
    // The answer is assigned only when the read returns, so after a fatal error the caller's
    // preset value remains. Catching inside this helper also means that the file is closed on both
    // paths.
    const FatalResult result = CatchFatal([&] {
        const bool read = notes.Read(file, true);
        if (answer)
            *answer = read;
    });
    std::fclose(file);
    return result;
}

class UserNotesTest : public testing::Test {
protected:
    // The story list is a global that one of the tests creates. Cleaning up here instead of at the
    // end of that test also covers a failed ASSERT, which leaves the test early. For the tests
    // that made no list this deletes a null pointer.
    ~UserNotesTest() override
    {
        delete g_LocationLists[kLocationStory];
        g_LocationLists[kLocationStory] = nullptr;
    }
    TempDir m_dir;
};

} // namespace

TEST_F(UserNotesTest, ANoteWithoutAuthorAndTextPacksToTwentyEightBytes)
{
    CUserNotes notes;
    notes.Add(kPlayerNotes, MakeNote(5, 0, nullptr));
    const std::vector<uint8_t> bytes = notes.Pack();
    // Each of the three lists has an eight-byte head, even when it is empty: 8 for the player
    // list, 28 for its note and 16 for the two empty lists make 52. The head holds the count and
    // then the block size, and a packed note begins with its position.
    ASSERT_EQ(bytes.size(), size_t(8 + kPackedNoteBytes + 16));
    EXPECT_EQ(GetLE32(bytes.data()), 1);
    EXPECT_EQ(GetLE32(bytes.data() + 4), kPackedNoteBytes);
    EXPECT_EQ(GetLE32(bytes.data() + 8), 5);
}

TEST_F(UserNotesTest, NotesRoundTripThroughTheFileWithTheirStringsAndDates)
{
    CUserNotes notes;
    // The odd y is chosen on purpose: packing loses its lowest bit, so 801 comes back as 800
    // below.
    TUserNote clue = MakeNote(PackNotePosition(300, 801), 2, "Under the bridge", "Mira");
    clue.year = 2002;
    clue.day = 31;
    // Months count from 0, so 11 with day 31 is the last day of December.
    clue.month = 11;
    ASSERT_EQ(notes.Add(kClueNotes, clue), 0);
    ASSERT_EQ(notes.Add(kPlayerNotes, MakeNote(7, 1, "Well")), 0);
    ASSERT_EQ(notes.Add(kPlayerNotes, MakeNote(8, 1, nullptr)), 1);
    // Add answers with the index inside the chosen list, which is why the first clue and the first
    // player note both got 0. A list number outside the three gives -1 and stores nothing, as the
    // file size below confirms.
    EXPECT_EQ(notes.Add(3, clue), -1);
    EXPECT_EQ(notes.Add(-1, clue), -1);
    ASSERT_TRUE(notes.SaveFile("notes.bin"));
    // 28 + "Well\0", 28; 28 + "Mira\0" + "Under the bridge\0"; headers.
    EXPECT_EQ(NoteFileBytes("notes.bin").size(), size_t(24 + 33 + 28 + 28 + 5 + 17));

    CUserNotes read;
    ASSERT_TRUE(read.Load("notes.bin"));
    ASSERT_EQ(read.Count(kPlayerNotes), 2);
    ASSERT_EQ(read.Count(kClueNotes), 1);
    const TUserNote* back = read.Note(kClueNotes, 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(*back->text, "Under the bridge");
    EXPECT_EQ(*back->author, "Mira");
    EXPECT_EQ(back->year, 2002);
    EXPECT_EQ(back->day, 31);
    EXPECT_EQ(back->month, 11);
    EXPECT_EQ(NotePositionX(back->position), 300);
    EXPECT_EQ(NotePositionY(back->position), 800);
    // A missing text must come back as null, not as an empty string.
    EXPECT_EQ(read.Note(kPlayerNotes, 1)->text, nullptr);
    // Comparing the packed forms covers the packed fields that have no check of their own above.
    EXPECT_EQ(read.Pack(), notes.Pack());
}

TEST_F(UserNotesTest, RemoveClosesTheGapAndIgnoresIndicesOutsideTheList)
{
    CUserNotes notes;
    for (int32_t n = 0; n < 6; ++n)
        notes.Add(kPlayerNotes, MakeNote(n, 0, "x"));
    notes.Remove(kPlayerNotes, 6);
    notes.Remove(kPlayerNotes, -1);
    notes.Remove(7, 0);
    ASSERT_EQ(notes.Count(kPlayerNotes), 6);
    // Positions equal indices at first. Taking out index 1 leaves positions 0, 2, 3, 4, 5, so
    // index 1 now holds position 2 and index 5 is past the end.
    notes.Remove(kPlayerNotes, 1);
    ASSERT_EQ(notes.Count(kPlayerNotes), 5);
    EXPECT_EQ(notes.Note(kPlayerNotes, 1)->position, 2);
    EXPECT_EQ(notes.Note(kPlayerNotes, 5), nullptr);
}

// A saved notes file is read as far as it goes: the notes before the
// damage replace the old ones, the lists after it are empty, and the file
// is reported as not whole. The story notes come from the diary flags.
TEST_F(UserNotesTest, DamagedSavedFilesGiveTheNotesBeforeTheDamage)
{
    CUserNotes whole;
    whole.Add(kPlayerNotes, MakeNote(1, 0, "abc"));
    whole.Add(kPlayerNotes, MakeNote(2, 0, "de"));
    whole.Add(kClueNotes, MakeNote(3, 0, "clue"));
    const std::vector<uint8_t> good = whole.Pack();
    const int32_t playerBlock = GetLE32(good.data() + 4);
    // The player block takes 63 bytes here: 28 + 4 for "abc" and 28 + 3 for "de", each with its
    // ending zero. This offset, 79, lies behind the player list and one further head; the cut that
    // uses it takes the head off again and leaves 71 bytes, just the player list.
    const size_t clueList = 8 + size_t(playerBlock) + 8;
    struct TDamage {
        const char* what;
        std::function<void(Bytes&)> damage;
        int32_t players, clues;
    };
    // The numbers are the notes expected to survive. A cut to 68 bytes spoils only the second
    // note, which ends at 71. A block size equal to the whole file's still gives both player
    // notes, but one of 1 << 30 gives none. The length 1000 hits the first note, so nothing
    // precedes the damage. With a word too many all notes are read, yet the file is still not
    // whole.
    const TDamage cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }, 0, 0},
        {"cut inside the first list's head", [](Bytes& b) { b.resize(6); }, 0, 0},
        {"cut inside the second note", [&](Bytes& b) { b.resize(8 + size_t(playerBlock) - 3); }, 1, 0},
        {"cut before the last list", [&](Bytes& b) { b.resize(clueList - 8); }, 2, 0},
        {"a block larger than the file", [&](Bytes& b) { PutInt32(b, 4, int32_t(b.size())); }, 2, 0},
        {"more notes than the block holds", [](Bytes& b) { PutInt32(b, 0, 3); }, 2, 0},
        {"a text longer than the block", [](Bytes& b) { PutInt32(b, 8 + 20, 1000); }, 0, 0},
        {"a negative count", [](Bytes& b) { PutInt32(b, 0, -1); }, 0, 0},
        {"a huge block", [](Bytes& b) { PutInt32(b, 4, 1 << 30); }, 0, 0},
        {"a word after the lists", [](Bytes& b) { AppendInt32(b, 0); }, 2, 1},
    };
    for (const TDamage& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes(good.begin(), good.end());
        c.damage(bytes);
        WriteNoteFileBytes("bad.bin", bytes);
        CUserNotes notes;
        // This note must be gone afterwards even where the damaged file yields no note at all, so
        // a failed load never leaves the previous notes in place.
        notes.Add(kPlayerNotes, MakeNote(9, 0, "old"));
        EXPECT_FALSE(notes.Load("bad.bin")) << "not whole";
        // An ASSERT, because the text check below dereferences note 0.
        ASSERT_EQ(notes.Count(kPlayerNotes), c.players);
        EXPECT_EQ(notes.Count(kClueNotes), c.clues);
        if (c.players > 0) {
            EXPECT_EQ(*notes.Note(kPlayerNotes, 0)->text, "abc");
        }
    }
    // The undamaged bytes must load as whole, otherwise the refusals above would prove nothing
    // about the damage.
    WriteNoteFileBytes("good.bin", Bytes(good.begin(), good.end()));
    CUserNotes notes;
    EXPECT_TRUE(notes.Load("good.bin"));
    EXPECT_EQ(notes.Count(kPlayerNotes), 2);
    EXPECT_EQ(notes.Count(kClueNotes), 1);
}

TEST_F(UserNotesTest, DamagedGameDataEndsTheProgramWithThePackfileMessages)
{
    CUserNotes whole;
    whole.Add(kPlayerNotes, MakeNote(1, 0, "abc"));
    const std::vector<uint8_t> good = whole.Pack();
    const struct {
        bool leftOver;
        const char* message;
    } cases[] = {
        {false, "CUserNotes::AddBlock : packfile is corrupt"},
        {true, "CUserNotes::Load : packfile is corrupt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Bytes bytes(good.begin(), good.end());
        if (c.leftOver) {
            // Four bytes more in the block than its one note uses.
            const int32_t size = GetLE32(good.data() + 4);
            // The bytes go in at the end of the block and the size in the head grows with them,
            // from 32 to 36, so the following lists still start where the reader looks for them.
            // Only the check for unused bytes after the last note can object.
            bytes.insert(bytes.begin() + 8 + size, 4, 0);
            PutInt32(bytes, 4, size + 4);
        } else {
            // Two notes are promised but the block ends after the first, so the second has no byte
            // to start at.
            PutInt32(bytes, 0, 2);
        }
        CUserNotes notes;
        const FatalResult result = ReadGameNotes(bytes, notes);
        EXPECT_TRUE(result.raised);
        EXPECT_EQ(result.text, c.message);
    }
}

// A note that starts inside its block but runs past it fails the check
// after the notes, not the one before each; a count with a block of no
// bytes reads no block at all.
TEST_F(UserNotesTest, GameDataReadsABlockOnlyWhenItHasBytes)
{
    CUserNotes whole;
    whole.Add(kPlayerNotes, MakeNote(1, 0, "abc"));
    const std::vector<uint8_t> good = whole.Pack();
    const int32_t size = GetLE32(good.data() + 4);

    // The block shrinks from 32 to 30 bytes, in the data and in its head alike. The one note
    // starts at 0, which is inside, but needs 32.
    Bytes runsPast(good.begin(), good.end());
    runsPast.erase(runsPast.begin() + 8 + size - 2, runsPast.begin() + 8 + size);
    PutInt32(runsPast, 4, size - 2);
    // The head keeps its count of 1 with a block size of 0, and the two empty lists follow
    // directly, 24 bytes in all. The count alone must not make the reader look for a note.
    Bytes noBlock(good.begin(), good.begin() + 8);
    PutInt32(noBlock, 4, 0);
    noBlock.insert(noBlock.end(), good.begin() + 8 + size, good.end());

    CUserNotes notes;
    const FatalResult result = ReadGameNotes(runsPast, notes);
    EXPECT_TRUE(result.raised);
    EXPECT_EQ(result.text, "CUserNotes::Load : packfile is corrupt");

    CUserNotes read;
    read.Add(kPlayerNotes, MakeNote(2, 0, "old"));
    bool answer = false;
    const FatalResult none = ReadGameNotes(noBlock, read, &answer);
    EXPECT_FALSE(none.raised) << none.text;
    EXPECT_TRUE(answer);
    EXPECT_EQ(read.Count(kPlayerNotes), 0);
}

TEST_F(UserNotesTest, DiaryFlagsAddHiddenStoryNotesOncePerId)
{
    // The merge looks up place names in this global list, so it has to exist before the merge
    // runs.
    g_LocationLists[kLocationStory] = new CLocationList(kLocationStory, "no_such_location.000");
    const int32_t well = g_LocationLists[kLocationStory]->Add(1000, 2001, "Well");
    CUserNotes notes;
    // An entry is an id line, a place line and the text. The three entries cover the marker for no
    // place, a known place whose line ends in a carriage return, and a name the list doesn't know.
    // The first and last both end up unplaced.
    notes.MergeDiaryFlagsText("4\n<NOT DEFINED>\nSomewhere\n"
                              "5\nWell\r\nAt the well\n"
                              "6\nNowhere known\nLost\n");
    ASSERT_EQ(notes.Count(kStoryNotes), 3);
    const TUserNote* unplaced = notes.Note(kStoryNotes, 0);
    EXPECT_EQ(unplaced->key, 4);
    EXPECT_EQ(unplaced->position, kUnplacedNotePosition);
    EXPECT_EQ(unplaced->map, 0);
    EXPECT_EQ(unplaced->shown, 0);
    EXPECT_EQ(*unplaced->text, "Somewhere\n");
    const TUserNote* placed = notes.Note(kStoryNotes, 1);
    // The location's y of 2001 packs to the same value as 2000.
    EXPECT_EQ(placed->position, PackNotePosition(1000, 2000));
    EXPECT_EQ(placed->map, 0) << "a location of no particular map counts as map 0";
    EXPECT_EQ(notes.Note(kStoryNotes, 2)->position, kUnplacedNotePosition);

    // A known id keeps its state; a key no note has changes nothing.
    notes.SetNoteState(4, 1, well);
    notes.SetNoteState(99, 1, -1);
    // The id 4 appears again with another text, and only 7 is new. The merge must keep the first
    // note's text, shown state and place, and append a fourth note.
    notes.MergeDiaryFlagsText("4\n<not defined>\nAgain\n7\n<not defined>\nNew\n");
    ASSERT_EQ(notes.Count(kStoryNotes), 4);
    EXPECT_EQ(notes.Note(kStoryNotes, 0)->shown, 1);
    EXPECT_EQ(notes.Note(kStoryNotes, 0)->position, PackNotePosition(1000, 2000));
    EXPECT_EQ(*notes.Note(kStoryNotes, 0)->text, "Somewhere\n");
    EXPECT_EQ(notes.Note(kStoryNotes, 1)->shown, 0);
    EXPECT_EQ(notes.Note(kStoryNotes, 3)->key, 7);
}

TEST(NoteMapOfLocationTest, ANoteTakesTheLocationsMapAndMapZeroForALocationOfNoMap)
{
    // The first pair spells out its type so that the bare braces after it can take the same one.
    for (const auto& [map, noteMap] : {std::pair{3, 3}, {0, 0}, {-1, 0}, {4, 4}}) {
        TLocation location;
        location.map = map;
        EXPECT_EQ(NoteMapOfLocation(location), noteMap) << map;
    }
}

TEST_F(UserNotesTest, LoadWithoutAFileGivesOnlyTheStoryNotesOfTheDiaryFlags)
{
    std::filesystem::create_directories("dat");
    WriteTextFile("dat/diary_flags.txt", "12\n<not defined>\nThe old mill\n");
    CUserNotes notes;
    notes.Add(kPlayerNotes, MakeNote(1, 0, "gone"));
    // Having no saved file is not damage, so the answer is true; the earlier player note still has
    // to go.
    EXPECT_TRUE(notes.Load(nullptr));
    EXPECT_EQ(notes.Count(kPlayerNotes), 0);
    ASSERT_EQ(notes.Count(kStoryNotes), 1);
    EXPECT_EQ(notes.Note(kStoryNotes, 0)->key, 12);
    // A saved game's notes get the ids they lack, hidden.
    notes.Note(kStoryNotes, 0)->shown = 1;
    ASSERT_TRUE(notes.SaveFile("mapflags.000"));
    // The flags file gains an id between saving and loading. Loading must take the saved state of
    // 12 and then add 13 from the flags; merging in the other order could lose the shown state.
    WriteTextFile("dat/diary_flags.txt", "12\n<not defined>\nThe old mill\n13\n<not defined>\nThe ford\n");
    CUserNotes loaded;
    ASSERT_TRUE(loaded.Load("mapflags.000"));
    ASSERT_EQ(loaded.Count(kStoryNotes), 2);
    EXPECT_EQ(loaded.Note(kStoryNotes, 0)->shown, 1);
    EXPECT_EQ(loaded.Note(kStoryNotes, 1)->shown, 0);
}
