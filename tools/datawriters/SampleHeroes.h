// The key images of the six hero types: "static\heroes\warm", "wizm",
// "surm", "warf", "wizf" and "surf", each a layered character base (the
// description "B.key" and the layers A, B and D) holding, for a hero
// without equipment, the body (A), tunic (B) and head (D) part codes of its
// walk, still, run, hit, die and unarmed fight in 20 directions of one frame
// (the die action in 5).
#pragma once

constexpr int kSampleHeroCount = 6;
extern const char* const kSampleHeroKeyImages[kSampleHeroCount];

// Writes the layer sets under `folder`\static\heroes; false when a file
// cannot be written.
bool WriteSampleHeroes(const char* folder);
