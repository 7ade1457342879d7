// The small state files a subsystem keeps in a save folder beside
// "data.000": a 12-byte little-endian header (four id characters, int32
// version, int32 word count) followed by that many int32 words. The file
// is whole only when its length matches the count exactly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kStateFileHeaderBytes = 12;
constexpr int32_t kStateFileVersion = 1;
// More words than this is a damaged count, whatever the file's length.
constexpr int32_t kStateFileMaxWords = 1 << 20;

// False when the file cannot be written whole.
bool WriteStateFile(const char* path, const char id[4], const std::vector<int32_t>& words);
// The words of a whole file with that id and version; false (words
// untouched) when the file is missing, of another kind, cut short or longer
// than its count says. `error` gets the reason.
bool ReadStateFile(const char* path, const char id[4], std::vector<int32_t>& words, std::string* error = nullptr);
