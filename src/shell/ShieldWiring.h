// The character rules' shields in the running program: a blow on a shielded
// agent spends the hit points of its running body or magic shield and
// flashes the shield's impact.
#pragma once

void InstallShieldWiring();
