/*
 * Exercises recording and replay of game input, both on recorder objects and through the global
 * recorder. A recording is a run of 52-byte records: each frame opens with a check drawn from the
 * table random generator, its input follows, and an end record closes the file. Some helpers build
 * or decode those bytes directly, others push whole frames through a recorder. The recorder,
 * configuration, persist store and random table are global, so a replay must reset the table to
 * the recording's starting state before the recorder is started, then take the input and end the
 * frame, frame by frame.
 */
#include "core/Config.h"
#include "core/InputRecorder.h"
#include "core/Memory.h"
#include "core/Persist.h"
#include "core/RandomTable.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using Words = std::array<int32_t, 13>;

// The file's records decoded here from little-endian bytes, independently of
// the recorder.
std::vector<Words> ReadRecords(const std::string& path)
{
    std::vector<unsigned char> bytes = ReadBinaryFile(path);
    // A trailing partial record would be dropped by the division below, so the size is checked
    // first. EXPECT is used because ASSERT cannot return from a function with a result.
    EXPECT_EQ(bytes.size() % 52, 0u);
    std::vector<Words> records(bytes.size() / 52);
    for (size_t r = 0; r < records.size(); ++r) {
        for (size_t w = 0; w < 13; ++w) {
            // Word w of record r starts at byte r * 52 + w * 4; word 3 of record 1 is at byte 64.
            const unsigned char* p = &bytes[r * 52 + w * 4];
            records[r][w] = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
        }
    }
    return records;
}

void WriteRecords(const std::string& path, const std::vector<Words>& records)
{
    std::vector<unsigned char> bytes;
    for (const Words& record : records)
        for (int32_t word : record)
            for (int b = 0; b < 4; ++b)
                bytes.push_back(uint8_t(uint32_t(word) >> (8 * b)));
    WriteBinaryFile(path, bytes);
}

// The check values of a fresh table: one at the start, one per frame end.
std::vector<int32_t> Checks(int count)
{
    // The table is reset before and after, so the values are the first draws and a recorder opened
    // next takes the same ones. Draws made in between by a test would shift them.
    InitRandomTable();
    std::vector<int32_t> checks;
    for (int i = 0; i < count; ++i)
        checks.push_back(NextTableRandom() % 1000);
    InitRandomTable();
    return checks;
}

TMouseState Mouse(int32_t seed)
{
    // Spreads one seed over the ten fields so that swapped or lost fields show up, negative values
    // included. Mouse(3) is {3, 4, 1, 1, 0, 1, 1, 6, -3, 1}.
    return {seed, seed + 1, seed % 2, 1, 0, seed % 3 == 0, 1, seed * 2, -seed, seed % 2};
}

// The input of one game frame, per kind in the order it was recorded.
struct FrameInput {
    std::vector<TMouseState> mice;
    std::vector<std::pair<int32_t, int32_t>> holds; // left, right held
    std::vector<int32_t> keys;
    std::vector<int32_t> valuesA;
    std::vector<int32_t> valuesB;
    int extraDraws = 0; // draws of the table random generator during the frame
};

void RecordFrame(CInputRecorder& recorder, const FrameInput& frame)
{
    // Kinds interleaved, so replay must sort them out by kind.
    size_t longest = std::max({frame.mice.size(), frame.holds.size(), frame.keys.size(), frame.valuesA.size(),
                               frame.valuesB.size()});
    // Takes the i-th item of each kind in turn. The first frame of kGame is therefore written as
    // key 'a', mouse, hold, key 'b'.
    for (size_t i = 0; i < longest; ++i) {
        if (i < frame.keys.size())
            recorder.RecordKey(frame.keys[i]);
        if (i < frame.mice.size())
            recorder.RecordMouse(frame.mice[i]);
        if (i < frame.valuesB.size())
            recorder.RecordValueB(frame.valuesB[i]);
        if (i < frame.holds.size()) {
            TMouseState mouse;
            mouse.leftHeld = frame.holds[i].first;
            mouse.rightHeld = frame.holds[i].second;
            recorder.RecordMouseHold(mouse);
        }
        if (i < frame.valuesA.size())
            recorder.RecordValueA(frame.valuesA[i]);
    }
    // These draws move the table on, so they decide which value the check at the frame's end gets.
    for (int i = 0; i < frame.extraDraws; ++i)
        NextTableRandom();
}

