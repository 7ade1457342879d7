/*
 * Turns an agent's state into what is seen and heard of it: animations, a live cube, effects, a
 * light, a sound and a degree of visibility. SetupFromClass requests the animations and places the
 * cubes; after that, Update picks the picture for the current action and facing and steps the
 * frame, and Render hands a sort sprite to the sorter. Images are requested by Render once a
 * picture would reach the screen, so Update may leave image at -1 until then. Cube offsets and the
 * agent's midpoint are set together, and the destructor folds that midpoint back into the
 * position.
 */
#include "agents/Visualizer.h"

#include "agents/AlignmentManager.h"
#include "effects/BloodSpotList.h"

#include "agents/Agent.h"
#include "agents/AgentBlocks.h"
#include "agents/AgentClass.h"
#include "agents/AgentEffect.h"
#include "agents/AgentManager.h"
#include "agents/AgentSeams.h"
#include "agents/Directions.h"
#include "core/Config.h"
#include "core/Error.h"
#include "core/IndMemMan.h"
#include "core/RandomTable.h"
#include "effects/BloodSpotList.h"
#include "effects/EffectGlow.h"
#include "effects/EffectProcessor.h"
#include "graphics/EffectPixelFormat.h"
#include "graphics/AnimationManager.h"
#include "graphics/DrawCommands.h"
#include "graphics/ImageManager.h"
#include "graphics/SpriteSorter.h"
#include "graphics/TextBoxes.h"
#include "graphics/VorskedBinding.h"
#include "core/TimeOfDay.h"
#include "sound/SoundManager.h"
#include "world/CellManager.h"
#include "world/CubeManager.h"
#include "world/World.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

// Links to the rest of the game. followed and raining may be empty and are tested before each
// call.
TVisualizerWorld g_VisualizerWorld;
// While this is false, UpdateVisibility does not test lines of sight and takes agents as seen.
bool g_VisualizerSightTests = false;

namespace {


// Render gives up on an agent whose picture starts more than this many pixels left of or above the
// screen, before it looks at any image.
constexpr int32_t kScreenMargin = 256;
constexpr int32_t kIntensity = 128;
constexpr int32_t kZTunnelFlag = 0x100;
constexpr int32_t kShadowFlags = 0x88;
constexpr int32_t kTranslucentFlag = 0x200000;
constexpr int32_t kSecondTranslucent = 0x10;
constexpr int32_t kSecondFlash = 0x20;
constexpr int16_t kCubeAgentKind = 2;
constexpr int16_t kCubeLivingFlags = 0x2 | 0x4;
// Longer texts are cut by vsnprintf to 1027 characters and the closing zero.
constexpr int32_t kFloatTextBytes = 1028;

bool Smooth()
{
    return g_Config && g_Config->smooth;
}

bool Dead(const CAgent& agent)
{
    return (agent.StateFlags & SF_Dead) != 0;
}

bool Invisible(const CAgent& agent)
{
    return (agent.ExtraFlags & (XF_Invisible | XF_InShadows)) != 0;
}

// The entry of an action's direction list for a facing.
int32_t EntryFor(const TVisualAction& record, int32_t facing, bool* mirror)
{
    // An entry past the end of the list falls back to entry 0, unmirrored. An empty list gives 0
    // as well, so a caller has to make sure there is a handle to read.
    const int32_t entry = DirectionEntry(record.directionCount, facing, mirror);
    if (entry >= int32_t(record.handles.size())) {
        if (mirror)
            *mirror = false;
        return 0;
    }
    return entry;
}

// Summed ground heights (surface and floor, in world units) of a cell; -1
// off the grid.
int32_t VisualizerCellGround(int32_t u, int32_t v, int32_t* floor = nullptr)
{
    if (!g_CellManager || !ValidCell(u, v))
        return -1;
    const CellRecord& cell = g_CellManager->CellAt(u, v);
    // Heights are stored in quarters of a world unit count: a surface of 5 over a floor of 10
    // gives a ground of 60 and a floor of 40. Off the grid, floor is left untouched.
    if (floor)
        *floor = 4 * int32_t(cell.floorHeight);
    return 4 * (int32_t(cell.surfaceHeight) + int32_t(cell.floorHeight));
}

// An agent above the ground: a flyer's elevation is taken over the floor of
// its cell; where the ground under the bottom of its cube differs from its
// own cell's, the rows of equal ground are counted to correct the height.
void VisualizerElevation(const CAgent& agent, int32_t cube, int32_t* elevation, int32_t* correction)
{
    const int32_t x = agent.X + agent.Mx;
    const int32_t y = agent.Y + agent.My;
    // The grid is skewed: x 100 and y 64 lie in row v 2 and in column u 5, because y is added to x
    // before the division.
    const int32_t u = (x + y) / 32;
    const int32_t v = y / 32;
    int32_t floor = 0;
    const int32_t ground = VisualizerCellGround(u, v, &floor);
    if (ground < 0)
        return;
    if (agent.ExtraFlags & XF_Flying)
        *elevation -= floor;
    // The number of cell rows covered by the cube's extent; without a valid cube it is 0, and the
    // test below then finds the same ground and leaves the correction alone.
    const int32_t rowsDown = g_CubeManager && cube >= 0 && cube < g_CubeManager->LiveCount()
                                 ? g_CubeManager->Cube(cube).extent / 32
                                 : 0;
    if (VisualizerCellGround(u + rowsDown, v + rowsDown) == ground)
        return;
    constexpr int32_t kScanLimit = 64;
    int32_t rows = 0;
    // One more in both u and v is 32 units further in y at the same x. The grid's edge ends the
    // count too, since -1 differs from a valid ground, and kScanLimit bounds it on wide level
    // ground.
    while (rows < kScanLimit && VisualizerCellGround(u + rows, v + rows) == ground)
        ++rows;
    *correction = agent.Height - (rows * 32 + (v * 32 - y)) / 2;
}

// Direction lists of visualizers gone, kept with their room: every
// promotion sets a visualizer up and every demotion drops one, hundreds of
// each in a tick in which the view jumps.
constexpr size_t kMaxSpareDirectionLists = 32768;
// Room for this many lists is reserved at the start, so the first returns need no growth of the
// outer vectors.
constexpr size_t kFirstSpareDirectionLists = 1024;

// Spare lists are kept apart by element type, because a vector's room can only be reused for the
// same type.
struct TSpareDirectionLists {
    TSpareDirectionLists()
    {
        wide.reserve(kFirstSpareDirectionLists);
        narrow.reserve(kFirstSpareDirectionLists);
    }
    std::vector<std::vector<int32_t>> wide;   // handles and cubes
    std::vector<std::vector<int16_t>> narrow; // offsets
};

TSpareDirectionLists& SpareDirectionLists()
{
    // Never destroyed: agents may go after the static objects.
    static auto* lists = new TSpareDirectionLists;
    return *lists;
}

// Lists that own no memory, or that come when the store is full, are left to their owner to free.
// Clearing drops the values but keeps the capacity, which is what is worth storing.
template <typename T>
void KeepDirectionList(std::vector<std::vector<T>>& spare, std::vector<T>& list)
{
    if (list.capacity() == 0 || spare.size() >= kMaxSpareDirectionLists)
        return;
    list.clear();
    spare.push_back(std::move(list));
}

// A spare is taken only if the list's own room is too small. The spare may be too small as well;
// assign then enlarges it. Every entry is set to the value, so nothing of the former user remains.
template <typename T>
void AssignDirectionList(std::vector<std::vector<T>>& spare, std::vector<T>& list, size_t count, T value)
{
    if (count > list.capacity() && !spare.empty()) {
        list = std::move(spare.back());
        spare.pop_back();
    }
    list.assign(count, value);
}

} // namespace


