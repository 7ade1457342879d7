// The game flow: the world's steps of one tick, run by the player controller
// from the pulse's "Game flow" step.
#pragma once

#include "shell/GamePulse.h"

#include <span>

// The flow's steps, in order.
std::span<TPulseStep> GameFlowSteps();

// The pulse's "Game flow": the controller's flow, when there is a controller.
void PlayerGameFlow();
