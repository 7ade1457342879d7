// Traps: small state machines whose frames fire effects (doors locked or
// unlocked, other traps toggled or broken, teleports, damage, polymorph),
// read from "dat\traps.dat", stepped by levers, story calls and trigger
// regions, revealed by hovering the mouse and saved with the game.
#pragma once

#include "core/Hook.h"

#include <cstdint>
#include <memory>
#include <vector>

constexpr char kTrapsFile[] = "dat\\traps.dat";
// The highest trap number of traps.dat: a number makes the array that long.
constexpr int32_t kMaxTrapNumber = 4095;

enum : int32_t {
    kTrapLever = 0x1,
    kTrapDisarmed = 0x2,
};

enum : int32_t {
    kTrapDoorEffect = 0,
    kTrapToggleEffect = 1,
    kTrapTeleportEffect = 2,
    kTrapBreakEffect = 3,
    kTrapDamageEffect = 4,
    kTrapSpawnEffect = 5,
    kTrapEffectKinds
};

// Damage types of the damage effect.
enum : int32_t {
    kTrapMelee = 0,
    kTrapLightning = 1,
    kTrapFire = 2,
    kTrapPoison = 4,
    kTrapSpiritual = 8,
};

class CTrapEffect {
public:
    virtual ~CTrapEffect() = default;
    // 1 when a Detecttraps skill of that level finds the effect.
    virtual int IsDetected(int32_t level) const;
    // Actor: an agent index, -1 none. Position -1, -1, -1: the actor's.
    virtual void Apply(int32_t x, int32_t y, int32_t z, int32_t actor) = 0;
    // The kind's own fields after level, in saved order.
    virtual int32_t FieldCount() const { return 0; }
    virtual int32_t* Fields() { return nullptr; }
    // Frame, kind, size, level and the kind's fields through the save stream.
    void Save();
    void Load();

    int32_t frame = -1;
    int32_t kind = -1;
    int32_t size = 20;
    int32_t level = 0;
};

// A new effect of the kind with its constructor values; null outside 0-5.
std::unique_ptr<CTrapEffect> MakeTrapEffect(int32_t kind);

class CTrapDoorEffect : public CTrapEffect {
public:
    CTrapDoorEffect();
    void Apply(int32_t x, int32_t y, int32_t z, int32_t actor) override;
    int32_t FieldCount() const override { return 2; }
    int32_t* Fields() override { return &key; }
    int32_t key = 0;
    int32_t unlock = 0;
};

class CTrapToggleEffect : public CTrapEffect {
public:
    CTrapToggleEffect();
    void Apply(int32_t x, int32_t y, int32_t z, int32_t actor) override;
    int32_t FieldCount() const override { return 1; }
    int32_t* Fields() override { return &target; }
    int32_t target = 0;
};

class CTrapTeleportEffect : public CTrapEffect {
public:
    CTrapTeleportEffect();
    void Apply(int32_t x, int32_t y, int32_t z, int32_t actor) override;
    int32_t FieldCount() const override { return 1; }
    int32_t* Fields() override { return &location; }
    int32_t location = 0;
};

class CTrapBreakEffect : public CTrapEffect {
public:
    CTrapBreakEffect();
    void Apply(int32_t x, int32_t y, int32_t z, int32_t actor) override;
    int32_t FieldCount() const override { return 1; }
    int32_t* Fields() override { return &target; }
    int32_t target = 0;
};

class CTrapDamageEffect : public CTrapEffect {
public:
    CTrapDamageEffect();
    int IsDetected(int32_t level) const override;
    void Apply(int32_t x, int32_t y, int32_t z, int32_t actor) override;
    int32_t FieldCount() const override { return 2; }
    int32_t* Fields() override { return &damageType; }
    int32_t damageType = 0;
    int32_t value = 0;
};

class CTrapSpawnEffect : public CTrapEffect {
public:
    CTrapSpawnEffect();
    int IsDetected(int32_t level) const override;
    void Apply(int32_t x, int32_t y, int32_t z, int32_t actor) override;
    int32_t FieldCount() const override { return 2; }
    int32_t* Fields() override { return &spellLevel; }
    int32_t spellLevel = 0;
    int32_t classIndex = -1;
};

class CTrap {
public:
    CTrap() = default;

