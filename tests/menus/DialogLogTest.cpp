// The dialogue log: conversations and their speakers, the saved block read
// back whole (and refused when damaged), and the journal's click states.
#include "core/SaveStream.h"
#include "core/TimeOfDay.h"
#include "menus/DialogLogMan.h"
#include "platform/win32/GamePath.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

// Writes the log's block to a file and reads it back into `into`.
bool DialogRoundTrip(const CDialogLogMan& from, CDialogLogMan& into, Bytes* written = nullptr)
{
    // One stream serves both directions. It is only handed the open file, and this function opens
    // and closes each file itself.
    TSaveStream stream;
    FILE* file = GameFopen("dialog.blk", "wb");
    stream.SetFile(file);
    from.Save(stream);
    // The file must be closed before it is read back, or bytes could still wait in the buffer and
    // the copy would come out short.
    std::fclose(file);
    if (written)
        *written = ReadBinaryFile("dialog.blk");
    file = GameFopen("dialog.blk", "rb");
    stream.SetFile(file);
    // The result is kept so that the file is closed on failure as well.
    const bool whole = into.Load(stream);
    std::fclose(file);
    return whole;
}

// Loads bytes that no Save has to have written, which lets a test damage a block before it is
// read.
bool DialogLoadBytes(const Bytes& bytes, CDialogLogMan& into)
{
    WriteBinaryFile("dialog.blk", bytes);
    TSaveStream stream;
    FILE* file = GameFopen("dialog.blk", "rb");
    stream.SetFile(file);
    const bool whole = into.Load(stream);
    std::fclose(file);
    return whole;
}

TEST(DialogLog, LinesJoinTheCurrentConversationAndSpeakersAreKeptOnce)
{
    CDialogLogMan log;
    log.AddLine(nullptr, 3);
    EXPECT_EQ(log.GetCount(), 0) << "a null line is ignored";
    // An empty text differs from a null one: it counts as a line and is enough to begin a
    // conversation.
    log.AddLine(u"", 0);
    ASSERT_EQ(log.GetCount(), 1) << "a line without a conversation begins one";
    for (int i = 0; i < 5; ++i)
        log.AddLine(u"again", 7);
    log.AddLine(u"nobody", -1);
    const TConversation* first = log.GetConversation(0);
    // One empty line, five from speaker 7 and one from speaker -1. The last counts as a line, but
    // -1 doesn't enter the speakers.
    EXPECT_EQ(first->GetLineCount(), 7);
    EXPECT_EQ(first->speakers, (std::vector<int32_t>{0, 7}));
    // Speaker 0 spoke first but is passed over here, so the answer is 7. A conversation with no
    // speaker but 0 gives -1, as checked below.
    EXPECT_EQ(first->GetFirstSpeaker(), 7);

    log.BeginConversation();
    log.AddLine(u"hero only", 0);
    EXPECT_EQ(log.GetCount(), 2);
    EXPECT_EQ(log.GetConversation(1)->GetFirstSpeaker(), -1) << "the hero gets the title text 652";
}

