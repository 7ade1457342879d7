// The world's and the objects' hooks as the program installs them: a used
// door restamps its cells, a thrown item lands in the world, treasure drops
// beside its owner, traps fire on the hero and keep their polymorph lines,
// a map switch reaches the hero and the loading screen, the cell searches
// find hostile agents, the server's links reach the agents, and keys and
// used-up items leave the inventory through the message layer.
#include "world/WorldTestSupport.h"

#include "agents/Agent.h"
#include "agents/AgentClass.h"
#include "agents/AgentManager.h"
#include "agents/AlignmentManager.h"
#include "agents/Attractor.h"
#include "agents/Visualizer.h"
#include "core/ByteOrder.h"
#include "core/Config.h"
#include "core/Hook.h"
#include "core/MessageManager.h"
#include "core/MessagePacket.h"
#include "core/Server.h"
#include "graphics/AnimationManager.h"
#include "graphics/Sprite.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "objects/ThrownObject.h"
#include "objects/TreasureManager.h"
#include "rules/PartyManager.h"
#include "shell/GamePulse.h"
#include "shell/GameWiring.h"
#include "shell/LoadingScreen.h"
#include "world/MapManager.h"
#include "world/RegionSet.h"
#include "world/RoofManager.h"
#include "shell/PlayerControllerSeams.h"
#include "shell/SaveFolderFiles.h"
#include "world/TrapManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

std::string TextOf(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The game's message layer as a game start makes it: the server with the
// local party as client 0, the outgoing queue and the inbox.
class GameMessageLayer {
public:
    explicit GameMessageLayer(CPartyManager* party)
    {
        m_server.AddLocalClient(party, 0);
        for (CMessageManager* manager : {&m_outgoing, &m_inbox}) {
            manager->SetServer(&m_server);
            manager->m_active = 1;
        }
        g_Server = &m_server;
        g_MessageManager = &m_outgoing;
        g_MessageInbox = &m_inbox;
    }
    ~GameMessageLayer()
    {
        m_server.Release();
        g_MessageInbox = nullptr;
        g_MessageManager = nullptr;
        g_Server = nullptr;
    }
    GameMessageLayer(const GameMessageLayer&) = delete;
    GameMessageLayer& operator=(const GameMessageLayer&) = delete;

    // The world's managers, as the world's loading hands them over.
    void SetManagers(CWorld* world, CImageManager* images, CCubeManager* cubes, CObjectManager* objects)
    {
        for (CMessageManager* manager : {&m_outgoing, &m_inbox})
            manager->SetManagers(world, images, cubes, objects, g_InventoryManagers[0]);
    }
    // The pulse's sending and receiving, until both queues are empty.
    void PassAll()
    {
        for (int pass = 0; pass < 8 && (m_outgoing.Count() || m_inbox.Count()); ++pass)
            RunPulseSteps(PulseMessageSteps().first(2));
        EXPECT_EQ(m_outgoing.Count() + m_inbox.Count(), 0) << "the messages keep coming";
    }

    CServer m_server;
    CMessageManager m_outgoing{0, nullptr, nullptr, nullptr, nullptr, nullptr};
    CMessageManager m_inbox{0, nullptr, nullptr, nullptr, nullptr, nullptr};
};

class WorldWiringTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        InstallGameWiring();
        m_config.gameRate = 10;
        g_Config = &m_config;
        g_AgentManager = &m_agents;
        auto member = std::make_unique<CPartyMember>();
        member->StateFlags |= SF_PartyMember;
        member->m_visualizer = std::make_unique<CVisualizer>();
        m_hero = m_agents.AddAgent(std::move(member));
        m_party.AddMember(m_hero);
        m_party.SelectMember(m_hero, 0);
        g_PartyManager = &m_party;
        g_TrapManager = &m_traps;
    }
    void TearDown() override
    {
        CAttractor::FreeAll();
        g_TrapManager = nullptr;
        g_PartyManager = nullptr;
        g_AgentManager = nullptr;
        g_CellManager = nullptr;
        g_ObjectManager = nullptr;
        g_World = nullptr;
        g_Config = nullptr;
        WorldTest::TearDown();
    }

    // The world with the door's type animated (a door without an animation
    // has no closed picture and stays open).
    void Open(std::vector<CParentObject> types = DefaultTypes(), const std::vector<TCubeRecord>& boxes = DefaultBoxes())
    {
        StartManagers(std::move(types), boxes);
        const uint16_t pixels[4] = {1, 2, 3, 4};
        TSprite* sprites[2] = {CreateSprite16(pixels, 2, 2), CreateSprite16(pixels, 2, 2)};
        m_objects->Parent(kDoor).animation =
            m_animations->AddGeneratedAnimation(sprites, 2, nullptr, nullptr, 1, 1, nullptr, nullptr, nullptr);
        for (TSprite*& sprite : sprites)
            FreeSprite(&sprite);
        g_World = &OpenWorld();
        g_ObjectManager = m_objects.get();
        g_CellManager = m_cells.get();
        m_world->CenterOn(0, 0);
    }

    CAgent& Hero() { return *m_agents.GetAgent(m_hero); }

    CConfig m_config;
    CHookSnapshot m_hooks;
    CAgentManager m_agents;
    CPartyManager m_party;
    CTrapManager m_traps;
    int32_t m_hero = -1;
};

