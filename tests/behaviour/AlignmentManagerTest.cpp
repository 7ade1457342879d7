/*
 * Exercises CAlignmentManager from parsing a text file, through the relation rule and its cached
 * hostility matrix, to saving and loading. The fixture writes one small alignment.dat and reads it
 * before each of its tests, so the numbers expected below trace back to kFixture. A relation runs
 * one way, from the first entry towards the second, and counts as hostile below 25. Matrix tests
 * compare two answer lists, one worked out from GetRelation and one asked of IsHostile, before and
 * after BuildHostilityMatrix. The AlignmentFile tests go without the fixture because they need a
 * missing or a faulty file.
 */
#include "agents/AlignmentManager.h"
#include "core/SaveStream.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Good holds the villagers; Evil (default 10) the ghouls; Beasts are
// disliked by Good; the villagers like the ghouls.
const char* const kFixture = "// who likes whom\n"
                             "new alignment Good\n"
                             "new entity Villagers\n"
                             "new entity Guards\n"
                             "new alignment Evil\n"
                             "default 10\n"
                             "new entity Ghouls\n"
                             "new alignment Beasts\n"
                             "relation Good,Beasts,20\n"
                             "relation Villagers,Ghouls,80\n"
                             "relation Guards,Evil,0\n"
                             "x y\n"
                             "new entity Wolves";

class AlignmentTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The list of shown boxes outlives a single test, and one test compares it whole, so it
        // has to be empty before ReadFile adds its own.
        Boxes().shown.clear();
        WriteTextFile("alignment.dat", kFixture);
        m_manager.ReadFile("alignment.dat");
    }
    // Returns the manager's own entry, so results can be compared by pointer. Case does not
    // matter: "wolves" finds Wolves.
    const CAlignment* Get(const char* name) const { return m_manager.FindAlignment(name); }
    // Every pair's hostility as the rule gives it (without matrix).
    std::vector<bool> RuleAnswers(const CAlignmentManager& manager) const
    {
        std::vector<bool> answers;
        // Row by row: the answer of entry i towards entry j lands at i * EntryCount() + j. With
        // the fixture's 7 entries, Ghouls (4) towards Good (0) is element 28.
        for (int32_t i = 0; i < manager.EntryCount(); ++i)
            for (int32_t j = 0; j < manager.EntryCount(); ++j)
                answers.push_back(i != j && manager.GetRelation(manager.Entry(i), manager.Entry(j)) < 25);
        return answers;
    }
    // The same pairs in the same order as RuleAnswers, so the two vectors compare element by
    // element. IsHostile may answer from the matrix or from the rule, depending on whether a
    // matrix is built.
    std::vector<bool> Answers(const CAlignmentManager& manager) const
    {
        std::vector<bool> answers;
        for (int32_t i = 0; i < manager.EntryCount(); ++i)
            for (int32_t j = 0; j < manager.EntryCount(); ++j)
                answers.push_back(manager.IsHostile(manager.Entry(i), manager.Entry(j)));
        return answers;
    }

    // Constructed before SetUp runs, so it is in place when alignment.dat is written and read by
    // its relative name.
    TempDir m_dir;
    CAlignmentManager m_manager;
};

} // namespace

TEST_F(AlignmentTest, FileBuildsEntriesGroupsAndIds)
{
    ASSERT_EQ(m_manager.EntryCount(), 7);
    EXPECT_EQ(m_manager.GroupCount(), 3);
    // Ids: Good 0 (group 1), Villagers 2 (key 3), Guards 4 (5), Evil 6 (7),
    // Ghouls 8 (9), Beasts 10 (11), Wolves 12 (13).
    EXPECT_EQ(m_manager.NextId, 14);
    EXPECT_EQ(Get("wolves")->group, Get("Beasts")->group) << "a last line without newline is read whole";
    EXPECT_EQ(Get("Ghouls")->Index, 4);
    EXPECT_EQ(m_manager.FindAlignmentById(8), Get("Ghouls"));
    EXPECT_EQ(m_manager.FindAlignmentById(9), nullptr) << "an entity list's key names no entry";
    EXPECT_TRUE(Get("Villagers")->IsEntity());
    EXPECT_FALSE(Get("Good")->IsEntity());
    // The unreadable line costs one box and nothing more; Wolves, which comes after it, is still
    // read.
    EXPECT_EQ(ShownBoxTexts(), std::vector<std::string>{"Syntax error in alignment.dat : x y\nProceed ?"});
}