// Everything the recorder hands out during one frame.
FrameInput PlayFrame(CInputRecorder& recorder, int extraDraws)
{
    FrameInput got;
    TMouseState mouse;
    // Each Play call returns 1 per record and 0 once its kind is used up, so the loops drain one
    // kind after another whatever the order in the file.
    while (recorder.PlayMouse(&mouse))
        got.mice.push_back(mouse);
    mouse = TMouseState{};
    while (recorder.PlayMouseHold(&mouse))
        got.holds.emplace_back(mouse.leftHeld, mouse.rightHeld);
    int32_t value = 0;
    while (recorder.PlayKey(&value))
        got.keys.push_back(value);
    while (recorder.PlayValueA(&value))
        got.valuesA.push_back(value);
    while (recorder.PlayValueB(&value))
        got.valuesB.push_back(value);
    // Must equal the number of draws made while recording, or the check at the next frame end
    // differs and playback stops.
    for (int i = 0; i < extraDraws; ++i)
        NextTableRandom();
    return got;
}

// Compares order within each kind; how the kinds were interleaved is not kept in FrameInput and so
// not compared.
void ExpectSameInput(const FrameInput& got, const FrameInput& wanted)
{
    EXPECT_TRUE(got.mice == wanted.mice);
    EXPECT_EQ(got.holds, wanted.holds);
    EXPECT_EQ(got.keys, wanted.keys);
    EXPECT_EQ(got.valuesA, wanted.valuesA);
    EXPECT_EQ(got.valuesB, wanted.valuesB);
}

// Covers a mixed frame, an empty one, several items per kind with extreme and negative values, and
// a frame heavy in one kind. Recorded whole it makes 22 records: 5, 1, 9 and 5 for the frames,
// then the last check and the end.
const std::vector<FrameInput> kGame = {
    {{Mouse(3)}, {{1, 0}}, {'a', 'b'}, {}, {}, 2},
    {{}, {}, {}, {}, {}, 0},
    {{Mouse(10), Mouse(11)}, {{0, 1}, {1, 1}}, {'\r'}, {-7, 0x7FFFFFFF}, {12}, 5},
    {{Mouse(-4)}, {}, {}, {}, {-1, -2, -3}, 1},
};

class InputRecorderTest : public testing::Test {
protected:
    void SetUp() override
    {
        InitRandomTable();
        Boxes().shown.clear();
    }
    void TearDown() override
    {
        // A test may leave any of these globals set or null; deleting null does nothing. Resetting
        // the pointers keeps the next test from seeing a deleted object.
        delete g_InputRecorder;
        g_InputRecorder = nullptr;
        DeletePersist();
        delete g_Config;
        g_Config = nullptr;
    }

    // Replaces the whole configuration. A null file keeps the name the constructor set, which
    // makes the recorder use "record.000".
    void Configure(int mode, const char* file)
    {
        delete g_Config;
        g_Config = new CConfig;
        g_Config->macroMode = mode;
        if (file) {
            // The old string is released before its pointer is overwritten.
            MemFree(g_Config->macroFile);
            g_Config->macroFile = strdup(file);
        }
    }

    // Records the game through the configured recorder.
    void RecordGame(const std::vector<FrameInput>& game)
    {
        // The random table is deliberately not reset here: the caller chooses the state the
        // recording starts from. A failed ASSERT leaves this helper but not the calling test.
        Configure(CInputRecorder::kRecording, nullptr);
        StartInputRecorder();
        ASSERT_NE(g_InputRecorder, nullptr);
        for (const FrameInput& frame : game) {
            RecordFrame(*g_InputRecorder, frame);
            EXPECT_EQ(EndInputRecorderFrame(), 0);
        }
        // The end record must be in the file before a test reads or replays it, and the global is
        // cleared so that the next start begins without a recorder.
        g_InputRecorder->Close();
        delete g_InputRecorder;
        g_InputRecorder = nullptr;
    }

    // As a member it outlives TearDown, so the recorder is deleted before the directory object is
    // destroyed.
    TempDir dir;
};

