/*
 * Carries out the story's calls and queries on story objects, regions and object classes. An
 * object call first turns argument 0 into a scoped wrapper that holds the object's place, an
 * instance and a copy of its semantics; a case then changes the copy and writes it back by place,
 * or hands the place to the world, message or spell code. Region calls turn argument 0 into a
 * checked index before they touch the region set or the managers. Queries put their answers into
 * the argument nodes themselves. False means the request was refused, and a number without a case
 * changes nothing.
 */
#include "story/ZandreObjectFunction.h"

#include "agents/AgentManager.h"
#include "agents/EggManager.h"
#include "core/Error.h"
#include "core/MessageManager.h"
#include "core/SpellRequest.h"
#include "objects/ItemLinkManager.h"
#include "objects/ObjectManager.h"
#include "rules/PartyManager.h"
#include "story/ZandreGameHooks.h"
#include "world/MapManager.h"
#include "world/ParentObject.h"
#include "world/RegionSet.h"
#include "world/World.h"

namespace {

constexpr int32_t kObjectCastSpell = 1;
constexpr int32_t kObjectCurseSpell = 58;
constexpr int32_t kObjectCastLevel = 99;

// The story object of a call: its place, its instance (made for the call
// when it is not live, and deleted again when the call ends) and a copy of
// its semantics to change and write back.
class CZanStoryObject {
public:
    // Each early return leaves `instance` null, so Found() is the one test a caller needs. `quiet`
    // holds back the messages, not the failure.
    CZanStoryObject(const TZanArgument& subject, bool quiet)
    {
        if (!g_ObjectManager || subject.type != kZanObject) {
            if (!quiet)
                Warning("CKELTARONZandreObjectFunction: story object expected, got a node of type %d", subject.type);
            return;
        }
        number = ZandreHandleIndex(uint32_t(subject.value));
        CObjectInstance* live = nullptr;
        if (!g_ObjectManager->FindStoryObject(number, &x, &y, &slot, &live)) {
            if (!quiet)
                Warning("CKELTARONZandreObjectFunction: Don't find %d X=%d Y=%d Ti=%d as zandre object", number, x, y,
                        slot);
            return;
        }
        if (live) {
            // This runs before the semantics are copied below, so the copy includes whatever it
            // changes in the live instance.
            g_ObjectManager->ReadExternalInfo(live);
            instance = live;
        } else {
            instance = g_ObjectManager->GetObjectAt(x, y, slot);
            temporary = instance != nullptr;
        }
        if (instance)
            semantics = instance->semantics;
    }
    // Only an instance made for this call is deleted; a live one stays in the world.
    ~CZanStoryObject()
    {
        if (temporary)
            g_ObjectManager->DeleteInstance(instance);
    }
    CZanStoryObject(const CZanStoryObject&) = delete;
    CZanStoryObject& operator=(const CZanStoryObject&) = delete;

    bool Found() const { return instance != nullptr; }
    bool Live() const { return instance && !temporary; }
    // Needs Found(): only then is g_ObjectManager known to be set. Changes to `semantics` stay
    // local to the wrapper until this is called.
    void WriteBack() const { g_ObjectManager->SetObjectSemantics(x, y, slot, semantics); }
    // Adds the semantic with value 0 when it is absent; true when it was.
    bool Add(int bit)
    {
        if (HasSemantic(semantics, bit))
            return false;
        SetObjectSemantic(semantics, bit, 0);
        return true;
    }
    bool Remove(int bit)
    {
        if (!HasSemantic(semantics, bit))
            return false;
        RemoveObjectSemantic(semantics, bit);
        return true;
    }