// The hero opens a closed door: its cells lose the closed-door mark, and get
// it back when the door is closed again; the hero's use leaves an attractor.
TEST_F(WorldWiringTest, AUsedDoorRestampsItsCells)
{
    Open();
    const int32_t slot = AddObject(kDoor, 1000, 1000);
    const CellFootprint cells = FootprintCells(*m_cubes->ListCube(0, kDoor), 1000, 1000);
    auto closedCells = [&] {
        int32_t closed = 0;
        for (int32_t v = cells.v0; v <= cells.v1; ++v)
            for (int32_t u = cells.u0; u <= cells.u1; ++u)
                if (ValidCell(u, v) && (m_cells->CellAt(u, v).flags & kCellClosedDoor))
                    ++closed;
        return closed;
    };
    const int32_t footprint = closedCells();
    ASSERT_GT(footprint, 0);

    m_world->UseObject(m_hero, 1000, 1000, slot, nullptr);
    EXPECT_EQ(closedCells(), 0) << "the open door lets the hero through";
    EXPECT_NE(CAttractor::FindNear(1000, 1000, 0, 50), nullptr);

    m_world->UseObject(m_hero, 1000, 1000, slot, nullptr);
    EXPECT_EQ(closedCells(), footprint) << "the closed door blocks again";
}

// A click on a blocked object out of reach walks the hero to a free cell
// from which it reaches the object; the hero is not moved by the search.
TEST_F(WorldWiringTest, AClickOnABlockedObjectFindsACellWithinReach)
{
    Open();
    const ObjectSemantics semantics = m_objects->Parent(kBlock).defaults;
    const int32_t object = m_objects->CreateObject(kBlock, 1000, 1000, 0, semantics.mask, semantics.values, false);
    ASSERT_GE(object, 0);
    // A dropped object blocks the player's walk.
    const uint32_t mask = kCellBlocked | kCellBlocksPlayer;
    ASSERT_TRUE(m_cells->CellAt(CellU(1000, 1000), CellV(1000)).flags & mask);
    CAgent& hero = Hero();
    hero.X = 600;
    hero.Y = 600;
    const int32_t values[2] = {48, 1};
    int32_t x = 1000;
    int32_t y = 1000;
    ASSERT_EQ(m_cells->FindPathToClick(&x, &y, mask, 600, 600, 3, m_world->ViewOriginX(),
                                       m_world->ViewOriginY(), m_hero, object, values),
              1);
    EXPECT_FALSE(m_cells->CellAt(CellU(x, y), CellV(y)).flags & mask);
    EXPECT_NE(std::pair(x, y), std::pair(1000, 1000));
    EXPECT_EQ(std::pair(hero.X, hero.Y), std::pair(600, 600));
    // Nothing is within a reach of 1 pixel.
    const int32_t none[2] = {1, 1};
    x = 1000;
    y = 1000;
    EXPECT_EQ(m_cells->FindPathToClick(&x, &y, mask, 600, 600, 3, m_world->ViewOriginX(),
                                       m_world->ViewOriginY(), m_hero, object, none),
              0);
}

