// Use-with rules: for a pair (using type, used-on type) the transform code
// to run, and the transform codes, small programs of opcodes that change
// the semantics of the two objects and tell the use engine what to do.
#pragma once

#include <cstdint>
#include <vector>

constexpr char kObjectsDataFile[] = "dat\\objects.dat";
// Lines longer than this arrive cut.
constexpr int32_t kObjectsLineSize = 1024;
constexpr int32_t kTransformCodeWords = 516;
constexpr int32_t kTransformOpcodeCount = 32;
// The tables grow by this many entries.
constexpr int32_t kTransformGrowth = 128;
constexpr int32_t kObjectNameCut = 15;

enum : int32_t {
    kOpWithUsing = 0,
    kOpWithUsed = 1,
    kOpDisappears = 2,
    kOpMakeTreasure = 5,
    kOpClearTreasure = 6,
    kOpSetCount = 7,
    kOpClearCount = 8,
    kOpMakeUseable = 9,
    kOpClearUseable = 10,
    kOpSetValue = 11,
    kOpSetFunction = 12,
    kOpMakeMoveable = 13,
    kOpClearMoveable = 14,
    kOpMakeWeapon = 15,
    kOpClearWeapon = 16,
    kOpMakeArmor = 17,
    kOpSetSlot = 19,
    kOpClearSlot = 20,
    kOpSetTransforms = 21,
    kOpClearTransforms = 22,
    kOpSetLight = 23,
    kOpClearLight = 24,
    kOpUseUsed = 25,
    kOpCreate = 26,
    kOpClearUseOn = 27,
    kOpSetUseOn = 28,
    kOpCreateAlchemy = 30,
    kOpUseUsing = 31,
};

// Words of each opcode, the opcode included.
extern const int32_t kTransformOpcodeLength[kTransformOpcodeCount];

// Outcome flags of a run, returned in the use record's kind.
enum : int32_t {
    kUseConsumesUsing = 1,
    kUseConsumesUsed = 2,
    kUseChangesUsing = 4,
    kUseChangesUsed = 8,
    kUseUsedFollows = 16,
    kUseUsingFollows = 32,
};

// Modes of a use record (the kind the caller gives).
enum : int32_t {
    kUseOnInventory = 1,
    kUseOnWorld = 2,
};

struct TTransformRule {
    int32_t usedOn;
    // The code's key while loading, then its index in the code table, -1 none.
    int32_t code;
    int32_t parameters[4];
};
static_assert(sizeof(TTransformRule) == 24);

struct TTransformEntry {
    int32_t type = 0;
    std::vector<TTransformRule> rules;
};

struct TTransformCode {
    std::vector<int32_t> words;
    int32_t key = 0;
};

// Filled by the use engine for a rule: the kind (in: the mode; out: the
// outcome flags), the actor, a world target's x and y, an inventory
// target's inventory index, list and entry.
struct TUseRecord {
    int32_t kind = 0;
    int32_t agent = -1;
    int32_t x = 0;
    int32_t y = 0;
    int32_t inventory = 0;
    int32_t list = 0;
    int32_t entry = 0;
};
