/*
 * Builds a list of images that nothing known uses, and compresses the map in the same pass. Build
 * enters each object and tile image as a candidate; the map pass then removes the tiles and object
 * types it meets, and table files name more types to remove. Agent classes are handled apart,
 * adding the images of the classes in a file and removing those of the rest.
 * ZapTreasureAndCompress also works without a list: it rewrites the working files, drops objects
 * outside the regions unless they carry a story id, and moves overflow objects back into tiles
 * with room.
 */
#include "world/ListZapTreasure.h"

#include "core/Error.h"
#include "core/ParseSentence.h"
#include "graphics/AnimationListFormat.h"
#include "graphics/AnimationManager.h"
#include "graphics/ImageManager.h"
#include "platform/win32/GamePath.h"
#include "world/ObjectStore.h"
#include "world/RegionSet.h"
#include "world/World.h"
#include "world/WorldPass.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kPairGrowth = 1024;
constexpr int32_t kLineSize = 1024;
// Include files nest; a file that includes itself stops here.
constexpr int32_t kMaxIncludeDepth = 16;

} // namespace

// classCount and classAnimations are called without a check, so both must be set before the agent
// class methods run. findClass may stay empty, in which case each class name is reported as
// unknown.
TListZapAgentSeams g_ListZapAgentSeams;

CListZapTreasure::CListZapTreasure(CObjectStore* objects, CAnimationManager* animations)
    : m_objects(objects), m_animations(animations)
{
}

void CListZapTreasure::Add(int32_t image, int32_t list)
{
    // Keeping the pairs unique lets Remove stop at its first match.
    for (const TPair& pair : m_pairs)
        if (pair.image == image && pair.list == list)
            return;
    if (Count() == m_capacity)
        m_capacity += kPairGrowth;
    m_pairs.push_back({image, list});
}

int32_t CListZapTreasure::Remove(int32_t image, int32_t list)
{
    for (size_t n = 0; n < m_pairs.size(); ++n)
        if (m_pairs[n].image == image && m_pairs[n].list == list) {
            // The pair is blanked instead of erased, so the indexes of the others stay the same.
            // Write skips blanked pairs. The return value is the index, or Count() when the pair
            // was not found.
            m_pairs[n] = {-1, -1};
            return int32_t(n);
        }
    return Count();
}

bool CListZapTreasure::TypeMarked(int32_t type) const
{
    return type >= 0 && size_t(type) < m_typeFlags.size() && m_typeFlags[size_t(type)];
}

template <typename Visit>
void CListZapTreasure::ForFrames(int32_t animation, int32_t list, Visit visit)
{
    if (!m_animations || animation < 0)
        return;
    // A slot obtained here must be given back with ReleaseAnimation, so visit runs while it is
    // held. A negative slot means there is nothing to release.
    const int32_t slot = m_animations->RequestAnimation(animation, list, 0);
    if (slot < 0)
        return;
    if (const TAnimationRecord* record = m_animations->GetAnimation(slot, list))
        for (int32_t f = 0; f < record->frameCount; ++f)
            visit(record->frames[f].image, record->imageList);
    m_animations->ReleaseAnimation(slot, list, 0);
}

void CListZapTreasure::MarkType(int32_t type)
{
    // The transformation chain is followed while it reaches new types.
    while (type >= 0 && type < m_objects->ParentCount() && size_t(type) < m_typeFlags.size() &&
           !m_typeFlags[size_t(type)]) {
        Remove(type, kObjectImageList);
        // Set before the break form is followed: two types that break into each other would
        // otherwise recurse without end. The flag also ends a transformation loop, so with 5
        // turning into 9 and 9 into 5 the second visit to 5 stops.
        m_typeFlags[size_t(type)] = 1;
        const CParentObject& parent = m_objects->Parent(type);
        if (parent.animation != -1)
            ForFrames(parent.animation, kObjectAnimationList, [this](int32_t image, int32_t list) { Remove(image, list); });
        if (parent.breakForm != -1)
            MarkType(parent.breakForm);
        if (!HasSemantic(parent.defaults, kSemTransforms))
            return;
        // The transformation is followed by the loop, while the break form above is followed by
        // recursion, so each type reached has both of its successors visited.
        type = GetObjectSemantic(parent.defaults, kSemTransforms);
    }
}

void CListZapTreasure::AddAgentClass(int32_t agentClass)
{
    if (agentClass >= 0 && size_t(agentClass) < m_classFlags.size())
        m_classFlags[size_t(agentClass)] = 1;
    for (int32_t animation : g_ListZapAgentSeams.classAnimations(agentClass))
        ForFrames(animation, 0, [this](int32_t image, int32_t list) { Add(image, list); });
}

void CListZapTreasure::KeepAgentClass(int32_t agentClass)
{
    // Keeping a class means taking its images off the list, the reverse of AddAgentClass.
    for (int32_t animation : g_ListZapAgentSeams.classAnimations(agentClass))
        ForFrames(animation, 0, [this](int32_t image, int32_t list) { Remove(image, list); });
}