// A thrown item lands where it was aimed and becomes an object of the world;
// an attractor marks the noise for 8 seconds.
TEST_F(WorldWiringTest, AThrownItemLandsInTheWorld)
{
    Open();
    const int32_t before = m_objects->InstanceCount();
    CThrownObjectList flights;
    ObjectSemantics semantics = m_objects->Parent(kLamp).defaults;
    ASSERT_EQ(flights.Add(1000, 1000, 0, 1010, 1000, 0, kLamp, semantics), 0);
    for (int frame = 0; frame < 3; ++frame)
        flights.Update();
    ASSERT_EQ(m_objects->InstanceCount(), before + 1);
    const CObjectInstance* landed = m_objects->Instance(before);
    EXPECT_EQ(landed->parent, kLamp);
    EXPECT_EQ(m_world->ViewOriginX() + landed->x, 1010);
    const CAttractor* noise = CAttractor::FindNear(1010, 1000, 0, 1);
    ASSERT_NE(noise, nullptr);
    EXPECT_EQ(noise->TicksLeft, 8 * m_config.gameRate);
}

// An agent's treasure is rolled and dropped beside it as world objects.
TEST_F(WorldWiringTest, TreasureDropsBesideItsOwner)
{
    Open();
    std::filesystem::create_directories("dat/treasure");
    WriteTextFile("dat/treasure/test.txt", "range 1,1\ntable t,1\nsub a,0,min 1,max 1\nimage 3\n");
    WriteTextFile("dat/treasure/list.dat", "treasure id Test file dat\\treasure\\test.txt\n");
    g_TreasureManager.Clear();
    ASSERT_TRUE(g_TreasureManager.LoadList(kTreasureListFile));
    const int32_t table = g_TreasureManager.FindTable("Test");
    ASSERT_GE(table, 0);
    const int32_t before = m_objects->InstanceCount();
    g_TreasureManager.GenerateForAgent(table, 1, 2000, 2000, false, -1);
    g_TreasureManager.Clear();
    ASSERT_EQ(m_objects->InstanceCount(), before + 1);
    const CObjectInstance* dropped = m_objects->Instance(before);
    EXPECT_EQ(dropped->parent, kLamp);
    EXPECT_LT(std::abs(m_world->ViewOriginX() + dropped->x - 2000), 200);
    EXPECT_LT(std::abs(m_world->ViewOriginY() + dropped->y - 2000), 200);
}

// The hero walking into a trap's region fires it once; the trap file keeps
// its polymorph line by the agent class's name.
TEST_F(WorldWiringTest, TrapsFireOnTheHeroAndKeepTheirPolymorphLines)
{
    auto frog = std::make_unique<CAgentClass>();
    frog->name = "Frog";
    const int32_t frogClass = m_agents.AddClass(std::move(frog));
    CRegionSet regions(kRegionTraps);
    CRegionSet* previousRegions = g_RegionSets[kRegionTraps];
    g_RegionSets[kRegionTraps] = &regions;
    regions.BeginRegion();
    for (auto [x, y] : {std::pair{50, 50}, {150, 50}, {150, 150}, {50, 150}})
        regions.AddPoint(x, y);
    regions.SetName(regions.FinishRegion(), "pit");
    for (const char* line : {"trap 0", "1 frames", "frame 0", "toggle trap 1", "polymorph level 4 in \"Frog\"",
                             "region trigger pit", "trap 1", "3 frames"})
        m_traps.ParseTrap(line);
    CAgent& hero = Hero();
    hero.CurrentMap = g_MapManager.GetCurrentMap();
    hero.X = 400;
    hero.Y = 400;
    m_agents.SetSlotList({m_hero});
    m_traps.Update();
    EXPECT_EQ(m_traps.Trap(1)->frame, 0) << "away from the pit nothing fires";

    hero.X = 100;
    hero.Y = 100;
    m_traps.Update();
    m_traps.Update();
    EXPECT_EQ(m_traps.Trap(1)->frame, 1) << "the pit's trap fired once";
    EXPECT_TRUE(m_traps.Trap(0)->IsDisarmed());

    std::filesystem::create_directories("dat");
    ASSERT_TRUE(m_traps.WriteText(kTrapsFile));
    EXPECT_NE(TextOf("dat/traps.dat").find("  polymorph level 4 in \"Frog\"\n"), std::string::npos);
    CTrapManager again;
    again.Load(kTrapsFile);
    ASSERT_NE(again.Trap(0), nullptr);
    bool polymorph = false;
    for (const auto& effect : again.Trap(0)->effects)
        if (effect->kind == kTrapSpawnEffect)
            polymorph = static_cast<const CTrapSpawnEffect&>(*effect).classIndex == frogClass;
    EXPECT_TRUE(polymorph);
    g_RegionSets[kRegionTraps] = previousRegions;
}

