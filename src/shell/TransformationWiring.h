// The transformation items, the quick slot's shapes and the portals a party
// member walks into reach the spell engine.
#pragma once

void InstallTransformationWiring();