void CListZapTreasure::ReadAgentClasses(const char* fileName)
{
    FILE* file = GameFopen(fileName, "r");
    if (!file)
        return;
    const int32_t classes = g_ListZapAgentSeams.classCount();
    m_classFlags.assign(size_t(classes), 0);
    char line[kLineSize];
    // A line under three characters, newline included, ends the reading, so nothing after a blank
    // line is seen.
    while (std::fgets(line, sizeof line, file) && std::strlen(line) >= 3) {
        line[std::strcspn(line, "\r\n")] = 0;
        const int32_t agentClass = g_ListZapAgentSeams.findClass ? g_ListZapAgentSeams.findClass(line) : -1;
        if (agentClass < 0)
            Warning("Unknown agent class %s in file %s", line, fileName);
        else
            AddAgentClass(agentClass);
    }
    std::fclose(file);
    // Runs after the whole file is read, because an image shared by a listed and an unlisted class
    // must end up off the list, whatever the order of the lines.
    for (int32_t c = 0; c < classes; ++c)
        if (!m_classFlags[size_t(c)])
            KeepAgentClass(c);
}

int CListZapTreasure::ParseLine(const char* line)
{
    TParseSentence sentence(line, nullptr, true);
    if (sentence.Match("image #"))
        MarkType(std::atoi(sentence.tokens[1]));
    // The file name is the last token. Reading it comes back to ParseLine through ReadLines, one
    // level deeper.
    if (sentence.Match("treasure id $ file $"))
        ReadTableFile(sentence.tokens[sentence.count - 1]);
    if (sentence.Match("image #,$"))
        MarkType(std::atoi(sentence.tokens[1]));
    if (sentence.Match("include $"))
        ReadTableFile(sentence.tokens[sentence.count - 1]);
    return 1;
}

void CListZapTreasure::ReadLines(const char* fileName, bool warnMissing)
{
    // At a depth of 16 the file is not opened and is treated like a missing one, which ends a
    // chain of includes.
    FILE* file = m_depth < kMaxIncludeDepth ? GameFopen(fileName, "r") : nullptr;
    if (!file) {
        if (warnMissing)
            Warning("Cannot find ListZapTreasure file %s ", fileName);
        return;
    }
    ++m_depth;
    char line[kLineSize];
    while (std::fgets(line, sizeof line, file)) {
        line[std::strcspn(line, "\r\n")] = 0;
        ParseLine(line);
    }
    --m_depth;
    std::fclose(file);
}

void CListZapTreasure::ReadTableFile(const char* fileName)
{
    ReadLines(fileName, true);
}

// The starting list may be absent without a warning, unlike a file named by a table line.
void CListZapTreasure::ReadListFile(const char* fileName)
{
    ReadLines(fileName, false);
}

bool CListZapTreasure::Write(const char* fileName) const
{
    FILE* file = GameFopen(fileName, "w");
    if (!file)
        return false;
    bool ok = true;
    for (const TPair& pair : m_pairs)
        if (pair.list != -1)
            ok = std::fprintf(file, "%d,%d\n", pair.image, pair.list) > 0 && ok;
    // Buffered text may reach the disk only on closing, so a failed fclose counts as a failed
    // write.
    return std::fclose(file) == 0 && ok;
}

bool CListZapTreasure::Build(CWorld& world)
{
    CImageManager* images = world.Managers().images;
    const int32_t types = images ? images->GetImageCount(kObjectImageList) : m_objects->ParentCount();
    // Must come before the map pass and the list file, since MarkType ignores types beyond the
    // flag array.
    ResetTypeFlags(types);
    for (int32_t i = 0; i < types; ++i)
        Add(i, kObjectImageList);
    const int32_t tiles = images ? images->GetImageCount(kTileImageList) : 0;
    for (int32_t i = 0; i < tiles; ++i)
        Add(i, kTileImageList);
    const bool compressed = world.ZapTreasureAndCompress(this, g_RegionSets[kRegionTraps], 0);
    // Read even when the compression failed; the return value speaks for the compression alone.
    ReadListFile(kTreasureListFile);
    return compressed;
}

