// The object code's invisibility potion reaches the spell engine.
#pragma once

void InstallHoldSpellWiring();
