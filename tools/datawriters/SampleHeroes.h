// The key images of the six hero types: "static\heroes\warm", "wizm",
// "surm", "warf", "wizf" and "surf", each a layered character base (the
// description "B.key" and the layers A to D) holding, for a hero
// without equipment, the body (A), tunic (B) and head (D) part codes of its
// walk, still, run, hit, die and unarmed fight in 20 directions of one frame
// (the die action in 5), and the parts of a dressed hero: the sword of the
// weapon code "ABE" (layer C, variant E) in the still, walk, run and hit
// actions and the cap of the item code "C" (layer D, variant C) in all six.
#pragma once

constexpr int kSampleHeroCount = 6;
extern const char* const kSampleHeroKeyImages[kSampleHeroCount];

// Writes the layer sets under `folder`\static\heroes; false when a file
// cannot be written.
bool WriteSampleHeroes(const char* folder);