CVisualizer::CVisualizer() : sortSprite(std::make_unique<CSortSprite>())
{
    // Both facings get the same value from 0 to 15, so a new figure is not held in a turn, which
    // would stop its frames in AdvanceFrame.
    facing = targetFacing = uint8_t(Rand() & 15);
}

// Visualizers live in agent blocks. The matching delete takes the size as well, because
// FreeAgentBlock needs it.
void* CVisualizer::operator new(size_t size)
{
    return AllocateAgentBlock(size);
}

void CVisualizer::operator delete(void* block, size_t size)
{
    FreeAgentBlock(block, size);
}

CVisualizer::~CVisualizer()
{
    // The midpoint folds into the position, which keeps the true position.
    if (agent && agent->MidpointValid) {
        // With X 1000 and Mx 12 the agent is left at X 1012 with Mx 0. Clearing MidpointValid as
        // well keeps the midpoint from being added a second time.
        agent->X += agent->Mx;
        agent->Y += agent->My;
        agent->Fx = float(agent->X);
        agent->Fy = float(agent->Y);
        agent->Mx = agent->My = 0;
        agent->MidpointValid = 0;
    }
    // The outline is registered under the agent's index, so it has to go while the agent pointer
    // is still in use here.
    if (highlight || (agent && (agent->StateFlags & SF_Highlighted)))
        Unhighlight();
    ReleaseAll();
    if (g_SoundManager && sound)
        g_SoundManager->ReleaseSoundInstance(sound);
    sound = nullptr;
    // DeleteEffect does not change the list itself. The loop ends because an effect takes itself
    // out of the list when it is destroyed.
    while (effects)
        DeleteEffect(effects);
    // The lists are given away last, since ReleaseAll still reads the handles and cubes in them.
    TSpareDirectionLists& spare = SpareDirectionLists();
    for (TVisualAction& record : actions) {
        KeepDirectionList(spare.wide, record.handles);
        KeepDirectionList(spare.wide, record.cubes);
        KeepDirectionList(spare.narrow, record.offsetsX);
        KeepDirectionList(spare.narrow, record.offsetsY);
    }
}

// Gives all four lists the same length, so that one direction entry indexes each of them. -1
// stands for no handle or no cube.
void CVisualizer::AssignDirectionLists(TVisualAction& record, size_t count)
{
    TSpareDirectionLists& spare = SpareDirectionLists();
    AssignDirectionList(spare.wide, record.handles, count, -1);
    AssignDirectionList(spare.wide, record.cubes, count, -1);
    AssignDirectionList(spare.narrow, record.offsetsX, count, int16_t(0));
    AssignDirectionList(spare.narrow, record.offsetsY, count, int16_t(0));
}

void CVisualizer::ReleaseActionRecord(TVisualAction& record)
{
    if (g_CubeManager)
        for (int32_t& c : record.cubes)
            if (c >= 0 && c < g_CubeManager->LiveCount()) {
                // The active cube must not go on pointing at a freed one, whose index could be
                // given to another owner.
                if (c == cube)
                    cube = -1;
                g_CubeManager->FreeCube(c);
            }
    std::fill(record.cubes.begin(), record.cubes.end(), -1);
    for (int32_t& h : record.handles) {
        if (h < 0 || !g_AnimationManager)
            continue;
        // Images are given back before the animation, because the animation record is needed to
        // name them.
        if (record.imagesRequested)
            if (TAnimationRecord* animation = g_AnimationManager->GetAnimation(h, animationList))
                g_AnimationManager->ReleaseAnimationImages(animation, 0);
        g_AnimationManager->ReleaseAnimation(h, animationList, 0);
        // Cleared handles and cubes make a second release of the same record do nothing.
        h = -1;
    }
    record.imagesRequested = 0;
}

void CVisualizer::ReleaseAll()
{
    for (TVisualAction& record : actions)
        ReleaseActionRecord(record);
    // The image slot belonged to the released animations, so Render must look for a new one.
    cube = -1;
    image = -1;
}

TVisualAction* CVisualizer::Action(int32_t slot)
{
    return slot >= 0 && slot < kVisualActionCount ? &actions[slot] : nullptr;
}

const TVisualAction* CVisualizer::Action(int32_t slot) const
{
    return slot >= 0 && slot < kVisualActionCount ? &actions[slot] : nullptr;
}