TEST_F(AlignmentTest, RelationsFollowTheRules)
{
    // The relation is that of `a` towards `b`. Swapping them can change it: Villagers towards
    // Ghouls is 80, Ghouls towards Villagers 10.
    struct Case {
        const char* a;
        const char* b;
        int32_t relation;
    };
    const Case cases[] = {
        {"Ghouls", "Good", 10},        // Evil's default
        {"Ghouls", "Villagers", 10},
        {"Villagers", "Guards", 100},  // own alignment
        {"Good", "Good", 100},
        {"Villagers", "Beasts", 20},   // the alignment's relation
        {"Villagers", "Ghouls", 80},   // its own
        {"Villagers", "Evil", 50},
        {"Guards", "Ghouls", 0},       // towards the group
        {"Beasts", "Good", 50},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_manager.GetRelation(Get(c.a), Get(c.b)), c.relation) << c.a << " towards " << c.b;
    // With nobody to judge, there is no alignment default to use and the neutral 50 comes back.
    // With only the target null, the judging side's default still counts, here Evil's 10.
    EXPECT_EQ(m_manager.GetRelation(nullptr, Get("Good")), 50);
    EXPECT_EQ(m_manager.GetRelation(Get("Ghouls"), nullptr), 10);
    EXPECT_TRUE(m_manager.IsHostile(Get("Ghouls"), Get("Good")));
    EXPECT_FALSE(m_manager.IsHostile(Get("Good"), nullptr));

    // -1 falls back to the alignment's value, then to its default.
    m_manager.SetRelationByName("Villagers", "Beasts", -1);
    EXPECT_EQ(m_manager.GetRelation(Get("Villagers"), Get("Beasts")), 20);
    m_manager.SetRelationByName("Good", "Beasts", -1);
    EXPECT_EQ(m_manager.GetRelation(Get("Villagers"), Get("Beasts")), 50);
}

