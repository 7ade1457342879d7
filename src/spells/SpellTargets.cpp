// The source and target records of a spell instance: made from the request's
// kind bits and brought up to date from the world.
#include "agents/Agent.h"
#include "agents/AgentClass.h"
#include "agents/AgentManager.h"
#include "agents/AgentSight.h"
#include "agents/AlignmentManager.h"
#include "agents/Visualizer.h"
#include "core/Error.h"
#include "core/RandomTable.h"
#include "graphics/DrawCommands.h"
#include "graphics/ImageManager.h"
#include "objects/ObjectManager.h"
#include "spellfx/MagicVisualManager.h"
#include "spells/MagicSemantic.h"
#include "world/MapManager.h"
#include "world/ObjectInstance.h"
#include "world/World.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <span>

namespace {

// Object id 5 gets key 1005 and agent id 5 gets key 6, so the two ranges stay apart as long as
// agent ids are below 999.
constexpr int32_t kObjectKeyBase = 1000;
// The most records one builder adds: its count comes from the tables.
constexpr int32_t kMaxBuiltTargets = 256;
constexpr int32_t kSourceCopyPhases[4] = {20, 20, 200, 20};

struct TRecordKind {
    int32_t flag;
    int32_t code;
    int32_t kind;
};

// Row order decides when several flags are set: object and agent together (0x3) make an object
// record. The None row counts as a match too.
constexpr TRecordKind kSourceKinds[] = {
    {kSpellSourceObject, kTargetCodeObject, kTargetKindObject},
    {kSpellSourceAgent, kTargetCodeNpc, kTargetKindNpc},
    {kSpellSourcePosition, kTargetCodePosition, kTargetKindPosition},
    {0x80, kTargetCodeSpecial, kTargetKindSpecial},
    {kSpellSourceNone, 0, kTargetKindNone},
};

constexpr TRecordKind kTargetKinds[] = {
    {kSpellTargetObject, kTargetCodeObject, kTargetKindObject},
    {kSpellTargetAgent, kTargetCodeNpc, kTargetKindNpc},
    {kSpellTargetPoint, kTargetCodePosition, kTargetKindPosition},
    {kSpellTargetMouse, kTargetCodeMouse, kTargetKindMouse},
    {kSpellTargetNone, 0, kTargetKindNone},
};

// A record of the first kind whose flag is set; `id` and the position and
// map words (x, y, z, map) come from the request's side.
bool MakeRecord(CSpellTarget& record, std::span<const TRecordKind> kinds, int32_t flags, int32_t id,
                const int32_t* place)
{
    // The reset drops whatever an earlier use left in the record. Only the object and position
    // cases read `place`, so it may be null for an agent.
    record = CSpellTarget{};
    record.id = id;
    for (const TRecordKind& k : kinds) {
        if (!(flags & k.flag))
            continue;
        record.code = k.code;
        record.kind = k.kind;
        switch (k.kind) {
        case kTargetKindObject:
            record.key[0] = id + kObjectKeyBase;
            record.key[1] = record.key[2] = -1;
            record.map = place[3];
            break;
        case kTargetKindNpc:
            record.key[0] = id + 1;
            record.key[1] = record.key[2] = -1;
            break;
        case kTargetKindPosition:
            record.key[0] = record.x = place[0];
            record.key[1] = record.y = place[1];
            record.key[2] = record.z = place[2];
            record.map = place[3];
            break;
        case kTargetKindSpecial:
            record.key[2] = id;
            break;
        default:
            break;
        }
        return true;
    }
    // No known flag: the record keeps its id, with default code and kind. FillInTarget warns about
    // this, FillInSource does not.
    return false;
}

// Clears the image numbers together with the pointer, so a later ImageOf on them gives null
// instead of an old picture.
void NoPicture(CSpellTarget& record)
{
    record.picture = nullptr;
    record.imageIndex = -1;
    record.imageList = -1;
}

TImageRecord* ImageOf(int32_t image, int32_t list)
{
    if (!g_ImageManager || image < 0 || list < 0)
        return nullptr;
    return g_ImageManager->GetImage(image, list);
}

// A record of the agent, brought up to date.
CSpellTarget NpcRecord(int32_t agent)
{
    CSpellTarget record;
    MakeRecord(record, kTargetKinds, kSpellTargetAgent, agent, nullptr);
    // The result is ignored: an agent that is gone or unseen still yields a record, just without a
    // picture.
    CMagicSemantic::RefreshTarget(record);
    return record;
}

CVisualizer* VisualizerOf(CAgent* agent)
{
    // The promotion test has to come first, as the cast to CNpc relies on it. The agent keeps
    // ownership of the visualizer.
    return agent && agent->IsPromoted() ? static_cast<CNpc*>(agent)->m_visualizer.get() : nullptr;
}

// Gives -1 only when no agent is found. An agent without a visualizer gives 0 and a null picture,
// which RefreshTarget then turns into -1.
int32_t RefreshNpc(CSpellTarget& record)
{
    CAgent* agent = g_AgentManager ? g_AgentManager->GetAgent(record.id) : nullptr;
    if (!agent) {
        NoPicture(record);
        return -1;
    }
    record.map = agent->CurrentMap;
    // z is worked out first because x uses it. With Y + My = 65036 and X + Mx = 2000, z is 2 * 500
    // = 1000 and x is 2000 - 500 = 1500.
    record.z = 2 * (65536 - (agent->Y + agent->My));
    record.x = agent->X + agent->Mx - record.z / 2;
    record.y = agent->Height;
    CVisualizer* visualizer = VisualizerOf(agent);
    if (!visualizer) {
        record.picture = nullptr;
        return 0;
    }
    if (const CAgentClass* agentClass = agent->GetClass()) {
        record.red = float(agentClass->magicColour[0]) / 255.0f;
        record.green = float(agentClass->magicColour[1]) / 255.0f;
        record.blue = float(agentClass->magicColour[2]) / 255.0f;
    }
    visualizer->GetScreenBox(&record.projX, &record.projY, &record.projZ);
    record.imageIndex = visualizer->image;
    record.imageList = visualizer->imageList;
    const TImageRecord* image = visualizer->imageData;
    // An agent the party does not see shows no spell on it.
    record.picture = image && visualizer->seen ? image->Sprite() : nullptr;
    record.height = image ? image->height : 0;
    record.hotX = image ? image->box[0] : kTargetNoHotSpot;
    record.hotY = image ? image->box[1] : kTargetNoHotSpot;
    // The bit is cleared as well as set, since the same record may be refreshed again after the
    // agent has turned.
    if (visualizer->facing >= 8)
        record.kind |= kTargetKindMirrored;
    else
        record.kind &= ~kTargetKindMirrored;
    return 0;
}

int32_t RefreshObject(CSpellTarget& record)
{
    CObjectInstance* object = g_ObjectManager && record.id >= 0 && record.id < g_ObjectManager->InstanceCount()
                                  ? g_ObjectManager->Instance(record.id)
                                  : nullptr;
    if (!object) {
        NoPicture(record);
        return -1;
    }
    // The view origin has to be added before MapToWorld converts the three values in place. The
    // record's map is not set here: it stays as the request gave it, and RefreshTarget compares
    // that one with the current map.
    int32_t x = object->x + (g_World ? g_World->ViewOriginX() : 0);
    int32_t y = object->y + (g_World ? g_World->ViewOriginY() : 0);
    int32_t z = object->height;
    MapToWorld(x, y, z);
    record.x = record.projX = x;
    record.y = record.projY = y;
    record.z = record.projZ = z;
    record.imageIndex = object->parent;
    record.imageList = 0;
    const TImageRecord* image = object->imageBlock >= 0 ? ImageOf(object->imageBlock, 0) : nullptr;
    record.picture = image ? image->Sprite() : nullptr;
    record.height = image ? image->height : 0;
    record.hotX = image ? image->box[0] : kTargetNoHotSpot;
    record.hotY = image ? image->box[1] : kTargetNoHotSpot;
    if (!record.picture)
        NoPicture(record);
    return 0;
}

// Keeps the point as it is and renews its projected copy and picture. If agent 0 is absent or has
// no visualizer there is no picture, so RefreshTarget reports -1.
void RefreshPosition(CSpellTarget& record)
{
    record.projX = record.x;
    record.projY = record.y;
    record.projZ = record.z;
    record.hotX = record.hotY = 0;
    // The picture of agent 0, as every position record has it.
    CAgent* first = g_AgentManager ? g_AgentManager->GetAgent(0) : nullptr;
    const CVisualizer* visualizer = VisualizerOf(first);
    if (!visualizer) {
        NoPicture(record);
        return;
    }
    record.imageIndex = visualizer->image;
    record.imageList = visualizer->imageList;
    record.picture = visualizer->imageData ? visualizer->imageData->Sprite() : nullptr;
}

// The map is set to the current one, so only a missing picture can make RefreshTarget fail here.
// Without a mouse point the position becomes 0, 0, 0 instead of keeping the old one.
void RefreshMouse(CSpellTarget& record)
{
    record.map = g_MapManager.GetCurrentMap();
    int32_t x = 0, y = 0, z = 0;
    const TSpellEngineShellHooks& hooks = g_SpellEngineShellHooks;
    if (hooks.mousePoint && hooks.mousePoint(&x, &y))
        MapToWorld(x, y, z);
    record.x = record.projX = x;
    record.y = record.projY = y;
    record.z = record.projZ = z;
    int32_t image = -1, list = -1;
    if (hooks.cursorPicture && hooks.cursorPicture(&image, &list, &record.hotX, &record.hotY)) {
        const TImageRecord* picture = ImageOf(image, list);
        record.imageIndex = image;
        record.imageList = list;
        record.picture = picture ? picture->Sprite() : nullptr;
    } else {
        NoPicture(record);
    }
}

} // namespace

