// The agent's everyday operations on demand: its key image, its displayed
// name, starting its conversation, poisoning and freezing it, opening its
// inventory plates, and the debug dump.
#include "agents/ActionSequence.h"
#include "agents/Agent.h"
#include "agents/AgentClass.h"
#include "agents/AgentInventory.h"
#include "agents/AgentKeyImage.h"
#include "agents/AgentManager.h"
#include "agents/AgentPlateSeams.h"
#include "agents/AgentSeams.h"
#include "agents/Visualizer.h"
#include "core/Translator.h"
#include "core/SpellRequest.h"
#include "rules/PartyManager.h"
#include "rules/Statistics.h"
#include "agents/AlignmentManager.h"

#include <algorithm>
#include <cstdarg>

// Agent operations that mostly check a precondition and then hand the work to a replaceable
// function or a manager. Poison and Freeze both go through OperationsCastOn, which builds one
// spell request and sends it through the spell engine hooks. StartDialog and the two inventory
// methods call the plate functions held in g_AgentPlateSeams, testing each for presence first, so
// an agent without plates still runs. The Dump methods form a chain from CAgent through CNpc to
// CPartyMember, each writing its base's lines before its own through OperationsLine.
TAgentPlateSeams g_AgentPlateSeams;
// Read at each StartDialog call and passed on to the dialog plate, so a change takes effect from
// the next conversation.
bool g_DialogPlateCloseButton = true;

