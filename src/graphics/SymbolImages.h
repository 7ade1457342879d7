// Image nodes of the scanner's symbol trees hold run-length sprites: saved
// and loaded in the sprite file form, and dropped from the texture cache
// before they are freed.
#pragma once

void InstallSymbolImageHooks();
