// The agent's record as saved games hold it: the class values block every
// agent copies from its class, the base record, and the parts a promoted
// agent and a party member add. Each is a fixed-width struct whose layout is
// the saved layout; pointer slots are 4-byte words that only say whether the
// component exists (0 or 1 on disk) while the live pointers sit beside the
// record in the agent object.
#pragma once

#include <cstddef>
#include <cstdint>

// State flags (`StateFlags`).
enum : uint32_t {
    SF_Selected = 0x1,
    SF_FightMode = 0x2,
    SF_Walking = 0x4,
    SF_Highlighted = 0x8,
    SF_Peaceful = 0x10,
    SF_SpecialMove = 0x20,
    SF_PartyMember = 0x40,
    SF_Dying = 0x80,
    SF_Dead = 0x100,
    SF_Remains = 0x200,
    SF_WalkToPending = 0x1000,
    SF_PartyWalk = 0x4000,
    SF_HoldsItem = 0x8000,
    SF_PeacefulMark = 0x10000,
    SF_EggSpawned = 0x20000,
    SF_CastBusy = 0x80000,
    SF_SpecialDeath = 0x100000,
    SF_BehaviourMark = 0x200000,
    SF_WorldMark = 0x400000,
    SF_Spawned = 0x1000000,
    SF_Hero = 0x2000000,
    SF_Running = 0x8000000,
    SF_Looping = 0x20000000,
    SF_Overloaded = 0x40000000,
};

// Extra flags (`ExtraFlags`).
enum : uint32_t {
    XF_OverCapacity = 0x1,
    XF_KeepClass = 0x2,
    XF_EggAgent = 0x4,
    XF_WasRunning = 0x8,
    XF_HoldFrame = 0x10,
    XF_StatsMark = 0x20,
    XF_ClassMark = 0x40,
    XF_Invisible = 0x100,
    XF_Frozen = 0x200,
    XF_ScriptAdvanced = 0x800,
    XF_RegionSensitive = 0x4000,
    XF_ScriptFrame = 0x8000,
    XF_CannotDie = 0x10000,
    XF_Appeared = 0x20000,
    XF_SeeingTriggersEvent = 0x40000 | 0x800000,
    XF_GroupControlled = 0x80000,
    XF_Flying = 0x100000,
    XF_SecondFight = 0x200000,
    XF_SeesAll = 0x400000,
    XF_PowerHit = 0x1000000,
    XF_FightModeShown = 0x2000000,
    XF_FromList = 0x4000000,
    XF_Preprocess = 0x8000000,
    XF_InShadows = 0x10000000,
    XF_ScriptDebug = 0x20000000,
    XF_Repulsive = 0x40000000,
    XF_AlwaysActive = 0x80000000,
};

constexpr int kSpellCount = 96;
// Group numbers run from 0 to kMaxAgentGroup, -1 being none. The group
// table grows to the highest number it is asked for, so numbers read from
// a file are checked against this bound first.
constexpr int32_t kMaxAgentGroup = 65535;
constexpr int kSpellMaskWords = 3;
constexpr int kImageIndexCount = 5;
constexpr int kTradeImage = 4;
constexpr int32_t kTradeImageStandIn = 907;

