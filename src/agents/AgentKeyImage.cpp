/*
 * Hands out the limited key-image numbers and keeps each combiner in a shared pointer on its
 * agent. Setting an image claims the first free number, and the pointer's deleter gives it back
 * when the last owner lets go, so dropping or replacing an image does no bookkeeping of its own.
 */
#include "agents/AgentKeyImage.h"

#include "agents/Agent.h"
#include "agents/AgentInventory.h"
#include "agents/AgentManager.h"
#include "agents/AgentManagerHooks.h"
#include "agents/ClothingVisualizer.h"
#include "core/Error.h"
#include "graphics/ImageManager.h"
#include "graphics/SpriteCombiner.h"
#include "objects/InventorySeams.h"
#include "world/CubeManager.h"

#include <cstdio>
#include <memory>

namespace {

// Which key-image numbers are in use.
bool g_keyImageNumbers[kMaxCombiners] = {};

// The number is read before the delete, as the combiner is gone afterwards. A combiner destroyed
// without this deleter would leave its number marked as used.
struct TKeyImageRelease {
    void operator()(CSpriteCombiner* combiner) const
    {
        if (!combiner)
            return;
        const int32_t number = combiner->Number();
        if (number >= 0 && number < kMaxCombiners)
            g_keyImageNumbers[number] = false;
        delete combiner;
    }
};

// Returns a reference, so that callers assign or reset the pointer in the agent itself.
std::shared_ptr<CSpriteCombiner>& KeyImageSlot(CAgent& agent, bool saved)
{
    auto* member = saved ? dynamic_cast<CPartyMember*>(&agent) : nullptr;
    return member ? member->m_savedKeyImage : agent.m_keyImage;
}

} // namespace

CSpriteCombiner* KeyImageOfAgent(int32_t index)
{
    const CAgent* agent = g_AgentManager ? g_AgentManager->GetAgent(index) : nullptr;
    return agent ? agent->m_keyImage.get() : nullptr;
}

void RefreshAgentClothing(int32_t index)
{
    // A cast of a null pointer gives null, so a missing manager or agent, or one that isn't an
    // npc, ends here without effect.
    auto* npc = dynamic_cast<CNpc*>(g_AgentManager ? g_AgentManager->GetAgent(index) : nullptr);
    if (auto* clothing = npc ? dynamic_cast<CClothingVisualizer*>(npc->m_visualizer.get()) : nullptr)
        clothing->Refresh();
}

bool AgentHasKeyImage(int32_t index)
{
    return KeyImageOfAgent(index) != nullptr;
}

bool SetAgentKeyImage(CAgent& agent, const char* name, bool saved)
{
    std::shared_ptr<CSpriteCombiner>& slot = KeyImageSlot(agent, saved);
    int32_t number = -1;
    for (int32_t n = 0; n < kMaxCombiners; ++n)
        if (!g_keyImageNumbers[n]) {
            number = n;
            break;
        }
    if (number < 0 || !name) {
        Warning("No key image left for %s; the figure is drawn without clothing", name ? name : "");
        slot.reset();
        return false;
    }
    g_keyImageNumbers[number] = true;
    std::shared_ptr<CSpriteCombiner> combiner(new CSpriteCombiner(name, g_CubeManager, number), TKeyImageRelease{});
    char description[260];
    std::snprintf(description, sizeof description, "%s.key", name);
    combiner->ReadDescription(description);
    // An image already in the slot holds its number until this assignment: if it had 0, the new
    // one was given 1, and 0 is freed here unless the old image has another owner.
    slot = std::move(combiner);
    return true;
}

void DropAgentKeyImage(CAgent& agent, bool saved)
{
    KeyImageSlot(agent, saved).reset();
}

int32_t LiveKeyImageCount()
{
    int32_t count = 0;
    for (const bool used : g_keyImageNumbers)
        count += used ? 1 : 0;
    return count;
}
