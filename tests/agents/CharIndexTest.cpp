/*
 * Checks the reader of the character index, a text file in which each character line is followed
 * by its animation lines. Names are looked up to get indices, and the indices then give direction
 * counts and first animations; failures return -1 or false and leave a message in LastError.
 */
#include "agents/CharIndex.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(CharIndexTest, ReadsCharactersAndAnimations)
{
    TempDir dir;
    // Mixes the forms the reader has to take: keywords in either case, quoted names with spaces, a
    // blank line, a repeated name and a last line without an end.
    WriteTextFile("animidx.dat", "character man\r\n"
                                 "animation walk 8 100\r\n"
                                 "  \r\n"
                                 "Animation \"slow walk\" 5\r\n"
                                 "CHARACTER \"Old Man\"\r\n"
                                 "character man\r\n"
                                 "animation still 1 7");
    CCharIndex index;
    ASSERT_TRUE(index.Load("animidx.dat"));
    EXPECT_EQ(index.Count(), 3);
    const int32_t man = index.FindCharacter("MAN");
    EXPECT_EQ(man, 0);
    EXPECT_EQ(index.FindCharacter("old man"), 1);
    // The second "man" has index 2 and owns "still"; the name leads to index 0, whose animations
    // are "walk" and "slow walk".
    EXPECT_EQ(index.FindAnimation(man, "still"), -1) << "only the first of two equal names is found";
    EXPECT_EQ(index.LastError(), "Could not find the specified animation");
    const int32_t slow = index.FindAnimation(man, "Slow Walk");
    ASSERT_EQ(slow, 1);
    EXPECT_EQ(index.GetDirectionCount(man, slow), 5);
    EXPECT_EQ(index.GetFirstAnimation(man, slow), 100) << "a missing number keeps the line before's";
    // The last line has no line end and keeps its last character.
    EXPECT_EQ(index.GetFirstAnimation(2, 0), 7);

    struct Case {
        int32_t result;
        const char* error;
    } cases[] = {
        {index.FindCharacter("woman"), "Could not find the specified character name"},
        {index.FindAnimation(5, "walk"), "The specified character index is out of range"},
        {index.GetDirectionCount(-1, 0), "The specified character index is out of range"},
        {index.GetFirstAnimation(0, 2), "The specified animation index is aout of range"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, -1);
    // LastError keeps the message of the latest failure, so a call is repeated right before its
    // message is compared.
    EXPECT_EQ(index.GetFirstAnimation(0, 2), -1);
    EXPECT_EQ(index.LastError(), cases[3].error);
    index.FindCharacter("woman");
    EXPECT_EQ(index.LastError(), cases[0].error);
}

TEST(CharIndexTest, FailedLoads)
{
    TempDir dir;
    CCharIndex index;
    EXPECT_FALSE(index.Load("missing.dat"));
    EXPECT_EQ(index.LastError(), "Could not open the configuration file");
    // An animation belongs to the character line above it, so one that comes first has no owner
    // and fails the load.
    WriteTextFile("early.dat", "animation walk 8 100\ncharacter man\n");
    EXPECT_FALSE(index.Load("early.dat"));
    EXPECT_EQ(index.LastError(), "Missing character definition before animation definition");
    WriteTextFile("odd.dat", "character man\nframes 3\n");
    EXPECT_FALSE(index.Load("odd.dat"));
    EXPECT_EQ(index.LastError(), "Error reading the configuration file");
    index.Clear();
    EXPECT_EQ(index.Count(), 0);
    EXPECT_EQ(index.LastError(), "");
}
