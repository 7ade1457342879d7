// Hashes of the frames a headless program run wrote, and their golden list:
// one "name hash" line per frame, in order.
#pragma once

#include "graphics/GoldenPng.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using FrameHashList = std::vector<std::pair<std::string, std::string>>;

// 64-bit FNV-1a. A plain pointer walk: the sanitizer build compiles the
// tests unoptimised, where the vector's iterators cost a call per byte.
inline uint64_t FrameBytesHash(const std::vector<uint8_t>& bytes)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    const uint8_t* byte = bytes.data();
    for (const uint8_t* end = byte + bytes.size(); byte != end; ++byte) {
        hash ^= *byte;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

inline std::string FrameHashText(uint64_t hash)
{
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// The "name hash" lines of a file.
inline FrameHashList ReadFrameHashes(const std::string& path)
{
    FrameHashList hashes;
    std::ifstream file(path);
    std::string name, hash;
    while (file >> name >> hash)
        hashes.push_back({name, hash});
    return hashes;
}

// The frames of the folder in name order; a frame that cannot be read
// fails the test.
inline std::vector<std::filesystem::path> SortedFrameFiles(const char* folder)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

inline FrameHashList HashFrameFiles(const std::vector<std::filesystem::path>& files)
{
    FrameHashList made;
    RgbPicture picture;
    for (const std::filesystem::path& file : files) {
        ReadPngInto(file.string(), picture);
        EXPECT_FALSE(picture.rgb.empty()) << file;
        made.push_back({file.stem().string(), FrameHashText(FrameBytesHash(picture.rgb))});
    }
    return made;
}

// Writes the hashes to `name` in the working folder and compares them with
// the golden list of that name (KEL_UPDATE_GOLDEN=1 rewrites it); the first
// frame that differs fails the test.
inline void ExpectGoldenFrameHashes(const FrameHashList& made, const std::string& name)
{
    std::string text;
    for (const auto& [frame, hash] : made)
        text += frame + ' ' + hash + '\n';
    std::ofstream(name, std::ios::binary) << text;
    const FrameHashList golden = ReadFrameHashes(GoldenPath(name, name));
    ASSERT_FALSE(golden.empty()) << "no golden hashes; run with KEL_UPDATE_GOLDEN=1 to write them";
    for (size_t i = 0; i < std::min(made.size(), golden.size()); ++i)
        ASSERT_EQ(made[i], golden[i]) << "the first frame that differs";
    EXPECT_EQ(made.size(), golden.size());
}
