/*
 * Keeps notes in a fixed number of lists and moves them between memory, files and the diary's flag
 * text. Pack sets the byte layout, a head and a block for each list, and UnpackNoteBlock takes
 * such a block apart for both readers. ReadLists replaces the current notes only when the whole
 * read succeeds, while ReadSavedLists keeps the notes it could get out of a damaged file. Loading
 * ends with MergeDiaryFlags, which adds flag notes whose key is not there yet and so has to run
 * after the lists are in place. GetUserNotes hands out one shared object that lasts until
 * DestroyUserNotes.
 */
#include "menus/UserNotes.h"

#include "core/ByteOrder.h"
#include "core/Config.h"
#include "core/Error.h"
#include "core/GlobalVars.h"
#include "menus/DiaryTextFile.h"
#include "core/PackFile.h"
#include "platform/win32/GamePath.h"
#include "world/LocationList.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <strings.h>

// Null until GetUserNotes first makes the object; DestroyUserNotes deletes it.
CUserNotes* g_UserNotes = nullptr;

namespace {

// Reported for a bad list head, a block that cannot be read, or a count promising more notes than
// the block has bytes for; the second text is for a note cut inside the block or bytes left after
// the last one.
constexpr const char* kBlockOverrun = "CUserNotes::AddBlock : packfile is corrupt";
constexpr const char* kBlockLeftOver = "CUserNotes::Load : packfile is corrupt";

// The length includes the closing zero byte, so "abc" is stored as 4 and an empty string as 1. A
// null string is stored as length 0 with no bytes, which keeps it distinct from an empty one.
void PackString(std::vector<uint8_t>& out, const std::string* text)
{
    uint8_t length[4];
    PutLE32(length, text ? int32_t(text->size() + 1) : 0);
    out.insert(out.end(), length, length + 4);
    if (text) {
        out.insert(out.end(), text->begin(), text->end());
        out.push_back(0);
    }
}

// A string field at `at` of the block; false when it overruns the block.
bool UnpackString(const uint8_t* block, int32_t size, int32_t& at, std::unique_ptr<std::string>& text)
{
    // Comparing against the bytes left, rather than adding to the position, keeps a huge length
    // from overflowing.
    if (size - at < 4)
        return false;
    const int32_t length = GetLE32(block + at);
    at += 4;
    if (length < 0 || length > size - at)
        return false;
    if (length > 0) {
        const char* bytes = reinterpret_cast<const char*>(block + at);
        // The last byte is taken as the terminator and left out; an earlier zero ends the text
        // sooner. Length 0 leaves the pointer null.
        text = std::make_unique<std::string>(bytes, strnlen(bytes, size_t(length - 1)));
    }
    // Moves by the stored length, not by the text's, so the next field is found even after an
    // early zero.
    at += length;
    return true;
}

// Unpacks `count` notes filling the block exactly; the error text otherwise.
const char* UnpackNoteBlock(CUserNotes& notes, int32_t list, const uint8_t* block, int32_t count, int32_t size)
{
    int32_t at = 0;
    for (int32_t n = 0; n < count; ++n) {
        // Notes go into the list one at a time, so those before a failure remain there;
        // ReadSavedLists relies on this.
        if (at >= size)
            return kBlockOverrun;
        if (size - at < 16)
            return kBlockLeftOver;
        TUserNote note;
        note.position = GetLE32(block + at);
        note.map = GetLE32(block + at + 4);
        note.shown = GetLE32(block + at + 8);
        note.key = GetLE32(block + at + 12);
        at += 16;
        // Begun inside the block, a note that runs past it fails the check
        // after the notes.
        if (!UnpackString(block, size, at, note.author) || !UnpackString(block, size, at, note.text) || size - at < 4)
            return kBlockLeftOver;
        note.year = GetLE16(block + at);
        note.day = int8_t(block[at + 2]);
        note.month = int8_t(block[at + 3]);
        at += 4;
        notes.Add(list, note);
    }
    // A block longer than its notes is as wrong as one too short.
    return at == size ? nullptr : kBlockLeftOver;
}

// Bytes from the stream's position to its end; -1 when unknown.
long RemainingBytes(FILE* file)
{
    // The stream is put back where it was. Callers take a negative result to mean that sizes
    // cannot be checked against the file.
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    const long end = std::ftell(file);
    if (std::fseek(file, here, SEEK_SET) != 0 || end < here)
        return -1;
    return end - here;
}

} // namespace