void CVisualizer::SetupFromClass(const CAgentClass& agentClass)
{
    CAnimationManager* animations = g_AnimationManager;
    // A batch is used if the list has a cache and the batch can be started; otherwise each
    // animation is requested at once.
    const bool batch = animations && animations->GetCache(animationList) && animations->BeginBatchLoad(animationList, 0);
    const int32_t available = animations ? animations->GetAnimationCount(animationList) : 0;
    for (int32_t slot = 0; slot < kVisualActionCount; ++slot) {
        TVisualAction& record = actions[slot];
        // The record is overwritten without releasing its handles or cubes, so a visualizer that
        // was set up before needs ReleaseAll first.
        record = TVisualAction{};
        const TActionRecord& source = agentClass.actions[slot];
        record.directionCount = uint8_t(source.directionCount);
        record.parameter = source.actionParameter;
        record.startFrame = source.startFrame;
        record.looping = record.looping2 = source.looping;
        const size_t count = source.hasList ? source.animations.size() : 0;
        AssignDirectionLists(record, count);
        for (size_t d = 0; d < count; ++d) {
            const int32_t n = source.animations[d];
            if (n < 0)
                continue;
            if (n >= available) {
                Warning("Out of bounds animation request");
                continue;
            }
            // The address of the handle is queued, so the list must not be resized before
            // EndBatchLoad.
            if (batch)
                animations->GetCache(animationList)->QueueRequest(&record.handles[d], n);
            else
                record.handles[d] = animations->RequestAnimation(n, animationList, 0);
            // One direction with an animation is enough for the flag. Other directions may still
            // hold -1, and readers of the handles have to allow for that.
            record.flags |= kVisualHasAnimations;
        }
    }
    if (batch)
        animations->EndBatchLoad(animationList);
    // This reads the handles, so it must follow the end of the batch.
    PlaceCubes();
    if (agent) {
        const TVisualAction* current = Action(agent->CurrentAction);
        // A figure set up for an agent already dead shows the end of its death: with 8 frames it
        // starts at frame 7 and does not fall again.
        if (Dead(*agent) && agent->CurrentAction == kActionDie) {
            const TAnimationRecord* animation = GetCurrentAnimation();
            frame = uint8_t(animation && animation->frameCount > 0 ? animation->frameCount - 1 : 0);
        } else if (current && (current->parameter & kActionNoAdvance)) {
            frame = current->startFrame;
        }
        if (g_Config && g_Config->sound && g_SoundManager)
            sound = g_SoundManager->CreateSoundInstance(1, agentClass.classIndex, 0);
    }
}

// Adds a cube for each direction that has an animation, made from the image of its first frame,
// and selects the one for the current action and direction as the active cube. The agent's
// midpoint is then worked out from that cube.
void CVisualizer::PlaceCubes()
{
    cube = -1;
    CAnimationManager* animations = g_AnimationManager;
    const int32_t currentDirection = agent ? DirectionIndex(*agent, nullptr) : 0;
    for (int32_t slot = 0; slot < kVisualActionCount; ++slot) {
        TVisualAction& record = actions[slot];
        if (!record.HasAnimations() || !animations)
            continue;
        record.rightEdge = 0;
        for (size_t d = 0; d < record.handles.size(); ++d) {
            if (record.handles[d] < 0)
                continue;
            const TAnimationRecord* animation = animations->GetAnimation(record.handles[d], animationList);
            if (!animation || animation->frameCount <= 0)
                continue;
            const TAnimationFrame& first = animation->frames[0];
            int16_t cubeX = 0;
            int16_t cubeY = 0;
            if (g_CubeManager) {
                const int32_t placed = g_CubeManager->AddCube(first.image, animation->imageList);
                TLiveCube& live = g_CubeManager->Cube(placed);
                live.wallKind = kCubeAgentKind;
                record.cubes[d] = placed;
                cubeX = live.offsetX;
                cubeY = live.offsetY;
            }
            // The frame's offset and the offset of the image's cube are added once and kept: -20
            // and 6 give -14. SetCubePosition later writes the sum back into the live cube.
            record.offsetsX[d] = int16_t(first.offset1 + cubeX);
            record.offsetsY[d] = int16_t(cubeY + first.offset2);
            if (agent && slot == agent->CurrentAction && int32_t(d) == currentDirection) {
                cube = record.cubes[d];
                cubeOffsetX = record.offsetsX[d];
                cubeOffsetY = record.offsetsY[d];
            }
            // The furthest right edge over all directions of the action, and at least 0.
            record.rightEdge = int16_t(std::max<int32_t>(record.rightEdge, first.width + first.offset1));
        }
    }
    TakeStandInCube(currentDirection);
    SetCubePosition(0, 0);
}

void CVisualizer::TakeStandInCube(int32_t direction)
{
    // A figure made while it walks without walking pictures of its own (a
    // loaded game's walking hero) still has its midpoint from the start: it
    // does not move by it when its action changes.
    for (const int32_t slot : {int32_t(kActionWalk), int32_t(kActionStill)}) {
        if (cube >= 0)
            return;
        const TVisualAction& record = actions[slot];
        if (!record.HasAnimations() || record.cubes.empty())
            continue;
        // A direction outside the list uses entry 0. Walking is tried before standing still, and
        // the search stops at the first cube found.
        const size_t d = direction >= 0 && size_t(direction) < record.cubes.size() ? size_t(direction) : 0;
        if (record.cubes[d] < 0 || d >= record.offsetsX.size() || d >= record.offsetsY.size())
            continue;
        cube = record.cubes[d];
        cubeOffsetX = record.offsetsX[d];
        cubeOffsetY = record.offsetsY[d];
    }
}

// Places the active cube at the agent, less the given shift, and derives the midpoint from it.
// Without a valid cube or an agent the old midpoint stays.
void CVisualizer::SetCubePosition(int32_t dx, int32_t dy)
{
    if (cube < 0 || !agent || !g_CubeManager || cube >= g_CubeManager->LiveCount())
        return;
    TLiveCube& live = g_CubeManager->Cube(cube);
    const int32_t h = live.width / 2;
    live.x = agent->X - dx + cubeOffsetX + h;
    live.y = agent->Y - h - dy + cubeOffsetY;
    live.offsetX = cubeOffsetX;
    live.offsetY = cubeOffsetY;
    live.z = agent->Height;
    live.base = int16_t(agent->Height);
    const int32_t a = h + cubeOffsetX;
    const int32_t b = live.length + cubeOffsetX;
    // The midpoint is the offset from the agent's position to the middle of its cube. With width
    // 20, length 40 and offsets 0 and 6, h is 10, a is 10 and b is 40, so Mx is 49 >> 1 = 24 and
    // My is 6 - 10 + 5 = 1.
    agent->Mx = a == b ? a : (a + b - 1) >> 1;
    agent->My = cubeOffsetY - h + (h >> 1);
    if (Dead(*agent))
        live.flags = int16_t((live.flags & ~kCubeWalkThrough) | 0x4);
    else
        live.flags = int16_t(live.flags | kCubeLivingFlags);
}