// A left click on a trap the mouse has revealed disarms it through the
// player's order; an unrevealed one is not touched.
TEST_F(WorldWiringTest, AClickOnARevealedTrapDisarmsIt)
{
    CRegionSet regions(kRegionTraps);
    CRegionSet* previousRegions = g_RegionSets[kRegionTraps];
    g_RegionSets[kRegionTraps] = &regions;
    regions.BeginRegion();
    for (auto [x, y] : {std::pair{50, 50}, {150, 50}, {150, 150}, {50, 150}})
        regions.AddPoint(x, y);
    regions.SetName(regions.FinishRegion(), "pit");
    for (const char* line : {"trap 0", "1 frames", "frame 0", "region trigger pit"})
        m_traps.ParseTrap(line);
    const int32_t map = g_MapManager.GetCurrentMap();
    EXPECT_FALSE(PlayerOrder::ActOnTraps(100, 100, map)) << "not revealed yet";
    while (m_traps.Trap(0)->reveal < 20)
        m_traps.HandleMouse(100, 100, map, 0);
    EXPECT_FALSE(PlayerOrder::ActOnTraps(400, 400, map)) << "a click beside the trap";
    EXPECT_TRUE(PlayerOrder::ActOnTraps(100, 100, map));
    EXPECT_TRUE(m_traps.Trap(0)->IsDisarmed());
    g_RegionSets[kRegionTraps] = previousRegions;
}

// A map switch gives the hero and the roofs the new map and shows the
// loading screen for its length; a screen already up stays up.
TEST_F(WorldWiringTest, AMapSwitchReachesTheHeroTheRoofsAndTheLoadingScreen)
{
    std::filesystem::create_directories("dynamic");
    CRoofManager roofs;
    g_RoofManager = &roofs;
    g_MapManager = CMapManager();
    g_MapManager.SetMultiMap(1);
    g_MapManager.SwitchMap(2);
    EXPECT_EQ(Hero().CurrentMap, 2);
    EXPECT_EQ(roofs.CurrentMap(), 2);
    EXPECT_FALSE(IsLoadingScreenOpen());
    EXPECT_STREQ(LoadingScreenBackground(), "static\\back.tga");

    OpenLoadingScreen(nullptr, 3, nullptr);
    g_MapManager.SwitchMap(1);
    EXPECT_TRUE(IsLoadingScreenOpen()) << "the switch closes only the screen it opened";
    CloseLoadingScreen();
    EXPECT_EQ(Hero().CurrentMap, 1);
    g_MapManager = CMapManager();
    g_RoofManager = nullptr;
}

