// The character index: names for the animations of creatures. A character
// (the animation name of an agent class) has named animations, each with its
// number of directions and the animation number of its first direction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr const char* kCharIndexFile = "dat\\animidx.dat";

class CCharIndex {
public:
    struct TAnimation {
        std::string name;
        int32_t directions = 0;
        int32_t first = 0;
    };
    struct TCharacter {
        std::string name;
        std::vector<TAnimation> animations;
    };

    CCharIndex() = default;

    // True when the whole file was read; the index is cleared first.
    bool Load(const char* fileName);
    void Clear();

    // Row of the first character of that name (any case), or -1.
    int32_t FindCharacter(const char* name);
    // Column of the row's first animation of that name, or -1.
    int32_t FindAnimation(int32_t row, const char* name);
    // Directions of an animation, or -1.
    int32_t GetDirectionCount(int32_t row, int32_t column);
    // First animation number of an animation, or -1.
    int32_t GetFirstAnimation(int32_t row, int32_t column);

    int32_t Count() const { return int32_t(m_characters.size()); }
    // The last error's text; empty before any.
    const std::string& LastError() const { return m_lastError; }

private:
    const TAnimation* Animation(int32_t row, int32_t column);

    std::vector<TCharacter> m_characters;
    std::string m_lastError;
};

extern CCharIndex* g_CharIndex;
