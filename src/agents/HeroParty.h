// The six hero types: key image, class special, voice set, story event and
// starting values of each.
#pragma once

#include <cstdint>

constexpr int kHeroTypeCount = 6;

struct THeroType {
    const char* keyImage;
    // 0 warrior, 1 wizard, 2 survivor; 0 male, 1 female.
    int32_t heroClass;
    int32_t sex;
    int32_t voiceSet;
    // Strength, dexterity, intelligence, stamina.
    int32_t startValues[4];
    const char* startSkills[2];
};

// Null outside 0-5.
const THeroType* HeroType(int32_t type);

// Animation slot counts of the "Hero" class per action 0-18 (0 leaves the
// action as it is).
void HeroAnimationCounts(int32_t type, int32_t counts[19]);

// Replaces each "%d" of `format` by the next value, and "%%" by "%"; any
// other text (other conversions too) is copied as it stands, so a text
// from the text table never acts as a format.
void FormatNumbers(char* out, int size, const char* format, const int32_t* values, int count);
