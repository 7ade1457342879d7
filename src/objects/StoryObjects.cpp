// The story-object table (story id -> external record), the object-name
// table, the story calls on story objects and the symbol exports.
#include "objects/ObjectManager.h"

#include "core/ByteOrder.h"
#include "core/Error.h"
#include "core/StoryExport.h"
#include "platform/win32/GamePath.h"
#include "world/World.h"

#include <cstring>
#include <type_traits>
#include <strings.h>

namespace {

constexpr size_t kStoryGrowth = 1024;
// A name record in the file is 4 bytes of story id and 32 bytes of name. The last name byte is
// kept for the terminator, which leaves 31 characters.
constexpr int kNameRecordSize = 36;
constexpr int kNameLength = 31;

// A short read leaves *value untouched, so callers set a default before the call or handle the
// false answer.
bool ReadInt(FILE* stream, int32_t* value)
{
    uint8_t bytes[4];
    if (std::fread(bytes, 1, 4, stream) != 4)
        return false;
    *value = GetLE32(bytes);
    return true;
}

// Goes through PutLE32 so that the bytes in the file are in the order ReadInt expects, whatever
// the byte order of the host.
bool WriteInt(FILE* stream, int32_t value)
{
    uint8_t bytes[4];
    PutLE32(bytes, value);
    return std::fwrite(bytes, 1, 4, stream) == 4;
}

// Hands the opened file to `use` and closes it; false when it cannot be
// opened, when `use` answers false or when the stream failed.
template <class Use>
bool UseGameFile(const char* fileName, const char* mode, Use&& use)
{
    FILE* file = GameFopen(fileName, mode);
    if (!file)
        return false;
    bool whole = true;
    // The loaders pass callables that return nothing. For them only the state of the stream and
    // the close decide the result.
    if constexpr (std::is_void_v<std::invoke_result_t<Use, FILE*>>)
        use(file);
    else
        whole = use(file);
    // ferror has to be asked while the stream is still open. fclose comes first in the return
    // expression so that the file is closed after a failure too, and its own result counts because
    // buffered data may only be written then.
    whole = whole && !std::ferror(file);
    return std::fclose(file) == 0 && whole;
}

// The target must hold 32 bytes. Clearing all of them first ends every name, even one cut at 31
// characters, and keeps the tail of a longer old name out of the record that WriteObjectNames
// saves. A null name becomes an empty one.
void CopyName(char* target, const char* name)
{
    std::memset(target, 0, kNameLength + 1);
    std::strncpy(target, name ? name : "", kNameLength);
}

} // namespace

// With add zero, removes the first entry of the external index, ignores storyId and returns 0.
// Otherwise binds storyId to the external index and returns the id used; -1 asks for a new id.
int32_t CObjectManager::SetStoryObject(int32_t externalIndex, int32_t add, int32_t storyId)
{
    if (!add) {
        for (auto it = m_storyObjects.begin(); it != m_storyObjects.end(); ++it) {
            if (it->externalIndex == externalIndex) {
                m_storyObjects.erase(it);
                // The erase invalidates the iterator, so the loop must end here.
                break;
            }
        }
        return 0;
    }
    for (TStoryObject& entry : m_storyObjects) {
        // An id already in the table is bound to the new external index in place, so adding it
        // again makes no second entry.
        if (storyId != -1 && entry.storyId == storyId) {
            entry.externalIndex = externalIndex;
            return storyId;
        }
    }
    // With the counter at 7, the new object gets 7 and the counter moves on to 8.
    if (storyId == -1)
        storyId = m_nextStoryId++;
    // A full table gets room for at least 1024 more entries at once, so a long run of additions
    // seldom moves it.
    if (m_storyObjects.size() == m_storyObjects.capacity())
        m_storyObjects.reserve(m_storyObjects.size() + kStoryGrowth);
    m_storyObjects.push_back({storyId, externalIndex});
    return storyId;
}