int32_t NoteMapOfLocation(const TLocation& location)
{
    return location.map < 0 ? 0 : location.map;
}

int32_t CUserNotes::Add(int32_t list, const TUserNote& note)
{
    if (list < 0 || list >= kUserNoteLists)
        return -1;
    // Author and text are copied into new strings, so the stored note shares no memory with the
    // caller's.
    auto copy = std::make_unique<TUserNote>();
    copy->position = note.position;
    copy->map = note.map;
    copy->shown = note.shown;
    copy->key = note.key;
    if (note.author)
        copy->author = std::make_unique<std::string>(*note.author);
    if (note.text)
        copy->text = std::make_unique<std::string>(*note.text);
    copy->year = note.year;
    copy->day = note.day;
    copy->month = note.month;
    m_lists[list].push_back(std::move(copy));
    return int32_t(m_lists[list].size()) - 1;
}

void CUserNotes::Remove(int32_t list, int32_t index)
{
    if (list < 0 || list >= kUserNoteLists || index < 0 || index >= int32_t(m_lists[list].size()))
        return;
    // Later notes move down by one, so indices held by a caller shift; pointers from Note to the
    // other notes stay good, as each note has its own allocation.
    m_lists[list].erase(m_lists[list].begin() + index);
}

void CUserNotes::Clear()
{
    for (auto& list : m_lists)
        list.clear();
}

int32_t CUserNotes::Count(int32_t list) const
{
    return list >= 0 && list < kUserNoteLists ? int32_t(m_lists[list].size()) : 0;
}

TUserNote* CUserNotes::Note(int32_t list, int32_t index)
{
    if (list < 0 || list >= kUserNoteLists || index < 0 || index >= int32_t(m_lists[list].size()))
        return nullptr;
    // The list keeps ownership; the pointer ends with the note's removal or a Clear.
    return m_lists[list][size_t(index)].get();
}

const TUserNote* CUserNotes::Note(int32_t list, int32_t index) const
{
    return const_cast<CUserNotes*>(this)->Note(list, index);
}

