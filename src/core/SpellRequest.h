// A cast request of the spell engine: 32-bit words whose first word is the
// request's own size in bytes. The common head is 14 words; the per-type
// words P0, P1, ... follow.
#pragma once

#include "core/Hook.h"

#include <cstdint>
#include <vector>

constexpr int32_t kSpellRequestHeadWords = 14;
constexpr int32_t kSpellRequestMaxBytes = 120;
constexpr int32_t kSpellRequestMinBytes = kSpellRequestHeadWords * 4;

// Source and target kinds of the flags word.
enum : int32_t {
    kSpellSourceObject = 0x1,
    kSpellSourceAgent = 0x2,
    kSpellTargetObject = 0x4,
    kSpellTargetAgent = 0x8,
    kSpellSourcePosition = 0x10,
    kSpellTargetPoint = 0x20,
    kSpellTargetMouse = 0x40,
    kSpellSourceNone = 0x100,
    kSpellTargetNone = 0x200,
};

class CSpellRequest {
public:
    // A zeroed request of `bytes` (a multiple of 4 within 56..120).
    explicit CSpellRequest(int32_t bytes = kSpellRequestMinBytes);

    int32_t Size() const { return words[0]; }
    int32_t WordCount() const { return words[0] / 4; }
    int32_t& Type() { return words[1]; }
    int32_t& SourceId() { return words[2]; }
    int32_t& TargetId() { return words[3]; }
    int32_t TargetId() const { return words[3]; }
    int32_t& Flags() { return words[4]; }
    int32_t& Level() { return words[5]; }
    // Source x, y, z, map (words 6 to 9) and target x, y, z, map (10 to 13).
    int32_t* Source() { return &words[6]; }
    int32_t* Target() { return &words[10]; }
    // Per-type word n (word 14 + n); outside the request's size it is an
    // error of the caller.
    int32_t& P(int32_t n);
    int32_t Word(int32_t n) const { return words[n]; }

    // The request's bytes, little-endian word by word, `Size()` of them.
    std::vector<uint8_t> Bytes() const;

    int32_t words[kSpellRequestMaxBytes / 4] = {};
};

// A spell request as the object and trap code send it.
constexpr int kSpellRequestParameters = 4;

struct TSpellRequest {
    int32_t type = 0;
    int32_t sourceId = -1;
    int32_t targetId = -1;
    int32_t flags = 0;
    int32_t level = 0;
    // The agent class of a polymorph, -1 none.
    int32_t classIndex = -1;
    int32_t startDelay = 0;
    // Bytes of the request as the sender sized it.
    int32_t size = 0;
    // Words 15-18 of the request (the poison's strength and timing).
    int32_t parameters[kSpellRequestParameters] = {};

    bool operator==(const TSpellRequest&) const = default;
};

// The spell engine as the world, the objects and the agents reach it.
struct TSpellEngineHooks {
    static constexpr char kHookTable[] = "spell engine";
    // An object's or a trap's request: the index of its running instance,
    // -1 when none was started.
    KEL_HOOK(castRequest, int32_t(const TSpellRequest& request));
    // An agent's cast: the index of its running instance, -1 when none was
    // started.
    KEL_HOOK(castAgentSpell, int32_t(const CSpellRequest& request));
    // The pulses before a started instance begins, moved by `pulses`.
    KEL_HOOK(addStartDelay, void(int32_t instance, int32_t pulses));
    // The running instance of the type laid on the agent; -1 none.
    KEL_HOOK(findSpellOnTarget, int32_t(int32_t type, int32_t agent));
    // Whether the agent is the source or a target of a running instance.
    KEL_HOOK(isNpcInvolved, bool(int32_t agent));
    // The mana cost of a spell type.
    KEL_HOOK(cost, int32_t(int32_t type));
    // Ends the spells of the type laid on the agent.
    KEL_HOOK(cancelOnTarget, void(int32_t agent, int32_t type));
    // Raised and lowered by the wizard's special.
    KEL_HOOK(addSpecialCounter, void(int32_t delta));
};
extern TSpellEngineHooks g_SpellEngineHooks;

// The spell types that end an agent's invisibility and its hiding in shadows.
constexpr int32_t kSpellInvisibility = 13;
constexpr int32_t kSpellShadows = 39;
