/*
 * Carries out the story's calls and queries on one character, module 4, whose handle is argument
 * 0. Call resolves that handle, answers query numbers at once, and offers the rest to six themed
 * handlers, which return -1 for a foreign number, 0 for a refusal and 1 for done. Query resolves
 * the same handle and writes its answers into result nodes. Flags, statistics and positions are
 * changed directly on the agent, while items mostly travel as messages. Inventories must be opened
 * and released in pairs, which a small holder class does for the character's own.
 */
#include "story/ZandreNpcFunction.h"

#include "agents/AgentActions.h"
#include "agents/AgentClass.h"
#include "agents/AgentHarm.h"
#include "agents/AgentMagic.h"
#include "agents/AgentManager.h"
#include "agents/AgentRecord.h"
#include "agents/AgentSight.h"
#include "agents/Visualizer.h"
#include "agents/AlignmentManager.h"
#include "core/Error.h"
#include "core/GlobalVars.h"
#include "core/SpellRequest.h"
#include "graphics/ImageManager.h"
#include "rules/Statistics.h"
#include "agents/AgentStoryValues.h"
#include "agents/MessageCodes.h"
#include "core/ShellState.h"
#include "core/MessageManager.h"
#include "core/RandomTable.h"
#include "core/TextUtils.h"
#include "core/Translator.h"
#include "objects/Inventory.h"
#include "objects/InventoryItem.h"
#include "objects/InventoryManager.h"
#include "objects/ObjectManager.h"
#include "objects/TreasureManager.h"
#include "rules/PartyManager.h"
#include "world/ParentObject.h"
#include "spells/MagicSemantic.h"
#include "spells/SummonSpells.h"
#include "story/ZandreEngineFunction.h"
#include "story/ZandreGameHooks.h"
#include "world/CellManager.h"
#include "world/LocationList.h"
#include "world/MapManager.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

namespace {

// Either bit is enough for the kill and refill calls to treat the character as no longer alive.
constexpr uint32_t kNpcDyingOrDead = SF_Dying | SF_Dead;
// The first flag word's bits that calls 75 and 78 switch.
constexpr uint32_t kNpcOwnSpellsRefused = 0x80000;
constexpr uint32_t kNpcTradeRefused = 0x1000000;
// The second flag word's bit of call 88.
constexpr uint32_t kNpcCall88Bit = 0x2;
constexpr int32_t kNpcCall76Spell = 10;
constexpr int32_t kNpcCall83Spell = 63;
constexpr int32_t kNpcStoryCastLevel = 99;
// The image list of the trade pictures.
constexpr int32_t kNpcTradeImageList = 3;
constexpr int32_t kNpcPlaceSpell = 11;
constexpr int32_t kNpcHealSpell = 4;
constexpr int32_t kNpcPolymorphSpell = 23;
// A level argument of exactly this value asks call 82 for a lasting change instead of a level.
constexpr int32_t kNpcPermanentPolymorph = 100;
// The game text that floats the change of a character's story value.
constexpr int32_t kNpcStoryValueText = 104;
constexpr int32_t kNpcPlaceDistance = 10000;
// Masks of the ray and of the free cell of calls 42 and 57.
constexpr uint32_t kNpcRayMask = 19;
constexpr uint32_t kNpcFreeMask = 17;
// The party-parameter bits of call 45.
constexpr int32_t kNpcPartyParameterBits = 0x01 | 0x04 | 0x08 | 0x20;
// The class's action slots of queries 52 and 53.
constexpr int32_t kNpcFightAction = 2;
constexpr int32_t kNpcDieAction = 4;
constexpr int32_t kNpcMagicAction = 5;
constexpr int32_t kNpcShootAction = 9;

// Numbers that are queries answer true as calls.
bool IsNpcQueryNumber(int32_t number)
{
    // A query added to Query needs its number here too, or using it as a call ends in the "not
    // handled" message.
    static constexpr int32_t kQueries[] = {17, 20, 21, 22, 26, 34, 35, 37, 47, 51, 52, 53, 58, 61, 77, 80};
    for (int32_t query : kQueries)
        if (query == number)
            return true;
    // Numbers above 91 succeed without reaching a handler, so a new call beyond 91 needs this
    // limit raised.
    return number > 91;
}

void NpcSwitchBits(uint32_t& word, uint32_t bits, bool on)
{
    if (on)
        word |= bits;
    else
        word &= ~bits;
}

// Gives an empty string instead of null, so the result can go straight into a lookup or a %s.
const char* NpcText(const TZanArgument& argument)
{
    return argument.type == kZanString ? argument.text.c_str() : "";
}

// Turns the node into an integer whatever it held before; the text is cleared so that no old
// string stays behind. A null node is skipped, which lets queries pass Result(i) without testing
// it.
void WriteNpcInt(TZanArgument* node, int32_t value)
{
    if (!node)
        return;
    node->type = kZanInt;
    node->value = value;
    node->text.clear();
}

// Null when there is no manager, when the agent's id is negative or when the id is unknown. A
// non-null answer therefore also proves that g_AlignmentManager exists, which calls 58 and 60 rely
// on.
const CAlignment* NpcAlignment(const CAgent& agent)
{
    return g_AlignmentManager && agent.m_alignment >= 0 ? g_AlignmentManager->FindAlignmentById(agent.m_alignment)
                                                         : nullptr;
}

// Stops a fight whose target the agent is no longer hostile to.
void NpcDropFriendlyTarget(CAgent& agent)
{
    if (!agent.m_fight || !g_AgentManager || !g_AlignmentManager)
        return;
    // The target is looked up anew by index. When it no longer exists, the fight is left as it is.
    const CAgent* target = g_AgentManager->GetAgent(agent.m_fight->target);
    if (target && !g_AlignmentManager->IsHostileById(agent.m_alignment, target->m_alignment))
        agent.StopFight();
}

void NpcMakeVisible(CAgent& agent)
{
    // A visible agent returns early and saves the sight refresh, which is needed only after the
    // bit has really changed.
    if (!(agent.ExtraFlags & XF_Invisible))
        return;
    agent.ExtraFlags &= ~uint32_t(XF_Invisible);
    if (g_AgentManager)
        g_AgentManager->RefreshSight();
}

// A cast the story orders: the caster's knowledge and mana are not asked.
void NpcCastAt(CAgent& caster, int32_t type, int32_t target, int32_t level)
{
    // A character that has not cast before may lack its magic part, so it is made here; the owner
    // must be set before the cast uses it.
    if (!caster.m_magic) {
        caster.m_magic = std::make_unique<CAgentMagic>();
        caster.m_magic->SetOwner(&caster);
    }
    CCastTarget at;
    at.flags = kCastTargetAgent;
    at.agent = target;
    caster.m_magic->CastSpell(type, &at, level, 1);
}

void NpcCastAtPoint(CAgent& caster, int32_t type, int32_t x, int32_t y, int32_t map, int32_t level)
{
    if (!caster.m_magic) {
        caster.m_magic = std::make_unique<CAgentMagic>();
        caster.m_magic->SetOwner(&caster);
    }
    CCastTarget at;
    at.flags = kCastTargetPoint;
    at.x = x;
    at.y = y;
    // For a point target the map travels in the general value field, beside the coordinates.
    at.value = map;
    caster.m_magic->CastSpell(type, &at, level, 1);
}

// C on the end of a ray from the other agent, on its floor, locked; on the
// free cell nearest it when the ray finds none.
void NpcPlaceAlongRay(CAgent& agent, CAgent& from, int32_t length, int32_t direction)
{
    // It is the agent at the ray's start that is made visible, not the one being placed.
    NpcMakeVisible(from);
    int32_t x = from.TrueX();
    int32_t y = from.TrueY();
    if (g_CellManager && !g_CellManager->TraceRay(from.TrueX(), from.TrueY(), length, float(direction), &x, &y,
                                                  kNpcRayMask)) {
        // TraceRay was given x and y to write to, so they are put back to the start before the
        // search for a free cell. Without a cell manager neither step runs and the agent lands on
        // the other's own position.
        x = from.TrueX();
        y = from.TrueY();
        g_CellManager->FindNearbyFreeCell(&x, &y, kNpcFreeMask);
    }
    // Ray and search work in world units while SetPosition takes cells; the column depends on both
    // coordinates, the row on y alone.
    agent.SetPosition(CellU(x, y), CellV(y), from.CurrentMap);
    agent.Lock(1);
}

// The agent's inventory, opened; null when it has none. Closed again by the
// holder's end.
class CNpcInventoryHold {
public:
    // Leaves the holder empty when the list number is out of range, the list has no manager or the
    // agent has no inventory. Users must test the holder before reaching through it, because the
    // access operators do not check.
    explicit CNpcInventoryHold(const CAgent& agent)
    {
        const int32_t list = agent.InventoryList;
        if (list >= 0 && list < kInventoryListCount && g_InventoryManagers[list] && agent.Inventory >= 0)
            m_inventory = g_InventoryManagers[list]->GetInventory(agent.Inventory);
    }
    ~CNpcInventoryHold()
    {
        // The release passes on whether the contents were edited, so every early return in a call
        // still closes the inventory with the right flag.
        if (m_inventory)
            ReleaseInventory(m_inventory, m_changed);
    }
    // A copy would release the same inventory a second time.
    CNpcInventoryHold(const CNpcInventoryHold&) = delete;
    CNpcInventoryHold& operator=(const CNpcInventoryHold&) = delete;

