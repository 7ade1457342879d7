// The use services of the game: what object use, item functions and item
// descriptions ask of agents, the party, statistics, skills and the message
// layer, answered from the agent manager, the party, the game's skill set
// and the message senders. The stomach of party members is kept here.
#pragma once

#include "objects/ObjectUseServices.h"

#include <map>
#include <vector>

class CAgentUseServices {
public:
    bool AgentExists(int32_t agent);
    int32_t AgentFlags(int32_t agent);
    bool IsPromoted(int32_t agent);
    bool HasVisualizer(int32_t agent);
    bool HasAgentMagic(int32_t agent);
    // The live cube of the agent's visual, -1 none.
    int32_t AgentCube(int32_t agent);
    bool AgentPosition(int32_t agent, int32_t* x, int32_t* y, int32_t* z);
    int32_t AgentInventory(int32_t agent);
    int32_t FindPartyMember(int32_t agent);
    bool GetPendingUse(int32_t agent, TPendingUse* pending);
    void ClearPendingUse(int32_t agent);
    int32_t ThreatLevel(int32_t x, int32_t y);
    int32_t FindAgentClass(const char* name);

    void HeroVoice(int32_t agent, int32_t event);
    void FloatText(int32_t agent, const char* text);

    bool GetVitals(int32_t agent, TVitals* vitals);
    void SetVitals(int32_t agent, const TVitals& vitals);
    void AddStaminaCounter(int32_t agent, int32_t delta);
    void SetStaminaCounter(int32_t agent, int32_t value);
    bool Eat(int32_t agent, int32_t fullness, int32_t hours);
    bool ViewerAttributes(int32_t agent, TViewerAttributes* attributes);
    // The weapon skill of the current skill set shortens the recuperation
    // of the item's weapon kind; swords and maces gain a chance to hit.
    void WeaponSkillModifiers(int32_t agent, int32_t statistic, int32_t* recuperation, int32_t* chance);
    // Resting: the rest sequence of the game frame.
    void StartRest(int32_t hours);

    int32_t LearntSkillLevel(int32_t id);
    bool SkillByCode(int32_t code, int32_t* id, const char** name);
    void ImproveSkill(int32_t id);
    // The armed skill of the current party member.
    bool IsSkillArmed(int32_t id);
    int32_t ArmedSkillCode(int32_t agent);

    void AddAttractor(int32_t x, int32_t y, int32_t height, int32_t lifetime);

    // Inventories through the message layer.
    void MoveToInventory(int32_t inventory, int32_t objectType, const ObjectSemantics& semantics, int32_t x,
                         int32_t y, int32_t state, int32_t agent, int32_t list);
    void RemoveFromInventory(int32_t inventory, int32_t entry, int32_t owner, int32_t list, int32_t amount);
    void SendRemoveFromInventory(int32_t inventoryId, int32_t entry);
    void RequestUseObject(int32_t agent, int32_t x, int32_t y, int32_t slot);
    void UseInventoryItem(int32_t list, int32_t inventory, int32_t entry, int32_t agent);
    // The quick-item bar's icon of the key.
    void SetQuickBarCount(int32_t key, int32_t count);

private:
    // Per agent: 10 stomach slots of {fullness, tick until which it lasts}.
    std::map<int32_t, std::vector<std::pair<int32_t, int32_t>>> m_stomachs;
};

// Installs the game's use services (one object for the program).
CAgentUseServices* InstallAgentUseServices();
