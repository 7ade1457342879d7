/*
 * Turns the agent record structs into little-endian save bytes and back. Each visitor names the
 * fields of one struct once and hands them to either TWriter or TReader, so both directions share
 * one list and cannot drift apart. The public functions run a visitor at base 0, which makes every
 * offset relative to the part's own start: a caller holding a whole member record must add the
 * sizes of the parts in front. No length is checked here, so the buffer must cover the full
 * struct.
 */
#include "agents/AgentRecord.h"

#include "core/ByteOrder.h"

#include <bit>
#include <cstring>
#include <type_traits>

namespace {

// Puts fields into a byte buffer, little-endian.
struct TWriter {
    // Not owned; the buffer has to outlast the writer and hold the struct being written.
    uint8_t* bytes;

    // Picks the encoding from the field's type at compile time. Arrays recurse per element, so
    // Nutrition, declared [10][2], puts entry [3][1] at its own offset plus 3 * 8 + 4 = 28.
    template <typename T>
    void Field(size_t at, const T& value)
    {
        if constexpr (std::is_array_v<T>) {
            for (size_t i = 0; i < std::extent_v<T>; ++i)
                Field(at + i * sizeof(value[0]), value[i]);
        } else if constexpr (std::is_same_v<T, float>) {
            // The bits are kept, not the number: a plain conversion would cut 0.5 to 0. This
            // branch must stand before the 4-byte one, which would also accept a float.
            PutLE32(bytes + at, int32_t(std::bit_cast<uint32_t>(value)));
        } else if constexpr (sizeof(T) == 4) {
            PutLE32(bytes + at, int32_t(value));
        } else if constexpr (sizeof(T) == 2) {
            PutLE16(bytes + at, int(value));
        } else {
            // Any other size stops the build, so an 8-byte field cannot be cut to one byte
            // unnoticed.
            static_assert(sizeof(T) == 1);
            bytes[at] = uint8_t(value);
        }
    }
};

// Takes fields out of a byte buffer, little-endian.
struct TReader {
    const uint8_t* bytes;

