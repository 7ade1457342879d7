// Recording use services for the tests of object use, item functions and
// item descriptions: a small party, skills by id, and a log of every voice,
// text, story event and message the code asks of the libraries above; and
// the real managers below that the use calls directly.
#pragma once

#include "UseServicesDouble.h"
#include "core/Config.h"
#include "core/StoryEvents.h"
#include "core/TimeOfDay.h"
#include "effects/AnimEffects.h"
#include "sound/SoundManager.h"
#include "world/TrapManager.h"

#include <map>
#include <string>
#include <vector>

// The state RecordingUseServices answers from for one agent. The defaults describe a promoted
// party member with a visual, standing at (100, 200, 0), so a test sets just the fields that
// matter to it.
struct TestAgent {
    int32_t flags = kAgentFlagPartyMember;
    bool promoted = true;
    bool visualizer = true;
    bool magic = true;
    int32_t x = 100, y = 200, z = 0;
    int32_t cube = -1; // the visual's live cube
    // -1 means no inventory, the same answer AgentInventory gives for an unknown agent.
    int32_t inventory = -1;
    int32_t partySlot = 0;
    TPendingUse pending;
    TVitals vitals{50, 100, 0, 100, 10, 20};
    int32_t staminaCounter = 0;
    int32_t armedSkill = -1;
    TViewerAttributes attributes{};
    // Stomach: fullness and the tick until which each slot lasts.
    int32_t stomach[10][2] = {};
};

// The clock of the tests: 100 ticks an hour.
constexpr int32_t kTicksPerHour = 100;

// The managers below the objects that the use calls directly: the sound
// manager with a sound for every object type (made before the objects, whose
// types take their sounds when they are read), the traps, the clock, the
// configuration (game rate 10) and the image effects.
class UseWorld {
public:
    explicit UseWorld(int32_t types)
    {
        // The type goes in as the second part of the sound's key, which is why Sounds() reads it
        // back as key[1].
        for (int32_t n = 0; n < types; ++n)
            m_sounds.DefineSound(0, n, 0);
        m_time.m_ticksPerHour = kTicksPerHour;
        // Durations derived from the game rate depend on this value: an attractor lasting 8 times
        // the rate is logged as 80.
        m_config.gameRate = 10;
        // Warnings still show as without a configuration.
        m_config.debug = 1;
        m_config.warnings = 1;
        m_sounds.StartSilent();
        // The globals point at members of this object, so it has to outlive all code that reaches
        // the managers through them, and two worlds must not be alive at once: the first one
        // destroyed would null the pointers of the other.
        g_SoundManager = &m_sounds;
        g_TrapManager = &traps;
        g_TimeOfDay = &m_time;
        g_Config = &m_config;
        // The effect list is shared by the whole process. Effects left by an earlier test would
        // otherwise be counted among those a new test expects.
        CAnimEffectList::Clear();
    }
    // The effects are dropped while the managers are still installed. The pointers are then nulled
    // before the members themselves are destroyed, which happens after this body.
    ~UseWorld()
    {
        CAnimEffectList::Clear();
        g_Config = nullptr;
        g_TimeOfDay = nullptr;
        g_TrapManager = nullptr;
        g_SoundManager = nullptr;
    }
    // A copy would not be the world the globals point at, and its destructor would still null
    // them.
    UseWorld(const UseWorld&) = delete;
    UseWorld& operator=(const UseWorld&) = delete;