namespace {


// Each spell number is sent together with the request size of the same name below; the two must be
// changed as a pair.
constexpr int32_t kPoisonSpell = 43;
constexpr int32_t kFreezeSpell = 30;
constexpr int32_t kPoisonRequestSize = 76;
constexpr int32_t kFreezeRequestSize = 68;
// Any one of these state bits is enough to refuse the spell.
constexpr uint32_t kNoSpellStates = SF_Peaceful | SF_Dying | SF_Dead;

// Request flags of a spell laid on an agent, without and with a caster.
constexpr int32_t kSpellFlagsNoCaster = 264;
constexpr int32_t kSpellFlagsCaster = 10;

// The spell request laid on the agent; -1 when none was sent.
int32_t OperationsCastOn(CAgent& agent, int32_t type, int32_t size, int32_t level, int32_t caster,
                         const int32_t* parameters)
{
    // Refusal comes before any request is built. A result other than -1 from findSpellOnTarget
    // also refuses, so a poison already found on the agent is not joined by a second one. The hook
    // castRequest is tested first because the || stops there when it is absent, and the lookup is
    // then not called.
    if ((agent.StateFlags & kNoSpellStates) || !g_SpellEngineHooks.castRequest ||
        g_SpellEngineHooks.findSpellOnTarget(type, agent.Index) != -1)
        return -1;
    TSpellRequest request;
    request.type = type;
    request.sourceId = caster;
    request.targetId = agent.Index;
    // A caster of -1 means that nobody cast the spell; it is still stored as sourceId, and the
    // flags tell the two cases apart.
    request.flags = caster == -1 ? kSpellFlagsNoCaster : kSpellFlagsCaster;
    request.level = level;
    request.size = size;
    // Freeze passes null here, so its request keeps whatever parameters it was created with. A
    // non-null array must hold at least kSpellRequestParameters values.
    if (parameters)
        std::copy(parameters, parameters + kSpellRequestParameters, request.parameters);
    request.startDelay = 0;
    const int32_t index = g_SpellEngineHooks.castRequest(request);
    return index;
}

// One dump line: a line break, then the formatted text.
void OperationsLine(FILE* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The line break comes before the text, so the dump does not end with one and the next writer has
// to begin its own line.
void OperationsLine(FILE* file, const char* format, ...)
{
    // Longer text is cut to 511 characters plus the terminating zero, since vsnprintf never writes
    // past the given size.
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    // The finished text is passed as an argument and not as the format, so a percent sign in an
    // agent's name is printed as it stands.
    std::fprintf(file, "\n%s", text);
}

} // namespace



void CAgent::SetKeyImage(const char* name)
{
    // A null name leaves the current key image unchanged.
    if (name)
        SetAgentKeyImage(*this, name, false);
}

// Tries the translated texts first, the agent's own entry before its class's, and then falls back
// on the stored names. The result is empty when none of these gives a name.
std::string CAgent::GetDisplayName() const
{
    const TTextEntry* entry = g_Translator.FindEntry(kTextGroupNpcs, Index);
    // The class entry is looked up only when the agent has no entry at all. An entry that exists
    // with empty text goes straight on to the stored names.
    if (!entry && m_class)
        entry = g_Translator.FindEntry(kTextGroupNpcClasses, m_class->classIndex);
    if (entry && entry->text && entry->text[0])
        return entry->text;
    // An egg's agents have no name of their own: their class names them.
    if (m_name.empty() && m_class)
        return m_class->name;
    return m_name;
}

void CAgent::StartDialog(int32_t member)
{
    // Without a dialog nothing happens at all: the party is not made peaceful and TalkingTo keeps
    // its value.
    if (CurrentDialog == -1)
        return;
    const TAgentPlateSeams& seams = g_AgentPlateSeams;
    if (g_PartyManager)
        g_PartyManager->SetAllPeaceful(1);
    if (seams.startConversation)
        seams.startConversation(CurrentDialog, member, *this);
    if (seams.showDialogPlate)
        seams.showDialogPlate(*this, kDialogPlateName, g_DialogPlateCloseButton, kDialogPlateLayer);
    // Set last, so the conversation and plate functions called above still see the previous
    // TalkingTo. It is set even when both functions are absent.
    TalkingTo = member;
}

void CAgent::Poison(int32_t level, int32_t amount, int32_t caster)
{
    // Splits the amount into a duration factor and a strength. An amount of 12 gives d = 3 and the
    // parameters 48, 16, 16, 4; an amount of 100 gives d = 21 and 336, 16, 16, 4. From zero up, d
    // is at least 1 and amount / d stays at 4 or less, so larger amounts raise the first parameter
    // and not the last. The max keeps the last at 1 for an amount of 0.
    const int32_t d = amount / 5 + 1;
    const int32_t parameters[kSpellRequestParameters] = {16 * d, 16, 16, std::max(1, amount / d)};
    OperationsCastOn(*this, kPoisonSpell, kPoisonRequestSize, level, caster, parameters);
}

// The second argument is unnamed because it has no effect here; only level and caster reach the
// request.
void CAgent::Freeze(int32_t level, int32_t, int32_t caster)
{
    OperationsCastOn(*this, kFreezeSpell, kFreezeRequestSize, level, caster, nullptr);
}

// Returns 0 when the agent has neither an inventory nor a list to make one from, and also when no
// plate function is installed.
int32_t CAgent::ShowInventory()
{
    if (Inventory == -1 && InventoryList < 0)
        return 0;
    // An agent with only an InventoryList gets its inventory attached on first showing. This must
    // come before the plate function, which receives the agent itself.
    if (Inventory == -1)
        CAgentInventory().Attach(Index);
    const auto show = g_AgentPlateSeams.showInventory;
    return show ? show(*this) : 0;
}

// Follows the same steps as ShowInventory, including the late attaching, and also passes the page
// on unchecked.
int32_t CAgent::ShowTogglePlate(int32_t page)
{
    if (Inventory == -1 && InventoryList < 0)
        return 0;
    if (Inventory == -1)
        CAgentInventory().Attach(Index);
    const auto show = g_AgentPlateSeams.showTogglePlate;
    return show ? show(*this, page) : 0;
}

void CAgent::Dump(FILE* file) const
{
    if (!file)
        return;
    const TClassValues& c = ClassValues;
    OperationsLine(file, "****************************************");
    OperationsLine(file, "Name : %s - Index : %d", m_name.c_str(), int32_t(Index));
    OperationsLine(file, "X=%d Y=%d Height=%d Mx=%d My=%d Fx=%f Fy=%f", X, Y, Height, Mx, My, double(Fx), double(Fy));
    OperationsLine(file, "Deltaheight=%d MidpointValid=%d", DeltaHeight, MidpointValid);
    OperationsLine(file, "CurrentAction=%d Walkspeed=%d PriorityRing=%d", int32_t(CurrentAction), int32_t(Walkspeed),
                   int32_t(PriorityRing));
    // The two numbered parameters are the raw flag words in decimal, StateFlags first and
    // ExtraFlags second.
    OperationsLine(file, "Parameter 1 : %d", int32_t(StateFlags));
    OperationsLine(file, "Parameter 2 : %d", int32_t(ExtraFlags));
    OperationsLine(file, "Parent = %s", m_class ? m_class->name.c_str() : "");
    OperationsLine(file, "CellDx=%f CellDy=%f CellDestinationX=%d CellDestinationY=%d", double(CellDx), double(CellDy),
                   CellDestinationX, CellDestinationY);
    // Tests only Inventory, so an agent whose inventory is yet to be attached from its
    // InventoryList reads "Has no inventory"; the next line shows both numbers.
    OperationsLine(file, "%s", Inventory != -1 ? "Has inventory" : "Has no inventory");
    OperationsLine(file, "Inventory=%d,%d", Inventory, InventoryList);
    OperationsLine(file, "InventoryType=%d InventoryLevel=%d", InventoryType, InventoryLevel);
    OperationsLine(file, "Synchparameter=%d", Synchparameter);
    OperationsLine(file, "%s", m_fight ? "Fighting" : "Not fighting");
    OperationsLine(file, "%s", m_sight ? "Seeing" : "Not seeing");
    OperationsLine(file, "%s", m_magic ? "Has magic" : "No magic");
    OperationsLine(file, "%s", m_behaviour ? "Has behavior" : "No behavior");
    OperationsLine(file, "CurrentDialog=%d TalkingTo=%d", CurrentDialog, TalkingTo);
    OperationsLine(file, "Group=%d GroupIndex=%d", Group, GroupIndex);
    OperationsLine(file, "Source egg=%d", SourceEgg);
    OperationsLine(file, "Walkcount=%d", Walkcount);
    OperationsLine(file, "OldCellX=%d OldCellY=%d", OldCellX, OldCellY);
    OperationsLine(file, "CurrentMap=%d", CurrentMap);
    OperationsLine(file, "Tactic %d=%d", 1, Tactic1);
    OperationsLine(file, "Tactic %d=%d", 2, Tactic2);
    OperationsLine(file, "Thissize=%d", Thissize);
    OperationsLine(file, "Locked=%d", Locked);
    OperationsLine(file, "Amount of regions in list=%d", RegionCount);
    // Printed beside RegionCount so that a difference between the counter and the list itself can
    // be seen.
    OperationsLine(file, "Real region list size=%d", int32_t(m_regions.size()));
    OperationsLine(file, "Region list content");
    for (int32_t region : m_regions)
        OperationsLine(file, "%d", region);
    OperationsLine(file, "Program size =%d", int32_t(ProgramSize));
    OperationsLine(file, "Program counter = %d", int32_t(ProgramCounter));
    OperationsLine(file, "Behavior = %d,%d,%d", BehaviorId, BehaviorParam, BehaviorAlt);
    OperationsLine(file, "Loop points : %d", LabelCount);
    for (const TScriptLabel& label : m_labels)
        OperationsLine(file, "%d-%s", int32_t(label.position), label.name.c_str());
    OperationsLine(file, "Agent info");
    OperationsLine(file, "Ai class= %d", int32_t(c.AiClass));
    OperationsLine(file, "Npc:%d", c.isMonster);
    // The name may be null for an id without one; an empty string then stands in, as %s must not
    // be given a null pointer.
    const char* alignment = AlignmentNameOfId(m_alignment);
    OperationsLine(file, "Alignment : %s (%d)", alignment ? alignment : "", m_alignment);
    OperationsLine(file, "FightWalkSpeed %d,FightWalkCounter %d,FightWalkSteps %d,FightWalkStepsCounter %d",
                   int32_t(c.FightWalkSpeed), int32_t(c.FightWalkCounter), int32_t(c.FightWalkSteps),
                   int32_t(c.FightWalkStepsCounter));
    OperationsLine(file, "SpellKnowledge %d,%d,%d", int32_t(c.SpellKnowledge[0]), int32_t(c.SpellKnowledge[1]),
                   int32_t(c.SpellKnowledge[2]));
    OperationsLine(file, "SpellLearned %d,%d,%d", int32_t(c.SpellLearned[0]), int32_t(c.SpellLearned[1]),
                   int32_t(c.SpellLearned[2]));
    OperationsLine(file, "Runaway %d,AiParameter %d", int32_t(c.Runaway), c.AiParameter);
    OperationsLine(file, "Image indeces = %d,%d,%d,%d,%d", int32_t(c.ImageIndices[0]), int32_t(c.ImageIndices[1]),
                   int32_t(c.ImageIndices[2]), int32_t(c.ImageIndices[3]), int32_t(c.ImageIndices[4]));
    OperationsLine(file, "Current weight = %d, Summoned by =%d", c.CurrentWeight, c.SummonedBy);
    OperationsLine(file, "Treasure type = %d", c.TreasureType);
    OperationsLine(file, "Identify cost = %d, Heal cost = %d, Repair cost = %f", c.IdentifyCost, c.HealCost,
                   double(c.RepairCost));
    OperationsLine(file, "Relative sell price = %f, Relative buy price = %f", double(c.RelativeSellPrice),
                   double(c.RelativeBuyPrice));
    OperationsLine(file, "Attitude = %d", c.Attitude);
    if (m_statistics)
        m_statistics->Dump(file);
}

void CNpc::Dump(FILE* file) const
{
    CAgent::Dump(file);
    // The base dump returns on a null file without telling its caller, so each override has to
    // test again before writing its own lines.
    if (!file)
        return;
    OperationsLine(file, "NPC PRIORITY RING");
    OperationsLine(file, "%s", m_actionSequence ? "Has actor" : "No actor");
    OperationsLine(file, "%s", m_visualizer ? "Is visual" : "Not visual");
    OperationsLine(file, "%s", m_path.empty() ? "No path" : "Has path");
}

void CPartyMember::Dump(FILE* file) const
{
    CNpc::Dump(file);
    if (!file)
        return;
    OperationsLine(file, "PARTYMEMBER PRIORITY RING");
    OperationsLine(file, "Panic positions counter %d", PanicPositionsCounter);
    OperationsLine(file, "Weapon sound %d", WeaponSound);
    OperationsLine(file, "Stamina direction %d, Stamina counter %d", StaminaDirection, StaminaCounter);
    OperationsLine(file, "Party parameter %d", PartyParameter);
    OperationsLine(file, "Armed skill %d", ArmedSkill);
    for (const auto& nutrition : Nutrition)
        OperationsLine(file, "Nutrition %d,%d", nutrition[0], nutrition[1]);
    OperationsLine(file, "Dontinterruptwalking %d", DontInterruptWalking);
    OperationsLine(file, "Walktoobject %d,%d,%d,%d", WalkToObject[0], WalkToObject[1], WalkToObject[2],
                   WalkToObject[3]);
    // The clamp keeps the index within the first 16 entries whatever the counter holds: a count of
    // 20 prints 16 lines, a negative one prints none.
    for (int32_t i = 0; i < std::clamp(DialogDistanceCandidateCount, 0, 16); ++i)
        OperationsLine(file, "Dialog distance candidate : %d", DialogDistanceCandidates[i]);
    // The second number is the class index, or -1 for a member without a class.
    if (m_special)
        OperationsLine(file, "Special move for %d,%d", m_special->type, m_class ? m_class->classIndex : -1);
    else
        OperationsLine(file, "No special move");
}