TEST_F(AlignmentTest, MatrixAnswersLikeTheRule)
{
    // Added before the build so that the matrix has to cover an instance entity too.
    ASSERT_NE(m_manager.AddInstanceEntity("Ghouls7", Get("Ghouls")), nullptr);
    const std::vector<bool> rule = RuleAnswers(m_manager);
    // No matrix exists yet, so this checks IsHostile's fallback to the rule.
    EXPECT_EQ(Answers(m_manager), rule);
    m_manager.BuildHostilityMatrix();
    ASSERT_NE(m_manager.Matrix(), nullptr);
    EXPECT_EQ(Answers(m_manager), rule);

    // A change during play sets the pair's own bit only: the pairs that
    // follow from it keep their bits until the matrix is built again.
    m_manager.SetRelationByName("Good", "Evil", 0);
    EXPECT_TRUE(m_manager.IsHostile(Get("Good"), Get("Evil")));
    EXPECT_FALSE(m_manager.IsHostile(Get("Villagers"), Get("Evil"))) << "the entity follows at the next build";
    EXPECT_FALSE(m_manager.IsHostile(Get("Good"), Get("Ghouls7")));
    EXPECT_EQ(m_manager.GetRelation(Get("Villagers"), Get("Evil")), 0) << "the relation itself changed";
    // 5 is below the limit of 25 and 30 is not, so these two calls set and then clear the same
    // bit.
    m_manager.SetRelationByName("Villagers", "Ghouls", 5);
    EXPECT_TRUE(m_manager.IsHostile(Get("Villagers"), Get("Ghouls")));
    m_manager.SetRelationByName("Villagers", "Ghouls", 30);
    EXPECT_FALSE(m_manager.IsHostile(Get("Villagers"), Get("Ghouls"))) << "the bit clears again";
    m_manager.BuildHostilityMatrix();
    EXPECT_TRUE(m_manager.IsHostile(Get("Villagers"), Get("Evil")));
    EXPECT_TRUE(m_manager.IsHostile(Get("Good"), Get("Ghouls7")));
    // Ghouls7 received the villagers' 80 when it was created. The later 5 and 30 towards Ghouls do
    // not reach it, and its own 80 outranks Good's new 0 towards Evil.
    EXPECT_FALSE(m_manager.IsHostile(Get("Villagers"), Get("Ghouls7"))) << "its own relation stays";
    // The rule is asked afresh, since `rule` was taken before the relations changed.
    EXPECT_EQ(Answers(m_manager), RuleAnswers(m_manager));

    // Entries made after the build are judged by the rule.
    const CAlignment* late = m_manager.AddInstanceEntity("Late", Get("Ghouls"));
    // The late entry takes Evil's default of 10 through its model, which is below 25.
    EXPECT_TRUE(m_manager.IsHostile(late, Get("Good")));
    EXPECT_FALSE(m_manager.IsHostile(late, late));
}

TEST_F(AlignmentTest, InstanceEntitiesCopyTheirModel)
{
    const CAlignment* instance = m_manager.AddInstanceEntity("Ghoul3", Get("Ghouls"));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->group, Get("Ghouls")->group);
    EXPECT_EQ(m_manager.GetRelation(Get("Villagers"), instance), 80) << "relations towards the model carry over";
    // Changed after Ghoul3 was made, so the new value is expected in the copy made next.
    m_manager.SetRelationByName("Ghouls", "Villagers", 30);
    const CAlignment* second = m_manager.AddInstanceEntity("Ghoul4", Get("Ghouls"));
    EXPECT_EQ(m_manager.GetRelation(second, Get("Villagers")), 30) << "the model's own relations carry over";
    EXPECT_EQ(m_manager.AddInstanceEntity("ghoul3", Get("Ghouls")), nullptr) << "name taken";
    EXPECT_EQ(m_manager.AddInstanceEntity("Other", Get("Evil")), nullptr) << "model is no entity";
}

TEST(AlignmentFile, MissingFileMakesNobodyHostile)
{
    // A fresh directory, so ReadFile finds no alignment.dat; the read must return without a fatal
    // error.
    TempDir dir;
    CAlignmentManager manager;
    manager.ReadFile("alignment.dat");
    EXPECT_EQ(manager.EntryCount(), 0);
    // With no entries the build leaves the matrix null, and a query by ids that name nobody must
    // still answer false.
    manager.BuildHostilityMatrix();
    EXPECT_EQ(manager.Matrix(), nullptr);
    EXPECT_FALSE(manager.IsHostileById(0, 1));
}

