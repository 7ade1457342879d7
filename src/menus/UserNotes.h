// The notes that belong on the maps and in the clue book: list 0 the
// player's own map notes, list 1 the story's map notes (one per id of the
// diary-flags file), list 2 the clue book's notes. One instance for the
// program, made on first use; saved with a game as "mapflags.000".
//
// File: per list an int32 count, an int32 block size (0 for no notes) and
// the notes packed back to back: int32 position, map, shown, key; int32
// author length with its zero (0 for none) and the bytes; the same for the
// text; int16 year, int8 day, int8 month. All little-endian.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct TLocation;

constexpr int32_t kUserNoteLists = 3;
constexpr int32_t kPlayerNotes = 0;
constexpr int32_t kStoryNotes = 1;
constexpr int32_t kClueNotes = 2;
// A packed note without author and text.
constexpr int32_t kPackedNoteBytes = 28;
// Bounds of what a file may hold.
constexpr int32_t kMaxNotesPerList = 65536;
constexpr int32_t kMaxNoteBlockBytes = 1 << 24;
// The written notes of the automap, in the user's data folder.
constexpr const char* kUserNotesFile = "dat\\usernotes.bin";
// The position of a story note without a known location: x 10, y 20.
constexpr int32_t kUnplacedNotePosition = 655370;

struct TUserNote {
    int32_t position = 0; // bits 0-15 x, bits 16-31 y / 2
    int32_t map = 0;
    int32_t shown = 0;
    int32_t key = 0;
    std::unique_ptr<std::string> author;
    std::unique_ptr<std::string> text;
    int16_t year = 0;
    int8_t day = 0;
    int8_t month = 0;
};

// Packs world x and y (any y; its lowest bit is lost) into a note position.
inline int32_t PackNotePosition(int32_t x, int32_t y)
{
    return int32_t(uint32_t(x & 0xFFFF) | (uint32_t(y & ~1) << 15));
}
// The map a note placed at a story location takes: the location's, and map
// 0 for a location of no particular map (-1, as the editor writes them),
// where the notes without a place go too; the automap shows only the notes
// of its current map.
int32_t NoteMapOfLocation(const TLocation& location);
inline int32_t NotePositionX(int32_t position)
{
    return position & 0xFFFF;
}
inline int32_t NotePositionY(int32_t position)
{
    return int32_t(uint32_t(position) >> 15) & ~1;
}

// The date of a clue-book note (year, month 0-11, day) in a fixed long
// form, "%d %B %Y" in the C locale's names, at most 100 characters.
std::string NoteDateText(const TUserNote& note);
// "%s by %s" with the date and the author.
std::string NoteHeaderText(const TUserNote& note);

class CUserNotes {
public:
    // A copy of the note appended; its index, -1 for a list outside 0..2.
    int32_t Add(int32_t list, const TUserNote& note);
    // Frees the note; an index outside the list does nothing.
    void Remove(int32_t list, int32_t index);
    void Clear();
    int32_t Count(int32_t list) const;
    // Null outside the list.
    TUserNote* Note(int32_t list, int32_t index);
    const TUserNote* Note(int32_t list, int32_t index) const;

    // No name, or a file that cannot be opened: empty lists plus the story
    // notes; true for no name only. A file is read as far as it goes: the
    // notes before a cut or a damaged block replace the old ones and the
    // lists after it are empty. False when the file was not whole (cut,
    // damaged, bytes after the lists), true otherwise.
    bool Load(const char* file);
    // The same on an open stream. A stream of the game's own data that is
    // damaged ends the program; a user's is refused (false).
    bool Read(FILE* file, bool gameData);
    // False when the file cannot be opened or written whole.
    bool SaveFile(const char* file) const;
    bool Write(FILE* file) const;
    // The packed file form.
    std::vector<uint8_t> Pack() const;
    // Adds the story notes of the diary-flags file that list 1 lacks.
    void MergeDiaryFlags();
    // Takes diary-flags text (groups of id, location, text lines).
    void MergeDiaryFlagsText(const std::string& text);
    // Every story note of the key: shown value and, with a location index
    // other than -1, the location's position and map.
    void SetNoteState(int32_t key, int32_t shown, int32_t location);

private:
    bool ReadLists(FILE* file, bool gameData);
    // Load's reading of a file; false when it was not whole.
    bool ReadSavedLists(FILE* file);

    std::vector<std::unique_ptr<TUserNote>> m_lists[kUserNoteLists];
};

extern CUserNotes* g_UserNotes;
// The notes object, made when absent.
CUserNotes& GetUserNotes();
inline CUserNotes& UserNotes()
{
    return GetUserNotes();
}
void DestroyUserNotes();
