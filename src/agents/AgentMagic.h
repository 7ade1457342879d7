// The magic component of an agent: the only way an agent casts. It checks
// what the agent side decides (busy, knowledge, mana, the target rules of
// the spell type), builds the cast request of the type for the spell
// engine, pays the mana, marks itself busy and plays the casting gesture,
// held until the engine calls `CastingFinished`.
#pragma once

#include <cstdint>

class CAgent;
class TSaveStream;

// `CCastTarget::flags`.
enum : uint32_t {
    kCastTargetAgent = 0x1,
    kCastTargetPoint = 0x2,
};

// What a caller names as the target of a cast.
struct CCastTarget {
    uint32_t flags = 0;
    // Map-plane pixels (point bit).
    int32_t x = 0, y = 0;
    // A map number: the caller's; for type 11 the destination portal's.
    int32_t value = 0;
    // Agent index (agent bit); for type 11 the key pairing the portals.
    int32_t agent = -1;
    // Type 50: the class to change into; type 31: a variant 0..2.
    int32_t extra = -1;
};

constexpr int32_t kMagicSaveBytes = 12;

class CAgentMagic : public CAgentComponent {
public:
    void SetOwner(CAgent* owner) { agent = owner; }
    // 1 when the engine took the request (and when only an invisibility or
    // hiding was ended), 0 when the cast was refused. `level` -1 takes the
    // caster's own level of the type; `forced` skips the rules marked so,
    // and the mana.
    int32_t CastSpell(int32_t type, const CCastTarget* target, int32_t level, int32_t forced);
    // Frees the caster for its next spell and releases its held gesture.
    int32_t CastingFinished();
    int32_t IsBusy() const { return int32_t(state & 1); }

    // 12 bytes: the owner word, the state, the selected spell. A loaded
    // caster is never busy: its spell did not survive the save.
    void Save(TSaveStream& stream) const;
    void Load(TSaveStream& stream);

    uint32_t state = 0;
    int32_t selectedSpell = -1;
    // The agent the busy cast aims at (-1 none or the caster): when it is
    // gone the cast cannot finish and the busy bit is cleared.
    int32_t castTarget = -1;
};

// The casting actions played after an accepted request (1 when one
// played); the refusal text of the spear.
constexpr int32_t kCastingSound = 33;
constexpr int32_t kSpearRefusalText = 85;
