// The party members' walk as the game installs it: a click on a far usable
// object walks the leader there and the arrival uses the object; placing a
// member closes the player's plates and its targeting; footsteps sound from
// the floor tile; texts float at world points.
#include "PlayerWorldFixture.h"

#include "agents/PartyMovement.h"
#include "graphics/TextBoxes.h"
#include "core/MessageManager.h"
#include "shell/PartyMovementWiring.h"
#include "sound/SoundManager.h"
#include "world/TileManager.h"

#include <string>
#include <vector>

// Drives the leader's walk through the installed wiring and checks what comes out at the far end:
// posted messages, closing plates, requested sounds and floating texts. SetUp installs the wiring
// before the world starts and adds the leader before a test places an object. The tests share
// m_leader and the global message queue, which Posted reads back as bare codes in queue order.
class PartyMovementWiringTest : public PlayerWorldTest {
protected:
    void SetUp() override
    {
        PlayerWorldTest::SetUp();
        InstallPartyMovementWiring();
        StartWorld();
        // The leader has a visual: its walk counts down to arrival.
        m_leader = &AddLeader(true);
        g_MessageManager = new CMessageManager(0, nullptr, nullptr, nullptr, nullptr, nullptr);
        g_PendingRequest = 0;
    }
    void TearDown() override
    {
        g_PendingRequest = 0;
        PlayerWorldTest::TearDown();
    }

    // A usable block at the leader's position plus (dx, 0); its index.
    int32_t PlaceUsable(int32_t dx)
    {
        const int32_t index =
            m_objects->CreateObject(kBlock, m_leader->TrueX() + dx, m_leader->TrueY(), 0, 0, nullptr, false);
        EXPECT_GE(index, 0);
        // EXPECT_GE records a failure but does not return, so a negative index must be kept away
        // from Instance here.
        if (index >= 0) {
            SetObjectSemantic(m_objects->Instance(index)->semantics, kSemWithUse, 0);
            m_objects->WriteExternalInfo(m_objects->Instance(index));
        }
        return index;
    }
    // Instances store their position relative to the view's origin. Adding the origin gives the
    // world point in which the walk target, the use record and DeleteObject are expressed.
    int32_t WorldX(int32_t index) { return m_objects->Instance(index)->x + m_world->ViewOriginX(); }
    int32_t WorldY(int32_t index) { return m_objects->Instance(index)->y + m_world->ViewOriginY(); }
    std::vector<int32_t> Posted() const
    {
        std::vector<int32_t> codes;
        for (int32_t n = 0; n < g_MessageManager->Count(); ++n)
            codes.push_back(g_MessageManager->Entry(n).code);
        return codes;
    }

    CPartyMember* m_leader = nullptr;
};

TEST_F(PartyMovementWiringTest, AClickOnAFarUsableObjectWalksThereAndTheArrivalUsesIt)
{
    struct Case {
        const char* name;
        bool takenAway;
    } cases[] = {
        {"the object stays", false},
        {"the object is gone on arrival", true},
    };
    // Both cases start from this cell, so that the object placed 200 units to the right lies
    // equally far away each time.
    const int32_t startColumn = m_leader->CellX(), startRow = m_leader->CellY();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_MessageManager->ClearQueue();
        ForgetWalks();
        m_leader->SetPosition(startColumn, startRow, 0);
        const int32_t object = PlaceUsable(200);
        // Taken before the walk, because the second case deletes the object and its index can then
        // no longer be asked. These three values name the object from here on.
        const int32_t x = WorldX(object), y = WorldY(object), key = m_objects->Instance(object)->tileSlot;

        // The pick result is set by hand, so the click finds this object without depending on
        // drawn pixels.
        m_player.m_pickHits = {{object, 1, 1}};
        Click(x - m_player.ViewX(), y - m_player.ViewY());
        // The click itself may only order the walk; a use message already queued here would mean
        // that the object was used from afar.
        ASSERT_FALSE(Walks().empty());
        EXPECT_TRUE(Posted().empty());
        EXPECT_EQ(std::vector<int32_t>(m_leader->WalkToObject, m_leader->WalkToObject + 3),
                  std::vector<int32_t>({x, y, key}));
        if (c.takenAway)
            m_objects->DeleteObject(x, y, key);

        // The removal above falls between the order and the arrival, so the arrival has to look
        // the object up again by point and key.
        const int32_t frames = WalkOut(*m_leader);
        EXPECT_GT(frames, 0);
        EXPECT_LE(OctagonalDistance(m_leader->TrueX() - x, m_leader->TrueY() - y), 64u);
        // The target is cleared on arrival in both cases, even when there was nothing left to use.
        EXPECT_EQ(m_leader->WalkToObject[0], -1);
        if (c.takenAway) {
            EXPECT_TRUE(Posted().empty());
            continue;
        }
        // Comparing the whole list also rules out a second message; the payload read below relies
        // on entry 0 being the use order.
        ASSERT_EQ(Posted(), std::vector<int32_t>{MSG_USE_OBJECT});
        TUseObjectRecord use{};
        ASSERT_TRUE(ReadPayload(g_MessageManager->Entry(0), use));
        EXPECT_EQ(std::vector<int32_t>({use.x, use.y, use.z, use.agent}),
                  std::vector<int32_t>({x, y, key, m_leader->Index}));
        // The next case places its block at the same point, so this one has to go first.
        m_objects->DeleteObject(x, y, key);
    }
}