std::vector<uint8_t> CUserNotes::Pack() const
{
    std::vector<uint8_t> out;
    // Every list writes its head, even when empty, because the readers expect all of them in this
    // order.
    for (const auto& list : m_lists) {
        std::vector<uint8_t> block;
        for (const auto& note : list) {
            // Four 32-bit fields, two strings and a 4-byte date: a note without an author and with
            // the text "Hi" takes 16 + 4 + 7 + 4 = 31 bytes.
            uint8_t fields[16];
            PutLE32(fields, note->position);
            PutLE32(fields + 4, note->map);
            PutLE32(fields + 8, note->shown);
            PutLE32(fields + 12, note->key);
            block.insert(block.end(), fields, fields + 16);
            PackString(block, note->author.get());
            PackString(block, note->text.get());
            uint8_t date[4];
            PutLE16(date, note->year);
            date[2] = uint8_t(note->day);
            date[3] = uint8_t(note->month);
            block.insert(block.end(), date, date + 4);
        }
        uint8_t head[8];
        PutLE32(head, int32_t(list.size()));
        // The block's size lets a reader check and fetch it whole before unpacking.
        PutLE32(head + 4, int32_t(block.size()));
        out.insert(out.end(), head, head + 8);
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

bool CUserNotes::Write(FILE* file) const
{
    const std::vector<uint8_t> bytes = Pack();
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && !std::ferror(file);
}

bool CUserNotes::SaveFile(const char* file) const
{
    FILE* stream = GameFopen(file, "wb");
    if (!stream)
        return false;
    const bool written = Write(stream);
    // Closing comes first in the test so that it happens even after a failed write, and a failure
    // while flushing also makes the result false.
    return std::fclose(stream) == 0 && written;
}

bool CUserNotes::Read(FILE* file, bool gameData)
{
    return ReadLists(file, gameData);
}

bool CUserNotes::ReadLists(FILE* file, bool gameData)
{
    // Filled apart from the current notes, so that an error in a later list leaves them untouched.
    CUserNotes read;
    long remaining = RemainingBytes(file);
    for (int32_t list = 0; list < kUserNoteLists; ++list) {
        int32_t count = 0;
        int32_t size = 0;
        // The game's own streams may end early (empty lists); a user's
        // file that does is damaged.
        if (!ReadLE32(file, count) || !ReadLE32(file, size)) {
            if (!gameData)
                return false;
            count = size = 0;
        }
        // An unknown size starts at -1 and only falls further, so the check against it stays off
        // throughout.
        remaining -= 8;
        const char* error = nullptr;
        if (count < 0 || count > kMaxNotesPerList || size < 0 || size > kMaxNoteBlockBytes ||
            (remaining >= 0 && size > remaining))
            error = kBlockOverrun;
        // Allocated only after the size has passed the limits; on an error the buffer is empty and
        // the read is skipped.
        std::vector<uint8_t> block(error ? 0 : size_t(size));
        if (!error && size > 0 && std::fread(block.data(), block.size(), 1, file) != 1)
            error = kBlockOverrun;
        remaining -= size;
        // A block of no bytes is not read, whatever its count says.
        if (!error && size > 0)
            error = UnpackNoteBlock(read, list, block.data(), count, size);
        if (error) {
            // Damaged game data is reported as fatal, while for a user's file the caller just gets
            // false.
            if (gameData)
                FatalError("%s", error);
            return false;
        }
    }
    Clear();
    for (int32_t list = 0; list < kUserNoteLists; ++list)
        m_lists[list] = std::move(read.m_lists[list]);
    MergeDiaryFlags();
    return true;
}

bool CUserNotes::ReadSavedLists(FILE* file)
{
    // Unlike in ReadLists, whatever lands here replaces the current notes even when the file turns
    // out damaged.
    CUserNotes read;
    bool whole = true;
    long remaining = RemainingBytes(file);
    for (int32_t list = 0; whole && list < kUserNoteLists; ++list) {
        int32_t count = 0;
        int32_t size = 0;
        // Without a believable head the start of the next block is unknown, so reading stops;
        // lists already read are kept.
        if (!ReadLE32(file, count) || !ReadLE32(file, size) || count < 0 || count > kMaxNotesPerList || size < 0 ||
            size > kMaxNoteBlockBytes) {
            whole = false;
            break;
        }
        remaining -= 8;
        // A block cut by the file's end gives the notes that are in it.
        const int32_t present = remaining >= 0 && size > remaining ? int32_t(remaining) : size;
        // If the head says 100 bytes and 60 remain, 60 are read, the complete notes in them are
        // kept and the file counts as not whole.
        std::vector<uint8_t> block(static_cast<size_t>(present));
        if (present > 0 && std::fread(block.data(), block.size(), 1, file) != 1) {
            whole = false;
            break;
        }
        remaining -= present;
        whole = present == size;
        if (present > 0 && UnpackNoteBlock(read, list, block.data(), count, present))
            whole = false;
    }
    // Bytes after the last list also mean the file is not what Pack writes.
    if (remaining > 0)
        whole = false;
    Clear();
    for (int32_t list = 0; list < kUserNoteLists; ++list)
        m_lists[list] = std::move(read.m_lists[list]);
    MergeDiaryFlags();
    return whole;
}

bool CUserNotes::Load(const char* file)
{
    FILE* stream = file ? GameFopen(file, "rb") : nullptr;
    // No name means a fresh start and succeeds; a name that cannot be opened fails. Both leave
    // just the notes from the diary flags.
    if (!stream) {
        Clear();
        MergeDiaryFlags();
        return file == nullptr;
    }
    const bool whole = ReadSavedLists(stream);
    std::fclose(stream);
    return whole;
}

void CUserNotes::MergeDiaryFlags()
{
    // The flags exist for the four languages only.
    const int32_t language = g_Config ? g_Config->language : 0;
    std::string text;
    if (language < 0 || language > 3 || !ReadDiaryTextFile("diary_flags.txt", true, text))
        return;
    MergeDiaryFlagsText(text);
}

void CUserNotes::MergeDiaryFlagsText(const std::string& text)
{
    size_t at = 0;
    // Hands out one line at a time and false at the end of the text. A last line without a line
    // feed still counts; with keepEnd the line break stays on.
    const auto nextLine = [&](std::string& line, bool keepEnd) {
        if (at >= text.size())
            return false;
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        line.assign(text, at, end - at);
        at = end;
        if (!keepEnd) {
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.pop_back();
        }
        return true;
    };
    std::string idLine, locationLine, noteText;
    // A record is three lines: id, location, text. One cut short at the end is dropped, and the
    // text keeps its line break.
    while (nextLine(idLine, false) && nextLine(locationLine, false) && nextLine(noteText, true)) {
        const int32_t id = int32_t(std::strtol(idLine.c_str(), nullptr, 10));
        TUserNote note;
        note.position = kUnplacedNotePosition;
        note.map = 0;
        const CLocationList* locations = g_LocationLists[kLocationStory];
        // The placeholder, a missing location list and an unknown name all leave the note unplaced
        // on map 0.
        const int32_t found = strcasecmp(locationLine.c_str(), "<not defined>") != 0 && locations
                                  ? locations->Find(locationLine.c_str())
                                  : -1;
        if (found >= 0 && found < locations->Count()) {
            const TLocation& location = locations->At(found);
            note.position = PackNotePosition(location.x, location.y);
            note.map = NoteMapOfLocation(location);
        }
        note.key = id;
        note.text = std::make_unique<std::string>(noteText);
        // A note already present keeps its state and place from the save, and merging twice adds
        // nothing. Of two records with the same id the first wins, as it is in the list by the
        // time the second is checked.
        bool known = false;
        for (const auto& story : m_lists[kStoryNotes])
            known = known || story->key == id;
        if (!known)
            Add(kStoryNotes, note);
    }
}

void CUserNotes::SetNoteState(int32_t key, int32_t shown, int32_t location)
{
    const CLocationList* locations = g_LocationLists[kLocationStory];
    // -1 or an index outside the list changes the shown state alone and leaves the note where it
    // is.
    const bool placed = location != -1 && locations && location >= 0 && location < locations->Count();
    // No stop at the first match: every story note with this key is updated.
    for (auto& note : m_lists[kStoryNotes]) {
        if (note->key != key)
            continue;
        note->shown = shown;
        if (placed) {
            note->position = PackNotePosition(locations->At(location).x, locations->At(location).y);
            note->map = NoteMapOfLocation(locations->At(location));
        }
    }
}

std::string NoteDateText(const TUserNote& note)
{
    std::tm date{};
    // tm counts years from 1900 and months from 0, so year 2004, month 2, day 5 gives "05 March
    // 2004" in the C locale. Month and day are clamped because strftime expects them in range; a
    // day of 0 becomes 1.
    date.tm_year = note.year - 1900;
    date.tm_mon = std::clamp<int>(note.month, 0, 11);
    date.tm_mday = std::clamp<int>(note.day, 1, 31);
    char text[101];
    // A result that does not fit gives length 0 and so an empty text.
    const size_t length = std::strftime(text, sizeof text, "%d %B %Y", &date);
    return std::string(text, length);
}

std::string NoteHeaderText(const TUserNote& note)
{
    // Without an author the line still ends in " by ".
    return NoteDateText(note) + " by " + (note.author ? *note.author : std::string());
}

CUserNotes& GetUserNotes()
{
    // Made empty on first use; nothing is loaded here.
    if (!g_UserNotes)
        g_UserNotes = new CUserNotes;
    return *g_UserNotes;
}

void DestroyUserNotes()
{
    delete g_UserNotes;
    // Reset so that a later GetUserNotes makes a new object; references handed out earlier are
    // dead from here on.
    g_UserNotes = nullptr;
}
