// Spell visuals drawn by effect scripts: the objects "<name> Source" (run
// for the caster) and "<name> Target" (one copy per target) of a .mgc file,
// fed every frame with the positions, pictures, colours and phases of the
// spell's source and targets.
#pragma once

#include "spellfx/MagicVisual.h"
#include "spellfx/ScriptRegistry.h"

#include <cstdint>
#include <memory>
#include <string>

constexpr int32_t kMaxScriptTargets = 64;
constexpr int32_t kScriptSpellIdOffset = 2000000;
constexpr int32_t kScriptSourceIdOffset = 100000;
constexpr int32_t kScriptTargetIdOffset = 300000;

// The script state of one script-driven visual.
class CMagicInterpreter {
public:
    // Copies the names and creates the Source copy (null when the file has
    // no such object).
    CMagicInterpreter(const char* spellName, const char* file);

    // A Target copy in the first free slot: the slot, or -1 when the object
    // is missing or all slots are taken (with a warning).
    int32_t AddTarget(int32_t index);
    std::unique_ptr<CScriptInstance> CreateTarget() const;
    std::unique_ptr<CScriptInstance> CreateSource() const;

    int32_t targetCount = 0;
    std::unique_ptr<CScriptInstance> targets[kMaxScriptTargets];
    // The spell-target index each slot was made for.
    int32_t targetIndices[kMaxScriptTargets];
    int32_t spellTime = 0;
    std::unique_ptr<CScriptInstance> source;
    std::string file;
    std::string spellName;
    std::string targetObject;
};

class CInterpreterSpell : public CMagicVisual {
public:
    // A null name makes no script state (as the factory's constructor).
    CInterpreterSpell(const char* spellName, const char* file);
    // For the class-name factory: no script state until `Load`.
    CInterpreterSpell();

    void Start(int32_t argument) override;
    void Execute() override;
    void Draw() override {}
    const char* GetClassName() const override { return "CInterpreterSpell"; }
    int32_t Tick() override;
    void AddTarget(int32_t index) override { AddScriptTarget(index); }
    void RemoveTarget(int32_t index) override;
    void Save(TSaveStream& stream) override;
    void Load(TSaveStream& stream) override;

    // The index, or -1 when no Target copy could be made for it.
    int32_t AddScriptTarget(int32_t index);
    // Both counters to n (a refreshed spell continues from there).
    void SetFrame(int32_t n);

    int32_t slotMap[kMaxScriptTargets];
    std::unique_ptr<CMagicInterpreter> interpreter;
    // 0 while casting (only the Source runs), then 1.
    int32_t phase = 0;
    int32_t spriteIdBase = 0;
    int32_t phaseCounter = 0;

protected:
    void RunSource();
    void RunTargets();
};

// A plain member of the family: its class name, display name and file.
struct TScriptedVisualKind {
    const char* className;
    const char* spellName;
    const char* file;
};
// The plain member of that class name, null when there is none (several
// members share "CInterpreterSpell"; the first is answered).
const TScriptedVisualKind* FindScriptedVisualKind(const char* className);
// Every plain member, in a table ending with a null class name.
const TScriptedVisualKind* ScriptedVisualKinds();

class CScriptedVisual : public CInterpreterSpell {
public:
    // With `scripts` false, for a visual about to be loaded.
    explicit CScriptedVisual(const TScriptedVisualKind& kind, bool scripts = true)
        : CInterpreterSpell(scripts ? kind.spellName : nullptr, kind.file), m_className(kind.className)
    {
    }
    const char* GetClassName() const override { return m_className; }

private:
    const char* m_className;
};

// The blessing: it also keeps 31 mote records that it saves and loads.
class CBlessMagic : public CInterpreterSpell {
public:
    static constexpr int32_t kMotes = 31;
    // With `scripts` false, for the class-name factory.
    explicit CBlessMagic(bool scripts = true);
    const char* GetClassName() const override { return "CBlessMagic"; }
    void Save(TSaveStream& stream) override;
    void Load(TSaveStream& stream) override;

    // x, y, 0, index, 0xRRGGBB
    int32_t motes[kMotes][5];
};
