// What the player learns of objects without touching them: the description
// under the cursor, the name labels of the items on the ground while ALT is
// held, and the preparation both need (external record, a container's
// treasure, an item's statistic).
#include "shell/Player.h"

#include "agents/AgentManager.h"
#include "core/RandomTable.h"
#include "graphics/ScreenText.h"
#include "graphics/ShroudMap.h"
#include "graphics/SpriteSorter.h"
#include "graphics/TextBoxes.h"
#include "objects/InventoryManager.h"
#include "objects/ItemDescription.h"
#include "objects/ItemLinkManager.h"
#include "objects/ObjectManager.h"
#include "objects/TreasureManager.h"
#include "platform/win32/WinUser.h"
#include "plates/PlateManager.h"
#include "rules/PartyManager.h"
#include "shell/Mouse.h"
#include "world/ObjectInstance.h"
#include "world/ObjectSemantics.h"
#include "world/ParentObject.h"
#include "world/RoofManager.h"
#include "world/World.h"

#include <cstring>


namespace {

// The boxes' colour: 0.3, 0.5 and 0.9 of full intensity.
constexpr int32_t kInfoStyle[3] = {76, 127, 229};
constexpr int32_t kInfoLabelDepth = -850;
constexpr int32_t kInfoMessageOffset = 20;
constexpr int32_t kInfoLabelLayer = 2;
constexpr int32_t kInfoTextSize = 1024;
// Parent flags of an item lying on the ground; the tool kind is one too.
constexpr int32_t kInfoItemFlag = 0x800;
constexpr int32_t kInfoBehindWallFlag = 0x20;
constexpr int32_t kInfoToolParent = 5295;
// Semantic 17 values: a trapped container, an item still to be generated.
constexpr int32_t kInfoTrappedFunction = 29;
constexpr int32_t kInfoGeneratedItemFunction = 32;
constexpr int32_t kInfoFreshChance = 10;

// The high bit says the key is down at this moment; the mask drops the other bits, so an earlier
// press of ALT does not count.
bool InfoAltHeld()
{
    return (GetAsyncKeyState(VK_MENU) & 0x8000) != 0;
}

CObjectInstance* InfoInstance(int32_t index)
{
    if (!g_ObjectManager || index < 0 || index >= g_ObjectManager->InstanceCount())
        return nullptr;
    return g_ObjectManager->Instance(index);
}

const CParentObject* InfoParent(const CObjectInstance& object)
{
    if (!g_ObjectManager || object.parent < 0 || object.parent >= g_ObjectManager->ParentCount())
        return nullptr;
    return &g_ObjectManager->Parent(object.parent);
}

bool InfoHas(const CObjectInstance& object, int semantic)
{
    return HasSemantic(object.semantics, semantic);
}

int32_t InfoValue(const CObjectInstance& object, int semantic)
{
    return GetObjectSemantic(object.semantics, semantic);
}

// The quality an item is generated with from semantic 0.
int32_t InfoQuality(const CObjectInstance& object)
{
    // Without the parameter the quality is 1, the same as for a stored 0.
    if (!InfoHas(object, kSemFunctionParameter))
        return 1;
    const int32_t value = InfoValue(object, kSemFunctionParameter);
    // Stored 0 to 3 become 1 to 4, and anything else, negative values included, becomes 5: a 2
    // gives quality 3, a 7 gives 5.
    return value >= 0 && value <= 3 ? value + 1 : 5;
}

bool InfoItemOnGround(const CParentObject& parent, int32_t parentIndex)
{
    if ((parent.flags & kInfoItemFlag) || parentIndex == kInfoToolParent)
        return true;
    // An object with this flag counts as a ground item only while the roofs are in their shown
    // state; without a roof manager it does not count.
    return (parent.flags & kInfoBehindWallFlag) && g_RoofManager && g_RoofManager->GetState() == kRoofsShown;
}

} // namespace

