/*
 * Sets up and tears down the object store and loads and saves its type table. The constructor
 * loads the types, opens the external-info file and then reads the free list. Loading matches the
 * table to the image list, so that type n belongs to image n, corrects each record in memory, and
 * finally applies an import and writes the export. The destructor gives up the instances and
 * sounds before it closes the external-info file.
 */
#include "world/ObjectStore.h"

#include "core/Config.h"
#include "core/Error.h"
#include "core/ReplacementFile.h"
#include "graphics/AnimationManager.h"
#include "graphics/ImageManager.h"
#include "platform/win32/GamePath.h"
#include "sound/SoundManager.h"
#include "world/CubeManager.h"
#include "world/ObjectSeams.h"

#include <cstring>

TObjectStoreHooks g_ObjectStoreHooks;

namespace {

// Only a first reservation: the list may grow past it, and since it holds pointers, the instances
// themselves do not move when it does.
constexpr size_t kInstanceCapacity = 4096;
constexpr int32_t kFloatingIconList = 3;

// Leaves the position at the end of the file, so the caller has to seek before it reads or writes
// records.
long FileSize(FILE* file)
{
    std::fseek(file, 0, SEEK_END);
    return std::ftell(file);
}

} // namespace

// A null file name selects the default path. The image manager must not be null, because
// LoadParents asks it for the image count unchecked.
CObjectStore::CObjectStore(const char* parentsFile, CImageManager* images, CCubeManager* cubes,
                           CAnimationManager* animations, const char* externalFile, const char* freeListFile)
    : m_parentsName(parentsFile ? parentsFile : kParentsFile),
      m_externalName(externalFile ? externalFile : kExternalInfoFile),
      m_freeListName(freeListFile ? freeListFile : kExternalFreeFile), m_images(images), m_cubes(cubes),
      m_animations(animations)
{
    LoadParents();
    m_instances.reserve(kInstanceCapacity);
    OpenOrMakeExternalInfo();
    ReadExtFree(m_freeListName.c_str());
}

CObjectStore::~CObjectStore()
{
    ClearInstances();
    ReleaseParentSounds();
    if (m_external)
        std::fclose(m_external);
}

void CObjectStore::OpenOrMakeExternalInfo()
{
    m_external = GameFopen(m_externalName.c_str(), "rb+");
    if (m_external)
        return;
    // Mode "rb+" does not create a file, so an empty one is made and closed first, then opened
    // like an existing one.
    if (FILE* made = GameFopen(m_externalName.c_str(), "wb"))
        std::fclose(made);
    // The setting is a string: null or empty counts as off, and only then is the new file
    // announced.
    const bool quickStart = g_Config && g_Config->quickStart && g_Config->quickStart[0];
    if (!quickStart)
        Warning("Generated objects.000");
    m_external = GameFopen(m_externalName.c_str(), "rb+");
    if (!m_external)
        FatalError("Can't generate objects.000");
}

void CObjectStore::ReleaseParentSounds()
{
    for (CSoundInstance*& sound : m_parentSounds) {
        if (sound && g_SoundManager)
            g_SoundManager->ReleaseSoundInstance(reinterpret_cast<KelSoundInstance*>(sound));
        // Cleared even without a sound manager, so no handle outlives this call in the table.
        sound = nullptr;
    }
}

