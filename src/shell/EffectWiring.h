// The world effects in the running program: what the animated effects, pain
// points and blood spots reach above their floor, their steps in the pulse
// and the frame, and the "Painpoints" and "Anieffects" blocks of a save.
#pragma once

void InstallEffectWiring();
void UpdateAnimEffects();
void UpdatePainPoints();
void UpdateBloodSpots();
// The frame's world drawing: blood spots, the lower animated effects and the
// pain points; the upper animated effects after the sprites.
void DrawBloodSpots();
void DrawAnimEffectsBelow();
void DrawPainPoints();
void DrawAnimEffectsAbove();
// At the end of the program, before the cubes go.
void FreeWorldEffects();
