/*
 * Keeps fixed pools of short-lived stars and sends the living ones to the renderer. AddGroup fills
 * a slot, picks a random update budget and runs the first UpdateGroup. A caller then updates and
 * draws the group by its index until UpdateGroup returns 1, and ends it with RemoveGroup, as a
 * finished group keeps its slot. The images are shared through s_starImages and counted by
 * s_liveStarSets.
 */
#include "spellfx/StarSet.h"

#include "core/RandomTable.h"
#include "graphics/GlowSprites.h"
#include "graphics/Sprite.h"
#include "spellfx/ParticleTrace.h"
#include "spellfx/ScriptRuntime.h"

#include <algorithm>

namespace {

std::vector<TSprite*> s_starImages;
int32_t s_liveStarSets = 0;

bool StarAlive(const CStarSet::TStar& star)
{
    return star.life > 0;
}

} // namespace

void CStarSet::CreateStarImages()
{
    // Freeing first lets the call be repeated without leaking the earlier images.
    FreeStarImages();
    std::vector<uint8_t> map;
    for (int32_t frame = 0; frame < kStarFrames; ++frame) {
        map.assign(size_t(kStarImageSize) * kStarImageSize, 0);
        MakeStarAlpha(map.data(), kStarImageSize, 4, 10.0f, float(frame * 10));
        s_starImages.push_back(CreateSprite8(map.data(), kStarImageSize, kStarImageSize));
    }
}

void CStarSet::FreeStarImages()
{
    for (TSprite*& image : s_starImages) {
        // The texture has to go while the sprite it belongs to still exists.
        ReleaseSpriteTexture(image, 1);
        FreeSprite(&image);
    }
    s_starImages.clear();
}

const TSprite* CStarSet::StarImage(int32_t frame)
{
    if (frame < 0 || frame >= int32_t(s_starImages.size()))
        return nullptr;
    return s_starImages[size_t(frame)];
}

int32_t CStarSet::LiveSets()
{
    return s_liveStarSets;
}

CStarSet::CStarSet(int32_t areaWidth, int32_t areaHeight)
    : m_areaWidth(std::max(areaWidth, 1)), m_areaHeight(std::max(areaHeight, 1))
{
    // The test sees the count before the increment, so only the step from 0 to 1 builds the
    // images; the destructor frees them on the step back to 0.
    if (s_liveStarSets++ == 0)
        CreateStarImages();
}

CStarSet::~CStarSet()
{
    m_groups.clear();
    if (--s_liveStarSets == 0)
        FreeStarImages();
}

const CStarSet::TGroup* CStarSet::Group(int32_t index) const
{
    if (index < 0 || index >= GroupCount())
        return nullptr;
    return m_groups[size_t(index)].get();
}

int32_t CStarSet::AddGroup()
{
    auto slot = std::find(m_groups.begin(), m_groups.end(), nullptr);
    // Taken before the vector grows, because emplace_back can invalidate the iterator.
    const int32_t index = int32_t(slot - m_groups.begin());
    if (slot == m_groups.end()) {
        m_groups.emplace_back();
        m_budgets.push_back(0);
    }
    auto group = std::make_unique<TGroup>();
    group->fill(TStar{0, 0, 0, 0, 0.0f, 0.0f, 0.0f});
    m_groups[size_t(index)] = std::move(group);
    m_budgets[size_t(index)] = 10 + Rand() % 11;
    UpdateGroup(index);
    return index;
}

void CStarSet::RemoveGroup(int32_t index)
{
    // Only the pointer is cleared. The slot stays, so the indexes of the other groups remain
    // valid.
    if (index >= 0 && index < GroupCount())
        m_groups[size_t(index)].reset();
}

int32_t CStarSet::UpdateGroup(int32_t index)
{
    if (index < 0 || index >= GroupCount() || !m_groups[size_t(index)])
        return 0;
    TGroup& group = *m_groups[size_t(index)];
    bool anyAlive = false;
    for (TStar& star : group) {
        if (!StarAlive(star))
            continue;
        // Set before the life is counted down, so a star that dies in this update still counts and
        // the group reports its end one update later.
        anyAlive = true;
        --star.life;
        if (++star.frame >= kStarFrames)
            star.frame = 0;
    }
    int32_t& budget = m_budgets[size_t(index)];
    if (budget == 0)
        return anyAlive ? 0 : 1;
    --budget;
    // Five to seven stars with lives of 6 to 12. A life of 12 runs out in the twelfth update after
    // the spawn, before new stars are placed, so at most 12 * 7 = 84 live at once, exactly
    // kStarGroupSize.
    const int32_t count = Rand() % 3 + 5;
    auto next = group.begin();
    for (int32_t n = 0; n < count; ++n) {
        next = std::find_if_not(next, group.end(), StarAlive);
        if (next == group.end())
            break;
        TStar& star = *next;
        star.life = Rand() % 7 + 6;
        star.x = Rand() % m_areaWidth;
        star.y = Rand() % m_areaHeight;
        star.frame = Rand() % kStarFrames;
        star.red = float(Rand() % 3) * 0.01f;
        star.green = float(Rand() % 21) * 0.01f;
        star.blue = float(Rand() % 11 + 10) * 0.01f;
    }
    return 0;
}

void CStarSet::DrawGroup(int32_t index, CScriptDrawTarget& renderer, int32_t x, int32_t y, int32_t depth,
                         int32_t firstDrawId) const
{
    const TGroup* group = Group(index);
    if (!group || s_starImages.empty())
        return;
    int32_t drawId = firstDrawId;
    for (const TStar& star : *group) {
        if (!StarAlive(star))
            continue;
        // The id advances for living stars only, so the ids stay consecutive and a star's id can
        // change between draws.
        renderer.DrawEffect(s_starImages[size_t(star.frame)], x + star.x, y + star.y, depth, drawId++,
                            kGlowEffectMode, kGlowEffectFlags, kGlowEffectAlpha,
                            GlowColour(star.red, star.green, star.blue));
    }
}