TEST(DialogLog, TheBlockRoundTripsAndTheNextLineBeginsAConversation)
{
    TempDir dir;
    CTimeOfDay time;
    time.m_day = 3;
    time.m_hour = 14;
    // With 60 ticks an hour and 40 remaining, the conversation gets minute 60 - 1 - 40 = 19, the
    // last number of the time expected after loading.
    time.m_ticksPerHour = 60;
    time.m_remaining = 40;
    g_TimeOfDay = &time;
    CDialogLogMan log;
    log.BeginConversation();
    log.AddLine(u"Good day, \u00e9tranger.", 4);
    log.AddLine(u"Hello.", 0);
    log.AddLine(u"Farewell.", 4);
    log.GetConversation(0)->state = 2;
    // A conversation without lines is saved too, and must come back as one.
    log.BeginConversation();
    // The time is a local of this test, so the global must not keep pointing at it. As it is
    // cleared before the load, the time checked below can only come from the block.
    g_TimeOfDay = nullptr;

    CDialogLogMan loaded;
    // Load must replace this line, not add to it: the count afterwards is 2, not 3.
    loaded.AddLine(u"old game", 9);
    Bytes bytes;
    ASSERT_TRUE(DialogRoundTrip(log, loaded, &bytes));
    ASSERT_EQ(loaded.GetCount(), 2);
    const TConversation* first = loaded.GetConversation(0);
    EXPECT_EQ(first->time, (TGameTime{3, 14, 19}));
    EXPECT_EQ(first->state, 2);
    EXPECT_EQ(first->speakers, (std::vector<int32_t>{4, 0}));
    ASSERT_EQ(first->GetLineCount(), 3);
    EXPECT_EQ(first->GetLine(0)->text, u"Good day, \u00e9tranger.");
    EXPECT_EQ(first->GetLine(1)->speaker, 0);
    EXPECT_EQ(loaded.GetConversation(1)->GetLineCount(), 0);
    // Head: count 2; time 3, 14, 19; state 2; 2 speakers 4, 0; 3 lines, the
    // first 4 then its byte length: 19 characters and the zero.
    EXPECT_EQ(Int32At(bytes, 0), 2);
    // Each field is a 4-byte integer: the time takes offsets 4, 8 and 12, the two speakers 24 and
    // 28.
    EXPECT_EQ(Int32At(bytes, 4), 3);
    EXPECT_EQ(Int32At(bytes, 16), 2);
    EXPECT_EQ(Int32At(bytes, 20), 2);
    EXPECT_EQ(Int32At(bytes, 32), 3);
    EXPECT_EQ(Int32At(bytes, 36), 4);
    // The text is stored in 2-byte units and its length counts the closing zero: 2 * 19 + 2 = 40
    // bytes.
    EXPECT_EQ(Int32At(bytes, 40), 2 * 19 + 2);

    loaded.AddLine(u"after the load", 4);
    EXPECT_EQ(loaded.GetCount(), 3) << "no loaded conversation is current";

    CDialogLogMan empty;
    CDialogLogMan intoEmpty;
    ASSERT_TRUE(DialogRoundTrip(empty, intoEmpty, &bytes));
    // An empty log is just its count, four zero bytes.
    EXPECT_EQ(bytes, (Bytes{0, 0, 0, 0}));
}

TEST(DialogLog, ADamagedBlockIsRefusedAndLeavesTheLogEmpty)
{
    TempDir dir;
    CDialogLogMan log;
    log.AddLine(u"Hi", 2);
    Bytes whole;
    CDialogLogMan scratch;
    ASSERT_TRUE(DialogRoundTrip(log, scratch, &whole));
    // The block ends with the text "Hi" and its zero, 3 units or 6 bytes, and the 4-byte length
    // stands right before them. This holds only while the log has this one line.
    const size_t lengthAt = whole.size() - 6 - 4;
    // Each case changes one thing in a whole block. The huge numbers claim far more data than the
    // file holds, and Load must answer false instead of believing them.
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"cut short", [](Bytes& b) { b.resize(b.size() - 1); }},
        {"negative count", [](Bytes& b) { PutInt32(b, 0, -1); }},
        {"huge count", [](Bytes& b) { PutInt32(b, 0, 0x7fffffff); }},
        {"odd text length", [&](Bytes& b) { PutInt32(b, lengthAt, 5); }},
        {"text without its zero", [](Bytes& b) { b[b.size() - 2] = 'x'; }},
        {"huge text length", [&](Bytes& b) { PutInt32(b, lengthAt, 0x40000000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that the damage doesn't add up.
        Bytes bytes = whole;
        c.damage(bytes);
        CDialogLogMan into;
        // Without a line already in the log, a count of 0 after the load wouldn't show that the
        // failed load emptied it.
        into.AddLine(u"kept?", 1);
        EXPECT_FALSE(DialogLoadBytes(bytes, into));
        EXPECT_EQ(into.GetCount(), 0);
    }
}

} // namespace