    // Each sound played: object type and variant.
    std::vector<std::vector<int32_t>> Sounds() const
    {
        // Built anew on each call from the request log, in playing order. A sound of type 3 with
        // variant 0 becomes {3, 0}.
        std::vector<std::vector<int32_t>> played;
        for (const KelSoundRequest& request : m_sounds.Requests())
            played.push_back({request.key[1], request.variant});
        return played;
    }
    void ClearSounds() { m_sounds.ClearRequests(); }
    // Trap n, made anew with `frames` frames, each frame with a harmless
    // effect so that firing it raises the trap's story event.
    CTrap& AddTrap(int32_t n, int32_t frames)
    {
        // The number is parsed from text such as "trap 9". The fields are then set by hand, so
        // that adding the same number again, as the lever test does for each of its cases, starts
        // from state 0.
        traps.ParseTrap(("trap " + std::to_string(n)).c_str());
        CTrap& trap = *traps.Trap(n);
        trap.frame = 0;
        // 1 steps upwards. With three states, repeated lever uses then give 1, 2, 1, 0, 1, 2.
        trap.direction = 1;
        // Also takes off a kTrapDisarmed that a test set on an earlier trap of this number.
        trap.flags = 0;
        trap.frameCount = frames;
        // Without this, effects from an earlier call could stay beside the new ones and upset the
        // count of one event per firing.
        trap.effects.clear();
        for (int32_t frame = 0; frame < frames; ++frame) {
            auto effect = std::make_unique<CTrapBreakEffect>();
            effect->frame = frame;
            effect->target = kNoTrap;
            trap.AddEffect(std::move(effect));
        }
        return trap;
    }

    CTrapManager traps;
    static constexpr int32_t kNoTrap = 999;

private:
    KelSoundManager m_sounds;
    CTimeOfDay m_time;
    CConfig m_config;
};

// Queries are answered from the public maps and values below, which a test fills in beforehand;
// requests are mostly just appended to the public logs, which it reads afterwards. An agent
// missing from the map gets a neutral answer: false, 0 or -1.
class RecordingUseServices : public CUseServicesDouble {
public:
    RecordingUseServices()
    {
        Install();
        // The event log is global and outlives the services. It is emptied here and in the
        // destructor so that no test sees another's events.
        g_ZandreEvents.Clear();
    }
    ~RecordingUseServices() override { g_ZandreEvents.Clear(); }
    // The story events raised since the services were made.
    std::vector<TStoryEvent> Events() const { return g_ZandreEvents.Events(); }
    RecordingUseServices(const RecordingUseServices&) = delete;
    RecordingUseServices& operator=(const RecordingUseServices&) = delete;

    // Looks up without inserting, since operator[] would create the agent and make AgentExists
    // true. The pointer leads into the map, so changes made through it last.
    TestAgent* Find(int32_t agent)
    {
        auto found = agents.find(agent);
        return found == agents.end() ? nullptr : &found->second;
    }

    bool AgentExists(int32_t agent) override { return Find(agent) != nullptr; }
    int32_t AgentFlags(int32_t agent) override { return Find(agent) ? Find(agent)->flags : 0; }
    bool IsPromoted(int32_t agent) override { return Find(agent) && Find(agent)->promoted; }
    bool HasVisualizer(int32_t agent) override { return Find(agent) && Find(agent)->visualizer; }
    bool HasAgentMagic(int32_t agent) override { return Find(agent) && Find(agent)->magic; }
    int32_t AgentCube(int32_t agent) override { return Find(agent) ? Find(agent)->cube : -1; }
    bool AgentPosition(int32_t agent, int32_t* x, int32_t* y, int32_t* z) override
    {
        TestAgent* a = Find(agent);
        if (!a)
            return false;
        *x = a->x;
        *y = a->y;
        *z = a->z;
        return true;
    }
    int32_t AgentInventory(int32_t agent) override { return Find(agent) ? Find(agent)->inventory : -1; }
    // The flag decides, not the slot: an agent without kAgentFlagPartyMember gives -1 even though
    // its partySlot is 0 by default.
    int32_t FindPartyMember(int32_t agent) override
    {
        TestAgent* a = Find(agent);
        return a && (a->flags & kAgentFlagPartyMember) ? a->partySlot : -1;
    }
    // Hands out a copy and leaves the pending use in place until ClearPendingUse. On false, the
    // output is untouched.
    bool GetPendingUse(int32_t agent, TPendingUse* pending) override
    {
        if (!Find(agent))
            return false;
        *pending = Find(agent)->pending;
        return true;
    }
    void ClearPendingUse(int32_t agent) override
    {
        // Just the mode is reset; the rest of the pending use keeps its old values.
        if (Find(agent))
            Find(agent)->pending.mode = 0;
    }
    // The same level everywhere. The default of 3 lets treasure table 6 give its item, which needs
    // level 2.
    int32_t ThreatLevel(int32_t, int32_t) override { return threatLevel; }
    int32_t FindAgentClass(const char* name) override
    {
        // The name is logged and the index is 7 whatever the name, so tests check the name in
        // classNames.
        classNames.push_back(name);
        return 7;
    }