    // Next frame, ping-pong: 0, 1, 2, 1, 0, ... (one frame: frame 0).
    void Step();
    void Trigger(int32_t frame, int32_t x, int32_t y, int32_t z, int32_t actor);
    void Fire(int32_t x, int32_t y, int32_t z, int32_t actor);
    // Fires the current frame's effects.
    void FireFrame(int32_t x, int32_t y, int32_t z, int32_t actor);
    int IsHarmless() const;
    // A trap that teleports is a way to another place, which neither the
    // pointer nor a found harm disarms.
    bool Teleports() const;
    int CheckDetection(int32_t actor, const CTrapEffect& effect);
    void AddEffect(std::unique_ptr<CTrapEffect> effect);
    void RemoveEffect(int32_t n);
    void ReplaceEffect(int32_t n, std::unique_ptr<CTrapEffect> effect);
    bool IsDisarmed() const { return (flags & kTrapDisarmed) != 0; }
    void Save();
    void Load();

    int32_t flags = 0;
    int32_t frame = 0;
    int32_t frameCount = 0;
    int32_t direction = 1;
    int32_t id = 0;
    int32_t reveal = 0;
    int32_t fade = 0;
    std::vector<std::unique_ptr<CTrapEffect>> effects;
};

struct TTrapTrigger {
    int32_t region;
    int32_t trap;
};

class CTrapManager {
public:
    CTrapManager();
    ~CTrapManager();
    CTrapManager(const CTrapManager&) = delete;
    CTrapManager& operator=(const CTrapManager&) = delete;

    void Load(const char* fileName = kTrapsFile);
    int ParseTrap(const char* line);
    int32_t AddTrap(std::unique_ptr<CTrap> trap, bool reuse);
    void ClearTrap(int32_t n);
    int TriggerTrap(int32_t n, int32_t frame);
    // False when the file cannot be made. The program itself never writes
    // the file (the editor's "Edit Traps" is not available); the sample
    // tree's writer does.
    bool WriteText(const char* fileName = kTrapsFile) const;
    void Update();
    int HandleMouse(int32_t x, int32_t y, int32_t map, int click);
    void DrawRevealedTraps(int32_t viewX, int32_t viewY) const;
    void SaveState() const;
    void LoadState();

    // The outline colour of a revealed trap's region, -1 none shown.
    static int32_t OutlineColour(const CTrap& trap, bool is565);

    int32_t Count() const { return int32_t(m_traps.size()); }
    // Null for an index outside the array or an empty place.
    CTrap* Trap(int32_t n) const;
    const std::vector<TTrapTrigger>& Triggers() const { return m_triggers; }
    int32_t FreePlaceholders() const { return m_placeholders; }

private:
    CTrap* CurrentTrap() const;
    void AddEffect(std::unique_ptr<CTrapEffect> effect);

    std::vector<std::unique_ptr<CTrap>> m_traps;
    std::vector<TTrapTrigger> m_triggers;
    int32_t m_placeholders = 0;
    // The parser's state across lines.
    int32_t m_parseTrap = 0;
    int32_t m_parseFrame = 0;
    int32_t m_parseLevel = 0;
    // The file and line being parsed; line 0 outside Load.
    const char* m_parseFile = kTrapsFile;
    int32_t m_parseLine = 0;
};

// An agent as the traps see it.
struct TTrapActor {
    bool promoted = false;
    bool visualizer = false;
    bool dying = false;
    bool partyMember = false;
    int32_t master = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t height = 0;
    int32_t map = 0;
};

// What the traps ask of the agents, the player and the skills.
struct TTrapSeams {
    static constexpr char kHookTable[] = "traps";
    // The agents of the active list (-1 empty places).
    KEL_HOOK(activeAgentCount, int32_t());
    KEL_HOOK(activeAgent, int32_t(int32_t n));
    KEL_HOOK(agent, bool(int32_t agent, TTrapActor* actor));
    // The agent's level of the skill Detecttraps, -1 without the skill
    // (keep the check: empty answers 0).
    KEL_HOOK(detectTrapsLevel, int32_t(int32_t agent));
    KEL_HOOK(floatText, void(int32_t agent, const char* text));
    KEL_HOOK(heroSay, void(int32_t agent, int32_t phrase));
    KEL_HOOK(hitByAgent, void(int32_t agent, int32_t attacker, int32_t value, int32_t kind));
    KEL_HOOK(setAgentPosition, void(int32_t agent, int32_t x, int32_t y, int32_t map));
    // The class of that name, -1 none (keep the check); the name of a
    // class, null for none.
    KEL_HOOK(findClass, int32_t(const char* name));
    KEL_HOOK(className, const char*(int32_t index));
    KEL_HOOK(cancelTargeting, void());
};

extern TTrapSeams g_TrapSeams;

extern CTrapManager* g_TrapManager;
// The loading step: a manager read from "dat\traps.dat".
void LoadTraps();