// A negative action means the current one and a negative facing the figure's own. Null comes back,
// with a warning, if the action has no usable animation, so callers test the result.
TAnimationRecord* CVisualizer::GetCurrentAnimation(int32_t action, int32_t facingWanted, int32_t* handle)
{
    const int32_t slot = action < 0 ? (agent ? agent->CurrentAction : 0) : action;
    TVisualAction* record = Action(slot);
    // Clothed figures: a dirty action is composed again first.
    if (record && (record->flags & kVisualDirty)) {
        RebuildAction(slot);
        if (!record->HasAnimations())
            Warning("Clothing visualizer failed to update action");
    }
    if (record && record->HasAnimations() && g_AnimationManager) {
        const int32_t entry = EntryFor(*record, facingWanted < 0 ? facing : facingWanted, nullptr);
        int32_t chosen = record->handles[size_t(entry)];
        // A direction without a picture borrows that of the first entry.
        if (chosen < 0)
            chosen = record->handles.empty() ? -1 : record->handles[0];
        if (chosen >= 0) {
            if (handle)
                *handle = chosen;
            return g_AnimationManager->GetAnimation(chosen, animationList);
        }
    }
    Warning("Problem in GetCurrentAnimation() for %s - trying to get action %d", agent ? agent->m_name.c_str() : "",
            slot);
    return nullptr;
}

void CVisualizer::AdvanceFrame(const TAnimationRecord& animation, const TVisualAction& record)
{
    if (!agent)
        return;
    // The frame is held while the agent is frozen or locked, for actions that do not advance, and
    // while the figure is still turning towards its target facing.
    if ((agent->ExtraFlags & (XF_HoldFrame | XF_Frozen)) || agent->Locked || (record.parameter & kActionNoAdvance) ||
        (agent->StateFlags & (SF_Selected | SF_Looping)) || facing != targetFacing)
        return;
    // With Smooth on, frames step on even counts and the slower actions double their interval:
    // kActionEveryFourth waits for multiples of 8 instead of 4. Actions with 20 directions keep
    // the plain rate.
    int32_t rate = Smooth() ? 2 : 1;
    if (record.directionCount == 20)
        rate = 1;
    else if (Smooth() && (advanceCount & 1))
        return;
    if ((record.parameter & kActionEverySecond) && advanceCount % (2 * rate) != 0)
        return;
    if ((record.parameter & kActionEveryFourth) && advanceCount % (4 * rate) != 0)
        return;
    const bool pingPong = (record.parameter & kActionPingPong) != 0;
    if (playFlags & kPlayBackwards) {
        if (frame > 0) {
            --frame;
        } else if (pingPong) {
            playFlags &= uint8_t(~kPlayBackwards);
            // The end frames are not shown twice in a row: four frames run 0 1 2 3 2 1 0 1. A
            // backward run without ping-pong stays at frame 0.
            frame = animation.frameCount > 1 ? 1 : 0;
        }
        return;
    }
    if (frame + 1 < animation.frameCount) {
        ++frame;
    } else if (agent->StateFlags & (SF_Dying | SF_Dead)) {
        // This comes before the ping-pong and restart cases, so a dying or dead agent stays on its
        // last frame.
        frame = uint8_t(std::max(0, animation.frameCount - 1));
    } else if (pingPong) {
        playFlags |= kPlayBackwards;
        frame = uint8_t(std::max(0, animation.frameCount - 2));
    } else {
        frame = record.startFrame;
    }
}

// Chooses the picture for the agent's action and facing, then steps the frame. With noAdvance set,
// the picture and position are refreshed but the counters, the frame and the light fade stand
// still; effects are ticked either way.
void CVisualizer::Update(int32_t noAdvance)
{
    if (!agent || !g_AnimationManager)
        return;
    if (!noAdvance) {
        // A dead agent is put back into the death action whatever was set since the last update.
        if (Dead(*agent))
            agent->CurrentAction = kActionDie;
        ++updateCount;
        if (g_VisualizerWorld.followed && g_VisualizerWorld.followed() == agent->Index)
            lightFade = std::clamp(lightFade + lightFadeSpeed, 0, 100);
    }
    // Whatever picture shows, it shows where the agent is now.
    spriteX = shownOffsetX + agent->X;
    spriteY = shownOffsetY + agent->Y;
    TVisualAction* record = Action(agent->CurrentAction);
    bool walkStandIn = false;
    // An action without pictures of its own shows the first frame of walking. If there is no walk
    // either, the update ends here.
    if (!record || !record->HasAnimations()) {
        record = Action(kActionWalk);
        if (!record->HasAnimations())
            return;
        walkStandIn = true;
    }
    bool mirror = false;
    const int32_t entry = EntryFor(*record, facing, &mirror);
    const int32_t handle = record->handles.empty() ? -1 : record->handles[size_t(entry)];
    if (handle >= 0) {
        const TAnimationRecord* animation = g_AnimationManager->GetAnimation(handle, animationList);
        if (animation && animation->frameCount > 0) {
            imageList = animation->imageList;
            if (walkStandIn) {
                frame = record->startFrame;
                extraX = 0;
            }
            // The frame may have been left by a longer action. It goes back to the start frame, or
            // to 0 if that is past the end too.
            if (frame >= animation->frameCount)
                frame = record->startFrame < animation->frameCount ? record->startFrame : 0;
            cube = record->cubes[size_t(entry)];
            cubeOffsetX = record->offsetsX[size_t(entry)];
            cubeOffsetY = record->offsetsY[size_t(entry)];
            const TAnimationFrame& shown = animation->frames[frame];
            // A mirrored picture has its own left offset, held in short1.
            shownOffsetX = mirror ? shown.short1 : shown.offset1;
            shownOffsetY = shown.offset2;
            spriteX = shownOffsetX + agent->X;
            spriteY = shownOffsetY + agent->Y;
            // Slots are read once the images have been requested; until then -1 makes Render fetch
            // the animation.
            image = record->imagesRequested ? shown.slot : -1;
            if (image < -1)
                image = -1;
            // The frame is stepped after the picture was chosen, so the new frame is shown from
            // the next update.
            if (!noAdvance && !walkStandIn) {
                ++advanceCount;
                AdvanceFrame(*animation, *record);
            }
        }
    }
    for (CAgentEffect* e = effects; e;) {
        // The next effect is read first, because this one is deleted if its Tick returns false.
        CAgentEffect* following = e->next;
        if (!e->Tick())
            DeleteEffect(e);
        e = following;
    }
}

