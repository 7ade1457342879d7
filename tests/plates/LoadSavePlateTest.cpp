// The load/save window's least form: the typed name, Enter and Escape, and
// the questions before overwriting a save or loading over a running game.
#include "plates/LoadSavePlate.h"
#include "plates/MessagePlate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TLoadSaveLog {
    std::vector<std::string> saved;
    std::vector<std::string> loaded;
    std::vector<std::pair<int, bool>> closed;
    bool exists = false;
    bool running = false;
};
TLoadSaveLog g_log;

class LoadSavePlateTest : public testing::Test {
protected:
    LoadSavePlateTest()
    {
        g_log = TLoadSaveLog{};
        TLoadSaveActions actions;
        actions.save = [](const char* slot) {
            g_log.saved.push_back(slot);
            return true;
        };
        actions.load = [](const char* slot) { g_log.loaded.push_back(slot); };
        actions.exists = [](const char*, int) { return g_log.exists; };
        actions.gameRunning = [] { return g_log.running; };
        actions.closed = [](int mode, bool done) { g_log.closed.push_back({mode, done}); };
        m_old = SetLoadSaveActions(actions);
    }
    ~LoadSavePlateTest() override { SetLoadSaveActions(m_old); }

    static void Type(CLoadSavePlate& plate, const char* text)
    {
        for (const char* c = text; *c; ++c)
            plate.Char(static_cast<unsigned char>(*c), 0);
    }
    // A key going down and up.
    static void Press(CLoadSavePlate& plate, int key)
    {
        plate.KeyDown(key, 0);
        plate.KeyUp(key, 0);
        plate.Update(0);
    }

    TLoadSaveActions m_old;
};

constexpr int kEnter = 13;
constexpr int kEscape = 27;
constexpr int kBackspace = 8;

TEST_F(LoadSavePlateTest, TheNameTakesFileNameCharactersOnly)
{
    CLoadSavePlate plate(kLoadSaveSave);
    EXPECT_EQ(plate.m_width, kLoadSavePlateWidth);
    EXPECT_EQ(plate.m_height, kLoadSavePlateHeight);
    Type(plate, "my/save..\\:*?\"<>|!$%,;\x01\x7f game");
    EXPECT_EQ(plate.SlotName(), "mysave game");
    Type(plate, "abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(plate.SlotName().size(), size_t(kLoadSaveNameLimit));
    plate.KeyDown(kBackspace, 0);
    EXPECT_EQ(plate.SlotName().size(), size_t(kLoadSaveNameLimit - 1));
}

TEST_F(LoadSavePlateTest, EnterSavesANewSlotAtOnceAndAsksBeforeOverwriting)
{
    {
        CLoadSavePlate plate(kLoadSaveSave);
        Press(plate, kEnter);
        EXPECT_TRUE(g_log.saved.empty()) << "no name, nothing saved";
        EXPECT_FALSE(plate.IsClosing());
        Type(plate, "s1");
        Press(plate, kEnter);
        EXPECT_EQ(g_log.saved, std::vector<std::string>{"s1"});
        EXPECT_TRUE(plate.IsClosing());
    }
    EXPECT_EQ(g_log.closed, (std::vector<std::pair<int, bool>>{{kLoadSaveSave, true}}));

    g_log.exists = true;
    CLoadSavePlate plate(kLoadSaveSave);
    Type(plate, "s1");
    Press(plate, kEnter);
    EXPECT_TRUE(plate.IsAsking());
    EXPECT_EQ(g_log.saved.size(), 1u) << "an existing save is only replaced when confirmed";
    Press(plate, kEnter);
    EXPECT_EQ(g_log.saved.size(), 2u);
    EXPECT_TRUE(plate.IsClosing());
}

TEST_F(LoadSavePlateTest, LoadingAsksOverARunningGameAndEscapeCloses)
{
    const struct {
        const char* name;
        bool exists;
        bool running;
        int enters;
        bool loaded;
    } cases[] = {
        {"missing save", false, false, 1, false},
        {"no game running", true, false, 1, true},
        {"running game asks first", true, true, 1, false},
        {"running game, confirmed", true, true, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_log = TLoadSaveLog{};
        g_log.exists = c.exists;
        g_log.running = c.running;
        CLoadSavePlate plate(kLoadSaveLoad);
        Type(plate, "s1");
        for (int i = 0; i < c.enters; ++i)
            Press(plate, kEnter);
        EXPECT_EQ(g_log.loaded.size(), c.loaded ? 1u : 0u);
        EXPECT_EQ(plate.IsClosing(), c.loaded);
        if (!c.exists) {
            EXPECT_EQ(plate.SlotName(), "") << "a name without a save is emptied";
        }
    }
    CLoadSavePlate plate(kLoadSaveLoad);
    Press(plate, kEscape);
    EXPECT_TRUE(plate.IsClosing());
}

} // namespace