// A map left without its world packed keeps its overflow objects only in
// memory: a save refuses it, and saves again once the map is back and packs.
TEST_F(WorldWiringTest, ASaveRefusesAMapThatStillHoldsOverflowObjects)
{
    Open();
    g_MapManager = CMapManager();
    g_MapManager.SetMultiMap(1);
    g_MapManager.SetMapCount(2);
    std::filesystem::create_directories("savegames");
    for (const char* digit : {"0", "1"}) {
        std::filesystem::copy_file("dynamic/world.000", std::string("dynamic/world.x") + digit);
        std::filesystem::copy_file("dynamic/objects.000", std::string("dynamic/objects.x") + digit);
        WriteTextFile(std::string("dynamic/extfree.x") + digit, std::string(4, '\0'));
        WriteTextFile(std::string("dynamic/shroud.x") + digit, "s");
    }
    g_MapManager.ReopenMap(0);
    const TileObjectEntry object = Entry(9, 9, 0, 0, kBlock);
    m_world->AddOverflowEntry(2 * 64 + 9, 2 * 64 + 9, object.a, object.b);
    std::filesystem::create_directories("dynamic/world.xxx");
    g_MapManager.SwitchMap(1);
    std::filesystem::remove("dynamic/world.xxx");
    ASSERT_TRUE(g_MapManager.HoldsOverflow(0));

    std::filesystem::create_directories("savegames/held");
    EXPECT_FALSE(WriteSaveFolderFiles("savegames\\held"));
    g_MapManager.SwitchMap(0);
    EXPECT_EQ(m_world->GetOverflowCount(), 1);
    std::filesystem::create_directories("savegames/back");
    EXPECT_TRUE(WriteSaveFolderFiles("savegames\\back"));
    g_MapManager = CMapManager();
}

// The cell searches ask the real agent manager: a hostile agent beside the
// searched cell is found where it stands and where the step it is taking
// ends (its reserved point, a pixel point); a friend or a dead one is not.
TEST_F(WorldWiringTest, ACellSearchFindsAHostileAgentBesideTheCell)
{
    Open();
    WriteTextFile("alignment.dat", "new alignment Good\nnew entity People\n"
                                   "new alignment Evil\ndefault 10\nnew entity Monsters\n");
    CAlignmentManager alignments;
    alignments.ReadFile("alignment.dat");
    alignments.BuildHostilityMatrix();
    g_AlignmentManager = &alignments;
    const int32_t people = alignments.FindAlignment("People")->Id;
    // The searched cell; the agents stand in the cell right of it or step
    // into that cell from the one beyond.
    constexpr int32_t kU = 120, kV = 100;
    auto middleOf = [](int32_t u, int32_t v) { return std::pair((u - v) * kCellUnits, v * kCellUnits + 16); };
    const struct {
        const char* name;
        const char* alignment;
        bool stepping;
        bool dead;
        bool found;
    } cases[] = {
        {"a monster beside it", "Monsters", false, false, true},
        {"a monster stepping beside it", "Monsters", true, false, true},
        {"a friend beside it", "People", false, false, false},
        {"a monster killed beside it", "Monsters", false, true, false},
    };
    for (const auto& c : cases) {
        const int32_t index = m_agents.AddAgent(std::make_unique<CAgent>());
        CAgent& agent = *m_agents.GetAgent(index);
        std::tie(agent.X, agent.Y) = middleOf(c.stepping ? kU + 2 : kU + 1, kV);
        if (c.stepping) {
            agent.Walkcount = 4;
            agent.CellDx = -float(kCellUnits) / 4;
        }
        agent.m_alignment = alignments.FindAlignment(c.alignment)->Id;
        agent.UpdateReservedCell();
        if (c.dead)
            agent.StateFlags |= SF_Dead;
        ASSERT_TRUE(m_cells->CellAt(kU + 1, kV).flags & kCellBusy) << c.name;
        EXPECT_EQ(m_cells->FindHostileNextTo(kU, kV, people), c.found ? index : -1) << c.name;
        int32_t found = -1;
        EXPECT_EQ(m_cells->FindHostileAlongLine(kU - 5, kV, kU, kV, people, &found), c.found ? 1 : 0) << c.name;
        EXPECT_EQ(found, c.found ? index : -1) << c.name;
        m_agents.RemoveAgent(index);
    }
    g_AlignmentManager = nullptr;
}