    TInventory* operator->() const { return m_inventory; }
    TInventory& operator*() const { return *m_inventory; }
    explicit operator bool() const { return m_inventory != nullptr; }
    // Must be called after an entry is edited in place, otherwise the release reports the
    // inventory as unchanged.
    void Changed() { m_changed = true; }

private:
    TInventory* m_inventory = nullptr;
    bool m_changed = false;
};

// The container inventory of the story object (semantic 30 of its record);
// -1 and the warning when the object is not found or holds no inventory.
int32_t NpcContainerInventory(const TZanArgument& argument)
{
    // A story object is either live, with an instance at hand, or known only by its place and
    // slot. In the second case GetObjectAt supplies an instance that has to be deleted again here.
    const int32_t story = ZandreHandleIndex(uint32_t(argument.value));
    int32_t x = 0, y = 0, slot = 0;
    CObjectInstance* live = nullptr;
    if (argument.type != kZanObject || !g_ObjectManager ||
        !g_ObjectManager->FindStoryObject(story, &x, &y, &slot, &live)) {
        Warning("CKELTARONZandreNpcFunction: Don't find %d X=%d Y=%d Ti=%d as zandre object", story, x, y, slot);
        return -1;
    }
    CObjectInstance* instance = live ? live : g_ObjectManager->GetObjectAt(x, y, slot);
    if (!instance) {
        Warning("CKELTARONZandreNpcFunction: Don't find %d X=%d Y=%d Ti=%d as zandre object", story, x, y, slot);
        return -1;
    }
    // A live object's external information is read before its semantics are examined.
    if (live)
        g_ObjectManager->ReadExternalInfo(live);
    // Whether the semantic exists is kept apart from its value, and both are taken before the
    // instance may be deleted.
    const bool has = HasSemantic(instance->semantics, kSemInventory);
    const int32_t inventory = has ? GetObjectSemantic(instance->semantics, kSemInventory) : -1;
    if (!live)
        g_ObjectManager->DeleteInstance(instance);
    // The story named an object of the wrong kind: the call is refused.
    if (!has)
        Warning("Trying to move an zandre object to a non inventory object !!!");
    return inventory;
}

// Moves the whole entry from one inventory to another through the message
// layer, to a free place of the target.
void NpcMoveEntry(int32_t sourceList, int32_t sourceInventory, TInventory& source, int32_t entry, int32_t targetList,
                  int32_t targetInventory)
{
    // The target is opened only to pick a place for the item's type and is released before the
    // message goes out. If it cannot be opened, the place stays 0, 0.
    int32_t x = 0, y = 0;
    if (TInventory* target = g_InventoryManagers[targetList] ? g_InventoryManagers[targetList]->GetInventory(
                                                                   targetInventory)
                                                             : nullptr) {
        target->FindFreePlace(x, y, source.Item(entry).objectType);
        ReleaseInventory(target, false);
    }
    // The entry's full amount is passed, so the split moves the whole stack. The source must still
    // be open here, as its entry is read for the amount.
    if (g_MessageManager)
        g_MessageManager->SplitBetweenInventories(sourceList, sourceInventory, entry, targetList, targetInventory,
                                                  source.Item(entry).GetAmount(), x, y);
}

// Posts the removal of `amount` of the entry's stack (the whole entry when
// it holds no more).
void NpcSendRemoval(const CAgent& owner, const TInventory& inventory, int32_t entry, int32_t amount)
{
    if (!g_MessageManager)
        return;
    // The reference carries the entry's identity besides its number, since a number alone can come
    // to mean another item once entries shift.
    const TItemReference reference{inventory.InventoryId(), entry, owner.Index, owner.InventoryList, -1, amount,
                                   EntryIdentity(inventory, entry)};
    g_MessageManager->Post(MSG_REMOVE_FROM_INVENTORY, uint16_t(sizeof reference), g_MessageManager->m_clientNumber,
                           1, kMessageRequest | kMessageCarried, &reference);
}

// The object class of an argument; null when it names none.
const CParentObject* NpcObjectClass(const TZanArgument& argument, int32_t* index)
{
    *index = ZandreHandleIndex(uint32_t(argument.value));
    if (argument.type != kZanObjectClass || !g_ObjectManager || *index >= g_ObjectManager->ParentCount())
        return nullptr;
    return &g_ObjectManager->Parent(*index);
}

} // namespace