    int32_t number = -1;
    int32_t x = 0;
    int32_t y = 0;
    int32_t slot = 0;
    CObjectInstance* instance = nullptr;
    bool temporary = false;
    ObjectSemantics semantics{};
};

// Accepts 0 to kSemanticCount - 1. Calls 20 and 21 take the number straight from the story, so
// they ask here first.
bool ZanValidSemantic(int32_t bit)
{
    if (bit >= 0 && bit < kSemanticCount)
        return true;
    Warning("CKELTARONZandreObjectFunction: semantic %d does not exist", bit);
    return false;
}

// The object class of an argument; null (and the message) when it names none.
const CParentObject* ZanObjectClass(const TZanArgument& argument, const char* caller)
{
    const int32_t index = ZandreHandleIndex(uint32_t(argument.value));
    if (argument.type == kZanObjectClass && g_ObjectManager && index < g_ObjectManager->ParentCount())
        return &g_ObjectManager->Parent(index);
    Warning("%s: object class %d not found", caller, argument.type == kZanObjectClass ? index : -1);
    return nullptr;
}

// The agent of an argument; null (and the message) when it names none.
CAgent* ZanObjectAgent(const TZanArgument& argument)
{
    const int32_t index = ZandreHandleIndex(uint32_t(argument.value));
    CAgent* agent = argument.type == kZanNpc && g_AgentManager ? g_AgentManager->GetAgent(index) : nullptr;
    if (!agent)
        Warning("CKELTARONZandreObjectFunction: no character %d", argument.type == kZanNpc ? index : -1);
    return agent;
}

int32_t ZanCurrentMap()
{
    return g_MapManager.GetCurrentMap();
}

// Starts at once; `value` is the first per-type word.
void ZanCastFromObject(int32_t type, int32_t level, int32_t source, int32_t target, int32_t targetFlag, int32_t value)
{
    // Without the hook the cast is dropped in silence, and the story's call still answers true.
    if (!g_SpellEngineHooks.castRequest)
        return;
    TSpellRequest request;
    request.type = type;
    request.level = level;
    request.sourceId = source;
    request.targetId = target;
    // The source is always an object; the caller's flag says what `target` indexes: an object in
    // call 5, an agent in call 19.
    request.flags = kSpellSourceObject | targetFlag;
    request.size = kSpellRequestMinBytes + 8;
    request.parameters[0] = value;
    request.startDelay = 0;
    g_SpellEngineHooks.castRequest(request);
}

void ZanObjectResult(TZanArgument* node, int32_t value)
{
    if (!node)
        return;
    node->type = kZanInt;
    node->value = value;
    // The node may have held a string before; its text must not stay beside the integer.
    node->text.clear();
}

} // namespace

