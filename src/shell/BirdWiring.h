// The birds and butterflies in the program: their hooks, their loading step
// and their pulse and frame steps.
#pragma once

void InstallBirdWiring();

// Loading step: the manager with the bird file.
void CreateBirdManager();
// Pulse step, with the centre of the view.
void UpdateBirds();
// Frame step.
void DrawBirds();
// Deletes the manager and its birds.
void FreeBirdManager();
