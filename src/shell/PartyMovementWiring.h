// The party members' walk joined to the game around it: the player
// controller, the world's objects, the rest sequence, floating texts, the
// shroud, footstep sounds and the end of hiding in shadows.
#pragma once

void InstallPartyMovementWiring();