// The server sees the agents through its wired links: a remote client's
// party is made of the agent of its number, and the server's sync message
// carries the agents near that party (not the far one, no party member). The
// message travels packed to the client, whose message layer hands each
// record to its agent: a stale copy there is put back where the server has
// it.
TEST_F(WorldWiringTest, TheServersSyncMessageReachesItsAgentOnTheClient)
{
    CAgent& hero = Hero();
    hero.X = 1000;
    hero.Y = 1000;
    auto visitor = std::make_unique<CPartyMember>();
    visitor->StateFlags |= SF_PartyMember;
    visitor->X = 6000;
    visitor->Y = 3000;
    const int32_t visiting = m_agents.AddAgent(std::move(visitor));
    auto addAgent = [&](int32_t x, int32_t y) {
        const int32_t index = m_agents.AddAgent(std::make_unique<CAgent>());
        CAgent& agent = *m_agents.GetAgent(index);
        agent.X = x;
        agent.Y = y;
        agent.CellDestinationX = agent.CellX();
        agent.CellDestinationY = agent.CellY();
        return index;
    };
    const int32_t near = addAgent(6200, 3000);
    addAgent(9000, 3000);
    m_agents.GetAgent(near)->CurrentAction = 3;

    GameMessageLayer layer(&m_party);
    CServer& server = layer.m_server;
    CMessageManager& outgoing = layer.m_outgoing;
    ASSERT_EQ(server.AddClient(nullptr, 9), visiting) << "the visitor is the agent of the client's number";
    ASSERT_NE(server.m_clients[1].party, nullptr);
    EXPECT_EQ(server.m_clients[1].party->GetMemberAgent(0), visiting);
    server.m_clients[1].joined = 1;

    server.SendSyncRecords();
    ASSERT_EQ(outgoing.Count(), 2);
    const TMessageEntry& agents = outgoing.Entry(0);
    EXPECT_EQ(agents.code, kCodeAgentSync);
    EXPECT_EQ(agents.destinations, 2);
    ASSERT_EQ(agents.length, 16 + 8);
    EXPECT_EQ(GetLE32(agents.data.get()), 1);
    EXPECT_EQ(GetLE16(agents.data.get() + 4), near);
    const TMessageEntry& parties = outgoing.Entry(1);
    EXPECT_EQ(parties.code, kCodePartySync);
    ASSERT_EQ(parties.length, 2 * 16 + 8);
    EXPECT_EQ(GetLE16(parties.data.get() + 4), m_hero);
    EXPECT_EQ(GetLE16(parties.data.get() + 20), visiting);

    outgoing.SendMessages(layer.m_inbox);
    TUnpackedPacket packet;
    ASSERT_TRUE(ReadPacket(g_MessageBuffer, kMessageBufferBytes, packet));
    EXPECT_EQ(packet.header.destinations, 2);
    // The client's copy of the agent is stale.
    CAgent& copy = *m_agents.GetAgent(near);
    copy.X -= 100;
    copy.CurrentAction = 0;
    CMessageManager client(1, nullptr, nullptr, nullptr, nullptr, nullptr);
    CMessageManager clientOutgoing(1, nullptr, nullptr, nullptr, nullptr, nullptr);
    client.m_active = 1;
    for (const TPackedMessage& message : packet.messages)
        client.Post(message.code, uint16_t(message.payload.size()), 0, packet.header.destinations, kMessageCommand,
                    message.payload.data());
    client.ReceiveMessages(clientOutgoing);
    EXPECT_EQ(copy.X, 6200);
    EXPECT_EQ(copy.Y, 3000);
    EXPECT_EQ(copy.CurrentAction, 3);
}

