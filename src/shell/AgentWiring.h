// The agents and behaviours joined to each other and to the program: their
// seams and hooks, installed by the game's wiring (and by tests that need
// the real ones).
#pragma once

// The story compiler reaches the agents' symbols; the hero chosen by
// "startthrough".
void InstallAgentManagerHooks();
// Hero creation's visualizer and placement reach the agents' own operations;
// the game start creates the chosen hero.
void InstallHeroStart();
// The agent manager's group hooks and its group step.
void InstallAgentGroups();
// What the agents ask of the program: the player's view and the loading
// screen.
void InstallAgentShellHooks();
// Agents get their behaviours from the behaviour factory; a walk-to
// behaviour parks the one they had and gives it back.
void InstallBehaviourFactory();
// The sprite sorter's pick reads the agents of g_AgentManager and asks
// g_AlignmentManager for hostility.
void InstallPickAgents();
void InstallPickHostility();
// The item links reach the agents of g_AgentManager and the party's
// equipment.
void InstallAgentItemSeams();
// The agent hooks that reach key images and clothing (setting and dropping
// key images, whether an agent has one, refreshing its figure) and the image
// manager's lookup of an agent's combiner.
void InstallClothingHooks();
// The crawling behaviours' walkers are grid walkers over g_CellManager.
void InstallGridWalker();
