// The party members' walk joined to the player controller: the clicked
// object a walk ends at, the player's plates and its targeting.
#pragma once

void InstallPartyMovementWiring();