// Loads the images of all directions of the action at once, so a turn needs no further request.
// The mark tells ReleaseActionRecord to give them back.
void CVisualizer::RequestActionImages(TVisualAction& record)
{
    if (!g_AnimationManager)
        return;
    for (int32_t h : record.handles)
        if (h >= 0)
            if (TAnimationRecord* animation = g_AnimationManager->GetAnimation(h, animationList))
                g_AnimationManager->LoadAnimationImages(animation);
    record.imagesRequested = 1;
}

int32_t CVisualizer::CoveredAtAgent() const
{
    if (agent->Y >= 32768)
        return 1;
    // The point tested is the midpoint moved on by the steps already walked between two cells: a
    // Walkcount of 4 with CellDx 1.5 adds 6.
    const int32_t px = agent->X + agent->Mx + int32_t(float(agent->Walkcount) * agent->CellDx);
    const int32_t py = agent->Y + agent->My + int32_t(float(agent->Walkcount) * agent->CellDy);
    return g_World && g_World->IsPointCovered(px, py) ? 1 : 0;
}

void CVisualizer::DrawLight(int32_t viewX, int32_t viewY, int32_t covered)
{
    // Invisible agents carry no light, except the one with index 120.
    if (!light || (Invisible(*agent) && agent->Index != 120))
        return;
    const TVisualizerWorld& world = g_VisualizerWorld;
    const int32_t hour = g_TimeOfDay ? g_TimeOfDay->m_hour : 12;
    const bool raining = world.raining && world.raining();
    // In the open the light is left out from hour 9 to hour 19 inclusive, unless it rains. Without
    // a clock the hour counts as 12, so it is left out then as well.
    if (!covered && hour >= 9 && hour <= 19 && !raining)
        return;
    int32_t cx = viewX + g_ScreenWidth / 2;
    int32_t cy = viewY + g_ScreenHeight / 2;
    int32_t cz = 0;
    MapToWorld(cx, cy, cz);
    // Map positions become world positions by way of the depth. With Y + My at 65000 the depth is
    // 536, which is taken from x, and z is 1072. The centre of the view is subtracted, so the
    // light lies relative to it.
    const int32_t depth = 65536 - agent->My - agent->Y;
    light->x = agent->X + agent->Mx - depth - cx;
    light->y = agent->Height + 4 - cy;
    light->z = 2 * depth - cz;
    if (covered) {
        lightInner = 180;
        lightOuter = 220;
    } else {
        lightInner = 220;
        lightOuter = 320;
    }
    light->clock = g_TimeOfDay ? g_TimeOfDay->m_pulseCount : 0;
    light->covered = covered;
    // The fade scales both radii: under cover a fade of 50 gives 90 and 110, and in the open 110
    // and 160.
    light->inner = lightInner * lightFade / 100;
    light->outer = lightOuter * lightFade / 100;
    g_VisualizerWorld.drawLight(lightKind, *light);
}

