/*
 * Keeps a capped table of blood spots that play their animation once and then stay on the last
 * frame. The list methods share one file-wide table, its count and the newest index, so there is a
 * single list for the whole program. Adding a spot loads its animation and cube; each update moves
 * it on a frame, and each draw places the cube and hands the sprite to the sorter. Once the table
 * is full, the oldest spot is moved to the new place instead of a new one being made.
 */
#include "effects/BloodSpotList.h"

#include "core/RandomTable.h"
#include "effects/EffectWorld.h"
#include "graphics/AnimationManager.h"
#include "graphics/CubeRecord.h"
#include "graphics/DrawCommands.h"
#include "graphics/ImageManager.h"
#include "graphics/VorskedBinding.h"

namespace {

constexpr int32_t kBloodAnimation = 180;
constexpr int32_t kBloodAnimationList = 1;
constexpr int32_t kBloodSortKeyBase = 900000;

std::unique_ptr<CBloodSpot> g_bloodSpots[kMostBloodSpots];
int32_t g_bloodCount = 0;
int32_t g_bloodNewest = -1;

} // namespace

CBloodSpot::CBloodSpot()
{
    // Picks one of four neighbouring animations, 180 to 183.
    const int32_t animation = kBloodAnimation + Rand() % 4;
    if (!g_AnimationManager || m_list >= g_AnimationManager->ListCount() ||
        animation >= g_AnimationManager->GetAnimationCount(m_list))
        return;
    m_slot = g_AnimationManager->RequestAnimation(animation, m_list, 1);
    const TAnimationRecord* record = m_slot >= 0 ? g_AnimationManager->GetAnimation(m_slot, m_list) : nullptr;
    if (!record) {
        m_slot = -1;
        return;
    }
    m_frameCount = record->frameCount;
    // One cube, shaped by the first frame's image, serves the spot through all its frames.
    if (record->frameCount > 0 && record->frames && g_EffectWorld.addCube)
        m_cube = g_EffectWorld.addCube(record->frames[0].image, record->imageList);
}

CBloodSpot::~CBloodSpot()
{
    if (m_slot >= 0 && g_AnimationManager) {
        // The images go first, because their record is reached through the slot that the next call
        // releases.
        if (TAnimationRecord* record = g_AnimationManager->GetAnimation(m_slot, m_list))
            g_AnimationManager->ReleaseAnimationImages(record, 0);
        g_AnimationManager->ReleaseAnimation(m_slot, m_list, 0);
    }
    if (m_cube >= 0 && g_EffectWorld.freeCube)
        g_EffectWorld.freeCube(m_cube);
}

void CBloodSpot::Draw(int32_t viewX, int32_t viewY)
{
    if (m_slot < 0 || m_frameCount <= 0 || !g_AnimationManager)
        return;
    const TAnimationRecord* record = g_AnimationManager->GetAnimation(m_slot, m_list);
    if (!record || !record->frames)
        return;
    const TAnimationFrame& frame = record->frames[m_frame];
    TImageRecord* image = g_AnimationManager->GetFrame(m_slot, m_frame, m_list);
    if (!image)
        return;
    const int32_t sx = m_x - viewX, sy = m_y - viewY;
    // The bounds are strict: an image 40 wide is skipped at sx = -40 and goes on at -39.
    if (!(-image->width < sx && sx < g_ScreenWidth && -image->height < sy && sy < g_ScreenHeight))
        return;
    const int32_t px = m_x + frame.offset1, py = m_y + frame.offset2;
    CSortSprite& s = m_sort;
    s.Init();
    s.m_image = image;
    s.m_x = px - viewX;
    s.m_y = py - viewY;
    s.m_renderValue1 = m_z;
    const TCubeRecord* cube = m_cube >= 0 && g_EffectWorld.cubeShape ? g_EffectWorld.cubeShape(m_cube) : nullptr;
    if (cube) {
        int32_t cx = 0, cy = 0;
        if (g_EffectWorld.worldCentre)
            g_EffectWorld.worldCentre(&cx, &cy);
        // The cube is placed relative to the world centre, while the sort box below uses whole map
        // coordinates.
        if (g_EffectWorld.placeCube)
            g_EffectWorld.placeCube(m_cube, px - cx, py - cy, m_z);
        s.m_cubeIndex = uint32_t(m_cube);
        // Half the width widens the box in x and lifts its far corner in y: with px + offsetX =
        // 104, length 20 and width 10, x runs from 104 to 129 and y drops by 5.
        const int32_t half = cube->width / 2;
        s.m_world1[0] = px + cube->offsetX;
        s.m_world1[1] = py + cube->offsetY;
        s.m_world1[2] = m_z;
        s.m_world2[0] = px + cube->offsetX + cube->length + half;
        s.m_world2[1] = py + cube->offsetY - half;
        s.m_world2[2] = m_z + cube->extent;
        MapToWorld(s.m_world1[0], s.m_world1[1], s.m_world1[2]);
        MapToWorld(s.m_world2[0], s.m_world2[1], s.m_world2[2]);
    }
    s.m_cacheId = m_cube + kBloodSortKeyBase;
    if (g_SpriteSorter)
        g_SpriteSorter->Add(&s);
}

void CBloodSpotList::AddSpot(int32_t x, int32_t y, int32_t z)
{
    if (g_bloodCount < kMostBloodSpots) {
        g_bloodSpots[g_bloodCount] = std::make_unique<CBloodSpot>();
        g_bloodNewest = g_bloodCount++;
    } else {
        // With the table full, the slot after the newest holds the oldest spot; after the last
        // index this wraps to 0. Only its position changes below, so it keeps its animation, cube
        // and frame.
        g_bloodNewest = (g_bloodNewest + 1) % g_bloodCount;
    }
    CBloodSpot& spot = *g_bloodSpots[g_bloodNewest];
    spot.m_x = x;
    spot.m_y = y;
    spot.m_z = z;
}

void CBloodSpotList::Update()
{
    for (int32_t i = 0; i < g_bloodCount; ++i) {
        CBloodSpot& spot = *g_bloodSpots[i];
        // Stops at the last frame, so 6 frames end at index 5, which keeps the frame lookup in
        // Draw within range.
        if (spot.m_frame < spot.m_frameCount - 1)
            ++spot.m_frame;
    }
}

void CBloodSpotList::Draw(int32_t viewX, int32_t viewY)
{
    for (int32_t i = 0; i < g_bloodCount; ++i)
        g_bloodSpots[i]->Draw(viewX, viewY);
}

void CBloodSpotList::FreeAll()
{
    for (int32_t i = 0; i < g_bloodCount; ++i)
        g_bloodSpots[i].reset();
    // Both counters restart together, so the next spot goes into slot 0.
    g_bloodCount = 0;
    g_bloodNewest = -1;
}

int32_t CBloodSpotList::Count()
{
    return g_bloodCount;
}

int32_t CBloodSpotList::Newest()
{
    return g_bloodNewest;
}

CBloodSpot* CBloodSpotList::At(int32_t index)
{
    return index >= 0 && index < g_bloodCount ? g_bloodSpots[index].get() : nullptr;
}