// Follows a story id to its external record, then to the tile at the record's position and the
// slot there. x, y and slot are written only on success. The instance is cleared first and may
// still be null on success, when FindObject has no live object to give.
bool CObjectManager::FindStoryObject(int32_t storyId, int32_t* x, int32_t* y, int32_t* slot,
                                     CObjectInstance** instance)
{
    if (instance)
        *instance = nullptr;
    if (!g_World)
        return false;
    for (const TStoryObject& entry : m_storyObjects) {
        if (entry.storyId != storyId)
            continue;
        ExternalObjectInfo record;
        // The record must still carry this very story id. If it cannot be read or belongs to
        // something else, the search fails instead of returning a different object.
        if (!ReadExternalRecord(entry.externalIndex, &record) || !HasSemantic(record.semantics, kSemStoryId) ||
            GetObjectSemantic(record.semantics, kSemStoryId) != storyId)
            return false;
        const int32_t wx = record.x;
        const int32_t wy = record.y;
        if (!InWorld(wx, wy))
            continue;
        TileRecord tile;
        g_World->ReadTile(wx / kTileUnits, wy / kTileUnits, &tile);
        int32_t found = -1;
        // Deleted entries are passed over even when their external index matches, and the loop
        // stops at the first live match.
        for (int32_t i = 0; i < tile.count && found < 0; ++i)
            if (!EntryDeleted(tile.entries[i].b) && EntryExternal(tile.entries[i].a) == entry.externalIndex)
                found = i;
        // The world's own search is a fallback, used only when the tile does not list the object.
        if (found < 0)
            found = g_World->FindSlotOfExternal(wx, wy, entry.externalIndex);
        if (found == -1)
            continue;
        *x = wx;
        *y = wy;
        *slot = found;
        if (instance)
            *instance = FindObject(wx, wy, found);
        return true;
    }
    return false;
}

// Reads the count, the pairs of story id and external index, and then the id counter. A missing or
// negative count leaves the present table as it is; a pair cut short ends the list but keeps the
// pairs before it.
void CObjectManager::ReadStoryObjects(FILE* stream)
{
    int32_t count = 0;
    if (!ReadInt(stream, &count) || count < 0)
        return;
    m_storyObjects.clear();
    for (int32_t n = 0; n < count; ++n) {
        TStoryObject entry{};
        if (!ReadInt(stream, &entry.storyId) || !ReadInt(stream, &entry.externalIndex))
            break;
        m_storyObjects.push_back(entry);
    }
    // ReadInt does not touch its target on failure, so without the reset the counter would keep
    // its value from before the load.
    if (!ReadInt(stream, &m_nextStoryId))
        m_nextStoryId = 0;
}

// The layout must match ReadStoryObjects: 4 bytes of count, 8 for each entry and 4 for the id
// counter, so three entries take 32 bytes.
bool CObjectManager::WriteStoryObjects(FILE* stream) const
{
    bool ok = WriteInt(stream, int32_t(m_storyObjects.size()));
    // After the first failed write ok stays false, and the && skips all later writes.
    for (const TStoryObject& entry : m_storyObjects)
        ok = ok && WriteInt(stream, entry.storyId) && WriteInt(stream, entry.externalIndex);
    return ok && WriteInt(stream, m_nextStoryId);
}

void CObjectManager::LoadStoryObjects(const char* fileName)
{
    // The result is dropped: a file that cannot be opened leaves the table unchanged, and the
    // caller is not told.
    UseGameFile(fileName, "rb", [this](FILE* file) { ReadStoryObjects(file); });
}

bool CObjectManager::SaveStoryObjects(const char* fileName) const
{
    return UseGameFile(fileName, "wb", [this](FILE* file) { return WriteStoryObjects(file); });
}

// Keeps one name for each id by overwriting an existing entry. CopyName cuts the name to 31
// characters.
void CObjectManager::SetObjectName(int32_t storyId, const char* name)
{
    for (TObjectName& entry : m_objectNames) {
        if (entry.storyId == storyId) {
            CopyName(entry.name, name);
            return;
        }
    }
    TObjectName entry{};
    entry.storyId = storyId;
    CopyName(entry.name, name);
    m_objectNames.push_back(entry);
}

// The pointer leads into the name table itself, so a later SetObjectName, load or
// ForgetStoryTables can invalidate it. Null means the id has no entry, which differs from an empty
// name.
const char* CObjectManager::FindObjectName(int32_t storyId) const
{
    for (const TObjectName& entry : m_objectNames)
        if (entry.storyId == storyId)
            return entry.name;
    return nullptr;
}

// The result is a story id, not a position in the table. Case is ignored, the first match wins,
// and -1 means no match. The name must not be null.
int32_t CObjectManager::FindObjectNameIndex(const char* name) const
{
    for (const TObjectName& entry : m_objectNames)
        if (strcasecmp(entry.name, name) == 0)
            return entry.storyId;
    return -1;
}

