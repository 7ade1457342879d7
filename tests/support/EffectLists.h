// The live animated effects and pain points in slot order, and the map
// point an effect was made at before its centring, for the tests that look
// at what the game code laid out.
#pragma once

#include "effects/AnimEffects.h"
#include "effects/PainPoints.h"
#include "graphics/AnimationListFormat.h"
#include "graphics/ImageManager.h"

#include <array>
#include <vector>

inline std::vector<CAnimEffect*> LiveAnimEffects()
{
    std::vector<CAnimEffect*> effects;
    for (int32_t i = 0; i < CAnimEffectList::SlotCount(); ++i)
        if (CAnimEffect* effect = CAnimEffectList::At(i))
            effects.push_back(effect);
    return effects;
}

inline std::vector<CPainPoint*> LivePainPoints()
{
    std::vector<CPainPoint*> points;
    for (int32_t i = 0; i < CPainPointList::SlotCount(); ++i)
        if (CPainPoint* point = CPainPointList::At(i))
            points.push_back(point);
    return points;
}

// The point given to the constructor: a centred effect stands half its
// first picture and the picture's offsets back from it.
inline std::array<int32_t, 3> MadeAt(const CAnimEffect& effect)
{
    int32_t x = int32_t(effect.m_x), y = int32_t(effect.m_y);
    if (effect.m_flags & kAnimEffectCentred) {
        if (const TAnimationFrame* frame = effect.GetFrame(0)) {
            const TImageRecord* image = effect.GetFrameImage(0);
            x += image->width / 2 + frame->offset1;
            y += image->height / 2 + frame->offset2;
        }
    }
    return {x, y, int32_t(effect.m_z)};
}

inline std::vector<CBoltEffect*> LiveBolts()
{
    std::vector<CBoltEffect*> bolts;
    for (CAnimEffect* effect : LiveAnimEffects())
        if (effect->m_kind == kAnimKindBolt)
            bolts.push_back(static_cast<CBoltEffect*>(effect));
    return bolts;
}

// A repeating point's cooldown; 0 for the other kinds.
inline int32_t PainCooldown(const CPainPoint* point)
{
    return point->m_kind == kPainKindRepeating ? static_cast<const CRepeatingPainPoint*>(point)->m_cooldown : 0;
}