TEST_F(InputRecorderTest, AKeyCarriesItsModifiersInTheFifthWord)
{
    // Opening a recorder takes a draw for the first check, and ending a frame takes another, so
    // both halves of the test start from a fresh table.
    InitRandomTable();
    {
        CInputRecorder recorder("record.000", CInputRecorder::kRecording);
        recorder.RecordKey(0x74, 1);
        recorder.RecordKey('a');
        recorder.NextFrame();
        recorder.Close();
    }
    // The playback checks the same draws of the table.
    InitRandomTable();
    CInputRecorder recorder("record.000", CInputRecorder::kPlayback);
    ASSERT_TRUE(recorder.IsPlaying());
    int32_t key = 0;
    // The second key has to overwrite the 1 left by the first with 0, which shows that modifiers
    // are stored even when there are none.
    int32_t modifiers = -1;
    EXPECT_EQ(recorder.PlayKey(&key, &modifiers), 1);
    EXPECT_EQ(key, 0x74);
    EXPECT_EQ(modifiers, 1);
    EXPECT_EQ(recorder.PlayKey(&key, &modifiers), 1);
    EXPECT_EQ(key, 'a');
    EXPECT_EQ(modifiers, 0) << "a key without modifiers reads as before";
}

TEST_F(InputRecorderTest, ThreeRecordedFramesLayOutChecksInputsAndTheEnd)
{
    // Three frames need four checks: one on opening and one at each frame end.
    std::vector<int32_t> checks = Checks(4);
    {
        CInputRecorder recorder("record.000", CInputRecorder::kRecording);
        recorder.RecordMouse({0x01020304, -2, 1, 1, 0, 1, 0, 40, 50});
        recorder.RecordKey('a');
        recorder.NextFrame();
        // Only the sixth and seventh fields, the held flags, belong in a hold record; the nines
        // would show up if another field leaked in.
        recorder.RecordMouseHold({9, 9, 9, 9, 9, 1, 0, 9, 9});
        recorder.RecordValueA(5);
        recorder.NextFrame();
        recorder.RecordValueB(-9);
        recorder.RecordKey('b');
        recorder.RecordKey('c');
        recorder.NextFrame();
        EXPECT_EQ(recorder.GetFrame(), 3);
        recorder.Close();
    }

    // Word 0 is the frame, word 1 the kind, word 2 the check value or 0, and the payload starts at
    // word 3. The kinds are 0 value A, 1 mouse, 2 check, 3 value B, 4 end, 5 held buttons and 6
    // key. The end record carries a number one past the last check, here 4 after three finished
    // frames.
    const std::vector<Words> expected = {
        {0, 2, checks[0]},
        {0, 1, 0, 0x01020304, -2, 1, 0, 1, 0, 1, 0, 40, 50},
        {0, 6, 0, 'a'},
        {1, 2, checks[1]},
        {1, 5, 0, 1, 0},
        {1, 0, 0, 5},
        {2, 2, checks[2]},
        {2, 3, 0, -9},
        {2, 6, 0, 'b'},
        {2, 6, 0, 'c'},
        {3, 2, checks[3]},
        {4, 4},
    };
    EXPECT_EQ(ReadRecords("record.000"), expected);

    const std::vector<unsigned char> bytes = ReadBinaryFile("record.000");
    ASSERT_GE(bytes.size(), 104u);
    // Skips the first record and three words of the second, which leaves the mouse position:
    // 0x01020304 and -2. Looking at raw bytes pins the byte order without going through
    // ReadRecords.
    const std::vector<unsigned char> cursor(bytes.begin() + 52 + 12, bytes.begin() + 52 + 20);
    EXPECT_EQ(cursor, (std::vector<unsigned char>{0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF}));
}

