// The name of the game a save folder belongs to, kept in "gamename.000"
// beside "data.000": four id characters "GAME", int32 version 1, then the
// name in a 64-byte field, zero-terminated and zero-padded (72 bytes, all
// little-endian). Saves written before the file existed have none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr char kSavedGameNameFile[] = "gamename.000";
constexpr int32_t kSavedGameNameVersion = 1;
constexpr size_t kSavedGameNameField = 64;
constexpr size_t kSavedGameNameBytes = 8 + kSavedGameNameField;

enum class TSavedGameNameState { Missing, Damaged, Read };

// Writes the file into `folder`; false when it cannot be written whole or
// the name is empty or does not fit its field (the folder then has none).
bool WriteSavedGameName(const char* folder, const char* game);
// The name kept in `folder`; `game` is set only when the file was read whole.
TSavedGameNameState ReadSavedGameName(const char* folder, std::string& game);
// Whether a kept name names the game `game` (names compare without case).
bool IsSameGameName(const std::string& kept, const char* game);
