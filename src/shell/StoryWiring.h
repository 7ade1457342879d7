// The story engine's links: the event queue's deliveries and the agents'
// story events.
#pragma once

void InstallStoryWiring();