// A drag that lifts an object needs the move made while the button was down;
// a record without it (word 6 is 0) gives a press that never moved.
TEST_F(InputRecorderTest, AMoveWithTheLeftButtonDownRidesInWordSix)
{
    InitRandomTable();
    {
        CInputRecorder recorder("record.000", CInputRecorder::kRecording);
        recorder.RecordMouse({30, 40, 1, 0, 0, 1, 0, 20, 25, 1});
        recorder.RecordMouse({30, 40, 1, 0, 0, 1, 0, 20, 25, 0});
        recorder.NextFrame();
        recorder.Close();
    }
    const std::vector<Words> records = ReadRecords("record.000");
    ASSERT_EQ(records.size(), 5u);
    // The tenth field, 1 here, lands in word 6 between the third and fourth fields, so fields four
    // to nine sit one word further on, in words 7 to 12.
    EXPECT_EQ(records[1], (Words{0, 1, 0, 30, 40, 1, 1, 0, 0, 1, 0, 20, 25}));
    EXPECT_EQ(records[2][6], 0);

    InitRandomTable();
    CInputRecorder recorder("record.000", CInputRecorder::kPlayback);
    TMouseState mouse;
    ASSERT_EQ(recorder.PlayMouse(&mouse), 1);
    EXPECT_TRUE(mouse == (TMouseState{30, 40, 1, 0, 0, 1, 0, 20, 25, 1}));
    ASSERT_EQ(recorder.PlayMouse(&mouse), 1);
    EXPECT_EQ(mouse.movedWhileLeftDown, 0);
}

TEST_F(InputRecorderTest, PlaybackGivesBackEveryFrameAndEndsWithTheRecording)
{
    Configure(CInputRecorder::kRecording, "macros\\Run.rec");
    // The folder has to exist first: opening a recording in a missing folder is fatal.
    std::filesystem::create_directory("macros");
    StartInputRecorder();
    ASSERT_NE(g_InputRecorder, nullptr);
    EXPECT_TRUE(std::filesystem::exists("macros/Run.rec"));
    for (const FrameInput& frame : kGame) {
        RecordFrame(*g_InputRecorder, frame);
        EXPECT_EQ(EndInputRecorderFrame(), 0);
    }
    ShutdownRecorderAndPersist();
    EXPECT_EQ(g_InputRecorder, nullptr);

    InitRandomTable();
    // The same file is named with other letter case than when it was recorded, and playback must
    // still find it.
    Configure(CInputRecorder::kPlayback, "MACROS\\run.rec");
    StartInputRecorder();
    ASSERT_NE(g_InputRecorder, nullptr);
    EXPECT_EQ(g_InputRecorder->GetMode(), CInputRecorder::kPlayback);
    for (size_t f = 0; f < kGame.size(); ++f) {
        SCOPED_TRACE(f);
        // Checked on each pass because EndInputRecorderFrame deletes the recorder once playback is
        // over.
        ASSERT_NE(g_InputRecorder, nullptr);
        EXPECT_TRUE(g_InputRecorder->IsPlaying());
        ExpectSameInput(PlayFrame(*g_InputRecorder, kGame[f].extraDraws), kGame[f]);
        // The result is 0 while frames remain and 1 when the end is reached, here after the fourth
        // frame.
        EXPECT_EQ(EndInputRecorderFrame(), f + 1 == kGame.size() ? 1 : 0);
    }
    EXPECT_EQ(g_InputRecorder, nullptr);
}

TEST_F(InputRecorderTest, EachKindIsHandedOutOncePerRecordInFileOrder)
{
    std::vector<int32_t> checks = Checks(2);
    // One frame with a mouse record between two keys, so reading both keys first shows that each
    // kind has its own position in the frame.
    WriteRecords("record.000", {
                                   {0, 2, checks[0]},
                                   {0, 6, 0, 'x'},
                                   {0, 1, 0, 7, 8, 1, 0, 1, 1, 1, 0, 3, 4},
                                   {0, 6, 0, 'y'},
                                   {0, 5, 0, 1, 1},
                                   {1, 2, checks[1]},
                                   {2, 4},
                               });
    CInputRecorder recorder("record.000", CInputRecorder::kPlayback);
    ASSERT_TRUE(recorder.IsPlaying());

    int32_t key = 0;
    EXPECT_EQ(recorder.PlayKey(&key), 1);
    EXPECT_EQ(key, 'x');
    EXPECT_EQ(recorder.PlayKey(&key), 1);
    EXPECT_EQ(key, 'y');
    // The marker shows that a call returning 0 leaves the output alone.
    key = -1;
    EXPECT_EQ(recorder.PlayKey(&key), 0);
    EXPECT_EQ(key, -1);

    // Mouse(20) has leftHeld 0 and rightHeld 1, so the hold record 1, 1 visibly changes the left
    // flag while the other fields must stay.
    TMouseState mouse = Mouse(20);
    EXPECT_EQ(recorder.PlayMouseHold(&mouse), 1); // only the held flags change
    TMouseState expected = Mouse(20);
    expected.leftHeld = 1;
    expected.rightHeld = 1;
    EXPECT_TRUE(mouse == expected);
    EXPECT_EQ(recorder.PlayMouse(&mouse), 1);
    EXPECT_TRUE(mouse == (TMouseState{7, 8, 1, 1, 1, 1, 0, 3, 4}));
    EXPECT_EQ(recorder.PlayMouse(&mouse), 0);
    int32_t value = 33;
    EXPECT_EQ(recorder.PlayValueA(&value), 0);
    EXPECT_EQ(recorder.PlayValueB(&value), 0);
    EXPECT_EQ(value, 33);

    // The next frame has nothing and starts every cursor afresh.
    recorder.NextFrame();
    // The check for frame 1 matches, but the next record is the end, so there is nothing left to
    // play.
    EXPECT_FALSE(recorder.IsPlaying());
    EXPECT_EQ(recorder.PlayKey(&key), 0);
    EXPECT_EQ(key, -1);
}

