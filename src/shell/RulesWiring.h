// The character rules in the running program: the hooks they call, the
// hooks of lower floors they serve, and the "Party" block of a save.
#pragma once

void InstallRulesWiring();