void CMagicSemantic::FillInSource(CSpellInstance& instance)
{
    CSpellRequest& r = instance.request;
    MakeRecord(instance.source, kSourceKinds, r.Flags(), r.SourceId(), r.Source());
    RefreshTarget(instance.source);
}

void CMagicSemantic::FillInTarget(CSpellInstance& instance)
{
    CSpellRequest& r = instance.request;
    // Earlier targets are dropped, leaving exactly one. That record stays even if no kind matched,
    // so targets[0] exists for the code that follows.
    instance.targets.assign(1, CSpellTarget{});
    if (!MakeRecord(instance.targets[0], kTargetKinds, r.Flags(), r.TargetId(), r.Target()))
        Warning("Target type not implemented in CMS:FillInTarget()");
    RefreshTarget(instance.targets[0]);
}

// Brings a record up to date by its kind and returns its map, or -1 when it has no picture on the
// current map. The kind is tested bit by bit since the mirrored bit may be set beside the main
// one. On -1 the picture and image numbers are cleared, but a position already worked out stays.
int32_t CMagicSemantic::RefreshTarget(CSpellTarget& record)
{
    if (record.kind & kTargetKindNpc) {
        if (RefreshNpc(record) < 0)
            return -1;
    } else if (record.kind & kTargetKindObject) {
        if (RefreshObject(record) < 0)
            return -1;
    } else if (record.kind & kTargetKindPosition) {
        RefreshPosition(record);
    } else if (record.kind & kTargetKindMouse) {
        RefreshMouse(record);
    } else {
        record.picture = nullptr;
    }
    if (!record.picture || record.map != g_MapManager.GetCurrentMap()) {
        NoPicture(record);
        return -1;
    }
    return record.map;
}