    void HeroVoice(int32_t, int32_t event) override { voices.push_back(event); }
    void FloatText(int32_t, const char* text) override { floated.push_back(text); }
    void Monologue(const char* text) override { said.push_back(text); }

    bool GetVitals(int32_t agent, TVitals* vitals) override
    {
        if (!Find(agent))
            return false;
        *vitals = Find(agent)->vitals;
        return true;
    }
    void SetVitals(int32_t agent, const TVitals& vitals) override
    {
        if (Find(agent))
            Find(agent)->vitals = vitals;
    }
    void AddBoost(int32_t, int32_t type, int32_t size, int32_t ticks) override
    {
        boosts.push_back({type, size, ticks});
    }
    // The agent must be in the map, here and in SetStaminaCounter and Eat.
    void AddStaminaCounter(int32_t agent, int32_t delta) override { Find(agent)->staminaCounter += delta; }
    void SetStaminaCounter(int32_t agent, int32_t value) override { Find(agent)->staminaCounter = value; }
    // Sums the fullness of the slots still lasting and picks the first expired one. A meal is
    // refused, with nothing changed, if the total would pass 10 or no slot is free: on top of 6, a
    // meal of 4 fits and one of 5 does not.
    bool Eat(int32_t agent, int32_t fullness, int32_t hours) override
    {
        TestAgent* a = Find(agent);
        int32_t sum = 0;
        int free = -1;
        for (int n = 0; n < 10; ++n) {
            // A slot ends on its own tick: two hours eaten at tick 1000 last until 1200, and at
            // 1200 the slot is free again.
            if (a->stomach[n][1] > now)
                sum += a->stomach[n][0];
            else if (free < 0)
                free = n;
        }
        if (fullness + sum > 10 || free < 0)
            return false;
        a->stomach[free][0] = fullness;
        a->stomach[free][1] = now + hours * kTicksPerHour;
        return true;
    }
    bool ViewerAttributes(int32_t agent, TViewerAttributes* attributes) override
    {
        TestAgent* a = Find(agent);
        if (!a || !(a->flags & kAgentFlagPartyMember))
            return false;
        *attributes = a->attributes;
        return true;
    }
    void WeaponSkillModifiers(int32_t, int32_t, int32_t* recuperation, int32_t* chance) override
    {
        *recuperation = weaponRecuperation;
        *chance = weaponChance;
    }

    int32_t LearntSkillLevel(int32_t id) override
    {
        // -1 stands for not learnt, which keeps it apart from a skill stored at level 0.
        auto found = skills.find(id);
        return found == skills.end() ? -1 : found->second;
    }
    // Each known code yields the same skillName. The pointer leads into that string, so it holds
    // only until the string is changed or destroyed.
    bool SkillByCode(int32_t code, int32_t* id, const char** name) override
    {
        auto found = skillCodes.find(code);
        if (found == skillCodes.end())
            return false;
        *id = found->second;
        *name = skillName.c_str();
        return true;
    }
    // The presence of the key counts, not its mapped value. ArmSkill logs to armed and does not
    // alter this answer.
    bool IsSkillArmed(int32_t id) override { return armedSkills.count(id) != 0; }
    void ArmSkill(int32_t id) override { armed.push_back(id); }
    int32_t ArmedSkillCode(int32_t agent) override { return Find(agent) ? Find(agent)->armedSkill : -1; }
    void ImproveSkill(int32_t id) override { improved.push_back(id); }
    void UseBoobyTrap(int32_t kind, int32_t type) override { boobyTraps.push_back({kind, type}); }
    void TakePoison(int32_t skill, int32_t type) override { poisons.push_back({skill, type}); }
    void WeaponPoison(int32_t, int32_t* level, int32_t* hits) override
    {
        *level = poisonLevel;
        *hits = poisonHits;
    }
    void PlaySkillSound(int32_t id, int32_t, int32_t, int32_t, int32_t) override { skillSounds.push_back(id); }

