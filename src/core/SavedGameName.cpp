/*
 * Stores a game's name as one fixed-size record: the id in bytes 0 to 3, the version at byte 4 and
 * the zero-padded name from byte 8. The reader accepts exactly this layout and changes `game` only
 * when it returns Read.
 */
#include "core/SavedGameName.h"

#include "core/ByteOrder.h"
#include "platform/win32/GamePath.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

constexpr char kSavedGameNameId[4] = {'G', 'A', 'M', 'E'};

std::string SavedGameNamePath(const char* folder)
{
    return std::string(folder) + "\\" + kSavedGameNameFile;
}

} // namespace

bool WriteSavedGameName(const char* folder, const char* game)
{
    const std::string path = SavedGameNamePath(folder);
    const size_t length = game ? std::strlen(game) : 0;
    // The name must leave at least one zero byte in its field. With no name that fits, the file is
    // removed so that an older name does not remain.
    if (length == 0 || length >= kSavedGameNameField) {
        GameRemove(path.c_str());
        return false;
    }
    uint8_t record[kSavedGameNameBytes] = {};
    std::memcpy(record, kSavedGameNameId, sizeof kSavedGameNameId);
    PutLE32(record + 4, kSavedGameNameVersion);
    std::memcpy(record + 8, game, length);
    FILE* file = GameFopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(record, sizeof record, 1, file) == 1;
    // The close can still report a failed write, so it counts as well, and a partial file is
    // removed.
    const bool closed = std::fclose(file) == 0;
    if (written && closed)
        return true;
    GameRemove(path.c_str());
    return false;
}

TSavedGameNameState ReadSavedGameName(const char* folder, std::string& game)
{
    FILE* file = GameFopen(SavedGameNamePath(folder).c_str(), "rb");
    if (!file)
        return TSavedGameNameState::Missing;
    // One byte more than the record shows a file that is too long.
    uint8_t record[kSavedGameNameBytes + 1] = {};
    const size_t read = std::fread(record, 1, sizeof record, file);
    std::fclose(file);
    if (read != kSavedGameNameBytes || std::memcmp(record, kSavedGameNameId, sizeof kSavedGameNameId) != 0 ||
        GetLE32(record + 4) != kSavedGameNameVersion)
        return TSavedGameNameState::Damaged;
    const char* name = reinterpret_cast<const char*>(record + 8);
    const size_t length = strnlen(name, kSavedGameNameField);
    // A length equal to the field means that no terminator was found.
    if (length == 0 || length == kSavedGameNameField)
        return TSavedGameNameState::Damaged;
    // Control characters are refused; the unsigned cast lets bytes from 0x80 up pass.
    for (size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(name[i]) < 0x20 || name[i] == 0x7F)
            return TSavedGameNameState::Damaged;
    game.assign(name, length);
    return TSavedGameNameState::Read;
}

bool IsSameGameName(const std::string& kept, const char* game)
{
    // Letter case is ignored, and an empty kept name matches nothing, not even an empty `game`.
    return game && !kept.empty() && strcasecmp(kept.c_str(), game) == 0;
}