// Renews just the picture pointer from the stored image numbers and leaves the position alone. The
// placeholder is recognised by its pointer and kept, and a null picture stays null.
void CMagicSemantic::RefreshPicture(CSpellTarget& record)
{
    if (!record.picture)
        return;
    if (g_MagicVisualManager && record.picture == g_MagicVisualManager->Placeholder())
        return;
    const TImageRecord* image = ImageOf(record.imageIndex, record.imageList);
    record.picture = image ? image->Sprite() : nullptr;
}

// Appends position records on a circle around the first target, or around the source if there is
// none. With count 4, radius 100 and a centre at x = 1000, z = 1000, the points (x, z) are (1100,
// 1000), (1000, 1100), (900, 1000) and (1000, 900). Existing targets stay in front.
void CMagicSemantic::BuildRingTargets(CSpellInstance& instance, int32_t count, int32_t radius)
{
    if (count <= 0)
        return;
    count = std::min(count, kMaxBuiltTargets);
    // A copy: the records pushed below may move the first target.
    const CSpellTarget centre = instance.targets.empty() ? instance.source : instance.targets[0];
    const int32_t cx = centre.x, cy = centre.y, cz = centre.z;
    const float step = 2.0f * std::numbers::pi_v<float> / float(count);
    float angle = 0.0f;
    for (int32_t k = 0; k < count && angle < 2.0f * std::numbers::pi_v<float>; ++k, angle += step) {
        CSpellTarget record;
        record.code = kTargetCodePosition;
        record.kind = kTargetKindPosition;
        record.x = record.key[0] = int32_t(float(cx) + std::cos(angle) * float(radius));
        record.y = record.key[1] = cy;
        record.z = record.key[2] = int32_t(float(cz) + std::sin(angle) * float(radius));
        record.map = centre.map;
        RefreshTarget(record);
        instance.targets.push_back(record);
    }
}

