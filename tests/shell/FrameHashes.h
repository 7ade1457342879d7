// Hashes of the frames a headless program run wrote, and their golden list:
// one "name hash" line per frame, in order.
#pragma once

#include "graphics/GoldenPng.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

// The load/save window's place in a frame: its left and top edges, false
// when the frame does not show it (its frame corners and the Close button's
// edge in one colour, its inside, within the two-pixel frame, another).
inline bool FindLoadSaveWindow(const RgbPicture& picture, int& left, int& top)
{
    constexpr int kPlateWidth = 580, kPlateHeight = 374;
    const int w = int(picture.width), h = int(picture.height);
    if (w < kPlateWidth || h < kPlateHeight || picture.rgb.size() < size_t(w) * size_t(h) * 3)
        return false;
    left = (w - kPlateWidth) / 2;
    top = h <= 480 ? 0 : (h - kPlateHeight) / 2;
    const auto at = [&](int x, int y) {
        const uint8_t* p = &picture.rgb[(size_t(top + y) * size_t(w) + size_t(left + x)) * 3];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    };
    const uint32_t edge = at(0, 0);
    const uint32_t inside = at(3, 3);
    return edge != inside && at(kPlateWidth - 1, 0) == edge && at(0, kPlateHeight - 1) == edge &&
           at(kPlateWidth - 1, kPlateHeight - 1) == edge && at(460, 334) == edge && at(290, 8) == inside &&
           at(kPlateWidth - 3, kPlateHeight - 3) == inside;
}

// The load/save window shows the saves' times and the disk's free space,
// which differ from run to run: in a frame that shows the window both
// places are blanked before hashing. OK is not looked at: it is disabled
// while no name is typed.
inline void MaskLoadSaveValues(RgbPicture& picture)
{
    int left = 0, top = 0;
    if (!FindLoadSaveWindow(picture, left, top))
        return;
    const int w = int(picture.width);
    const auto blank = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            std::fill_n(&picture.rgb[(size_t(top + y) * size_t(w) + size_t(left + x0)) * 3], size_t(x1 - x0) * 3,
                        uint8_t(0));
    };
    // The list's date column and the free-space value.
    blank(195, 100, 392, 324);
    blank(402, 292, 578, 308);
}

// With KEL_KEEP_FRAMES naming a folder, each hashed set of frames is copied
// into a numbered folder of it, to be looked at before hashes are renewed.
inline void KeepFrameFiles(const std::vector<std::filesystem::path>& files)
{
    const char* keep = std::getenv("KEL_KEEP_FRAMES");
    if (!keep || !*keep || files.empty())
        return;
    static int set = 0;
    const std::filesystem::path folder = std::filesystem::path(keep) / std::to_string(set++);
    std::filesystem::create_directories(folder);
    for (const std::filesystem::path& file : files)
        std::filesystem::copy_file(file, folder / file.filename(),
                                   std::filesystem::copy_options::overwrite_existing);
}

inline FrameHashList HashFrameFiles(const std::vector<std::filesystem::path>& files)
{
    KeepFrameFiles(files);
    FrameHashList made;
    RgbPicture picture;
    for (const std::filesystem::path& file : files) {
        ReadPngInto(file.string(), picture);
        MaskLoadSaveValues(picture);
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