// Looks up a second character named by argument i and warns when there is none. Callers can answer
// 0 without a message of their own.
CAgent* CKELTARONZandreNpcFunction::OtherAgent(int32_t i) const
{
    const TZanArgument& argument = Argument(i);
    const int32_t index = ZandreHandleIndex(uint32_t(argument.value));
    CAgent* agent = argument.type == kZanNpc && g_AgentManager ? g_AgentManager->GetAgent(index) : nullptr;
    if (!agent)
        Warning("Can't get npc in story (%d,%d)", argument.type, index);
    return agent;
}

// Bits of the two flag words.
int32_t CKELTARONZandreNpcFunction::FlagCall(CAgent& agent, int32_t number)
{
    // Calls 4, 5, 9 and 10 ignore this value: there the number itself says whether the bit goes on
    // or off.
    const bool on = Int(1) != 0;
    switch (number) {
    case 4: case 5: NpcSwitchBits(agent.ExtraFlags, XF_ScriptFrame, number == 4); return 1;
    case 9: case 10: NpcSwitchBits(agent.ExtraFlags, XF_Frozen, number == 9); return 1;
    case 12:
        // Sight is worked out apart from the flag, so it has to be refreshed after the bit changes
        // in either direction.
        NpcSwitchBits(agent.ExtraFlags, XF_Invisible, on);
        if (g_AgentManager)
            g_AgentManager->RefreshSight();
        return 1;
    case 31: NpcSwitchBits(agent.ExtraFlags, XF_RegionSensitive, on); return 1;
    // Both bits change together, so the character does not get one without the other.
    case 32: NpcSwitchBits(agent.ExtraFlags, kSightEventBit | XF_SeesAll, on); return 1;
    case 43: NpcSwitchBits(agent.ExtraFlags, XF_Repulsive, on); return 1;
    case 54: NpcSwitchBits(agent.ExtraFlags, XF_AlwaysActive, on); return 1;
    case 64: NpcSwitchBits(agent.ExtraFlags, XF_CannotDie, on); return 1;
    // Calls 75, 78 and 88 are inverted. The bits of 75 and 78 stand for a refusal, so an argument
    // of 1 clears the bit and permits, while 0 sets it and forbids.
    case 75: NpcSwitchBits(agent.StateFlags, kNpcOwnSpellsRefused, !on); return 1;
    case 78: NpcSwitchBits(agent.StateFlags, kNpcTradeRefused, !on); return 1;
    case 88: NpcSwitchBits(agent.ExtraFlags, kNpcCall88Bit, !on); return 1;
    default: return -1;
    }
}

