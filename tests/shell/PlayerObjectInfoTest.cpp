// What the player reads of objects without touching them: the floating
// message and the description under the cursor, and while ALT is held the
// names of the items on the ground, the one under the cursor in full and
// taken as the object under the cursor.
#include "PlayerWorldFixture.h"

#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteSorter.h"
#include "graphics/TextBoxes.h"
#include "plates/PlateManager.h"
#include "shell/PlayerView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The pending text boxes' texts, then the list emptied.
std::vector<std::string> TakeTextBoxes()
{
    std::vector<std::string> texts;
    for (int32_t i = 0; i < g_TextBoxList.Count(); ++i) {
        CTextBox& box = *g_TextBoxList.Box(i);
        if (box.m_pending && box.m_text)
            texts.push_back(box.m_text);
        box.m_pending = 0;
    }
    return texts;
}

bool AnyContains(const std::vector<std::string>& texts, const std::string& part)
{
    for (const std::string& text : texts)
        if (text.find(part) != std::string::npos)
            return true;
    return false;
}

class PlayerObjectInfoTest : public PlayerWorldTest {
protected:
    void SetUp() override
    {
        PlayerWorldTest::SetUp();
        StartWorld();
        g_PlateManager = new CPlateManager;
        std::vector<uint16_t> pixels(16 * 16, 0xFFFF);
        m_sprite = CreateSprite16(pixels.data(), 16, 16);
        m_image.width = m_image.height = 16;
        m_image.data = m_sprite;
        m_image.flags = 1;
        m_image.box[2] = m_image.box[3] = 16;
        g_SpriteSorter = &m_sorter;
        TakeTextBoxes();
    }
    void TearDown() override
    {
        HoldKey(VK_MENU, false);
        TakeTextBoxes();
        g_SpriteSorter = nullptr;
        FreeSprite(&m_sprite);
        PlayerWorldTest::TearDown();
    }

    // An instance of the type drawn by a sorter node at screen (x, y).
    int32_t Place(CSortSprite& node, int32_t type, int32_t x, int32_t y)
    {
        CObjectInstance& object = *m_objects->NewInstance(type);
        node.m_image = &m_image;
        node.m_x = x;
        node.m_y = y;
        node.m_pickId = int16_t(object.index);
        node.m_pickKind = int16_t(kPickObject);
        node.m_sortFlags = kSortOwnBox;
        m_sorter.Add(&node);
        return object.index;
    }

    CSpriteSorter m_sorter;
    TImageRecord m_image{};
    TSprite* m_sprite = nullptr;
};

TEST_F(PlayerObjectInfoTest, WithAltTheItemsOnTheGroundAreNamedAndTheOneUnderTheCursorIsTaken)
{
    constexpr int32_t kItem = 1, kOther = 2;
    m_objects->Parent(kItem).flags |= 0x800;
    const std::string itemName = m_objects->Parent(kItem).name;
    const std::string otherName = m_objects->Parent(kOther).name;
    CSortSprite itemNode, otherNode;
    const int32_t item = Place(itemNode, kItem, 100, 100);
    Place(otherNode, kOther, 300, 100);

    // Without ALT nothing is named.
    m_player.DrawObjectInfo();
    EXPECT_TRUE(TakeTextBoxes().empty());
    EXPECT_EQ(m_player.m_labelledObject, -1);

    HoldKey(VK_MENU, true);
    MoveMouse(10, 400);
    InputFrame();
    m_player.DrawObjectInfo();
    std::vector<std::string> labels = TakeTextBoxes();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_TRUE(AnyContains(labels, itemName));
    EXPECT_FALSE(AnyContains(labels, otherName)) << "only items on the ground are named";
    EXPECT_EQ(m_player.m_labelledObject, -1);

    // The label under the cursor is the object under the cursor.
    MoveMouse(itemNode.m_x0 + (itemNode.m_x1 - itemNode.m_x0) / 2, itemNode.m_y0 + 4);
    InputFrame();
    m_player.DrawObjectInfo();
    EXPECT_EQ(m_player.m_labelledObject, item);
    labels = TakeTextBoxes();
    ASSERT_EQ(labels.size(), 1u);
    m_player.FindTargetUnderCursor();
    EXPECT_EQ(m_player.m_objectUnderCursor, item);

    // A hidden plate layer 2 hides the labels.
    g_PlateManager->SetLayerVisible(2, 0);
    m_player.DrawObjectInfo();
    EXPECT_TRUE(TakeTextBoxes().empty());
    EXPECT_EQ(m_player.m_labelledObject, -1);
}

TEST_F(PlayerObjectInfoTest, TheFloatingMessageShowsOnceAndTheObjectUnderTheCursorIsDescribed)
{
    const std::string name = m_objects->Parent(3).name;
    CSortSprite node;
    const int32_t object = Place(node, 3, 200, 200);
    MoveMouse(50, 60);
    InputFrame();

    m_player.m_floatingMessage = "Not here";
    PlayerObjectTooltipStep();
    EXPECT_EQ(TakeTextBoxes(), std::vector<std::string>{"Not here"});
    EXPECT_TRUE(m_player.m_floatingMessage.empty());
    PlayerObjectTooltipStep();
    EXPECT_TRUE(TakeTextBoxes().empty());

    // A locked input swallows the message.
    m_player.m_floatingMessage = "Not here";
    m_player.m_inputLock = kPlayerInputLocked;
    PlayerObjectTooltipStep();
    EXPECT_TRUE(TakeTextBoxes().empty());
    EXPECT_TRUE(m_player.m_floatingMessage.empty());
    m_player.m_inputLock = kPlayerInputFree;

    m_player.m_objectUnderCursor = object;
    PlayerObjectTooltipStep();
    EXPECT_TRUE(AnyContains(TakeTextBoxes(), name));
    // Not while ALT shows the labels, nor while a button is down.
    HoldKey(VK_MENU, true);
    PlayerObjectTooltipStep();
    EXPECT_TRUE(TakeTextBoxes().empty());
    HoldKey(VK_MENU, false);
    g_Mouse->m_leftDown = 1;
    PlayerObjectTooltipStep();
    EXPECT_TRUE(TakeTextBoxes().empty());
    g_Mouse->m_leftDown = 0;
}

} // namespace