TEST_F(InputRecorderTest, ACursorMovesOnEvenWhenItsRecordIsMissing)
{
    std::vector<int32_t> checks = Checks(2);
    WriteRecords("record.000", {{0, 2, checks[0]}, {0, 0, 0, 5}, {1, 2, checks[1]}, {2, 4}});
    CInputRecorder recorder("record.000", CInputRecorder::kPlayback);
    int32_t value = 0;
    EXPECT_EQ(recorder.PlayValueB(&value), 0); // kind 3 has none; kind 0 keeps its own cursor
    EXPECT_EQ(recorder.PlayValueA(&value), 1);
    EXPECT_EQ(value, 5);
    // Asking again past the last record keeps giving 0 and does not wrap round to the 5.
    EXPECT_EQ(recorder.PlayValueA(&value), 0);
    EXPECT_EQ(recorder.PlayValueA(&value), 0);
}

TEST_F(InputRecorderTest, PlaybackOutOfStepStopsAtThatFrameEndAndClosesTheProgram)
{
    // The recorded run drew one more table value during frame `late`; the
    // replay does not, so the check at that frame's end differs.
    for (size_t late = 0; late < kGame.size(); ++late) {
        SCOPED_TRACE(late);
        std::vector<FrameInput> recorded = kGame;
        // With late 0 the recording makes three draws in the first frame, so its end check is the
        // fifth value of the table; the replay makes two and compares the fourth.
        recorded[late].extraDraws += 1;
        InitRandomTable();
        RecordGame(recorded);

        InitRandomTable();
        Configure(CInputRecorder::kPlayback, nullptr);
        StartInputRecorder();
        for (size_t f = 0; f <= late; ++f) {
            ASSERT_NE(g_InputRecorder, nullptr);
            // The input of the late frame still comes back whole, since the mismatch is noticed
            // only when that frame ends.
            ExpectSameInput(PlayFrame(*g_InputRecorder, kGame[f].extraDraws), kGame[f]);
            EXPECT_EQ(EndInputRecorderFrame(), f == late ? 1 : 0);
        }
        EXPECT_EQ(g_InputRecorder, nullptr);
    }
}

TEST_F(InputRecorderTest, AFileFromAnotherRandomStateStopsAtTheFirstFrameEnd)
{
    // One draw beforehand makes the recording's first check the second table value, while the
    // replay compares the first.
    NextTableRandom();
    RecordGame(kGame);
    // Guards the test itself: if the two values were equal modulo 1000, the mismatch would go
    // unnoticed.
    ASSERT_NE(Checks(1)[0], ReadRecords("record.000")[0][2]);

    InitRandomTable();
    Configure(CInputRecorder::kPlayback, nullptr);
    StartInputRecorder();
    ASSERT_NE(g_InputRecorder, nullptr);
    // The mismatch is found on opening, yet the recorder stays until the first frame end, which
    // returns 1 and deletes it.
    EXPECT_FALSE(g_InputRecorder->IsPlaying());
    int32_t key = -1;
    EXPECT_EQ(g_InputRecorder->PlayKey(&key), 0);
    EXPECT_EQ(key, -1);
    EXPECT_EQ(EndInputRecorderFrame(), 1);
    EXPECT_EQ(g_InputRecorder, nullptr);
}