// Life, statistics, dialog, alignment and fighting.
int32_t CKELTARONZandreNpcFunction::StateCall(CAgent& agent, int32_t number)
{
    // May be null, so the cases below that write statistics test it first.
    CStatistics* stats = agent.m_statistics.get();
    const bool alive = !(agent.StateFlags & kNpcDyingOrDead);
    switch (number) {
    case 1:
        // Killing a character that is dying or dead counts as done, which keeps AgentDie from
        // running twice.
        if (!alive)
            return 1;
        // Peacefulness is lifted and the base hit points are zeroed before AgentDie runs, so it
        // meets a character that is already out of life.
        agent.SetPeaceful(false);
        if (stats)
            stats->BaseHp = 0;
        AgentDie(agent, 0);
        return 1;
    case 6:
        if (Argument(1).type != kZanDialog) {
            Warning("Story-Npc call 6 needs a dialog (%d)", Argument(1).type);
            return 0;
        }
        // Only the dialog's index is stored; the conversation itself is started by call 3.
        agent.CurrentDialog = ZandreHandleIndex(uint32_t(Argument(1).value));
        return 1;
    case 7: {
        const CAlignment* alignment = g_AlignmentManager ? g_AlignmentManager->FindAlignment(NpcText(Argument(1))) : nullptr;
        if (!alignment) {
            Warning("Alignment %s not found in zandre function set alignment !!!", NpcText(Argument(1)));
            return 0;
        }
        agent.m_alignment = alignment->Id;
        // The new alignment may be friendly to the present opponent, so the running fight is
        // checked again after the id has been stored.
        NpcDropFriendlyTarget(agent);
        return 1;
    }
    case 8:
        if (g_MagicSemantic)
            g_MagicSemantic->EndSpellsOnTarget(agent.Index);
        return 1;
    case 11: AgentRevive(agent); return 1;
    case 13: agent.AddExperience(Int(1), -1); return 1;
    case 25: {
        CAgent* target = OtherAgent(1);
        if (!target)
            return 0;
        // Both sides lose their peaceful state and the attacker becomes visible before the fight
        // starts. Argument 1 is resolved first, so a bad target changes nothing.
        agent.SetPeaceful(false);
        target->SetPeaceful(false);
        NpcMakeVisible(agent);
        agent.StartFight(target->Index, 0);
        return 1;
    }
    case 23: case 24: case 81: {
        // An agent variable of the context named like the character.
        const char* variable = NpcText(Argument(1));
        int32_t old = 0;
        // The read serves as a test that the variable exists; the old value is not used. Contexts
        // are found by the character's name, so two characters with one name share their
        // variables. Call has already made sure of the agent manager.
        if (!g_AgentManager->Variables.GetValue(variable, agent.m_name.c_str(), &old)) {
            Warning("Context variable %s for npc %s not found", variable, agent.m_name.c_str());
            return 0;
        }
        // Call 24 stores a character and call 81 a location. Both are checked before the write, so
        // a refused call leaves the old value in place.
        if (number == 24 && !OtherAgent(2))
            return 0;
        if (number == 81) {
            const CLocationList* list = g_LocationLists[kLocationStory];
            const int32_t n = ZandreHandleIndex(uint32_t(Argument(2).value));
            if (Argument(2).type != kZanLocation || !list || n >= list->Count()) {
                Warning("Story-Npc call 81: no location %d", Argument(2).type == kZanLocation ? n : -1);
                return 0;
            }
        }
        g_AgentManager->Variables.SetValue(variable, agent.m_name.c_str(),
                                           ZandreHandleIndex(uint32_t(Argument(2).value)));
        return 1;
    }
    case 36:
        // The two prices are factors and are read as real numbers. In call 48 the heal and
        // identify costs are whole numbers, and the repair cost is real.
        agent.ClassValues.RelativeSellPrice = Argument(1).Real();
        agent.ClassValues.RelativeBuyPrice = Argument(2).Real();
        return 1;
    case 48:
        agent.ClassValues.HealCost = Int(1);
        agent.ClassValues.IdentifyCost = Int(2);
        agent.ClassValues.RepairCost = Argument(3).Real();
        return 1;
    case 27: AgentAct::EmptyInventory(agent); return 1;
    case 55: agent.SetPeaceful(Int(1) != 0); return 1;
    case 74: {
        const int32_t image = Int(1);
        // A missing image list counts as empty, so no index passes the test below. With 12 images,
        // 0 to 11 are accepted.
        const int32_t count = g_ImageManager && g_ImageManager->ListCount() > kNpcTradeImageList
                                  ? g_ImageManager->GetImageCount(kNpcTradeImageList)
                                  : 0;
        if (image < 0 || image >= count) {
            Warning("Trade image index %d out of range for %s (change from story)- Temp image will be used", image,
                    agent.m_name.c_str());
            agent.ClassValues.ImageIndices[kTradeImage] = int16_t(kTradeImageStandIn);
            // The call still succeeds after the warning, because the character has been given a
            // usable picture index.
            return 1;
        }
        agent.ClassValues.ImageIndices[kTradeImage] = int16_t(image);
        return 1;
    }
    case 60: {
        const CAgent* other = OtherAgent(1);
        if (!other)
            return 0;
        const CAlignment* own = NpcAlignment(agent);
        if (!own || !NpcAlignment(*other)) {
            // The warning names the one that lacks an alignment: the other character if the agent
            // has its own, else the agent.
            Warning("Trying to set alignment for %s but it hasn't got one !!!", (own ? *other : agent).m_name.c_str());
            return 0;
        }
        g_AlignmentManager->SetRelation(own, NpcAlignment(*other), Int(2));
        return 1;
    }
    case 56: AgentAct::ClearInventory(agent); return 1;
    case 68:
        if (stats)
            stats->Hp = int32_t(int64_t(Int(1)) * stats->MaxHitpoints / 100);
        return 1;
    case 69: agent.ClassValues.Attitude = Int(1); return 1;
    case 39: {
        const CAgent* target = OtherAgent(2);
        if (!target)
            return 0;
        // The spell number is argument 1, the target argument 2 and the level argument 3.
        NpcCastAt(agent, Int(1), target->Index, Int(3));
        return 1;
    }
    case 76: {
        // Without a spell engine the call counts as done.
        if (!g_SpellEngineHooks.castAgentSpell)
            return 1;
        CSpellRequest request;
        request.Type() = kNpcCall76Spell;
        request.Level() = 1;
        // The spell has no source, and it is aimed at the place where the character stands instead
        // of at the character. Position, height and map fill the four target words in that order.
        request.SourceId() = -1;
        request.Flags() = kSpellSourceNone | kSpellTargetPoint;
        int32_t* at = request.Target();
        at[0] = agent.TrueX();
        at[1] = agent.TrueY();
        at[2] = agent.Height;
        at[3] = agent.CurrentMap;
        g_SpellEngineHooks.castAgentSpell(request);
        return 1;
    }
    case 83: {
        const CAgent* target = OtherAgent(1);
        if (!target)
            return 0;
        // Hostility is declared before the cast, so the two are already enemies when the spell
        // starts.
        g_AgentManager->DeclareHostility(agent.Index, target->Index);
        NpcCastAt(agent, kNpcCall83Spell, target->Index, kNpcStoryCastLevel);
        return 1;
    }
    // The null attacker marks harm that comes from the story and not from another character.
    case 84: AgentHitByAgent(agent, nullptr, Int(1), 0); return 1;
    case 89:
        // Refilling skips the dying and the dead, so this call cannot stand in for a revival; call
        // 11 does that. The call answers 1 either way, as does the mana refill of call 90.
        if (alive && stats)
            stats->Hp = stats->MaxHitpoints;
        return 1;
    case 90:
        if (alive && stats)
            stats->Mana = stats->MaxMana;
        return 1;
    default: return -1;
    }
}

// Where the character stands, walks and what it runs.
int32_t CKELTARONZandreNpcFunction::PlaceCall(CAgent& agent, int32_t number)
{
    switch (number) {
    case 2: {
        const char* name = NpcText(Argument(1));
        // A character that still awaits preprocessing cannot take a script frame yet, so the story
        // gets a refusal.
        if (agent.ExtraFlags & XF_Preprocess) {
            Warning("Ignoring script frame - agent %s still needs to be preprocessed !!!", agent.m_name.c_str());
            return 0;
        }
        int32_t frame = 0;
        if (!g_GlobalVars.GetValue(name, "NpcScriptFrames", &frame)) {
            Warning("Can't find script frame %s in context %s", name, "NpcScriptFrames");
            return 0;
        }
        agent.StartScriptFrame(frame);
        return 1;
    }
    case 3: {
        CAgent* hero = OtherAgent(1);
        if (!hero)
            return 0;
        // The hero turns only when both are promoted and the hero is not walking; the dialog
        // starts in either case.
        if (agent.IsPromoted() && hero->IsPromoted() && !(hero->StateFlags & SF_Walking))
            hero->FaceAgent(agent);
        agent.StartDialog(hero->Index);
        return 1;
    }
    case 19: {
        const CAgent* other = OtherAgent(1);
        if (!other)
            return 0;
        // The character goes to the very cell of the other one, without a search for a free cell
        // nearby as in calls 42 and 57.
        agent.SetPosition(other->CellX(), other->CellY(), other->CurrentMap);
        return 1;
    }
    case 30:
        // The path, the queued actions and the direct move are ended together, so that none of
        // them carries the character on. An agent that is no CNpc has none of these, and the call
        // counts as done.
        if (auto* npc = dynamic_cast<CNpc*>(&agent)) {
            npc->ClearPath();
            npc->m_actionSequence.reset();
            npc->CompleteDirectMove();
        }
        return 1;
    case 67: {
        const CLocationList* list = g_LocationLists[kLocationStory];
        const int32_t n = ZandreHandleIndex(uint32_t(Argument(1).value));
        if (Argument(1).type != kZanLocation || !list || n >= list->Count()) {
            Warning("Story-Npc call 67: no location %d", Argument(1).type == kZanLocation ? n : -1);
            return 0;
        }
        const TLocation& place = list->At(n);
        // The location is kept in world units and is turned into cells for SetPosition.
        agent.SetPosition(CellU(place.x, place.y), CellV(place.y), place.map);
        return 1;
    }
    case 91: agent.SetRunning(Int(1) != 0 ? 1 : 0, 1); return 1;
    default: return -1;
    }
}