TEST_F(PartyMovementWiringTest, PlacingAMemberClosesThePlayersPlatesAndTargeting)
{
    g_PlateManager = new CPlateManager;
    auto* chest = new NamedPlate("ChestPlate");
    g_PlateManager->AddPlate(3, chest, 10, 10, 0);
    m_player.AddOwnPlate("ChestPlate");
    // Values other than -1, and a delay other than 4, so that the checks below can only pass if
    // the placing reset them.
    m_player.m_highlightedObject = m_player.m_objectToHighlight = 2;
    m_player.m_highlightDelay = 0;

    m_leader->SetPosition(kColumn + 3, kRow + 3, 0);
    EXPECT_TRUE(chest->IsClosing());
    EXPECT_EQ(m_player.OwnPlateCount(), 0);
    EXPECT_EQ(m_player.m_highlightedObject, -1);
    EXPECT_EQ(m_player.m_objectToHighlight, -1);
    EXPECT_EQ(m_player.m_highlightDelay, 4);

    // A path request closes them too.
    auto* trade = new NamedPlate("BookPlate");
    g_PlateManager->AddPlate(3, trade, 10, 10, 0);
    // The placing above emptied the player's list of own plates, so the second plate must be
    // entered anew for MoveTo to have something to close.
    m_player.AddOwnPlate("BookPlate");
    EXPECT_EQ(m_leader->MoveTo(kColumn + 6, kRow + 3), 1);
    EXPECT_TRUE(trade->IsClosing());
}

TEST_F(PartyMovementWiringTest, FootstepsSoundFromTheFloorTileAndTextsFloatAtTheirPoint)
{
    KelSoundManager sounds;
    sounds.StartSilent();
    g_SoundManager = &sounds;
    sounds.DefineSound(1, 2, 3);
    CTileManager tiles(4, "dat\\no-tiles.dat");
    g_TileManager = &tiles;
    // Tile 0 gets walk sound 5 and run sound 7, tile 1 only walk sound 6. Tiles 2 and 9 are given
    // none, and their steps must request nothing.
    tiles.ParseLine("set range 0");
    tiles.ParseLine("set sound 5");
    tiles.ParseLine("set runsound 7");
    tiles.ParseLine("set range 1");
    tiles.ParseLine("set sound 6");
    // AddLeader leaves the visual without its agent and sound, so both are filled in here before
    // the first footstep.
    m_leader->m_visualizer->agent = m_leader;
    m_leader->m_visualizer->sound = sounds.CreateSoundInstance(1, 2, 3);
    ASSERT_NE(m_leader->m_visualizer->sound, nullptr);

    struct Case {
        int32_t tile;
        bool running;
        std::vector<int32_t> variants;
    } cases[] = {
        {0, false, {5}},
        // Nothing plays yet, so the walk sound follows the run sound.
        {0, true, {7, 5}},
        // A tile without a run sound walks.
        {1, true, {6}},
        {1, false, {6}},
        {2, true, {}},
        {9, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tile * 2 + c.running);
        sounds.ClearRequests();
        PlayFootstep(*m_leader, c.tile, c.running);
        std::vector<int32_t> variants;
        for (const KelSoundRequest& request : sounds.Requests())
            variants.push_back(request.variant);
        EXPECT_EQ(variants, c.variants);
    }
    // Both managers live on this test's stack: the instance goes back while its manager exists,
    // and the globals are cleared before they would dangle.
    sounds.ReleaseSoundInstance(m_leader->m_visualizer->sound);
    m_leader->m_visualizer->sound = nullptr;
    g_TileManager = nullptr;
    g_SoundManager = nullptr;

    const auto floatsAt = [](int32_t x) {
        int32_t count = 0;
        for (int32_t i = 0; i < g_FloatText.Count(); ++i)
            count += g_FloatText.Entry(i)->m_active && g_FloatText.Entry(i)->m_x == x;
        return count;
    };
    // The float texts are global, so the check counts the increase at this x instead of expecting
    // exactly one.
    const int32_t before = floatsAt(640);
    FloatTextAt(640, 900, 77);
    EXPECT_EQ(floatsAt(640), before + 1);
    for (int32_t tick = 0; tick <= kFloatTextLife; ++tick)
        g_FloatText.Tick();
}