TEST_F(InputRecorderTest, BadFilesStopTheProgram)
{
    std::vector<int32_t> checks = Checks(3);
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* text;
    };
    // Turns records into raw bytes by way of a scratch file, so the cases can also hold data that
    // is no whole number of records.
    auto records = [](const std::vector<Words>& list) {
        WriteRecords("scratch", list);
        return ReadBinaryFile("scratch");
    };
    const std::vector<unsigned char> whole = records({{0, 2, checks[0]}});
    const Case cases[] = {
        {"first record a mouse record", records({{0, 1}, {1, 2, checks[1]}, {2, 4}}), "Corrupt file record.000"},
        {"first record the end", records({{0, 4}}), "Corrupt file record.000"},
        {"empty file", {}, "Corrupt file record.000"},
        {"first record cut short", std::vector<unsigned char>(whole.begin(), whole.begin() + 30),
         "Corrupt file record.000"},
        {"next frame begins with input", records({{0, 2, checks[0]}, {0, 6, 0, 'k'}, {1, 6, 0, 'j'}}),
         "Corrupt file record.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores the table so that the check values in the cases match and the damage itself is
        // what gets reported.
        InitRandomTable();
        WriteBinaryFile("record.000", c.bytes);
        // The constructor reads frame 0 and the record that opens the next frame, which is why the
        // last case already fails here.
        FatalResult result = CatchFatal([] { CInputRecorder recorder("record.000", CInputRecorder::kPlayback); });
        EXPECT_TRUE(result.raised);
        EXPECT_EQ(result.text, c.text);
    }

    // Damage found at a later frame end is as fatal.
    InitRandomTable();
    // Frame 1 opens properly, so construction succeeds; the input record where frame 2 should open
    // is met by NextFrame.
    WriteRecords("record.000", {{0, 2, checks[0]}, {1, 2, checks[1]}, {2, 0, 0, 1}});
    CInputRecorder recorder("record.000", CInputRecorder::kPlayback);
    ASSERT_TRUE(recorder.IsPlaying());
    FatalResult late = CatchFatal([&] { recorder.NextFrame(); });
    EXPECT_EQ(late.text, "Corrupt file record.000");

    std::filesystem::remove("record.000");
    FatalResult missing = CatchFatal([] { CInputRecorder absent("record.000", CInputRecorder::kPlayback); });
    EXPECT_EQ(missing.text, "Can't open record.000");
    FatalResult noFolder = CatchFatal([] { CInputRecorder absent("nowhere\\record.000", CInputRecorder::kRecording); });
    EXPECT_EQ(noFolder.text, "Can't open nowhere\\record.000");
}

TEST_F(InputRecorderTest, ACutFileEndsThePlaybackWhereTheRecordsStop)
{
    RecordGame(kGame);
    const std::vector<unsigned char> whole = ReadBinaryFile("record.000");
    // Starts at 52 because a cut first record is fatal. The recording is 1144 bytes long, so the
    // loop tries each length up to 1143, between records as well as inside them.
    for (size_t length = 52; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        WriteBinaryFile("record.000", std::vector<unsigned char>(whole.begin(), whole.begin() + long(length)));
        InitRandomTable();
        Configure(CInputRecorder::kPlayback, nullptr);
        StartInputRecorder();
        size_t frame = 0;
        // The frame limit keeps the loop finite should the recorder never be deleted; the check
        // below then fails.
        while (g_InputRecorder && frame < kGame.size()) {
            PlayFrame(*g_InputRecorder, kGame[frame].extraDraws);
            EndInputRecorderFrame();
            ++frame;
        }
        EXPECT_EQ(g_InputRecorder, nullptr);
    }
}