// The hero carries the key of a locked door and a scroll that is used up.
// Both uses go through the message layer as the player's do: the door opens
// and spends the key, the scroll is used up; each leaves the inventory.
TEST_F(WorldWiringTest, AKeySpentOnItsDoorAndAUsedUpItemLeaveTheInventory)
{
    constexpr int32_t kKey = kDefaultTypes, kScroll = kDefaultTypes + 1;
    std::vector<CParentObject> types = DefaultTypes();
    SetObjectSemantic(types[kDoor].defaults, kSemLocked, 0);
    types.push_back(NewParentRecord(kKey));
    SetObjectSemantic(types[kKey].defaults, kSemKey, 7);
    types.push_back(NewParentRecord(kScroll));
    SetObjectSemantic(types[kScroll].defaults, kSemDisappears, 0);
    std::vector<TCubeRecord> boxes = DefaultBoxes();
    boxes.insert(boxes.end(), 2, MakeCubeRecord(0, 0, 16, 16, 10));
    Open(types, boxes);
    CreateInventoryManagers(m_objects.get());
    CAgent& hero = Hero();
    hero.Inventory = 0;
    hero.InventoryList = 0;
    auto carried = [] {
        std::vector<int32_t> kinds;
        TInventory* inventory = g_InventoryManagers[0]->GetInventory(0);
        for (int32_t entry = 0; entry < inventory->EntryCount(); ++entry)
            kinds.push_back(inventory->Item(entry).objectType);
        ReleaseInventory(inventory, false);
        return kinds;
    };
    {
        TInventory* inventory = g_InventoryManagers[0]->GetInventory(0);
        inventory->AddItem(16, 16, kKey, types[kKey].defaults, -1, 0, true);
        inventory->AddItem(48, 16, kScroll, types[kScroll].defaults, -1, 0, true);
        ReleaseInventory(inventory, true);
    }
    ASSERT_EQ(carried(), (std::vector<int32_t>{kKey, kScroll}));
    const int32_t slot = AddObject(kDoor, 1000, 1000);
    const CellFootprint cells = FootprintCells(*m_cubes->ListCube(0, kDoor), 1000, 1000);
    auto doorClosed = [&] { return (m_cells->CellAt(cells.u0, cells.v0).flags & kCellClosedDoor) != 0; };
    ASSERT_TRUE(doorClosed());

    GameMessageLayer layer(&m_party);
    layer.SetManagers(m_world.get(), m_images.get(), m_cubes.get(), m_objects.get());
    layer.m_outgoing.RequestUseObject(m_hero, 1000, 1000, slot, 0);
    layer.PassAll();
    EXPECT_FALSE(doorClosed()) << "the key opened the door";
    EXPECT_EQ(carried(), (std::vector<int32_t>{kScroll})) << "the key is spent";

    layer.m_outgoing.UseInventoryItem(0, MakeInventoryId(0, 0), 0, m_hero, 0, 0);
    layer.PassAll();
    EXPECT_EQ(carried(), (std::vector<int32_t>{})) << "the scroll is used up";
    DestroyInventoryManagers();
}

// A transfer through the party: the hidden hero comes out of the shadows,
// and the item arrives in the hero's inventory through the message layer;
// an item too heavy for the hero stays out.
TEST_F(WorldWiringTest, AnItemTransferredToTheHeroArrivesInItsInventory)
{
    constexpr int32_t kRing = kDefaultTypes, kAnvil = kDefaultTypes + 1;
    std::vector<CParentObject> types = DefaultTypes();
    types.push_back(NewParentRecord(kRing));
    types.push_back(NewParentRecord(kAnvil));
    types[kAnvil].weight = 2000000;
    std::vector<TCubeRecord> boxes = DefaultBoxes();
    boxes.insert(boxes.end(), 2, MakeCubeRecord(0, 0, 16, 16, 10));
    Open(types, boxes);
    CreateInventoryManagers(m_objects.get());
    CAgent& hero = Hero();
    hero.Inventory = 0;
    hero.InventoryList = 0;
    hero.ExtraFlags |= XF_InShadows;
    auto carried = [] {
        std::vector<int32_t> kinds;
        TInventory* inventory = g_InventoryManagers[0]->GetInventory(0);
        for (int32_t entry = 0; entry < inventory->EntryCount(); ++entry)
            kinds.push_back(inventory->Item(entry).objectType);
        ReleaseInventory(inventory, false);
        return kinds;
    };
    GameMessageLayer layer(&m_party);
    layer.SetManagers(m_world.get(), m_images.get(), m_cubes.get(), m_objects.get());

    EXPECT_EQ(m_party.TransferItem(0, kRing, 0, types[kRing].defaults, -1), 1);
    EXPECT_FALSE(hero.ExtraFlags & XF_InShadows) << "the hero came out of hiding";
    layer.PassAll();
    EXPECT_EQ(carried(), (std::vector<int32_t>{kRing}));

    EXPECT_EQ(m_party.TransferItem(0, kAnvil, 0, types[kAnvil].defaults, -1), 0) << "too heavy";
    layer.PassAll();
    EXPECT_EQ(carried(), (std::vector<int32_t>{kRing}));
    DestroyInventoryManagers();
}

} // namespace