// The class values block: copied whole from the class into each agent.
struct TClassValues {
    int32_t isMonster;
    uint32_t statisticsSlot;
    uint32_t alignmentSlot;
    int8_t AiClass;
    int8_t FightWalkSpeed;
    int16_t FightWalkCounter;
    int16_t FightWalkSteps;
    int16_t FightWalkStepsCounter;
    int16_t FightSpeed;
    int16_t FightSpeedCounter;
    uint8_t runtime24[8];
    int16_t MagicSpeed;
    int16_t MagicSpeedCounter;
    uint8_t runtime36[12];
    uint32_t SpellKnowledge[kSpellMaskWords];
    uint32_t SpellLearned[kSpellMaskWords];
    int16_t Runaway;
    uint8_t pad74[2];
    int32_t AiParameter;
    int16_t ImageIndices[kImageIndexCount];
    uint8_t SpellLevels[kSpellCount];
    uint8_t runtime186[198];
    int32_t LauncherKind;
    int32_t SummonedBy;
    int32_t runtime392;
    int32_t TreasureType;
    int32_t CurrentWeight;
    int32_t IdentifyCost;
    int32_t HealCost;
    float RepairCost;
    // Damage pairs: a percentage, the spread the monster statistics derive,
    // and a flat addition.
    int32_t DamageFirst, DamageSpread, DamageSecond;
    int32_t Damage2First, Damage2Spread, Damage2Second;
    int32_t Damage2Chance;
    int32_t SpecialDamage[3];
    int32_t SpecialDamageChance;
    int32_t ArrowDamageFirst, ArrowDamageSpread, ArrowDamageSecond;
    int32_t HitPoints[2];
    float RelativeBuyPrice;
    float RelativeSellPrice;
    int32_t Attitude;
};
static_assert(sizeof(TClassValues) == 492);
static_assert(offsetof(TClassValues, AiClass) == 296 - 284);
static_assert(offsetof(TClassValues, FightWalkSteps) == 300 - 284);
static_assert(offsetof(TClassValues, FightSpeed) == 304 - 284);
static_assert(offsetof(TClassValues, MagicSpeed) == 316 - 284);
static_assert(offsetof(TClassValues, SpellKnowledge) == 332 - 284);
static_assert(offsetof(TClassValues, SpellLearned) == 344 - 284);
static_assert(offsetof(TClassValues, Runaway) == 356 - 284);
static_assert(offsetof(TClassValues, AiParameter) == 360 - 284);
static_assert(offsetof(TClassValues, ImageIndices) == 364 - 284);
static_assert(offsetof(TClassValues, SpellLevels) == 374 - 284);
static_assert(offsetof(TClassValues, LauncherKind) == 668 - 284);
static_assert(offsetof(TClassValues, SummonedBy) == 672 - 284);
static_assert(offsetof(TClassValues, TreasureType) == 680 - 284);
static_assert(offsetof(TClassValues, CurrentWeight) == 684 - 284);
static_assert(offsetof(TClassValues, DamageFirst) == 700 - 284);
static_assert(offsetof(TClassValues, Damage2First) == 712 - 284);
static_assert(offsetof(TClassValues, Damage2Chance) == 724 - 284);
static_assert(offsetof(TClassValues, SpecialDamage) == 728 - 284);
static_assert(offsetof(TClassValues, SpecialDamageChance) == 740 - 284);
static_assert(offsetof(TClassValues, ArrowDamageFirst) == 744 - 284);
static_assert(offsetof(TClassValues, HitPoints) == 756 - 284);
static_assert(offsetof(TClassValues, RelativeBuyPrice) == 764 - 284);
static_assert(offsetof(TClassValues, Attitude) == 772 - 284);

// The base agent's record, from `X` on.
struct TAgentRecord {
    int32_t X, Y;
    float Fx, Fy;
    int32_t Height;
    int32_t DeltaHeight;
    int32_t Mx, My;
    int32_t MidpointValid;
    TClassValues ClassValues;
    uint16_t Index;
    uint8_t CurrentAction;
    uint8_t Walkspeed;
    uint8_t PriorityRing;
    uint8_t pad533[3];
    uint32_t nameSlot;
    uint32_t StateFlags;
    uint32_t ExtraFlags;
    uint32_t parentSlot;
    float CellDx, CellDy;
    int32_t CellDestinationX, CellDestinationY;
    uint32_t inventoryHolderSlot;
    int32_t Inventory;
    int32_t InventoryList;
    int32_t InventoryType, InventoryLevel;
    int32_t Synchparameter;
    uint32_t fightSlot;
    uint32_t sightSlot;
    uint32_t magicSlot;
    uint32_t behaviourSlot;
    int32_t CurrentDialog;
    int32_t TalkingTo;
    int32_t Group, GroupIndex;
    int32_t SourceEgg;
    int32_t Walkcount;
    int32_t OldCellX, OldCellY;
    int32_t CurrentMap;
    int32_t Tactic1, Tactic2;
    int32_t TradeValue;
    int32_t PickPocketCount;
    uint8_t PendingUseKind;
    uint8_t pad661[3];
    int32_t PendingUse[3];
    int32_t Thissize;
    int32_t Locked;
    uint32_t keyImageSlot;
    uint32_t programSlot;
    int16_t ProgramSize, ProgramCounter, LoopPoint;
    uint8_t pad698[2];
    uint32_t regionListSlot;
    int32_t RegionCount, RegionCapacity;
    int32_t BehaviorId, BehaviorParam, BehaviorAlt;
    int32_t LabelCount;
    uint32_t labelsSlot;
};
static_assert(sizeof(TAgentRecord) == 732);
static_assert(offsetof(TAgentRecord, ClassValues) == 36);
static_assert(offsetof(TAgentRecord, Index) == 528);
static_assert(offsetof(TAgentRecord, PriorityRing) == 532);
static_assert(offsetof(TAgentRecord, nameSlot) == 536);
static_assert(offsetof(TAgentRecord, parentSlot) == 548);
static_assert(offsetof(TAgentRecord, inventoryHolderSlot) == 568);
static_assert(offsetof(TAgentRecord, fightSlot) == 592);
static_assert(offsetof(TAgentRecord, CurrentDialog) == 608);
static_assert(offsetof(TAgentRecord, CurrentMap) == 640);
static_assert(offsetof(TAgentRecord, PendingUseKind) == 660);
static_assert(offsetof(TAgentRecord, PendingUse) == 664);
static_assert(offsetof(TAgentRecord, Thissize) == 676);
static_assert(offsetof(TAgentRecord, keyImageSlot) == 684);
static_assert(offsetof(TAgentRecord, ProgramSize) == 692);
static_assert(offsetof(TAgentRecord, regionListSlot) == 700);
static_assert(offsetof(TAgentRecord, BehaviorId) == 712);
static_assert(offsetof(TAgentRecord, LabelCount) == 724);
static_assert(offsetof(TAgentRecord, labelsSlot) == 728);