bool CKELTARONZandreObjectFunction::Call(uint32_t id)
{
    CZanStoryObject object(Argument(0), false);
    if (!object.Found())
        return false;
    switch (ZandreNumber(id)) {
    case 1:
        if (object.Remove(kSemLocked))
            object.WriteBack();
        return true;
    case 2: {
        // An object that is already locked is left as it is, even if it lacks kSemClosed.
        if (HasSemantic(object.semantics, kSemLocked))
            return true;
        object.Add(kSemLocked);
        object.Add(kSemClosed);
        object.WriteBack();
        return true;
    }
    case 3:
        // The semantic is written back before the use is requested, since the request carries only
        // the place and not this copy.
        if (object.Add(kSemWithUse))
            object.WriteBack();
        if (g_MessageManager)
            g_MessageManager->RequestUseObject(-1, object.x, object.y, object.slot, 0);
        return true;
    case 4:
        if (g_World)
            g_World->ApplyObjectUse(&object.x, &object.y, &object.slot);
        return true;
    case 5: {
        // The cast names both ends by instance index, so temporary instances will not do. A source
        // that is not live ends the call with true and no cast, while such a target refuses it.
        if (!object.Live())
            return true;
        CZanStoryObject target(Argument(1), false);
        if (!target.Live())
            return false;
        ZanCastFromObject(kObjectCastSpell, kObjectCastLevel, object.instance->index, target.instance->index,
                       kSpellTargetObject, 1);
        return true;
    }
    case 6: {
        // The message layer's object move takes a target height and an
        // acceleration; a movement named by text maps onto neither.
        const TZanArgument& name = Argument(1);
        ZandreStoryLog("Zandre call 5:6 (move \"%s\", %d): the game has no movement by name",
                       name.type == kZanString ? name.text.c_str() : "", Int(2));
        return false;
    }
    case 7: {
        // The first removal is kept in `moved` and the second stands before the ||, so both run.
        // With the operands swapped, a removed kSemMove would short-circuit and leave kSemWithUse
        // in place.
        const bool moved = object.Remove(kSemMove);
        if (object.Remove(kSemWithUse) || moved)
            object.WriteBack();
        return true;
    }
    case 8: {
        // Argument 1 works as a visible flag: 1 removes kSemInvisible, 0 adds it, and a missing
        // argument reads as 0 and so hides the object.
        const bool changed = Int(1) != 0 ? object.Remove(kSemInvisible) : object.Add(kSemInvisible);
        if (changed)
            object.WriteBack();
        return true;
    }
    case 10: {
        const bool unlocked = object.Remove(kSemLocked);
        if (object.Remove(kSemClosed) || unlocked)
            object.WriteBack();
        return true;
    }
    case 11:
        if (object.Add(kSemClosed))
            object.WriteBack();
        return true;
    case 14: {
        const CAgent* owner = ZanObjectAgent(Argument(1));
        if (!owner)
            return false;
        SetObjectSemantic(object.semantics, kSemProperty, owner->Index);
        object.WriteBack();
        return true;
    }
    case 15: {
        const CParentObject* parent = ZanObjectClass(Argument(1), "CKELTARONZandreObjectFunction");
        if (!parent)
            return false;
        // The object takes the class's default value of kSemTransforms and is then used at once.
        // The write must come first, because UseObject gets the place and not the changed copy.
        SetObjectSemantic(object.semantics, kSemTransforms, GetObjectSemantic(parent->defaults, kSemTransforms));
        SetObjectSemantic(object.semantics, kSemWithUse, 0);
        object.WriteBack();
        if (g_World)
            g_World->UseObject(-1, object.x, object.y, object.slot, nullptr);
        return true;
    }
    case 18: {
        const char* name = Argument(1).type == kZanString ? Argument(1).text.c_str() : "";
        const int32_t link = g_ItemLinkManager.FindLink(name);
        // A name of the story that the item links lack: the call is refused.
        if (link < 0) {
            Warning("Item %s is undefined in itemlink.dat", name);
            return false;
        }
        SetObjectSemantic(object.semantics, kSemItemClass, link);
        object.WriteBack();
        return true;
    }
    case 19: {
        const CAgent* target = ZanObjectAgent(Argument(1));
        if (!target)
            return false;
        // Only a live object can be the source. Otherwise nothing is cast, yet the call counts as
        // done. The story gives the level in argument 2.
        if (object.Live())
            ZanCastFromObject(kObjectCurseSpell, Int(2), object.instance->index, target->Index, kSpellTargetAgent, 0);
        return true;
    }
    case 20:
        if (!ZanValidSemantic(Int(1)))
            return false;
        SetObjectSemantic(object.semantics, Int(1), Int(2));
        object.WriteBack();
        return true;
    case 21:
        if (!ZanValidSemantic(Int(1)))
            return false;
        // Unlike Add(), this also resets a semantic that is present: one holding 7 becomes 0 when
        // argument 2 is nonzero, and is removed when it is 0.
        if (Int(2) != 0)
            SetObjectSemantic(object.semantics, Int(1), 0);
        else
            RemoveObjectSemantic(object.semantics, Int(1));
        object.WriteBack();
        return true;
    default:
        return true;
    }
}