// Party membership and what only party members do.
int32_t CKELTARONZandreNpcFunction::PartyCall(CAgent& agent, int32_t number)
{
    const bool member = (agent.StateFlags & SF_PartyMember) != 0;
    CStatistics* stats = agent.m_statistics.get();
    switch (number) {
    case 15:
        // Joining twice is harmless: a member is left as it is and the answer is still 1.
        if (!member && g_AgentManager) {
            g_AgentManager->AddToParty(agent.Index);
            agent.SetFollowLeader(true);
            agent.SetPeaceful(false);
        }
        return 1;
    case 16:
        if (member && g_AgentManager) {
            // Following is switched off while the character is still a member, the reverse of the
            // order used for joining.
            agent.SetFollowLeader(false);
            g_AgentManager->RemoveFromParty(agent.Index);
        }
        return 1;
    case 29:
        if (!member)
            return 0;
        agent.SetFightMode(Int(1));
        return 1;
    case 45: {
        // The flag and the class must both fit, because the party parameter exists only in
        // CPartyMember.
        auto* partyMember = dynamic_cast<CPartyMember*>(&agent);
        if (!member || !partyMember)
            return 0;
        if (Int(1) != 0)
            partyMember->PartyParameter |= kNpcPartyParameterBits;
        else
            partyMember->PartyParameter &= ~kNpcPartyParameterBits;
        return 1;
    }
    case 73: {
        auto* character = dynamic_cast<CCharacterStatistics*>(stats);
        if (!member || !character)
            return 0;
        // Level and experience are recomputed first, so that the missing amount is taken from
        // current values. Granting exactly that amount brings the character to its next level.
        character->Recompute();
        agent.AddExperience(ZandreMissingExperience(character->Level, character->Experience), -1);
        return 1;
    }
    case 70: case 71: case 72: {
        auto* character = dynamic_cast<CCharacterStatistics*>(stats);
        if (!member || !character)
            return 0;
        // The reference picks one of the three base values: strength for 70, dexterity for 71,
        // intelligence for 72. The argument is a change and not a new value, so -2 lowers a base
        // of 20 to 18. The derived statistics are then recomputed from it.
        int32_t& base = number == 70 ? character->BaseStrength
                        : number == 71 ? character->BaseDexterity
                                       : character->BaseIntelligence;
        base += Int(1);
        agent.RecomputeStatistics();
        return 1;
    }
    default: return -1;
    }
}

// Spells, places and the story's own values.
int32_t CKELTARONZandreNpcFunction::WorldCall(CAgent& agent, int32_t number)
{
    switch (number) {
    case 18: {
        int32_t x = Int(1), y = Int(2);
        // The asked point is moved to the nearest free cell before it enters the request.
        if (g_CellManager)
            g_CellManager->FindNearbyFreeCell(&x, &y, kNpcFreeMask);
        // Word 14 is the engine's own; the type's values follow it.
        CSpellRequest request(kSpellRequestMinBytes + 20);
        request.Type() = kNpcPlaceSpell;
        request.Level() = kNpcStoryCastLevel;
        request.SourceId() = agent.Index;
        request.TargetId() = agent.Index;
        request.Flags() = kSpellSourceAgent | kSpellTargetAgent;
        request.P(1) = x;
        request.P(2) = y;
        request.P(3) = Int(3);
        request.P(4) = kNpcPlaceDistance;
        g_SpellEngineHooks.castAgentSpell(request);
        return 1;
    }
    case 38:
        if (g_MagicSemantic)
            g_MagicSemantic->ClosePortals(agent.Index);
        return 1;
    case 40: {
        const CLocationList* list = g_LocationLists[kLocationStory];
        const int32_t n = ZandreHandleIndex(uint32_t(Argument(2).value));
        if (Argument(2).type != kZanLocation || !list || n >= list->Count()) {
            Warning("Story-Npc call 40: no location %d", Argument(2).type == kZanLocation ? n : -1);
            return 0;
        }
        const TLocation& place = list->At(n);
        // The spell number is argument 1, the location argument 2 and the level argument 3.
        NpcCastAtPoint(agent, Int(1), place.x, place.y, place.map, Int(3));
        return 1;
    }
    case 42:
    case 57: {
        const TZanArgument& other = Argument(1);
        CAgent* from = other.type == kZanNpc && g_AgentManager
                           ? g_AgentManager->GetAgent(ZandreHandleIndex(uint32_t(other.value)))
                           : nullptr;
        // Looked up without OtherAgent, so a missing character is refused here without a warning.
        if (!from)
            return 0;
        int32_t length = Int(2);
        int32_t direction = Int(3);
        if (number == 57) {
            const int32_t sight = from->m_statistics ? from->m_statistics->Sight : 0;
            // Call 57 takes no length and derives it from the other's sight, so its direction
            // moves up to argument 2. The length is one cell more than the sight, but at most a
            // cell beyond the screen's width. If a cell were 100 units and the screen 800 wide,
            // sight 5 would give 600, and sight 9 would give 900 instead of 1000.
            length = g_ScreenWidth < (sight + 1) * kCellUnits ? g_ScreenWidth + kCellUnits : (sight + 1) * kCellUnits;
            direction = Int(2);
        }
        NpcPlaceAlongRay(agent, *from, length, direction);
        return 1;
    }
    case 44: {
        int32_t x = 0, y = 0, slot = 0;
        CObjectInstance* live = nullptr;
        if (Argument(1).type != kZanObject || !g_ObjectManager ||
            !g_ObjectManager->FindStoryObject(ZandreHandleIndex(uint32_t(Argument(1).value)), &x, &y, &slot, &live)) {
            Warning("Story-Npc call 44: story object %d not found", ZandreHandleIndex(uint32_t(Argument(1).value)));
            return 0;
        }
        // The search yields a place but no map, so the current map is used.
        agent.SetPosition(CellU(x, y), CellV(y), g_MapManager.GetCurrentMap());
        return 1;
    }
    case 49:
        g_ZandreGameHooks.closeDialogLog();
        return 1;
    case 59: {
        const int32_t cls = ZandreHandleIndex(uint32_t(Argument(1).value));
        if (Argument(1).type != kZanNpcClass || !g_AgentManager || !g_AgentManager->GetClass(cls)) {
            Warning("Story-Npc call 59: no character class %d", Argument(1).type == kZanNpcClass ? cls : -1);
            return 0;
        }
        // Only monsters change their class this way; for other characters the call is refused
        // without a warning.
        if (agent.ClassValues.isMonster == 0)
            return 0;
        agent.ChangeClass(cls, Int(2) != 0);
        return 1;
    }
    case 79: {
        // The old value has to be read before the new one replaces it, since the text below shows
        // the difference.
        const int32_t old = AgentStoryValue(agent.Index);
        SetAgentStoryValue(agent.Index, Int(1));
        // The change floats over a character on screen.
        auto* npc = dynamic_cast<CNpc*>(&agent);
        if (npc && npc->IsPromoted() && npc->m_visualizer) {
            // A step from 30 to 45 shows 15. The subtraction is done in 64 bits so that it cannot
            // overflow on the way.
            const int32_t change = int32_t(int64_t(Int(1)) - old);
            const std::string text =
                FormatIntegers(g_Translator.GetText(kTextGroupGame, kNpcStoryValueText), std::span(&change, 1));
            npc->m_visualizer->FloatText("%s", text.c_str());
        }
        return 1;
    }
    case 82: {
        const int32_t cls = ZandreHandleIndex(uint32_t(Argument(1).value));
        if (Argument(1).type != kZanNpcClass || !g_AgentManager || !g_AgentManager->GetClass(cls)) {
            Warning("Unknown npc class in zan npc function polymorph");
            return 0;
        }
        // Level 100 is level 1 for good: the change-only flag keeps the
        // new class when the spell ends.
        const bool permanent = Int(2) == kNpcPermanentPolymorph;
        // The change-only word lies last, so its offset plus four bytes is the size the request
        // needs. Dividing the byte offsets by 4 turns them into word indices.
        CSpellRequest request(kPolymorphChangeOnlyByte + 4);
        request.Type() = kNpcPolymorphSpell;
        request.Level() = permanent ? 1 : Int(2);
        request.SourceId() = -1;
        request.TargetId() = agent.Index;
        request.Flags() = kSpellSourceNone | kSpellTargetAgent;
        request.words[kPolymorphAnimalByte / 4] = cls;
        request.words[kPolymorphChangeOnlyByte / 4] = permanent ? 1 : 0;
        g_SpellEngineHooks.castAgentSpell(request);
        return 1;
    }
    case 50: {
        CAgent* hero = g_PartyManager && g_AgentManager ? g_AgentManager->GetAgent(g_PartyManager->CurrentAgent())
                                                        : nullptr;
        if (!hero) {
            Warning("Story-Npc call 50: no controlled hero to heal");
            return 0;
        }
        // A healer with no cost set heals the controlled hero at once. With a cost, such as call
        // 48 sets, the player is only asked, and paying and healing are left to the message box.
        if (agent.ClassValues.HealCost == 0)
            NpcCastAt(agent, kNpcHealSpell, hero->Index, kNpcStoryCastLevel);
        else
            g_ZandreGameHooks.offerHealing(agent.Index, hero->Index, agent.ClassValues.HealCost);
        return 1;
    }
    case 87:
        // Stepping aside is the fallback for when the character cannot flee.
        if (!agent.Flee(0))
            agent.StepAside();
        return 1;
    default: return -1;
    }
}