// Draws the agent if it is on the current map and its picture reaches the screen. Missing images
// are requested on the way, and m_drawn stays false on each early return.
void CVisualizer::Render(int32_t viewX, int32_t viewY)
{
    m_drawn = false;
    if (!agent || agent->CurrentMap != CurrentMap() || !g_AnimationManager)
        return;
    const int32_t x = extraX + spriteX - viewX;
    const int32_t y = extraY - agent->Height + spriteY - viewY;
    CSortSprite& s = *sortSprite;
    s.Init();
    if (x < -kScreenMargin || x > g_ScreenWidth - 1 || y < -kScreenMargin || y > g_ScreenHeight - 1)
        return;
    // Highlight reads imageData, so it stays null until a picture is known to be on the screen.
    imageData = nullptr;
    // An action without animations shows the walk animation.
    const TVisualAction* current = Action(agent->CurrentAction);
    const bool standIn = !current || !current->HasAnimations();
    TVisualAction* record = Action(standIn ? int32_t(kActionWalk) : int32_t(agent->CurrentAction));
    CImageManager* images = g_AnimationManager->Images();
    TImageRecord* shown = image >= 0 && images ? images->GetImage(image, imageList) : nullptr;
    if (!shown && record->HasAnimations()) {
        TAnimationRecord* animation = GetCurrentAnimation(standIn ? int32_t(kActionWalk) : -1);
        if (animation && animation->frameCount > 0) {
            // The frame may belong to another action by now and is wrapped into this animation's
            // range.
            frame = uint8_t(frame % animation->frameCount);
            const TAnimationFrame& f = animation->frames[frame];
            // Images are requested when at least one pixel would show: a frame 60 wide counts from
            // x -59 on.
            if (!record->imagesRequested && x >= 1 - f.width && x <= g_ScreenWidth - 1 && y >= 1 - f.height &&
                y <= g_ScreenHeight - 1)
                RequestActionImages(*record);
            if (record->imagesRequested) {
                image = f.slot;
                imageList = animation->imageList;
                shown = image >= 0 && images ? images->GetImage(image, imageList) : nullptr;
            }
        }
    }
    if (!shown)
        return;
    const int32_t covered = CoveredAtAgent();
    s.m_renderValue4 = covered;
    // The light is drawn before the exact screen test below, so an agent just beyond the edge
    // still lights what is on the screen.
    DrawLight(viewX, viewY, covered);
    // The agent's image effects (ice, tints, the outline) draw in its place.
    if (g_EffectProcessor && shown->Sprite())
        s.m_ownSprite = g_EffectProcessor->Apply(shown->Sprite(), kEffectKeyAgent, agent->Index + 1, 0, 0);
    if (x < 1 - shown->width || x > g_ScreenWidth - 1 || y < 1 - shown->height || y > g_ScreenHeight - 1)
        return;
    const bool dead = Dead(*agent);
    if (dead) {
        const TAnimationRecord* animation = GetCurrentAnimation();
        // This applies once the death animation has reached its last frame, so the fall itself is
        // still shown.
        if (animation && frame >= animation->frameCount - 1) {
            if (record->parameter & kActionHideWhenDead)
                return;
            // The mark makes the sprite hidden further down, from this same call on.
            if (agent->StateFlags & SF_SpecialDeath)
                agent->StateFlags |= SF_Remains;
        }
    } else if (g_Config && g_Config->zTunnel) {
        s.m_effectFlags |= kZTunnelFlag;
    }
    imageData = shown;
    s.m_renderValue3 = kIntensity;
    // Pictures exist for one half of the facings and are mirrored for 8 and above; actions with 20
    // directions have their own for each.
    if (facing >= 8 && record->directionCount != 20)
        s.m_effectFlags |= kEffectMirrored;
    if (agent->StateFlags & SF_FlashOnce) {
        s.m_sortFlags |= kSecondFlash;
        // The flash is used up by being drawn. An agent off the screen returns earlier and keeps
        // it for later.
        agent->StateFlags &= ~SF_FlashOnce;
    }
    if (!(agent->ExtraFlags & XF_NoShadow) && !dead)
        s.m_effectFlags |= kShadowFlags;
    s.m_image = shown;
    s.m_x = x;
    s.m_y = y;
    s.m_renderValue1 = agent->Height;
    s.m_renderValue2 = 0;
    // On the ground the sprite needs no correction, and the cell lookups are saved.
    if (agent->Height != 0)
        VisualizerElevation(*agent, cube, &s.m_renderValue1, &s.m_renderValue2);
    s.m_cubeIndex = uint32_t(cube);
    s.m_pickId = int16_t(agent->Index);
    s.m_pickKind = kPickAgent;
    // Neighbouring agents' ids lie 32 apart, which leaves numbers between them.
    s.m_cacheId = (agent->Index + kAgentSortBase) * 32;
    if ((record->parameter & kActionTranslucent) || agent->ClassValues.SummonedBy != -1) {
        // Translucent figures and summoned agents lose the z-tunnel flag set above.
        s.m_effectFlags = (s.m_effectFlags | kTranslucentFlag) & ~kZTunnelFlag;
        s.m_sortFlags |= kSecondTranslucent;
    }
    if (visibility != 100)
        s.m_opacity = visibility * 255 / 100;
    if (g_CubeManager && cube >= 0 && cube < g_CubeManager->LiveCount()) {
        const TLiveCube& live = g_CubeManager->Cube(cube);
        // Two opposite corners of the cube are set in map units and then turned into world
        // positions in place.
        s.m_world1[0] = agent->X + live.offsetX;
        s.m_world1[1] = agent->Y + live.offsetY;
        s.m_world1[2] = agent->Height;
        s.m_world2[0] = agent->X + live.offsetX + live.length + live.width / 2;
        s.m_world2[1] = agent->Y + live.offsetY - live.width / 2;
        s.m_world2[2] = agent->Height + live.extent;
        MapToWorld(s.m_world1[0], s.m_world1[1], s.m_world1[2]);
        MapToWorld(s.m_world2[0], s.m_world2[1], s.m_world2[2]);
    }
    // An invisible agent is hidden once it has faded to 0, so the fading itself can be seen.
    // Hidden sprites still go to the sorter.
    if (Invisible(*agent) ? visibility == 0 : ((agent->StateFlags & SF_Remains) != 0))
        s.m_sortFlags |= kSortHidden;
    if (g_SpriteSorter)
        g_SpriteSorter->Add(&s);
    m_drawn = true;
    // The effects follow the agent's own sprite in list order; last and running are handed from
    // one to the next.
    CSortSprite* last = &s;
    int32_t running = 1;
    for (CAgentEffect* e = effects; e; e = e->next)
        e->Render(&last, viewX, viewY, &running);
}

void CVisualizer::Highlight()
{
    // Without a drawn image there is nothing to outline yet: an outline
    // effect that was never set up cannot be applied.
    if (!agent || (agent->StateFlags & SF_Highlighted) || !imageData || !imageData->Sprite() || !g_EffectProcessor)
        return;
    // The flag keeps a second call from adding another outline, until Unhighlight clears it.
    agent->StateFlags |= SF_Highlighted;
    const int32_t greenMax = g_EffectIs565 ? 63 : 31;
    const CAgent* first = g_AgentManager ? g_AgentManager->GetAgent(0) : nullptr;
    // The hovered agent's view of agent 0 decides.
    const bool enemy = first && AlignmentsHostile(agent->m_alignment, first->m_alignment);
    // Enemies are outlined reddish, everyone else grey.
    const float weights[3] = {enemy ? 0.6f : 0.4f, enemy ? 0.1f : 0.4f, enemy ? 0.1f : 0.4f};
    const int32_t red = std::clamp(int32_t(31.0f * weights[0]), 0, 31);
    const int32_t green = std::clamp(int32_t(float(greenMax) * weights[1]), 0, greenMax);
    const int32_t blue = std::clamp(int32_t(31.0f * weights[2]), 0, 31);
    TGlowParameters block{};
    block.radius = 100;
    block.option = 1;
    // The colour is packed for the pixel format in use. Grey is 12, 25, 12 with six bits of green
    // and gives 25388; with five bits it is 12, 12, 12 and gives 12684.
    block.colourWord = int16_t(red * (g_EffectIs565 ? 2048 : 1024) + green * 32 + blue);
    block.speed = 9.0f;
    block.red = enemy ? 0.4f : 0.2f;
    block.green = enemy ? 0.1f : 0.2f;
    block.blue = enemy ? 0.1f : 0.2f;
    block.size = 20.0f;
    auto* outline = new CEffectGlow();
    outline->Init(imageData->Sprite(), 0, 0, -1, g_Config ? g_Config->rgb565 : 1, &block);
    g_EffectProcessor->AddEffect(outline, kEffectKeyAgent, agent->Index + 1, -1, -1);
    // Kept because Unhighlight must name this very effect, under the same key.
    highlight = outline;
}