    // Mirror of the writer's Field with the same order of branches. The cast to T gives back the
    // sign of narrow fields, so 0xFFFF read into an int16_t becomes -1.
    template <typename T>
    void Field(size_t at, T& value)
    {
        if constexpr (std::is_array_v<T>) {
            for (size_t i = 0; i < std::extent_v<T>; ++i)
                Field(at + i * sizeof(value[0]), value[i]);
        } else if constexpr (std::is_same_v<T, float>) {
            value = std::bit_cast<float>(uint32_t(GetLE32(bytes + at)));
        } else if constexpr (sizeof(T) == 4) {
            value = T(GetLE32(bytes + at));
        } else if constexpr (sizeof(T) == 2) {
            value = T(GetLE16(bytes + at));
        } else {
            static_assert(sizeof(T) == 1);
            value = T(bytes[at]);
        }
    }
};

// The struct layouts are the saved layouts (asserted in the header), so a
// field's offset in the struct is its offset on disk.
#define FIELD(Type, name) io.Field(base + offsetof(Type, name), v.name)

// V is the const struct when writing and the plain one when reading. FIELD relies on the
// parameters being called io, base and v. Padding and runtime bytes are listed as well, so a read
// leaves no byte of the block unset and a write none of the buffer's 492.
template <typename IO, typename V>
void VisitClassValues(IO& io, size_t base, V& v)
{
    using T = TClassValues;
    FIELD(T, isMonster);
    FIELD(T, statisticsSlot);
    FIELD(T, alignmentSlot);
    FIELD(T, AiClass);
    FIELD(T, FightWalkSpeed);
    FIELD(T, FightWalkCounter);
    FIELD(T, FightWalkSteps);
    FIELD(T, FightWalkStepsCounter);
    FIELD(T, FightSpeed);
    FIELD(T, FightSpeedCounter);
    FIELD(T, runtime24);
    FIELD(T, MagicSpeed);
    FIELD(T, MagicSpeedCounter);
    FIELD(T, runtime36);
    FIELD(T, SpellKnowledge);
    FIELD(T, SpellLearned);
    FIELD(T, Runaway);
    FIELD(T, pad74);
    FIELD(T, AiParameter);
    FIELD(T, ImageIndices);
    FIELD(T, SpellLevels);
    FIELD(T, runtime186);
    FIELD(T, LauncherKind);
    FIELD(T, SummonedBy);
    FIELD(T, runtime392);
    FIELD(T, TreasureType);
    FIELD(T, CurrentWeight);
    FIELD(T, IdentifyCost);
    FIELD(T, HealCost);
    FIELD(T, RepairCost);
    FIELD(T, DamageFirst);
    FIELD(T, DamageSpread);
    FIELD(T, DamageSecond);
    FIELD(T, Damage2First);
    FIELD(T, Damage2Spread);
    FIELD(T, Damage2Second);
    FIELD(T, Damage2Chance);
    FIELD(T, SpecialDamage);
    FIELD(T, SpecialDamageChance);
    FIELD(T, ArrowDamageFirst);
    FIELD(T, ArrowDamageSpread);
    FIELD(T, ArrowDamageSecond);
    FIELD(T, HitPoints);
    FIELD(T, RelativeBuyPrice);
    FIELD(T, RelativeSellPrice);
    FIELD(T, Attitude);
}

template <typename IO, typename V>
void VisitAgentRecord(IO& io, size_t base, V& v)
{
    using T = TAgentRecord;
    FIELD(T, X);
    FIELD(T, Y);
    FIELD(T, Fx);
    FIELD(T, Fy);
    FIELD(T, Height);
    FIELD(T, DeltaHeight);
    FIELD(T, Mx);
    FIELD(T, My);
    FIELD(T, MidpointValid);
    // The nested block is visited with a shifted base: it sits at 36, so its field at 12 lands at
    // 48 of the record.
    VisitClassValues(io, base + offsetof(T, ClassValues), v.ClassValues);
    FIELD(T, Index);
    FIELD(T, CurrentAction);
    FIELD(T, Walkspeed);
    FIELD(T, PriorityRing);
    FIELD(T, pad533);
    FIELD(T, nameSlot);
    FIELD(T, StateFlags);
    FIELD(T, ExtraFlags);
    FIELD(T, parentSlot);
    FIELD(T, CellDx);
    FIELD(T, CellDy);
    FIELD(T, CellDestinationX);
    FIELD(T, CellDestinationY);
    FIELD(T, inventoryHolderSlot);
    FIELD(T, Inventory);
    FIELD(T, InventoryList);
    FIELD(T, InventoryType);
    FIELD(T, InventoryLevel);
    FIELD(T, Synchparameter);
    FIELD(T, fightSlot);
    FIELD(T, sightSlot);
    FIELD(T, magicSlot);
    FIELD(T, behaviourSlot);
    FIELD(T, CurrentDialog);
    FIELD(T, TalkingTo);
    FIELD(T, Group);
    FIELD(T, GroupIndex);
    FIELD(T, SourceEgg);
    FIELD(T, Walkcount);
    FIELD(T, OldCellX);
    FIELD(T, OldCellY);
    FIELD(T, CurrentMap);
    FIELD(T, Tactic1);
    FIELD(T, Tactic2);
    FIELD(T, TradeValue);
    FIELD(T, PickPocketCount);
    FIELD(T, PendingUseKind);
    FIELD(T, pad661);
    FIELD(T, PendingUse);
    FIELD(T, Thissize);
    FIELD(T, Locked);
    FIELD(T, keyImageSlot);
    FIELD(T, programSlot);
    FIELD(T, ProgramSize);
    FIELD(T, ProgramCounter);
    FIELD(T, LoopPoint);
    FIELD(T, pad698);
    FIELD(T, regionListSlot);
    FIELD(T, RegionCount);
    FIELD(T, RegionCapacity);
    FIELD(T, BehaviorId);
    FIELD(T, BehaviorParam);
    FIELD(T, BehaviorAlt);
    FIELD(T, LabelCount);
    FIELD(T, labelsSlot);
}

// PathLength is only a count; the path words themselves follow the record in the stream.
template <typename IO, typename V>
void VisitNpcRecord(IO& io, size_t base, V& v)
{
    using T = TNpcRecord;
    FIELD(T, actionSequenceSlot);
    FIELD(T, visualizerSlot);
    FIELD(T, VisualSlot);
    FIELD(T, pathSlot);
    FIELD(T, PathSearchLength);
    FIELD(T, PathLength);
    FIELD(T, PathNext);
    FIELD(T, StepStartX);
    FIELD(T, StepStartY);
}

template <typename IO, typename V>
void VisitPartyRecord(IO& io, size_t base, V& v)
{
    using T = TPartyRecord;
    FIELD(T, PanicPositions);
    FIELD(T, PanicPositionsCounter);
    FIELD(T, WeaponSound);
    FIELD(T, LastMonsterRegion);
    FIELD(T, StaminaDirection);
    FIELD(T, StaminaCounter);
    FIELD(T, PartyParameter);
    FIELD(T, ArmedSkill);
    FIELD(T, ArmedSpellSkill);
    FIELD(T, Nutrition);
    FIELD(T, PendingArrowKind);
    FIELD(T, PendingArrowCost);
    FIELD(T, DontInterruptWalking);
    FIELD(T, WalkToObject);
    FIELD(T, DialogDistanceCandidates);
    FIELD(T, DialogDistanceCandidateCount);
    FIELD(T, specialSlot);
    FIELD(T, LastDungeonRegion);
    FIELD(T, SavedStatPoints);
    // FIELD works on v itself, so the nested block is spelled out. With base 0 it starts at 284,
    // its class values at 288 and Transformed at 288 + 492 = 780.
    const size_t block = base + offsetof(T, Transformation);
    using B = TTransformationBlock;
    auto& t = v.Transformation;
    io.Field(block + offsetof(B, savedVisualizerSlot), t.savedVisualizerSlot);
    VisitClassValues(io, block + offsetof(B, SavedClassValues), t.SavedClassValues);
    io.Field(block + offsetof(B, Transformed), t.Transformed);
    io.Field(block + offsetof(B, savedKeyImageSlot), t.savedKeyImageSlot);
    io.Field(block + offsetof(B, savedSpecialSlot), t.savedSpecialSlot);
    io.Field(block + offsetof(B, SavedClassIndex), t.SavedClassIndex);
}

#undef FIELD

} // namespace