// What the character carries.
int32_t CKELTARONZandreNpcFunction::InventoryCall(CAgent& agent, int32_t number)
{
    switch (number) {
    case 14: {
        int32_t type = -1;
        const CParentObject* parent = NpcObjectClass(Argument(1), &type);
        if (!parent) {
            Warning("Story-Npc call 14: no object class %d", type);
            return 0;
        }
        const int32_t amount = Int(2);
        // Nothing to give is no error, so the story may pass a computed amount of 0.
        if (amount <= 0)
            return 1;
        CNpcInventoryHold inventory(agent);
        if (!inventory) {
            Warning("Story-Npc call 14: %s has no inventory", agent.m_name.c_str());
            return 0;
        }
        // The class's default values are copied, so setting the count and the owner does not touch
        // the class itself. An amount of 70000 becomes 65535.
        ObjectSemantics item = parent->defaults;
        // The amount's two bytes hold at most 65535.
        SetObjectSemantic(item, kSemCount, std::min(amount, 0xFFFF));
        SetObjectSemantic(item, kSemProperty, agent.Index);
        // The items land at a place drawn at random.
        const int32_t x = Rand() % 100;
        const int32_t y = Rand() % 100;
        if (g_MessageManager)
            g_MessageManager->MoveToInventory(agent.Inventory, type, item.mask, item.values, x, y, -1, agent.Index,
                                              agent.InventoryList, 0, false);
        return 1;
    }
    case 46: {
        const char* name = Argument(1).type == kZanString ? Argument(1).text.c_str() : nullptr;
        // The inventory is emptied before the name is examined, so an unknown table also leaves
        // the character with nothing. In that case the old treasure type stays; without a name it
        // becomes -1.
        AgentAct::EmptyInventory(agent);
        if (!name || !*name) {
            agent.ClassValues.TreasureType = -1;
            return 1;
        }
        const int32_t table = g_TreasureManager.FindTable(name);
        if (table < 0) {
            Warning("Warning - treasure table %s does not exist", name);
            return 1;
        }
        agent.ClassValues.TreasureType = table;
        AgentAct::RegenerateInventory(agent, 0);
        return 1;
    }
    case 28:
    case 86: {
        // The two calls order their arguments differently: 28 takes the item and then the
        // receiver, 86 the receiver and then the item's unique id.
        const TZanArgument& to = Argument(number == 28 ? 2 : 1);
        const int32_t targetIndex = ZandreHandleIndex(uint32_t(to.value));
        CAgent* target = to.type == kZanNpc && g_AgentManager ? g_AgentManager->GetAgent(targetIndex) : nullptr;
        // Giving an item to its present owner is already done. Stopping here also avoids opening
        // the same inventory twice.
        if (number == 28 && target == &agent)
            return 1;
        if (!target || target->Inventory < 0 || target->InventoryList < 0) {
            Warning(number == 28 ? "Attempt in transfer between inventories to transfer to non existing npc !!!! (Index %d)"
                                 : "Attempt in transfer between inventories (unique item) to transfer to non existing npc !!!! (Index %d)",
                    targetIndex);
            return 0;
        }
        CNpcInventoryHold inventory(agent);
        const int32_t key = number == 28 ? ZandreHandleIndex(uint32_t(Argument(1).value)) : Int(2);
        // An entry of -1 covers a missing inventory, an argument of the wrong type and an item
        // that was not found, so one test below handles them all.
        const int32_t entry = !inventory                               ? -1
                              : number == 28 && Argument(1).type != kZanObject ? -1
                              : number == 28                                   ? inventory->FindStoryItem(key)
                                                                               : inventory->FindByStatistic(key);
        if (entry < 0) {
            Warning(number == 28 ? "Transfer between inventories from %s to %s- zandre object %d not found"
                                 : "Transfer between inventories from %s to %s- unique id %d not found",
                    agent.m_name.c_str(), target->m_name.c_str(), key);
            return 0;
        }
        if (number == 86) {
            // The new owner is written into the item before the move, so that it travels along
            // with the entry. The edit happens in the giver's inventory, which must therefore be
            // marked as changed.
            SetObjectSemantic(inventory->Item(entry).semantics, kSemProperty, target->Index);
            inventory.Changed();
        }
        NpcMoveEntry(agent.InventoryList, agent.Inventory, *inventory, entry, target->InventoryList,
                     target->Inventory);
        return 1;
    }
    case 33: {
        int32_t type = -1;
        NpcObjectClass(Argument(1), &type);
        int32_t left = Int(2);
        CNpcInventoryHold inventory(agent);
        // Last entry first: a whole entry taken away leaves the earlier ones
        // where they are.
        for (int32_t entry = inventory ? inventory->EntryCount() - 1 : -1; entry >= 0 && left > 0; --entry) {
            const TInventoryItem& item = inventory->Item(entry);
            // Entries whose counter is -1 are passed over and do not count toward the amount.
            if (item.objectType != type || item.counter == -1)
                continue;
            const int32_t taken = std::min(left, item.GetAmount());
            NpcSendRemoval(agent, *inventory, entry, taken);
            left -= taken;
        }
        // With too few items the answer is 0, but the removals found so far have already been
        // posted.
        if (left > 0) {
            Warning("Trying to remove object type %d from npc %s's inventory but can't find it", type,
                    agent.m_name.c_str());
            return 0;
        }
        return 1;
    }
    case 65: {
        const int32_t story = ZandreHandleIndex(uint32_t(Argument(1).value));
        CNpcInventoryHold inventory(agent);
        const int32_t entry = inventory && Argument(1).type == kZanObject ? inventory->FindStoryItem(story) : -1;
        if (entry < 0) {
            Warning("Npc drop object doesn't find zandre object %d", story);
            return 0;
        }
        const TInventoryItem& item = inventory->Item(entry);
        // The record takes over the item's type and semantics, so what lies on the ground keeps
        // its properties, among them its link to the story.
        TObjectRecord record{};
        record.x = agent.TrueX();
        record.y = agent.TrueY();
        record.z = agent.Height;
        record.parent = item.objectType;
        record.semantics = item.semantics;
        // The character's position is only the starting point; the search may shift all three
        // coordinates to where the object fits.
        if (g_ObjectManager)
            g_ObjectManager->FindPlaceForObject(&record.x, &record.y, &record.z, record.parent);
        if (g_MessageManager)
            g_MessageManager->Post(MSG_CREATE_OBJECT, uint16_t(sizeof record), g_MessageManager->m_clientNumber, 1,
                                   kMessageRequest | kMessageCarried, &record);
        // The creation is posted before the removal, and the item's values were copied into the
        // record beforehand.
        NpcSendRemoval(agent, *inventory, entry, -1);
        return 1;
    }
    case 41: {
        const int32_t story = ZandreHandleIndex(uint32_t(Argument(1).value));
        int32_t x = 0, y = 0, slot = 0;
        CObjectInstance* live = nullptr;
        if (Argument(1).type != kZanObject || !g_ObjectManager ||
            !g_ObjectManager->FindStoryObject(story, &x, &y, &slot, &live)) {
            Warning("Story-Npc call 41: story object %d not found", story);
            return 0;
        }
        // As with containers, an object that is not live gets an instance just for this call,
        // which is deleted after the take message has been handed over.
        CObjectInstance* instance = live ? live : g_ObjectManager->GetObjectAt(x, y, slot);
        if (!instance) {
            Warning("Story-Npc call 41: story object %d not found", story);
            return 0;
        }
        if (g_MessageManager)
            g_MessageManager->TakeObject(instance, agent.Index, 0);
        if (!live)
            g_ObjectManager->DeleteInstance(instance);
        return 1;
    }
    case 62:
    case 63:
    case 85: {
        // Argument 1 is the container in all three calls: 62 puts one story item into it, 63 puts
        // in everything, and 85 empties it into the character's inventory.
        const int32_t container = NpcContainerInventory(Argument(1));
        if (container < 0)
            return 0;
        if (number == 85) {
            TInventory* source = g_InventoryManagers[kContainerList]
                                     ? g_InventoryManagers[kContainerList]->GetInventory(container)
                                     : nullptr;
            if (!source || agent.Inventory < 0 || agent.InventoryList < 0) {
                // The source was opened by hand and not through the holder, so a refusal has to
                // release it as well.
                if (source)
                    ReleaseInventory(source, false);
                return 0;
            }
            // Last first: the message layer removes entries as they arrive.
            for (int32_t entry = source->EntryCount() - 1; entry >= 0; --entry)
                NpcMoveEntry(kContainerList, container, *source, entry, agent.InventoryList, agent.Inventory);
            ReleaseInventory(source, false);
            return 1;
        }
        CNpcInventoryHold inventory(agent);
        if (!inventory)
            return 0;
        if (number == 62) {
            const int32_t story = ZandreHandleIndex(uint32_t(Argument(2).value));
            const int32_t entry = Argument(2).type == kZanObject ? inventory->FindStoryItem(story) : -1;
            if (entry < 0) {
                Warning("Story-Npc call 62: zandre object %d is not in %s's inventory", story, agent.m_name.c_str());
                return 0;
            }
            NpcMoveEntry(agent.InventoryList, agent.Inventory, *inventory, entry, kContainerList,
                         container);
            return 1;
        }
        // Last entry first here too, so that entries removed on the way leave the numbers of the
        // remaining ones valid.
        for (int32_t entry = inventory->EntryCount() - 1; entry >= 0; --entry)
            NpcMoveEntry(agent.InventoryList, agent.Inventory, *inventory, entry, kContainerList,
                         container);
        return 1;
    }
    case 66: {
        int32_t type = -1;
        const CParentObject* parent = NpcObjectClass(Argument(2), &type);
        CNpcInventoryHold inventory(agent);
        const int32_t story = ZandreHandleIndex(uint32_t(Argument(1).value));
        const int32_t entry = inventory && Argument(1).type == kZanObject ? inventory->FindStoryItem(story) : -1;
        if (entry < 0 || !parent) {
            Warning("Replace zandre object in npc doesn't find zandre object %d", story);
            return 0;
        }
        // Only the transforms value is taken from the class in argument 2. The entry keeps its
        // object type, its place and its other semantics, so the story still finds it under the
        // same handle.
        SetObjectSemantic(inventory->Item(entry).semantics, kSemTransforms,
                          GetObjectSemantic(parent->defaults, kSemTransforms));
        inventory.Changed();
        return 1;
    }
    default: return -1;
    }
}

