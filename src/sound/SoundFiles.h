// The writers of "sound\nsound.dat" and "sound\music.dat", whose readers are
// the sound manager's and the music manager's (the tools and tests write
// through these).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

struct TSoundFileVariant {
    std::string name;
    float minDistance = 10.0f;
    float secondDistance = 0.0f;
    float volume = 1.0f; // 0.0 to 1.0
    float weight = 0.0f; // mode 2 only
};

struct TSoundFileRecord {
    int32_t k0 = 0, k1 = 0, k2 = 0, subKey = 0;
    int32_t category = 4;
    int32_t placement = 3;
    float priority = 0.5f;
    bool loop = false;
    bool flag0 = false, flag1 = false;
    int32_t reserved = 0;
    int32_t selection = 0;
    bool is3D = false;
    bool stream = false;
    int32_t startDelay = 0;
    std::vector<TSoundFileVariant> variants;
};

bool WriteSoundRecord(FILE* file, const TSoundFileRecord& record);

// Readers of the sound files' words: each takes what it reads from `left`,
// the bytes the file still holds, and fails rather than read past it.
bool ReadSoundInt(FILE* file, long& left, int32_t& value);
// A length-prefixed text of at most `maxLength` bytes.
bool ReadSoundString(FILE* file, long& left, std::string& text, int32_t maxLength);

struct TMusicFileEntry {
    std::string name;
    std::string file;
    std::vector<std::pair<int32_t, int32_t>> pairs; // music entries only
};

using TMusicFileList = std::vector<std::pair<std::string, float>>;

struct TMusicFileRegion {
    std::string name;
    TMusicFileList dayMusic, nightMusic, thirdMusic, dayAmbience, nightAmbience;
    bool switchAtOnce = false;
};

bool WriteMusicFile(FILE* file, const std::vector<TMusicFileEntry>& music,
                    const std::vector<TMusicFileEntry>& ambience, const std::vector<TMusicFileRegion>& regions);