void WriteClassValues(uint8_t* out, const TClassValues& values)
{
    TWriter io{out};
    VisitClassValues(io, 0, values);
}

// Overwrites the slot words along with everything else; a caller that needs the old ones keeps a
// copy.
void ReadClassValues(const uint8_t* in, TClassValues& values)
{
    TReader io{in};
    VisitClassValues(io, 0, values);
}

void WriteAgentRecord(uint8_t* out, const TAgentRecord& record)
{
    TWriter io{out};
    VisitAgentRecord(io, 0, record);
}

void ReadAgentRecord(const uint8_t* in, TAgentRecord& record)
{
    TReader io{in};
    VisitAgentRecord(io, 0, record);
}

void WriteNpcRecord(uint8_t* out, const TNpcRecord& record)
{
    TWriter io{out};
    VisitNpcRecord(io, 0, record);
}

void ReadNpcRecord(const uint8_t* in, TNpcRecord& record)
{
    TReader io{in};
    VisitNpcRecord(io, 0, record);
}

void WritePartyRecord(uint8_t* out, const TPartyRecord& record)
{
    TWriter io{out};
    VisitPartyRecord(io, 0, record);
}

// Replaces the whole 796-byte part, Transformation included, so a caller wanting to change just
// that block must supply the other bytes unchanged.
void ReadPartyRecord(const uint8_t* in, TPartyRecord& record)
{
    TReader io{in};
    VisitPartyRecord(io, 0, record);
}
