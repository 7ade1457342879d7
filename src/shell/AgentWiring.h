// The agents and behaviours joined to each other and to the program: their
// seams and hooks, installed by the game's wiring (and by tests that need
// the real ones).
#pragma once

// Agents ask g_AlignmentManager for alignments by name and for hostility.
void InstallAlignmentSeams();
// Relations reach the alignment manager, the party's current member the
// party manager, the story compiler the agents' symbols; the hero chosen by
// "startthrough".
void InstallAgentManagerHooks();
// Hero creation's visualizer and placement reach the agents' own operations;
// the game start creates the chosen hero.
void InstallHeroStart();
// Demoted egg agents go back into their eggs.
void InstallEggSeams();
// The visualizers: their per-pulse update, their drawing, and the ones a
// loaded game gives its agents.
void InstallAgentVisualHooks();
// The agent manager's group hooks and its group step.
void InstallAgentGroups();
// What the agents ask of the program: the player's view, the mouse, the
// loading screen; and of the behaviours: the parked behaviour given back.
void InstallAgentShellHooks();
