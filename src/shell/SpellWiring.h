// The spell engine and the spell visuals in the running program: the hooks
// they serve, their pulse and frame steps, their loading step and the
// "Magic" block of a save.
#pragma once

void InstallSpellWiring();

// Pulse steps.
void UpdateSpellEngine();
void UpdateSpellVisuals();
void AdvanceScriptClock();
// Frame steps.
void DrawSpellDebugOverlay();
void RefreshSpellTargets();
void PrerenderSpellVisuals();
void PostrenderSpellVisuals();
// After the frame is drawn: the effect scripts' per-frame lists.
void ResetScriptFrame();
// Loading step: the visual manager with its timing table.
void CreateMagicVisualManager();
// Program start: the spell engine's per-level tables.
void FetchSpellTables();