// Fills in what an object still lacks before it is described: external record, container treasure,
// item statistic. Each step is guarded by a flag or a semantic that it leaves set, so calling this
// again for the same object, as both the tooltip and the labels do, does not roll the treasure a
// second time.
void CPlayer::PrepareObject(CObjectInstance& object)
{
    if (!g_ObjectManager)
        return;
    if (!(object.flags & kInstanceExternalRead))
        g_ObjectManager->ReadExternalInfo(&object);
    // Written back only when something changed: hovering runs this every frame.
    const ObjectSemantics before = object.semantics;
    CAgent* member = g_PartyManager && g_AgentManager ? g_AgentManager->GetAgent(g_PartyManager->CurrentAgent())
                                                      : nullptr;
    if (InfoHas(object, kSemInventory)) {
        bool fresh = false;
        // A container with neither a treasure nor a story id gets treasure 0 and is marked fresh,
        // which below makes its filling a matter of chance.
        if (!InfoHas(object, kSemTreasure) && !InfoHas(object, kSemStoryId)) {
            SetObjectSemantic(object.semantics, kSemTreasure, 0);
            fresh = true;
        }
        if (InfoHas(object, kSemTreasure) && !InfoHas(object, kSemGenerated)) {
            // Marked before the roll, so a container that loses the roll stays empty instead of
            // being rolled again at the next hover.
            SetObjectSemantic(object.semantics, kSemGenerated, 0);
            const bool trapped = InfoHas(object, kSemFunction) && InfoValue(object, kSemFunction) == kInfoTrappedFunction;
            // Trapped containers and those that came with a treasure are filled whenever there is
            // a current member. A fresh untrapped one needs a roll of 0 to 9 out of 0 to 99, one
            // chance in ten. The member's position is passed on to the generation.
            if (member && (trapped || !fresh || Rand() % 100 < kInfoFreshChance))
                g_TreasureManager.GenerateAt(InfoValue(object, kSemTreasure), member->TrueX(), member->TrueY(),
                                             kContainerList, InfoValue(object, kSemInventory), trapped,
                                             InfoHas(object, kSemProperty) ? InfoValue(object, kSemProperty) : -1);
        }
    }
    // An item without a statistic gets one here. Function 32 together with a first party member
    // means it is generated from threat level and quality; otherwise GetStatistic supplies it.
    if (InfoHas(object, kSemItemClass) && !InfoHas(object, kSemItemStatistic)) {
        CAgent* first = g_PartyManager && g_PartyManager->MemberCount() > 0 && g_AgentManager
                            ? g_AgentManager->GetAgent(g_PartyManager->Member(0)->agent)
                            : nullptr;
        if (InfoHas(object, kSemFunction) && InfoValue(object, kSemFunction) == kInfoGeneratedItemFunction && first) {
            RemoveObjectSemantic(object.semantics, kSemFunction);
            // The quality has to be read before the next line removes the parameter it comes from;
            // the other way round each such item would get quality 1.
            const int32_t quality = InfoQuality(object);
            RemoveObjectSemantic(object.semantics, kSemFunctionParameter);
            g_ItemLinkManager.CreateStatistic(object.semantics, g_AgentManager->GetThreatLevel(), quality,
                                              first->Index, object.parent, true);
        } else {
            g_ItemLinkManager.GetStatistic(object.semantics, true);
        }
    }
    if (object.semantics.mask != before.mask ||
        std::memcmp(object.semantics.values, before.values, sizeof before.values) != 0)
        g_ObjectManager->WriteExternalInfo(&object);
}

