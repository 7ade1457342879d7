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

// 64-bit FNV-1a.
inline uint64_t FrameBytesHash(const std::vector<uint8_t>& bytes)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (uint8_t byte : bytes) {
        hash ^= byte;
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
    for (const std::filesystem::path& file : files) {
        const RgbPicture picture = ReadPng(file.string());
        EXPECT_FALSE(picture.rgb.empty()) << file;
        made.push_back({file.stem().string(), FrameHashText(FrameBytesHash(picture.rgb))});
    }
    return made;
}