// The flag and the pointer are cleared even if the removal fails, so the agent can be highlighted
// again; the failure is only reported.
void CVisualizer::Unhighlight()
{
    if (highlight && g_EffectProcessor && agent &&
        !g_EffectProcessor->RemoveEffect(kEffectKeyAgent, agent->Index + 1, -1, -1, highlight.Get()))
        Warning("Problem with unhighlight");
    if (agent)
        agent->StateFlags &= ~uint32_t(SF_Highlighted);
    highlight = nullptr;
}

// Replaces any earlier light. DrawLight fills in position and radii at each drawing, so only the
// colour and the fixed values are set here.
void CVisualizer::SetLight(float red, float green, float blue)
{
    light = std::make_unique<TAgentLight>();
    *light = TAgentLight{};
    light->red = red;
    light->green = green;
    light->blue = blue;
    light->zero = 0;
    light->intensity = 1.0f;
    light->one1 = light->one2 = 1;
    light->ownerKey = agent ? agent->Index + 1 : 0;
    lightKind = 0;
}

void CVisualizer::ClearLight()
{
    light.reset();
}

// Gives 1 if the variant was started and 0 otherwise. The sound is moved to the agent first, with
// the same depth reckoning as the light.
int32_t CVisualizer::PlaySound(int32_t variant)
{
    if (!sound || !g_SoundManager || !agent)
        return 0;
    const int32_t px = agent->X + agent->Mx + int32_t(float(agent->Walkcount) * agent->CellDx);
    const int32_t py = agent->Y + agent->My + int32_t(float(agent->Walkcount) * agent->CellDy);
    const int32_t covered = g_World && g_World->IsPointCovered(px, py) ? 1 : 0;
    const int32_t depth = 65536 - agent->My - agent->Y;
    const float position[3] = {float(agent->X + agent->Mx - depth), float(agent->Height), float(2 * depth)};
    g_SoundManager->SetInstancePosition(sound, position, covered);
    return g_SoundManager->PlayVariant(sound, variant) == -1 ? 0 : 1;
}

// Moves visibility by 10 a call between 0 and 100, so a full fade takes ten calls. The current
// party member and forced calls skip the sight test.
void CVisualizer::UpdateVisibility(int32_t force)
{
    if (!agent)
        return;
    const auto step = [this] {
        visibility = Invisible(*agent) ? std::max(0, visibility - 10) : std::min(100, visibility + 10);
    };
    const int32_t member = CurrentPartyMember();
    if ((agent->StateFlags & SF_PartyMember) && member == agent->Index) {
        seen = 1;
        step();
        return;
    }
    if (force) {
        seen = 1;
        step();
        return;
    }
    // Visibility stands still while this flag is set.
    if (agent->StateFlags & SF_CastBusy)
        return;
    const CAgent* viewer = g_AgentManager ? g_AgentManager->GetAgent(member) : nullptr;
    if (g_VisualizerSightTests && g_Config && g_Config->lineOfSight && viewer) {
        const int32_t cells[4] = {agent->CellX(), agent->CellY(), viewer->CellX(), viewer->CellY()};
        const int32_t hidden = Invisible(*agent) ? 1 : 0;
        // The sight test runs again only after one of the two agents changed its cell or this one
        // turned invisible or visible; in between, the last answer holds.
        if ((!std::equal(cells, cells + 4, lastCells) || hidden != lastHidden) && viewer->m_sight) {
            std::copy(cells, cells + 4, lastCells);
            lastHidden = hidden;
            const int32_t now = viewer->m_sight->CanSeeAgent(agent->Index) ? 1 : 0;
            if (now != seen) {
                seen = now;
                if (sound)
                    sound->muffle = now;
            }
        }
        if (seen)
            step();
        else
            visibility = std::max(0, visibility - 10);
        return;
    }
    seen = 1;
    step();
}

int32_t CVisualizer::EffectCount() const
{
    int32_t n = 0;
    for (const CAgentEffect* e = effects; e; e = e->next)
        ++n;
    return n;
}

// Adds the effect at the end, which is also the order of drawing. The number of effects is kept in
// the first one, and each new one gets a pointer to it.
void CVisualizer::AttachEffect(CAgentEffect* effect)
{
    effect->owner = this;
    effect->next = nullptr;
    if (!effects) {
        effects = effect;
        effect->first = effect;
        effect->count = 1;
        return;
    }
    CAgentEffect* tail = effects;
    while (tail->next)
        tail = tail->next;
    tail->next = effect;
    effect->first = effects;
    ++effects->count;
}

// The head of the list is not touched here; the effect's destructor has to unlink it. Callers in a
// loop read next beforehand.
void CVisualizer::DeleteEffect(CAgentEffect* effect)
{
    delete effect;
}

void CVisualizer::AddSpellEffect(int32_t animation, int32_t list, int32_t duration, int32_t, int32_t key)
{
    if (!agent || EffectCount() >= kMaxAgentEffects || image == -1)
        return;
    int32_t others = 0;
    for (CAgentEffect* e = effects; e; e = e->next) {
        if (e->kind != kEffectSpell)
            continue;
        // A spell already shown gets the new duration instead of a second overlay.
        if (e->key == key) {
            e->duration = duration;
            return;
        }
        ++others;
    }
    auto* overlay = new CAgentEffect(this, kEffectSpell);
    overlay->InitAnchored(animation, list, duration, 0, agent->Height);
    overlay->translucent = 1;
    overlay->key = key;
    // Overlays are stacked upwards: with two others present the new one sits at -48.
    overlay->overlayY = -24 * others;
    overlay->y = overlay->overlayY;
}

// A key of -1 removes all spell overlays. Effects of other kinds stay.
void CVisualizer::RemoveEffects(int32_t key)
{
    for (CAgentEffect* e = effects; e;) {
        CAgentEffect* following = e->next;
        if (e->kind == kEffectSpell && (key == -1 || e->key == key))
            DeleteEffect(e);
        e = following;
    }
}

