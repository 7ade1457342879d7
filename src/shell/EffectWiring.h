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

// The sprite animations: made empty by the loading order and for a game of
// the quick-start folder, stepped by the pulse and drawn around the world
// point of the screen centre, which the frame works out first.
void CreateSpriteAnimList();
void UpdateSpriteAnims();
void FindWorldCentre();
void DrawSpriteAnims();