// Shows either a pending floating message or the description of the object under the cursor, never
// both in one call. The message is used up by the call even when locked input keeps it from being
// drawn, so whoever wants it to stay must set it again.
void CPlayer::ShowObjectTooltip()
{
    if (!m_floatingMessage.empty()) {
        if (m_inputLock != kPlayerInputLocked) {
            const int32_t height = g_Mouse ? g_Mouse->m_cursorHeight : 0;
            g_TextBoxList.Printf(m_frameMouseX + kInfoMessageOffset, m_frameMouseY - height, kInfoStyle[0],
                                 kInfoStyle[1], kInfoStyle[2], 0, "%s", m_floatingMessage.c_str());
        }
        m_floatingMessage.clear();
        return;
    }
    // Any input lock silences the description, while the message above is held back by
    // kPlayerInputLocked alone.
    if (m_inputLock || !g_PartyManager || !g_Mouse || m_objectUnderCursor < 0)
        return;
    if (g_PlateManager && g_PlateManager->IsOverPlate(m_frameMouseX, m_frameMouseY))
        return;
    if (g_Mouse->m_leftClick || g_Mouse->m_rightClick || g_Mouse->m_leftDown || g_Mouse->m_rightDown ||
        InfoAltHeld())
        return;
    // The loop does not stop at the first match, so with several selected members the one in the
    // highest slot is the viewer; with none selected there is no description.
    int32_t viewer = -1;
    for (int32_t slot = 0; slot < g_PartyManager->MemberCount(); ++slot)
        if (const TPartyMemberEntry* entry = g_PartyManager->Member(slot); entry && (entry->flags & kMemberSelected))
            viewer = entry->agent;
    CObjectInstance* object = InfoInstance(m_objectUnderCursor);
    if (viewer < 0 || !object)
        return;
    PrepareObject(*object);
    char text[kInfoTextSize];
    BuildItemDescription(viewer, object, text, sizeof text, 0, -1, -1, -1);
    if (text[0])
        g_TextBoxList.Printf(m_frameMouseX, m_frameMouseY, kInfoStyle[0], kInfoStyle[1], kInfoStyle[2], 0, "%s",
                             text);
}

// Walks the sorted sprites, labels the visible ground items and records in m_labelledObject the
// one whose label the mouse is on. ActOnObject lets that object be picked up directly even when
// direct moving is switched off.
void CPlayer::DrawObjectInfo()
{
    // Cleared ahead of the early returns, so letting go of ALT also ends the labelled object.
    m_labelledObject = -1;
    if (!g_SpriteSorter || !g_ObjectManager || !InfoAltHeld())
        return;
    if (!g_PlateManager || !g_PlateManager->IsLayerVisible(kInfoLabelLayer))
        return;
    const int32_t viewer = g_PartyManager ? g_PartyManager->CurrentAgent() : -1;
    const int32_t mx = g_Mouse ? g_Mouse->m_x : m_frameMouseX, my = g_Mouse ? g_Mouse->m_y : m_frameMouseY;
    char text[kInfoTextSize];
    for (int32_t i = 0; i < g_SpriteSorter->Count(); ++i) {
        const CSortSprite* node = g_SpriteSorter->Node(i);
        if (!node || node->m_pickKind != kPickObject)
            continue;
        CObjectInstance* object = InfoInstance(node->m_pickId);
        const CParentObject* parent = object ? InfoParent(*object) : nullptr;
        if (!parent || !InfoItemOnGround(*parent, object->parent))
            continue;
        PrepareObject(*object);
        // The label hangs on the middle of the sprite's top edge, in screen coordinates: a sprite
        // from 100 to 140 gives x 120. The shroud test needs map coordinates, hence the view
        // offset added below.
        const int32_t x = (node->m_x0 + node->m_x1) / 2, y = node->m_y0;
        if (ShroudHidesPoint(x + m_viewX, y + m_viewY))
            continue;
        BuildItemDescription(viewer, object, text, sizeof text, 0, -1, -1, -1);
        if (!text[0])
            continue;
        const int32_t index = g_TextBoxList.PrintfEx(x, y, kInfoLabelDepth, kInfoStyle[0], kInfoStyle[1],
                                                     kInfoStyle[2], 1, "%s", text);
        // Once one label has been hit, later ones are drawn but no longer tested, so overlapping
        // boxes still give a single labelled object.
        if (index < 0 || m_labelledObject >= 0)
            continue;
        CTextBox& box = *g_TextBoxList.Box(index);
        // Left and top edges belong to the box, right and bottom do not: a box at 100 that is 50
        // wide is hit from 100 to 149.
        if (mx < box.m_x || mx >= box.m_x + box.m_width || my < box.m_y || my >= box.m_y + box.m_height)
            continue;
        BuildItemDescription(viewer, object, text, sizeof text, 1, -1, -1, -1);
        box.Set(x, y, kInfoLabelDepth, kInfoStyle[0], kInfoStyle[1], kInfoStyle[2], 1, text);
        // The box has just been given another text, so its place among the other boxes is worked
        // out again.
        g_TextBoxList.AvoidOverlap(box);
        m_labelledObject = node->m_pickId;
    }
}