bool CKELTARONZandreNpcFunction::Call(uint32_t id)
{
    const int32_t number = ZandreNumber(id);
    const int32_t index = ZandreHandleIndex(uint32_t(Argument(0).value));
    // The index is checked against the manager's count before the lookup, and gets its own warning
    // apart from a handle that is no character.
    if (!g_AgentManager || index >= g_AgentManager->Count()) {
        Warning("Story-Npc call out of range (%d)", index);
        return false;
    }
    CAgent* agent = Argument(0).type == kZanNpc ? g_AgentManager->GetAgent(index) : nullptr;
    if (!agent) {
        Warning("Can't get npc in story (%d,%d)", Argument(0).type, index);
        return false;
    }
    // Tested after the character has been resolved, so even a query number fails for a bad handle.
    if (IsNpcQueryNumber(number))
        return true;
    // The first answer of 0 or more ends the search. No handler may return 0 for a number that it
    // does not know, since that would keep the later ones from being asked.
    for (auto call : {&CKELTARONZandreNpcFunction::FlagCall, &CKELTARONZandreNpcFunction::StateCall,
                      &CKELTARONZandreNpcFunction::PlaceCall, &CKELTARONZandreNpcFunction::PartyCall,
                      &CKELTARONZandreNpcFunction::WorldCall, &CKELTARONZandreNpcFunction::InventoryCall}) {
        const int32_t answer = (this->*call)(*agent, number);
        if (answer >= 0)
            return answer != 0;
    }
    DebugPrint("Zandre call 4:%d is not handled", number);
    return false;
}