void CObjectManager::ReadObjectNames(FILE* stream)
{
    int32_t count = 0;
    if (!ReadInt(stream, &count) || count < 0)
        return;
    // The old names go only once a valid count has been read. A record cut short afterwards is
    // dropped, and the whole ones before it stay.
    m_objectNames.clear();
    for (int32_t n = 0; n < count; ++n) {
        uint8_t bytes[kNameRecordSize];
        if (std::fread(bytes, 1, kNameRecordSize, stream) != kNameRecordSize)
            break;
        TObjectName entry{};
        entry.storyId = GetLE32(bytes);
        std::memcpy(entry.name, bytes + 4, sizeof entry.name);
        // A name of the file is always ended within its record.
        entry.name[kNameLength] = 0;
        m_objectNames.push_back(entry);
    }
}

// Writes the count and then fixed records of 36 bytes, as ReadObjectNames expects: two names take
// 4 + 72 = 76 bytes.
bool CObjectManager::WriteObjectNames(FILE* stream) const
{
    bool ok = WriteInt(stream, int32_t(m_objectNames.size()));
    for (const TObjectName& entry : m_objectNames) {
        uint8_t bytes[kNameRecordSize] = {};
        PutLE32(bytes, entry.storyId);
        std::memcpy(bytes + 4, entry.name, sizeof entry.name);
        ok = ok && std::fwrite(bytes, 1, kNameRecordSize, stream) == size_t(kNameRecordSize);
    }
    return ok;
}

void CObjectManager::LoadObjectNames(const char* fileName)
{
    UseGameFile(fileName, "rb", [this](FILE* file) { ReadObjectNames(file); });
}

bool CObjectManager::SaveObjectNames(const char* fileName) const
{
    return UseGameFile(fileName, "wb", [this](FILE* file) { return WriteObjectNames(file); });
}

// The id counter is left alone, so new ids go on from where they were until ReadStoryObjects sets
// it.
void CObjectManager::ForgetStoryTables()
{
    m_storyObjects.clear();
    m_objectNames.clear();
}

// A listFlag of zero writes object definitions, any other value localization lines. An unnamed
// object with id 12 becomes OBJECT_12 in both forms.
void CObjectManager::ExportObjectSymbols(FILE* stream, int listFlag) const
{
    for (const TStoryObject& entry : m_storyObjects) {
        const int32_t id = entry.storyId;
        const char* name = FindObjectName(id);
        if (listFlag == 0) {
            if (!name) {
                std::fprintf(stream, "object { OBJECT_%d, 5, (5, %d, 0, 0) } \n", id, id);
                continue;
            }
            // MakeIdentifier edits its argument in place, so it gets a copy and the name in the
            // table stays as it was.
            char identifier[kNameLength + 1];
            CopyName(identifier, name);
            MakeIdentifier(identifier);
            std::fprintf(stream, "object { OBJECT_%s, 5, (5, %d, 0, 0) } \n", identifier, id);
            continue;
        }
        // Declared outside the if because name may point to it until the line is written.
        char fallback[32];
        if (!name) {
            std::snprintf(fallback, sizeof fallback, "OBJECT_%d", id);
            name = fallback;
        }
        WriteLocalizationLine(stream, id, name, 5);
    }
}

void CObjectManager::ExportClassSymbols(FILE* stream, int listFlag) const
{
    for (int32_t i = 0; i < ParentCount(); ++i) {
        // The extra 16 bytes leave room for the number added to repeated names. The precision in
        // the format bounds the read, so a parent name that fills its field without a terminator
        // is still handled.
        char name[kParentNameSize + 16];
        std::snprintf(name, sizeof name, "%.*s", kParentNameSize, Parent(i).name);
        int32_t same = 0;
        // Counts earlier parents of the same name, ignoring case, to keep their symbols apart:
        // three parents called Crate come out as Crate, Crate1 and Crate2. The comparison uses the
        // names as stored, before MakeIdentifier.
        for (int32_t k = 0; k < i; ++k) {
            char earlier[kParentNameSize + 1];
            std::snprintf(earlier, sizeof earlier, "%.*s", kParentNameSize, Parent(k).name);
            if (strcasecmp(earlier, name) == 0)
                ++same;
        }
        if (same > 0) {
            const size_t length = std::strlen(name);
            std::snprintf(name + length, sizeof name - length, "%d", same);
        }
        MakeIdentifier(name);
        if (listFlag == 0)
            std::fprintf(stream, "object { OBJECT_CLASS_%s, 10, (10, %d, 0, 0) } \n", name, i);
        else
            WriteLocalizationLine(stream, i, name, 10);
    }
}