TEST(AlignmentFile, FatalLines)
{
    struct Case {
        const char* text;
        const char* message;
    };
    // Unlike the syntax error above, these lines end the read. The first shows that names clash
    // regardless of case, and that the message quotes both spellings.
    const Case cases[] = {
        {"new alignment Good\nnew alignment GOOD\n", "GOOD is not a unique alignment name ! (already named Good)"},
        {"new entity Loner\n", "Attempt to create entity without specifying alignment (new entity Loner)"},
        {"new alignment Good\nrelation Good,Nobody,3\n", "Set relation does not know Nobody!"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        WriteTextFile("alignment.dat", c.text);
        // A new manager each time, because two of the texts create Good and would clash in a
        // shared one.
        CAlignmentManager manager;
        EXPECT_EQ(CatchFatal([&] { manager.ReadFile("alignment.dat"); }).text, c.message) << c.text;
    }
}

TEST_F(AlignmentTest, SaveAndLoadRoundTrip)
{
    m_manager.AddInstanceEntity("Ghouls7", Get("Ghouls"));
    m_manager.BuildHostilityMatrix();
    const std::vector<bool> answers = Answers(m_manager);
    TSaveStream stream;
    FILE* file = std::fopen("save.bin", "w+b");
    ASSERT_NE(file, nullptr);
    stream.SetFile(file);
    m_manager.Save(stream);
    const long size = std::ftell(file);

    CAlignmentManager loaded;
    // Besides going back to the start, this is the repositioning C requires between writing and
    // reading on one stream.
    std::rewind(file);
    loaded.Load(stream);
    // Load has to consume exactly what Save wrote, or whatever follows in a save file would be
    // read from the wrong place.
    EXPECT_EQ(std::ftell(file), size);
    ASSERT_EQ(loaded.EntryCount(), m_manager.EntryCount());
    EXPECT_EQ(loaded.NextId, m_manager.NextId);
    EXPECT_NE(loaded.Matrix(), nullptr);
    EXPECT_EQ(Answers(loaded), answers);
    for (int32_t i = 0; i < loaded.EntryCount(); ++i) {
        EXPECT_EQ(loaded.Entry(i)->Name, m_manager.Entry(i)->Name);
        EXPECT_EQ(loaded.Entry(i)->Id, m_manager.Entry(i)->Id);
        EXPECT_EQ(loaded.Entry(i)->IsEntity(), m_manager.Entry(i)->IsEntity());
        for (int32_t j = 0; j < loaded.EntryCount(); ++j)
            EXPECT_EQ(loaded.GetRelation(loaded.Entry(i), loaded.Entry(j)),
                      m_manager.GetRelation(m_manager.Entry(i), m_manager.Entry(j)));
    }
    std::fclose(file);

    // A damaged block stops the load and leaves the running table alone.
    Bytes bytes = ReadBinaryFile("save.bin");
    // Overwrites the four bytes at offset `at` with `value`, leaving the rest of the saved block
    // intact.
    struct Damage {
        size_t at;
        int32_t value;
    };
    // Good's mark: the header, two pairs, id, list count and default, the
    // villagers' two pairs and key, the guards' one pair and key.
    const size_t mark = 12 + (4 + 16 + 12) + (4 + 16 + 4) + (4 + 8 + 4);
    EXPECT_EQ(Int32At(bytes, mark), int32_t(mark));
    for (const Damage& d : {Damage{mark, 7}, Damage{4, -3}, Damage{8, 1000000}}) {
        Bytes broken = bytes;
        PutInt32(broken, d.at, d.value);
        WriteBinaryFile("broken.bin", broken);
        FILE* in = std::fopen("broken.bin", "rb");
        stream.SetFile(in);
        EXPECT_EQ(CatchFatal([&] { loaded.Load(stream); }).text, "Mismatch in alignment load") << d.at;
        std::fclose(in);
        // `loaded` still holds the good table from above, so a failed load must not have replaced
        // any part of it.
        EXPECT_EQ(loaded.EntryCount(), m_manager.EntryCount());
        EXPECT_EQ(Answers(loaded), answers);
    }
    // 30 bytes hold the 12-byte header but end inside Good's own data, which runs to byte 44. Only
    // the raising of the error is checked here, not its text.
    WriteBinaryFile("cut.bin", Bytes(bytes.begin(), bytes.begin() + 30));
    FILE* cut = std::fopen("cut.bin", "rb");
    stream.SetFile(cut);
    EXPECT_TRUE(CatchFatal([&] { loaded.Load(stream); }).raised);
    std::fclose(cut);
    EXPECT_EQ(Answers(loaded), answers);
}