bool CKELTARONZandreNpcFunction::Query(uint32_t id)
{
    const int32_t index = ZandreHandleIndex(uint32_t(Argument(0).value));
    CAgent* agent = Argument(0).type == kZanNpc && g_AgentManager ? g_AgentManager->GetAgent(index) : nullptr;
    // Unlike Call, this refuses a bad handle without a warning.
    if (!agent)
        return false;
    const CStatistics* stats = agent->m_statistics.get();
    switch (ZandreNumber(id)) {
    case 17:
        WriteNpcInt(Result(1), agent->TrueX());
        WriteNpcInt(Result(2), agent->TrueY());
        return true;
    case 20: WriteNpcInt(Result(1), (agent->StateFlags & SF_FightMode) ? 1 : 0); return true;
    case 21:
        // Without a dialog the query fails and leaves the result node as it was.
        if (agent->CurrentDialog < 0)
            return false;
        if (TZanArgument* node = Result(1))
            *node = TZanArgument::Handle(kZanDialog, agent->CurrentDialog);
        return true;
    case 22:
        // The story keeps a copy; the name stays the agent's.
        if (TZanArgument* node = Result(1))
            *node = TZanArgument::String(agent->m_name);
        return true;
    case 26: {
        const CAlignment* alignment = NpcAlignment(*agent);
        // Every character of the game data has an alignment.
        if (!alignment)
            FatalError("Querying alignment from npc %s but he hasn't got one !!!", agent->m_name.c_str());
        if (TZanArgument* node = Result(1))
            *node = TZanArgument::String(alignment->Name);
        return true;
    }
    case 58: {
        const CAgent* other = OtherAgent(1);
        const CAlignment* own = NpcAlignment(*agent);
        // All three are needed before the relation can be read, and result 2 is left alone when
        // one is missing. The relation runs from the agent to the other, the same direction in
        // which call 60 sets it.
        if (!other || !own || !NpcAlignment(*other))
            return false;
        WriteNpcInt(Result(2), g_AlignmentManager->GetRelation(own, NpcAlignment(*other)));
        return true;
    }
    case 37:
        for (int32_t i : {1, 2})
            if (TZanArgument* node = Result(i))
                *node = TZanArgument::Float(1.0f);
        return true;
    case 77:
        // A character without statistics reports level 0.
        WriteNpcInt(Result(1), stats ? stats->Level : 0);
        return true;
    case 51: {
        const TZanArgument& other = Argument(1);
        const bool decodes = other.type == kZanNpc && g_AgentManager &&
                             g_AgentManager->GetAgent(ZandreHandleIndex(uint32_t(other.value)));
        // Argument 1 only has to name an existing character; the value written is that of the
        // agent in argument 0. Otherwise the result is 0 and the query still succeeds.
        WriteNpcInt(Result(2), decodes ? agent->GetInventoryValue() : 0);
        return true;
    }
    case 52: {
        const CAgentClass* cls = agent->GetClass();
        // One of the three actions is enough, so a pure caster or shooter counts as a fighter too.
        // An agent without a class gives 0.
        const bool fights = cls && (cls->HasAction(kNpcFightAction) || cls->HasAction(kNpcMagicAction) ||
                                    cls->HasAction(kNpcShootAction));
        WriteNpcInt(Result(1), fights ? 1 : 0);
        return true;
    }
    case 53: {
        const CAgentClass* cls = agent->GetClass();
        WriteNpcInt(Result(1), cls && cls->HasAction(kNpcDieAction) ? 1 : 0);
        return true;
    }
    case 80: WriteNpcInt(Result(1), AgentStoryValue(agent->Index)); return true;
    case 47: {
        // The usable items the equipment update placed at the inventory
        // positions 0, 2, 3, 4 and 7.
        static constexpr int32_t kPositions[] = {0, 2, 3, 4, 7};
        int32_t mask = 0;
        // The bit is the place in the table and not the inventory position: items at positions 0
        // and 3 set bits 0 and 2, which makes 5.
        for (int32_t bit = 0; bit < 5; ++bit)
            if (agent->m_equipment[kPositions[bit]])
                mask |= 1 << bit;
        WriteNpcInt(Result(1), mask);
        return true;
    }
    case 34:
    case 35: {
        CNpcInventoryHold inventory(*agent);
        const int32_t index = ZandreHandleIndex(uint32_t(Argument(1).value));
        int32_t count = 0;
        // Query 34 counts the items of a class, while 35 says with 1 or 0 whether a certain story
        // object is carried. A wrong argument type or a missing inventory gives 0, and the query
        // still answers true.
        if (ZandreNumber(id) == 34 && Argument(1).type == kZanObjectClass && inventory)
            count = inventory->CountItemsOfType(index);
        else if (ZandreNumber(id) == 35 && Argument(1).type == kZanObject && inventory)
            count = inventory->FindStoryItem(index) >= 0 ? 1 : 0;
        WriteNpcInt(Result(2), count);
        return true;
    }
    default:
        DebugPrint("Zandre query 4:%d is not handled", ZandreNumber(id));
        return false;
    }
}