// Keeps the first target and replaces the rest with random points in a square around it. With
// spread 50 and a Rand() of 130, the offset is -50 + 130 % 100 = -20; non-negative draws give
// offsets from -50 to 49.
void CMagicSemantic::BuildScatterTargets(CSpellInstance& instance, int32_t count, int32_t spread)
{
    if (instance.targets.empty() || count <= 0 || spread <= 0)
        return;
    count = std::min(count, kMaxBuiltTargets);
    // Half the int range at most, so 2 * spread cannot overflow.
    spread = std::min(spread, INT32_MAX / 2);
    const CSpellTarget first = instance.targets[0];
    instance.targets.resize(1);
    for (int32_t k = 0; k < count; ++k) {
        CSpellTarget record;
        record.code = kTargetCodePosition;
        record.kind = kTargetKindPosition;
        record.x = record.key[0] = first.x - spread + Rand() % (2 * spread);
        record.y = record.key[1] = first.y;
        record.z = record.key[2] = first.z - spread + Rand() % (2 * spread);
        record.map = first.map;
        RefreshTarget(record);
        instance.targets.push_back(record);
    }
}

void CMagicSemantic::BuildSeenAgentTargets(CSpellInstance& instance)
{
    CAgent* caster = SpellRecordAgent(instance.source);
    if (!caster || !caster->m_sight)
        return;
    // The sight is updated before its list is read. Without a caster or its sight the targets stay
    // unchanged; otherwise the old ones go, even if nothing is seen.
    caster->m_sight->Update();
    instance.targets.clear();
    for (int32_t seen : caster->m_sight->SeenList())
        instance.targets.push_back(NpcRecord(seen));
}

// Fills the list with the requested agent, then hostile seen agents, then the requested one again
// until maxCount is reached. With maxCount 4, requested agent 7 and hostile agents 3 and 9 in
// sight, the targets are 7, 3, 9, 7. If 7 is itself hostile and seen, the middle step adds it too.
// A target id of -1 skips the first and last steps, so the list may be shorter or empty.
void CMagicSemantic::BuildHostileTargets(const CSpellRequest& request, CSpellInstance& instance, int32_t maxCount)
{
    const int32_t most = std::clamp(maxCount, 0, kMaxBuiltTargets);
    const int32_t wanted = request.TargetId();
    instance.targets.clear();
    if (wanted != -1 && most > 0)
        instance.targets.push_back(NpcRecord(wanted));
    const CAgent* caster = SpellRecordAgent(instance.source);
    if (caster && caster->m_sight) {
        for (int32_t seen : caster->m_sight->SeenList()) {
            if (instance.TargetCount() >= most)
                break;
            const CAgent* agent = g_AgentManager ? g_AgentManager->GetAgent(seen) : nullptr;
            if (agent && AlignmentsHostile(caster->m_alignment, agent->m_alignment))
                instance.targets.push_back(NpcRecord(seen));
        }
    }
    while (wanted != -1 && instance.TargetCount() < most)
        instance.targets.push_back(NpcRecord(wanted));
}

void CMagicSemantic::BuildSourceCopyTarget(CSpellInstance& instance)
{
    const CSpellTarget& source = instance.source;
    CSpellTarget copy;
    copy.id = 0;
    copy.code = source.code;
    std::copy(source.key, source.key + 3, copy.key);
    copy.picture = source.picture;
    copy.x = source.x;
    copy.y = source.y;
    copy.z = source.z;
    copy.projX = source.projX;
    copy.projY = source.projY;
    copy.projZ = source.projZ;
    copy.height = source.height;
    copy.red = source.red;
    copy.green = source.green;
    copy.blue = source.blue;
    // Only the mirrored bit is carried over, so RefreshTarget does not take the copy for an agent,
    // object, point or mouse, and the copied position is left as it is.
    copy.kind = source.kind & kTargetKindMirrored;
    RefreshTarget(copy);
    instance.targets.assign(1, copy);
    instance.cast = kSourceCopyPhases[0];
    instance.connect = kSourceCopyPhases[1];
    instance.execute = kSourceCopyPhases[2];
    instance.after = kSourceCopyPhases[3];
}