bool CKELTARONZandreObjectFunction::Query(uint32_t id)
{
    // Quiet: a query on an object that cannot be found just answers false, without a message.
    CZanStoryObject object(Argument(0), true);
    if (!object.Found())
        return false;
    switch (ZandreNumber(id)) {
    case 9: {
        const CRegionSet* regions = g_RegionSets[kRegionStory];
        const int32_t region = ZandreHandleIndex(uint32_t(Argument(1).value));
        // A missing region set or an argument that is no region gives the answer 0; the query
        // itself does not fail.
        const bool inside = regions && Argument(1).type == kZanRegion &&
                            regions->Contains(region, object.x, object.y, ZanCurrentMap()) != 0;
        ZanObjectResult(Result(2), inside ? 1 : 0);
        return true;
    }
    case 12:
        // An absent semantic fails the query and leaves the node untouched, so the story can tell
        // it from one whose value is 0.
        if (Int(1) < 0 || Int(1) >= kSemanticCount || !HasSemantic(object.semantics, Int(1)))
            return false;
        ZanObjectResult(Result(2), GetObjectSemantic(object.semantics, Int(1)));
        return true;
    case 13: {
        // kSemProperty decides when present, even if it holds a negative value, which then fails
        // the query. Only without it does the first party member's agent count as the owner.
        int32_t owner = -1;
        if (HasSemantic(object.semantics, kSemProperty))
            owner = GetObjectSemantic(object.semantics, kSemProperty);
        else if (g_PartyManager && g_PartyManager->MemberCount() > 0)
            owner = g_PartyManager->GetMemberAgent(0);
        if (owner < 0)
            return false;
        if (TZanArgument* node = Result(1))
            *node = TZanArgument::Handle(kZanNpc, owner);
        return true;
    }
    case 17: {
        // The answer is the place moved by the class's anchor: x 100 with anchorX 12 gives 112. A
        // parent outside the class table leaves the offset at 0.
        int32_t dx = 0;
        int32_t dy = 0;
        const int32_t parent = object.instance->parent;
        if (parent >= 0 && parent < g_ObjectManager->ParentCount()) {
            dx = g_ObjectManager->Parent(parent).anchorX;
            dy = g_ObjectManager->Parent(parent).anchorY;
        }
        ZanObjectResult(Result(1), object.x + dx);
        ZanObjectResult(Result(2), object.y + dy);
        ZanObjectResult(Result(3), ZanCurrentMap());
        return true;
    }
    default:
        return true;
    }
}

namespace {

// The region of argument 0; -1 (and the message) when it names none.
int32_t ZanRegionIndex(const TZanArgument& subject)
{
    const CRegionSet* regions = g_RegionSets[kRegionStory];
    const int32_t index = ZandreHandleIndex(uint32_t(subject.value));
    if (subject.type == kZanRegion && regions && index < regions->Count())
        return index;
    Warning("CKELTARONZandreRegionFunction: no story region %d", subject.type == kZanRegion ? index : -1);
    return -1;
}

} // namespace

bool CKELTARONZandreRegionFunction::Call(uint32_t id)
{
    const int32_t region = ZanRegionIndex(Argument(0));
    if (region < 0)
        return false;
    switch (ZandreNumber(id)) {
    case 1:
        // The flag is inverted: 0 or a missing argument enables the eggs, anything else disables
        // them.
        if (g_EggManager)
            g_EggManager->EnableEggsInRegion(Int(1) == 0, region);
        return true;
    case 2:
        if (g_EggManager)
            g_EggManager->SpawnEggsInRegion(region);
        return true;
    case 3:
        if (g_AgentManager)
            g_AgentManager->KillAgentsInRegion(region);
        return true;
    case 5: {
        CRegionSet& regions = *g_RegionSets[kRegionStory];
        if (Int(1) != 0 && !regions.IsMarked(region))
            regions.Mark(region);
        else if (Int(1) == 0 && regions.IsMarked(region))
            regions.Unmark(region);
        // Runs after the marks are changed, so the check sees the new state, and also when nothing
        // changed. The cast gives null for a missing agent or one that is no party member.
        CAgent* first = g_AgentManager ? g_AgentManager->GetAgent(0) : nullptr;
        if (auto* member = dynamic_cast<CPartyMember*>(first))
            member->CheckMarkedRegions();
        return true;
    }
    default:
        return true;
    }
}

bool CKELTARONZandreRegionFunction::Query(uint32_t id)
{
    if (ZandreNumber(id) != 4)
        return true;
    const int32_t region = ZanRegionIndex(Argument(0));
    if (region < 0)
        return false;
    // Arguments 1 to 3 are x, y and the map; unlike object query 9, the story names the map
    // itself.
    const bool inside = g_RegionSets[kRegionStory]->Contains(region, Int(1), Int(2), Int(3)) != 0;
    ZanObjectResult(Result(4), inside ? 1 : 0);
    return true;
}

bool CKELTARONZandreModule10Function::Query(uint32_t id)
{
    if (ZandreNumber(id) != 1)
        return true;
    const CParentObject* parent = ZanObjectClass(Argument(0), "CKELTARONZandreModule10Function");
    // A bad semantic number is refused without a message; a bad class was already reported by
    // ZanObjectClass().
    if (!parent || Int(1) < 0 || Int(1) >= kSemanticCount)
        return false;
    ZanObjectResult(Result(2), GetObjectSemantic(parent->defaults, Int(1)));
    return true;
}