void CObjectStore::LoadParents()
{
    FILE* file = GameFopen(m_parentsName.c_str(), "rb+");
    if (!file)
        FatalError("Can't open objects.000");
    // The division ignores an incomplete record at the end; when padding is needed, it starts at
    // that place and overwrites it.
    const int32_t records = int32_t(FileSize(file) / kParentRecordSize);
    const int32_t images = m_images->GetImageCount(0);
    if (records > images) {
        std::fclose(file);
        FatalError("Imagelist is larger than objects.000. This means you have an objects.000 file edited by someone "
                   "else who has more recent imagery. Get the most recent imagelists now !!! (%d vs %d)",
                   records, images);
    }
    // With 500 images and 498 records, types 498 and 499 are appended to the file itself, which is
    // why it was opened for writing too.
    if (records < images) {
        std::fseek(file, long(records) * kParentRecordSize, SEEK_SET);
        for (int32_t n = records; n < images; ++n) {
            const CParentObject padding = NewParentRecord(n);
            if (!WriteParentRecords(file, &padding, 1)) {
                std::fclose(file);
                FatalError("Can't write %s", m_parentsName.c_str());
            }
        }
    }

    // On a repeated load the old handles must be released now, because the table is reset to null
    // below.
    ReleaseParentSounds();
    m_parents.clear();
    m_parents.reserve(size_t(images));
    // C requires repositioning between writing and reading one stream, and the reading has to
    // begin at record 0 in any case.
    std::fseek(file, 0, SEEK_SET);
    uint8_t bytes[kParentRecordSize];
    for (int32_t n = 0; n < images; ++n) {
        if (std::fread(bytes, kParentRecordSize, 1, file) != 1) {
            std::fclose(file);
            FatalError("Can't read %s", m_parentsName.c_str());
        }
        m_parents.push_back(ReadParentRecord(bytes));
    }
    std::fclose(file);
    m_parentSounds.assign(m_parents.size(), nullptr);

    const int32_t animations = m_animations ? m_animations->GetAnimationCount(1) : 0;
    for (int32_t n = 0; n < ParentCount(); ++n) {
        CParentObject& parent = m_parents[size_t(n)];
        parent.transformation = -1;
        // Texts from the file always end inside their fields.
        parent.name[kParentNameSize - 1] = 0;
        parent.clothingCode[kClothingCodeSize - 1] = 0;
        if (parent.name[0] == 0)
            SetDefaultParentName(parent, n);
        // The place in the file decides the id, whatever the record held.
        parent.id = n;
        // NewInstance copies the defaults, so this semantic and the item statistic removed below
        // would otherwise turn up in new instances.
        RemoveObjectSemantic(parent.defaults, kSemGenerated);
        // The sound manager's instances pass through the object code as
        // opaque handles.
        if (g_SoundManager)
            m_parentSounds[size_t(n)] = reinterpret_cast<CSoundInstance*>(g_SoundManager->CreateSoundInstance(0, n, 0));
        // With 40 animations, -1 to 39 pass. Without an animation manager the count is unknown and
        // the value stays as read.
        if (m_animations && (parent.animation < -1 || parent.animation >= animations)) {
            Warning("Object parent %d has out of bounds animation %d", n, parent.animation);
            parent.animation = -1;
        }
        ComputeAnchor(n);
        RemoveObjectSemantic(parent.defaults, kSemItemStatistic);
        if (HasSemantic(parent.defaults, kSemUseOn))
            Warning("Not good !!! Parent object %d has the use on flag on", n);
        if ((parent.flags & kSbMakeFloating) && parent.floatingList != kFloatingIconList)
            Warning("Suspicious floating object %d", n);
    }

    // The types edited as a table come in, and the table goes out again.
    if (ImportParents(kParentsImportFile))
        GameRemove(kParentsImportFile);
    // Runs whether or not an import took place, so the table shows the types as they now stand in
    // memory.
    ExportParentsFile(kParentsExportFile);
}

void CObjectStore::ComputeAnchor(int32_t index)
{
    CParentObject& parent = m_parents[size_t(index)];
    const TCubeRecord* cube = m_cubes ? m_cubes->ListCube(0, index) : nullptr;
    if (!cube) {
        parent.anchorX = 0;
        parent.anchorY = 0;
        return;
    }
    const int32_t r = cube->width / 2;
    const int32_t ax1 = cube->offsetX + r;
    const int32_t ax2 = cube->offsetX + cube->length;
    // With offsetX 4, width 10 and length 20, r is 5, the ends are 9 and 24, and the anchor is 32
    // >> 1 = 16. Equal ends are taken apart because the formula would give one less: 9 and 9 make
    // 17 >> 1 = 8.
    parent.anchorX = int16_t(ax1 == ax2 ? ax1 : (ax1 + ax2 - 1) >> 1);
    // With offsetY 30 and r = 5 this gives 30 - 5 + 2 = 27.
    parent.anchorY = int16_t(cube->offsetY - r + (r >> 1));
}

bool CObjectStore::WriteParents(const char* path) const
{
    TReplacementFile file;
    // The order of the chain matters: Commit is reached only once the file was opened and every
    // record written.
    return file.Open(path) && WriteParentRecords(file.File(), m_parents.data(), m_parents.size()) && file.Commit();
}

bool CObjectStore::SaveParents()
{
    if (WriteParents(m_parentsName.c_str()))
        return true;
    Warning("Can't save %s", m_parentsName.c_str());
    return false;
}