    // Shares the casts log with CastTransformation, with 13 in the place of the class index and 0
    // in that of the level.
    void CastInvisibility(int32_t agent) override { casts.push_back({13, agent, 0}); }
    void CastTransformation(int32_t agent, int32_t classIndex, int32_t level) override
    {
        casts.push_back({classIndex, agent, level});
    }    void SpawnOutline(int32_t type, int32_t x, int32_t y, int32_t z) override { outlines.push_back({type, x, y, z}); }
    void OpenBook(int32_t book) override { books.push_back(book); }
    void StartRest(int32_t hours) override { rests.push_back(hours); }
    void AddAttractor(int32_t, int32_t, int32_t, int32_t lifetime) override { attractors.push_back(lifetime); }

    void MoveToInventory(int32_t inventory, int32_t type, const ObjectSemantics& semantics, int32_t, int32_t,
                         int32_t, int32_t, int32_t list) override
    {
        // Borrows the Drop record: x holds the inventory, y the list, and height is 0.
        moved.push_back({inventory, list, 0, type, semantics});
    }
    void RemoveFromInventory(int32_t inventory, int32_t entry, int32_t, int32_t list, int32_t amount) override
    {
        // Logged as inventory, entry, list, amount. No inventory is changed here.
        removed.push_back({inventory, entry, list, amount});
    }
    // Only logs. KeyRemovingServices calls this first and then really removes the entry, taking
    // the list from the top two bits of the id and the inventory from the other 30: 0x40000005 is
    // inventory 5 of list 1.
    void SendRemoveFromInventory(int32_t inventoryId, int32_t entry) override
    {
        sentRemovals.push_back({inventoryId, entry});
    }
    void RequestUseObject(int32_t agent, int32_t x, int32_t y, int32_t slot) override
    {
        useRequests.push_back({agent, x, y, slot});
    }
    void UseInventoryItem(int32_t list, int32_t inventory, int32_t entry, int32_t agent) override
    {
        // Goes to the same log as RequestUseObject but in another order: here the agent comes
        // last, there first.
        useRequests.push_back({list, inventory, entry, agent});
    }
    void SetQuickBarCount(int32_t key, int32_t count) override { quickBar.push_back({key, count}); }
    void OpenContainerWindow(int32_t inventory, const char* name) override
    {
        // Both logs grow together, so the same index in openedWindows and openedInventories
        // belongs to one request.
        openedWindows.push_back(name);
        openedInventories.push_back(inventory);
    }
    void CloseContainerWindow(const char* name) override { closedWindows.push_back(name); }

    struct Drop {
        int32_t x, y, height, type;
        ObjectSemantics semantics;
    };

    std::map<int32_t, TestAgent> agents;
    std::map<int32_t, int32_t> skills;
    std::map<int32_t, int32_t> skillCodes;
    std::string skillName = "Swords";
    std::map<int32_t, int32_t> armedSkills;
    int32_t threatLevel = 3;
    // The tick Eat measures by, separate from the clock in UseWorld. As it starts above 0, the
    // zeroed stomach slots count as free.
    int32_t now = 1000;
    int32_t weaponRecuperation = 0, weaponChance = 0;
    int32_t poisonLevel = 0, poisonHits = 0;

    std::vector<int32_t> voices;
    std::vector<std::string> floated;
    std::vector<std::string> said;
    std::vector<std::vector<int32_t>> boosts;
    std::vector<int32_t> armed;
    std::vector<int32_t> improved;
    std::vector<std::vector<int32_t>> boobyTraps;
    std::vector<std::vector<int32_t>> poisons;
    std::vector<int32_t> skillSounds;
    std::vector<std::vector<int32_t>> casts;
    std::vector<std::string> classNames;
    std::vector<std::vector<int32_t>> outlines;
    std::vector<int32_t> books;
    std::vector<int32_t> rests;
    std::vector<int32_t> attractors;
    std::vector<Drop> moved;
    std::vector<std::vector<int32_t>> removed;
    std::vector<std::vector<int32_t>> sentRemovals;
    std::vector<std::vector<int32_t>> useRequests;
    std::vector<std::vector<int32_t>> quickBar;
    std::vector<std::string> openedWindows;
    std::vector<int32_t> openedInventories;
    std::vector<std::string> closedWindows;
};
