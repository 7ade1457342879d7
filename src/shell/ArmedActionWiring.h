// The spell engine's armed actions and the particle system in the running
// program: telekinesis's cursor, the repair's energy-slot pictures, and the
// particle list's loading, pulse and draw steps.
#pragma once

void InstallArmedActionWiring();

// Loading step: the one particle system list.
void CreateParticleSystemList();
// Pulse step.
void UpdateParticles();
// Frame: the image particles, then (after the scene pass) the pixels.
void DrawParticleSprites();
void DrawParticlePixels();