bool CObjectManager::ExportObjectInfo(const char* fileName)
{
    FILE* file = GameFopen(fileName, "w");
    if (!file)
        return false;
    for (size_t n = 0; n < m_storyObjects.size(); ++n) {
        const TStoryObject entry = m_storyObjects[n];
        int32_t x = 0;
        int32_t y = 0;
        int32_t slot = 0;
        // Objects that cannot be traced to a place in the world are left out of the report.
        if (!FindStoryObject(entry.storyId, &x, &y, &slot, nullptr))
            continue;
        ExternalObjectInfo record;
        // FindStoryObject gives back only position and slot, so the record is read again for its
        // height and parent.
        ReadExternalRecord(entry.externalIndex, &record);
        const char* name = FindObjectName(entry.storyId);
        const int32_t parent = record.parent;
        char parentName[kParentNameSize + 1] = "";
        // A parent number at or past the end of the table prints an empty name, followed by the
        // number.
        if (parent < ParentCount())
            std::snprintf(parentName, sizeof parentName, "%.*s", kParentNameSize, Parent(parent).name);
        // The cast shows the height as an unsigned 16-bit value, so -1 prints as 65535.
        std::fprintf(file, "Name:'%s'\nPosition X=%d Y=%d Height=%d Parent=%s (%d)\n", name ? name : "Unnamed object",
                     x, y, int32_t(uint16_t(record.height)), parentName, parent);
    }
    std::fclose(file);
    return true;
}

namespace {

// The object of the story id, live or made for the call (then *temporary).
CObjectInstance* StoryInstance(CObjectManager& objects, const char* call, int32_t storyId, int32_t* x, int32_t* y,
                               int32_t* slot, bool* temporary)
{
    CObjectInstance* instance = nullptr;
    *temporary = false;
    if (!objects.FindStoryObject(storyId, x, y, slot, &instance)) {
        Warning("%s: Don't find %d X=%d Y=%d Ti=%d as zandre object", call, storyId, 0, 0, storyId);
        return nullptr;
    }
    if (instance) {
        objects.ReadExternalInfo(instance);
        return instance;
    }
    // Without a live object, GetObjectAt supplies an instance for this call only. The temporary
    // flag tells ChangeStoryObject that it has to delete it.
    instance = objects.GetObjectAt(*x, *y, *slot);
    *temporary = instance != nullptr;
    return instance;
}

// Lets `change` edit a copy of the story object's semantics and writes them
// back when it answers true.
template <class Change>
void ChangeStoryObject(const char* caller, int32_t storyId, Change change)
{
    if (!g_ObjectManager)
        return;
    int32_t x = 0;
    int32_t y = 0;
    int32_t slot = 0;
    bool temporary = false;
    CObjectInstance* instance = StoryInstance(*g_ObjectManager, caller, storyId, &x, &y, &slot, &temporary);
    if (!instance)
        return;
    // The copy must be taken before DeleteInstance, since a temporary instance and its semantics
    // are gone by the time the change is written back by position and slot.
    ObjectSemantics semantics = instance->semantics;
    const bool changed = change(semantics);
    if (temporary)
        g_ObjectManager->DeleteInstance(instance);
    if (changed)
        g_ObjectManager->SetObjectSemantics(x, y, slot, semantics);
}

} // namespace

void SetZandreObjectOwner(int32_t storyId, int32_t owner)
{
    // Answers true every time, so the owner is written even when it is already the same.
    ChangeStoryObject("SetZandreObjectOwner", storyId, [owner](ObjectSemantics& semantics) {
        SetObjectSemantic(semantics, kSemProperty, owner);
        return true;
    });
}

void SetZandreObjectVisibility(int32_t storyId, int32_t visible)
{
    ChangeStoryObject("SetZandreObjectVisibility", storyId, [visible](ObjectSemantics& semantics) {
        // Only a real change is written. An object without kSemInvisible that is asked to be
        // visible falls through to false, and nothing is stored.
        const bool invisible = HasSemantic(semantics, kSemInvisible);
        if (invisible && visible) {
            RemoveObjectSemantic(semantics, kSemInvisible);
            return true;
        }
        if (!invisible && !visible) {
            SetObjectSemantic(semantics, kSemInvisible, 0);
            return true;
        }
        return false;
    });
}