// What a promoted agent adds, at record offset 732.
struct TNpcRecord {
    uint32_t actionSequenceSlot;
    uint32_t visualizerSlot;
    int32_t VisualSlot;
    uint32_t pathSlot;
    int32_t PathSearchLength;
    int32_t PathLength;
    int32_t PathNext;
    int32_t StepStartX, StepStartY;
};
static_assert(sizeof(TNpcRecord) == 768 - 732);
static_assert(offsetof(TNpcRecord, StepStartX) == 760 - 732);

// The state a transformation keeps.
struct TTransformationBlock {
    uint32_t savedVisualizerSlot;
    TClassValues SavedClassValues;
    int32_t Transformed;
    uint32_t savedKeyImageSlot;
    uint32_t savedSpecialSlot;
    int32_t SavedClassIndex;
};
static_assert(sizeof(TTransformationBlock) == 512);

// What a party member adds, at record offset 768.
struct TPartyRecord {
    int32_t PanicPositions[16];
    int32_t PanicPositionsCounter;
    int32_t WeaponSound;
    int32_t LastMonsterRegion;
    int32_t StaminaDirection;
    int32_t StaminaCounter;
    int32_t PartyParameter;
    int32_t ArmedSkill;
    int32_t ArmedSpellSkill;
    int32_t Nutrition[10][2];
    int32_t PendingArrowKind;
    int32_t PendingArrowCost;
    int32_t DontInterruptWalking;
    int32_t WalkToObject[4];
    int32_t DialogDistanceCandidates[16];
    int32_t DialogDistanceCandidateCount;
    uint32_t specialSlot;
    int32_t LastDungeonRegion;
    int32_t SavedStatPoints;
    TTransformationBlock Transformation;
};
static_assert(offsetof(TPartyRecord, PanicPositionsCounter) == 832 - 768);
static_assert(offsetof(TPartyRecord, Nutrition) == 864 - 768);
static_assert(offsetof(TPartyRecord, PendingArrowKind) == 944 - 768);
static_assert(offsetof(TPartyRecord, WalkToObject) == 956 - 768);
static_assert(offsetof(TPartyRecord, DialogDistanceCandidates) == 972 - 768);
static_assert(offsetof(TPartyRecord, specialSlot) == 1040 - 768);
static_assert(offsetof(TPartyRecord, SavedStatPoints) == 1048 - 768);
static_assert(offsetof(TPartyRecord, Transformation) == 1052 - 768);
static_assert(sizeof(TPartyRecord) == 1564 - 768);

constexpr int kBaseRecordBytes = int(sizeof(TAgentRecord));
constexpr int kNpcRecordBytes = kBaseRecordBytes + int(sizeof(TNpcRecord));
constexpr int kPartyRecordBytes = kNpcRecordBytes + int(sizeof(TPartyRecord));
// `Thissize` counts the 4-byte slot in front of the record as well.
constexpr int32_t kBaseThissize = kBaseRecordBytes + 4;
constexpr int32_t kNpcThissize = kNpcRecordBytes + 4;
constexpr int32_t kPartyThissize = kPartyRecordBytes + 4;

// Little-endian field-by-field forms. `Write` takes the slots as they stand
// in the struct (the caller sets them 0 or 1); `Read` fills every field.
void WriteClassValues(uint8_t* out, const TClassValues& values);
void ReadClassValues(const uint8_t* in, TClassValues& values);
void WriteAgentRecord(uint8_t* out, const TAgentRecord& record);
void ReadAgentRecord(const uint8_t* in, TAgentRecord& record);
void WriteNpcRecord(uint8_t* out, const TNpcRecord& record);
void ReadNpcRecord(const uint8_t* in, TNpcRecord& record);
void WritePartyRecord(uint8_t* out, const TPartyRecord& record);
void ReadPartyRecord(const uint8_t* in, TPartyRecord& record);