namespace {

// Both sounds are shared by all agents. They are made at the first death effect that needs them
// and live until ReleaseDeathEffectSounds.
KelSoundInstance* g_bloodSound = nullptr;
KelSoundInstance* g_deathSound = nullptr;

// Random value in [low, low + span).
int32_t RandomIn(int32_t low, int32_t span)
{
    return low + Rand() % span;
}

// Moves the shared sound to this agent before it plays, since it may still be placed at another.
void PlayAt(KelSoundInstance* instance, const CAgent& agent)
{
    if (!instance || !g_SoundManager)
        return;
    const int32_t depth = 65536 - agent.My - agent.Y;
    const float position[3] = {float(agent.X + agent.Mx - depth), float(agent.Height), float(2 * depth)};
    g_SoundManager->SetInstancePosition(instance, position, 0);
    g_SoundManager->PlayVariant(instance, 0);
}

} // namespace

void ReleaseDeathEffectSounds()
{
    if (g_SoundManager) {
        g_SoundManager->ReleaseSoundInstance(g_bloodSound);
        g_SoundManager->ReleaseSoundInstance(g_deathSound);
    }
    // Cleared pointers let the next death effect create the sounds again.
    g_bloodSound = g_deathSound = nullptr;
}

void CVisualizer::DeathEffectA()
{
    if (!agent)
        return;
    if (!g_bloodSound && g_SoundManager)
        g_bloodSound = g_SoundManager->CreateSoundInstance(101, 1000, 0);
    // No blood for a class without an image in this place, nor for an agent that is full of
    // effects or shows no picture to anchor it on.
    if (agent->ClassValues.ImageIndices[3] == -1 || EffectCount() >= kMaxAgentEffects || image == -1 ||
        !imageData)
        return;
    // An image without its first anchor point has it at (0, 0).
    if (imageData->points[0] == 0 && imageData->points[1] == 0)
        return;
    // For the mirrored side the anchor is counted from the other edge: in a picture 60 wide, point
    // 20 becomes 40.
    const int32_t ax = targetFacing >= 9 ? imageData->width - imageData->points[0] : imageData->points[0];
    const int32_t ay = imageData->points[1];
    auto* blood = new CAgentEffect(this, kEffectOnce);
    blood->front = 1;
    // One of the four animations 176 to 179, shifted at random by -13 to 12 across and -8 to 7
    // down.
    blood->InitAnimated(176 + Rand() % 4, 1, 268435455, ax + RandomIn(-13, 26), ay + RandomIn(-8, 16), 0);
    PlayAt(g_bloodSound, *agent);
}

// Takes one of the animations 271 to 274 of list 2 and keeps it for good at offset 0, unlike the
// scattered blood of DeathEffectA.
void CVisualizer::DeathEffectB()
{
    if (!agent)
        return;
    if (!g_deathSound && g_SoundManager)
        g_deathSound = g_SoundManager->CreateSoundInstance(101, 1000, 0);
    if (EffectCount() >= kMaxAgentEffects || image == -1 || !imageData)
        return;
    if (imageData->points[0] == 0 && imageData->points[1] == 0)
        return;
    auto* death = new CAgentEffect(this, kEffectFeet);
    death->front = 0;
    death->InitAnimated(271 + Rand() % 4, 2, kEffectForever, 0, 0, 0);
    death->anchor = 0;
    PlayAt(g_deathSound, *agent);
}

void CVisualizer::BleedEffect(int32_t)
{
    if (!agent)
        return;
    const int32_t r1 = Rand() % 16;
    const int32_t r2 = Rand() % 16;
    // The spot lies within -8 to 7 units of the agent's midpoint. It goes to the blood spot list
    // and not to the effects, so kMaxAgentEffects does not limit it.
    const int32_t x = agent->X + agent->Mx - 8 + r1, y = agent->Y + agent->My - 8 + r2;
    CBloodSpotList::AddSpot(x, y, agent->Height);
}

void CVisualizer::FloatText(const char* format, ...)
{
    if (!agent || !(g_Config && g_Config->explain))
        return;
    char text[kFloatTextBytes];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    // The finished text is passed through "%s", so a percent sign in it is not read as a format
    // again.
    g_FloatText.Add(agent->X + agent->Mx, agent->Y + agent->My - agent->Height, "%s", text);
}

void CVisualizer::FloatTextColoured(char colour, const char* format, ...)
{
    char text[kFloatTextBytes];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    // A carriage return and the colour character go in front of the text and use two places, so at
    // most 1025 characters of it remain. FloatText makes the checks for the agent and the setting.
    FloatText("\r%c%s", colour, text);
}

// Gives the picture's position in world terms, as for the light: spriteX 5000 and spriteY 65000
// without extra shift give a depth of 1072 and an x of 4464. x uses the depth, so that is set
// first.
void CVisualizer::GetScreenBox(int32_t* x, int32_t* height, int32_t* depth) const
{
    *height = agent ? agent->Height : 0;
    *depth = 2 * (65536 - extraY - spriteY);
    *x = extraX + spriteX - *depth / 2;
}

bool CVisualizer::SegmentHitsCube(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t z) const
{
    if (!g_CubeManager || cube < 0 || cube >= g_CubeManager->LiveCount())
        return false;
    // The segment is shifted by the view's origin before the cube manager tests it; z is passed on
    // unchanged.
    const int32_t ox = g_World ? g_World->ViewOriginX() : 0;
    const int32_t oy = g_World ? g_World->ViewOriginY() : 0;
    return g_CubeManager->SegmentHitsOneCube(x1 - ox, y1 - oy, x2 - ox, y2 - oy, z, cube);
}

bool CVisualizer::CubeOverlaps(int32_t other) const
{
    if (!g_CubeManager || cube < 0 || other < 0 || cube >= g_CubeManager->LiveCount() ||
        other >= g_CubeManager->LiveCount())
        return false;
    const TLiveCube& a = g_CubeManager->Cube(cube);
    const TLiveCube& b = g_CubeManager->Cube(other);
    // Heights are compared first. Cubes that just touch still count: from 0 with extent 60, a cube
    // at 60 goes on to the full test and one at 61 does not.
    if (b.z > a.z + a.extent || a.z > b.z + b.extent)
        return false;
    return g_CubeManager->CubesOverlap(cube, other, false);
}