bool CWorld::ZapTreasureAndCompress(CListZapTreasure* list, const CRegionSet* regions, int32_t map)
{
    CObjectStore* objects = m_managers.objects;
    const int32_t images = m_managers.images ? m_managers.images->GetImageCount(kTileImageList) : 0x7FFF;
    int32_t bogus = 0;
    int32_t ghosts = 0;
    int32_t kept = 0;
    // A tile is judged by its origin corner alone. With null regions no tile is inside, so floors
    // and covers are cleared and only objects with a story id can stay.
    auto inside = [&](int32_t column, int32_t row) {
        return regions && regions->FindRegionAt(column * kTileUnits, row * kTileUnits, map, 0) >= 0;
    };
    auto mark = [&](const ExternalObjectInfo& record, uint32_t b) {
        if (!list)
            return;
        // The type comes from the entry, while a transformation set on the object itself comes
        // from its record and may differ from the type's default.
        list->MarkType(EntryParent(b));
        if (HasSemantic(record.semantics, kSemTransforms))
            list->MarkType(GetObjectSemantic(record.semantics, kSemTransforms));
    };
    // The rules of one entry; false drops it.
    // `overflow`: a ghost of the overflow list is dropped; one in a tile
    // stays where it is inside.
    auto keep = [&](uint32_t a, uint32_t b, bool in, bool overflow, const auto& remove) {
        ExternalObjectInfo record;
        objects->ReadExternalRecord(EntryExternal(a), &record);
        const bool ghost = IsGhostRecord(record);
        if (ghost)
            ++ghosts;
        // A live object outside stays only with a story id. A ghost in a tile follows the same
        // rule, but a ghost from the overflow list goes even when it is inside.
        if ((ghost && overflow) || (!in && !HasSemantic(record.semantics, kSemStoryId)))
            return false;
        // Ghosts skip the settling. When a live record cannot be settled, the object is deleted
        // through the caller's remove, which knows its position and slot.
        if (!ghost && !SettleKeptRecord(objects, EntryExternal(a), record)) {
            remove();
            return false;
        }
        mark(record, b);
        return true;
    };
    TRewriteRules rules;
    rules.tile = [&](int32_t column, int32_t row, TileRecord& in, TileRecord& out) {
        // -1 means no image, so with 100 tile images the accepted range is -1 to 99. A tile
        // outside it is reset and its object count set to zero.
        if (in.floor < -1 || in.floor >= images || in.cover < -1 || in.cover >= images) {
            ++bogus;
            in.count = 0;
            out = TileRecord{};
            out.floor = out.cover = out.word5 = out.word6 = -1;
        }
        if (inside(column, row)) {
            if (list) {
                list->Remove(out.floor, kTileImageList);
                list->Remove(out.cover, kTileImageList);
            }
        } else {
            out.floor = -1;
            out.cover = -1;
        }
    };
    rules.entry = [&](int32_t column, int32_t row, int32_t slot, TileRecord& out) {
        // The entry under test is already the last one in out.
        const TileObjectEntry entry = out.entries[out.count - 1];
        return keep(entry.a, entry.b, inside(column, row), false, [&] {
            DeletePassObject(*this, column * kTileUnits + EntryX(entry.a), row * kTileUnits + EntryY(entry.a),
                             entry.a, entry.b, slot);
        });
    };
    rules.mergeRow = [&](int32_t row, TileRecord* tiles) {
        for (size_t n = 0; n < m_overflow.size(); ++n) {
            const TOverflowObject object = m_overflow[n];
            // The tile number is row * kWorldColumns + column, so division gives the row and the
            // remainder the column. Negative tiles are skipped.
            if (object.tile < 0 || object.tile / kWorldColumns != row)
                continue;
            const int32_t column = object.tile % kWorldColumns;
            TileRecord& out = tiles[column];
            // A full tile cannot take the object, which stays in the overflow list and is counted
            // for the warning at the end.
            if (out.count >= kMaxTileObjects) {
                ++kept;
                continue;
            }
            // The entry is put in before it is tested, and the count is lowered again when keep
            // refuses it.
            out.entries[out.count++] = {object.a, object.b};
            if (!keep(object.a, object.b, inside(column, row), true, [&] {
                    DeletePassObject(*this, OverflowX(object), OverflowY(object), object.a, object.b,
                                     OverflowSlot(int32_t(n)));
                }))
                --out.count;
        }
    };
    int32_t written = 0;
    const std::string world = WorkingFile("world", kPassExtension);
    std::string failed = world;
    // The order matters: the world, then its companion files, then the commit. A failure skips the
    // later steps, and failed starts as the world file's name because RewriteWorld does not set
    // it.
    if (!RewriteWorld(world.c_str(), rules, &written) ||
        !WriteCompanionFiles(*this, kPassExtension, TCompanionOrder::freeListFirst, TListOperation::assignContainers,
                             &failed) ||
        !CommitWorkingSet(true, &failed)) {
        DiscardWorkingSet();
        Warning("Map NOT saved: %s could not be written. The old files are kept.", failed.c_str());
        return false;
    }
    // Shown after the commit, since the message says that the world has been saved.
    if (ghosts > 0) {
        char text[256];
        if (ghosts == 1)
            std::snprintf(text, sizeof text,
                          "WARNING : COMPRESSWORLD REPORTS A GHOST OBJECT - GAME NEEDS TO BE RESTARTED !!!\n\nWORLD "
                          "HAS BEEN SAVED.");
        else
            std::snprintf(text, sizeof text,
                          "WARNING : COMPRESSWORLD REPORTS %d GHOST OBJECTS - GAME NEEDS TO BE RESTARTED !!!\n\nWORLD "
                          "HAS BEEN SAVED.",
                          ghosts);
        ShowEditorMessage(text);
    }
    if (kept > 0)
        Warning("%d overflow objects stay in the overflow list: their tiles are full", kept);
    Warning("Map compressed. (%d Objects) (Bogus %d)", written, bogus);
    return true;
}
