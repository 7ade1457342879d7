// The spell visuals as the game's wiring installs them: a thief skill's
// cursor overlay reaches the mouse's two overlay layers.
#include "shell/ShellTestSupport.h"

#include "shell/GameWiring.h"
#include "shell/Mouse.h"
#include "spellfx/ScriptedMembers.h"
#include "spellfx/SkillOverlay.h"

#include <gtest/gtest.h>

namespace {

class SpellVisualWiringTest : public ShellTest {
protected:
    SpellVisualWiringTest()
    {
        InstallGameWiring();
        g_Mouse = new CMouse(nullptr);
    }
};

TEST_F(SpellVisualWiringTest, APickPocketsOverlayIsHandedToTheMouseAndTakenAwayWithIt)
{
    g_Mouse->m_primaryOverlay.slot = 7;
    g_Mouse->m_secondaryOverlay.slot = 8;
    auto* pick = new CMagicPickPocket(false);
    MagicSkillOverlay().Update();
    const TCursorOverlay& primary = g_Mouse->m_primaryOverlay;
    const TCursorOverlay& secondary = g_Mouse->m_secondaryOverlay;
    EXPECT_EQ(primary.parameter[0], 0x200000);
    EXPECT_EQ(primary.parameter[1], 0);
    EXPECT_EQ(primary.parameter[2], 0);
    EXPECT_EQ(secondary.parameter[2], 1);
    // Without the animation data the primary layer shows none.
    EXPECT_EQ(primary.slot, -1);
    delete pick;
    EXPECT_EQ(primary.slot, -1);
    EXPECT_EQ(secondary.slot, -1);
    EXPECT_EQ(secondary.list, -1);
    EXPECT_EQ(MagicSkillOverlay().owner, nullptr);
}

} // namespace
