// The use services of the game: what object use, item functions and item
// descriptions ask of agents, the party, statistics and skills, answered
// from the agent manager and the game's skill set. Voices, spoken lines,
// floating texts and story events of objects are recorded until their
// subsystems take them; the stomach of party members is kept here.
#pragma once

#include "objects/ObjectUseServices.h"

#include <map>
#include <string>
#include <vector>

class CAgentUseServices : public CObjectUseServices {
public:
    bool AgentExists(int32_t agent) override;
    int32_t AgentFlags(int32_t agent) override;
    bool IsPromoted(int32_t agent) override;
    bool HasVisualizer(int32_t agent) override;
    bool HasAgentMagic(int32_t agent) override;
    bool AgentPosition(int32_t agent, int32_t* x, int32_t* y, int32_t* z) override;
    int32_t AgentInventory(int32_t agent) override;
    int32_t FindPartyMember(int32_t agent) override;
    bool GetPendingUse(int32_t agent, TPendingUse* pending) override;
    void ClearPendingUse(int32_t agent) override;
    int32_t FindAgentClass(const char* name) override;

    void HeroVoice(int32_t agent, int32_t event) override;
    void FloatText(int32_t agent, const char* text) override;
    void Monologue(const char* text) override;
    void RaiseStoryEvent(EObjectStoryEvent kind, int32_t a, int32_t b) override;

    bool GetVitals(int32_t agent, TVitals* vitals) override;
    void SetVitals(int32_t agent, const TVitals& vitals) override;
    void AddStaminaCounter(int32_t agent, int32_t delta) override;
    void SetStaminaCounter(int32_t agent, int32_t value) override;
    bool Eat(int32_t agent, int32_t fullness, int32_t hours) override;
    int32_t TicksPerHour() override;
    int32_t GameRate() override;
    bool ViewerAttributes(int32_t agent, TViewerAttributes* attributes) override;
    // Resting: the rest sequence of the game frame.
    void StartRest(int32_t hours) override;

    int32_t LearntSkillLevel(int32_t id) override;
    bool SkillByCode(int32_t code, int32_t* id, const char** name) override;
    void ImproveSkill(int32_t id) override;

    // Sounds, traps and world objects go to the object and trap managers.
    void PlayObjectSound(int32_t objectType, int32_t variant, int32_t x, int32_t y) override;
    bool GetTrap(int32_t index, TTrapView* trap) override;
    void SetTrapDirection(int32_t index, int32_t direction) override;
    void TriggerTrap(int32_t index, int32_t state, int32_t x, int32_t y, int32_t height, int32_t agent) override;
    void ViewOrigin(int32_t* x, int32_t* y) override;
    CObjectInstance* MakeWorldInstance(int32_t x, int32_t y, int32_t slot) override;
    void DeleteWorldObject(int32_t x, int32_t y, int32_t slot) override;
    void UpdateWorldObject(int32_t x, int32_t y, CObjectInstance* instance) override;
    bool FindPlaceForObject(int32_t* x, int32_t* y, int32_t* height, int32_t objectType) override;
    void DropObject(int32_t x, int32_t y, int32_t height, int32_t objectType, const ObjectSemantics& semantics,
                    bool effect, bool noTrigger) override;
    CObjectInstance* TransformObject(CObjectInstance* instance, int32_t objectType, int32_t dx, int32_t dy,
                                     int32_t place) override;

    struct Said {
        int32_t agent;
        int32_t event;
        std::string text;
    };
    struct StoryEvent {
        EObjectStoryEvent kind;
        int32_t a;
        int32_t b;
    };
    // What was said and raised, oldest first.
    std::vector<Said> said;
    std::vector<StoryEvent> storyEvents;

private:
    // Per agent: 10 stomach slots of {fullness, tick until which it lasts}.
    std::map<int32_t, std::vector<std::pair<int32_t, int32_t>>> m_stomachs;
};

// Installs the game's use services (once; the object stays for the program).
CAgentUseServices* InstallAgentUseServices();