TEST_F(InputRecorderTest, EachModeIgnoresTheOtherModesOperations)
{
    CInputRecorder* recorder = new CInputRecorder("record.000", CInputRecorder::kRecording);
    TMouseState mouse = Mouse(5);
    int32_t value = 8;
    EXPECT_EQ(recorder->PlayMouse(&mouse), 0);
    EXPECT_EQ(recorder->PlayMouseHold(&mouse), 0);
    EXPECT_EQ(recorder->PlayKey(&value), 0);
    EXPECT_EQ(recorder->PlayValueA(&value), 0);
    EXPECT_EQ(recorder->PlayValueB(&value), 0);
    EXPECT_TRUE(mouse == Mouse(5));
    EXPECT_EQ(value, 8);
    recorder->RecordKey('q');
    recorder->NextFrame();
    delete recorder; // closing on destruction writes the end
    std::vector<Words> recorded = ReadRecords("record.000");
    // The four records are the opening check, the key, the check at the frame end and the end
    // record.
    ASSERT_EQ(recorded.size(), 4u);
    EXPECT_EQ(recorded[3], (Words{2, 4}));

    InitRandomTable();
    const std::vector<unsigned char> before = ReadBinaryFile("record.000");
    recorder = new CInputRecorder("record.000", CInputRecorder::kPlayback);
    recorder->RecordMouse(mouse);
    recorder->RecordMouseHold(mouse);
    recorder->RecordKey('z');
    recorder->RecordValueA(1);
    recorder->RecordValueB(2);
    EXPECT_EQ(recorder->PlayKey(&value), 1);
    EXPECT_EQ(value, 'q');
    // Close followed by the destructor must be harmless, and neither may write an end record in
    // playback mode.
    recorder->Close();
    delete recorder;
    EXPECT_EQ(ReadBinaryFile("record.000"), before);
}

TEST_F(InputRecorderTest, ARecorderIsMadeOnlyWhenTheConfigurationAsks)
{
    Configure(0, nullptr);
    StartInputRecorder();
    EXPECT_EQ(g_InputRecorder, nullptr);
    EXPECT_FALSE(std::filesystem::exists("record.000"));

    Configure(CInputRecorder::kRecording, nullptr);
    StartInputRecorder();
    ASSERT_NE(g_InputRecorder, nullptr);
    EXPECT_EQ(g_InputRecorder->GetMode(), CInputRecorder::kRecording);
    EXPECT_EQ(g_InputRecorder->GetPath(), "record.000");
    EXPECT_EQ(EndInputRecorderFrame(), 0);
    EXPECT_NE(g_InputRecorder, nullptr); // recording runs until shutdown
}

TEST_F(InputRecorderTest, ShuttingDownWithARecorderLeavesTheStoreFileAsItWas)
{
    for (int mode : {CInputRecorder::kRecording, CInputRecorder::kPlayback}) {
        SCOPED_TRACE(mode);
        int32_t old = 1;
        GetPersist()->Set(1, 0, 0, 0, &old, sizeof old, 1, "old");
        GetPersist()->Save();
        // Drops the store in memory, so the bytes read next are what Save put on disk.
        DeletePersist();
        const std::vector<unsigned char> before = ReadBinaryFile("persist.dat");

        // Playback needs an existing recording, made from the same fresh table that the replay
        // starts with.
        if (mode == CInputRecorder::kPlayback) {
            InitRandomTable();
            RecordGame(kGame);
        }
        InitRandomTable();
        Configure(mode, nullptr);
        StartInputRecorder();
        ASSERT_NE(g_InputRecorder, nullptr);
        int32_t changed = 2;
        // One entry is changed and one added, so writing the store would alter the file's bytes.
        GetPersist()->Set(1, 0, 0, 0, &changed, sizeof changed, 1, "new");
        GetPersist()->Set(2, 0, 0, 0, &changed, sizeof changed, 1, nullptr);
        ShutdownRecorderAndPersist();
        EXPECT_EQ(g_InputRecorder, nullptr);
        EXPECT_EQ(ReadBinaryFile("persist.dat"), before);
        if (mode == CInputRecorder::kRecording) {
            // No frame was ended, so the file holds the check of frame 0 and then an end record
            // numbered 1.
            EXPECT_EQ(ReadRecords("record.000").back(), (Words{1, 4}));
        }
        DeletePersist();
    }

    // Without a recorder the store is written.
    int32_t value = 3;
    GetPersist()->Set(7, 0, 0, 0, &value, sizeof value, 1, nullptr);
    ShutdownRecorderAndPersist();
    // With the store in memory gone, the value read below has to come from the file; 4 is its size
    // in bytes.
    DeletePersist();
    value = 0;
    EXPECT_EQ(GetPersist()->GetData(7, 0, 0, 0, &value), 4);
    EXPECT_EQ(value, 3);
}

} // namespace
