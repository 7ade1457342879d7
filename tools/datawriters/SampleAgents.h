// The sample tree's creatures: "dat\animidx.dat", the character index that
// names the figure's animations of animation list 0, and the class blocks of
// "dat\npclist.dat" that use them.
#pragma once

// The character row and the classes the files define.
constexpr const char* kSampleCharacter = "figure";
constexpr int kSampleClassCount = 2;
extern const char* const kSampleClassNames[kSampleClassCount];

// Writes both files under `folder`; false when one cannot be written.
bool WriteSampleAgents(const char* folder);
