// The object manager: the object store with what the game does with its
// objects: placement and lookup in the world, use-with rules and object use,
// motion, animation and breaking, and the story objects.
#pragma once

#include "objects/ObjectTransformations.h"
#include "world/ObjectStore.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class CObjectManager : public CObjectStore {
public:
    // The store's constructor; destroy the manager before the managers it
    // was given.
    CObjectManager(const char* parentsFile, CImageManager* images, CCubeManager* cubes,
                   CAnimationManager* animations, const char* externalFile = kExternalInfoFile,
                   const char* freeListFile = kExternalFreeFile);
    ~CObjectManager() override;
    CObjectManager(const CObjectManager&) = delete;
    CObjectManager& operator=(const CObjectManager&) = delete;

    // Weight of `amount` (semantic 3, at least 1) items of the type, with
    // the contents of a sub-inventory.
    int32_t GetItemWeight(int32_t parent, const ObjectSemantics& semantics) const;
    // Semantic 16, scaled by the shape of a generated item's statistic.
    int32_t GetItemValue(const ObjectSemantics& semantics) const;

    // --- Use-with rules, object use, item functions ---
    // Reads the use-with rules and type settings of the file (a missing
    // file reads as empty), then binds every rule to its code.
    void LoadTransformations(const char* fileName);
    // Applies every pattern that the line matches; 1.
    int ParseObjectsLine(const char* line);
    int32_t AddTransformation(int32_t type, const TTransformRule& rule);
    int32_t FindTransformationEntry(int32_t type) const;
    int32_t AddTransformCode(int32_t wordCount, const int32_t* words, int32_t key);
    int32_t FindTransformCode(int32_t key) const;
    bool FindTransformation(int32_t type, int32_t usedOnType) const;
    // 0 when the pair has no rule that can run (the record untouched), else
    // 1 with the outcome flags in record->kind.
    int RunTransformCode(CObjectInstance* user, CObjectInstance* used, TUseRecord* record, int32_t actor);
    int32_t TransformationCount() const { return int32_t(m_transformations.size()); }
    const TTransformEntry& Transformation(int32_t entry) const { return m_transformations[size_t(entry)]; }
    int32_t TransformCodeCount() const { return int32_t(m_transformCodes.size()); }
    const TTransformCode& TransformCode(int32_t index) const { return m_transformCodes[size_t(index)]; }
    // The use of an object by an actor (-1 none) at place -1 (live), 1
    // (temporary world instance) or 0 (inventory entry, a = inventory id,
    // b = entry): the object that remains, or null when it is gone.
    CObjectInstance* UseAndTransform(int32_t a, int32_t b, CObjectInstance* object, int32_t actor, int32_t place,
                                     bool transformOnly);
    // The function of a usable item: 0 when the use stops here.
    int ApplyFunction(ObjectSemantics& semantics, int32_t user, int32_t type);
    // Frames of the object's animation (its type's when it holds none); 0 none.
    int32_t AnimationFrameCount(const CObjectInstance& object);
    // Whether the actor can use the object from where it stands.
    bool CanReachObject(int32_t windowX, int32_t windowY, int32_t actor, const CObjectInstance* object,
                        int32_t reach, bool skipLineTest) const;
    // The same from a point of the window; `seen` (a promoted actor with a
    // visualizer) measures from the edge of the actor's own footprint (its
    // visual's live cube, -1 none) and adds the test for objects on the line.
    bool CanReachObjectFrom(int32_t ax, int32_t ay, bool seen, int32_t actorCube, const CObjectInstance* object,
                            int32_t reach, bool skipLineTest) const;
    // --- Placement, lookup and overlaps (the world is g_World) ---
    // The instance's index; -1 when placed outside the view (on disk only)
    // or when a poison cloud broke it away at once.
    int32_t CreateObject(int32_t parent, int32_t x, int32_t y, int32_t height, int32_t mask, const uint8_t* values,
                         bool noTrigger);
    void DeleteObject(int32_t x, int32_t y, int32_t slot);
    CObjectInstance* FindObject(int32_t x, int32_t y, int32_t slot);
    // A new instance from the entry with its record read; the caller deletes it.
    CObjectInstance* GetObjectAt(int32_t x, int32_t y, int32_t slot);
    void SetObjectSemantics(int32_t x, int32_t y, int32_t slot, const ObjectSemantics& semantics);
    // The instance and every live object resting on it, their target heights
    // set for the drop.
    std::vector<int32_t> FindOverlappingObjects(CObjectInstance* instance);
    void RemoveAndDrop(int32_t originX, int32_t originY, CObjectInstance* instance);
    bool CanPlaceCube(int32_t x, int32_t y, int32_t parent, int32_t* height, int32_t ignoredCube);
    bool CanObjectBePlaced(int32_t x, int32_t y, int32_t parent, int32_t* height, int32_t ignoredCube1,
                           int32_t ignoredCube2, bool noAgent);
    bool FindPlaceForObject(int32_t* x, int32_t* y, int32_t* height, int32_t parent);
    // An object dropped into the world, made at once; a live one shows the
    // creation effect when asked. The instance's index, as CreateObject.
    int32_t DropObject(int32_t x, int32_t y, int32_t height, int32_t parent, const ObjectSemantics& semantics,
                       bool effect, bool noTrigger);
    bool CanUseObject(int32_t unused, const ObjectSemantics& semantics) const;
    void PlayObjectSound(int32_t parent, int32_t x, int32_t y, int32_t variant, bool atListener);
    void PlayInstanceSound(CObjectInstance* instance, int32_t x, int32_t y, int32_t variant, bool atListener);
    // The instance, or what a poison cloud broke it into (null when that is
    // no longer live).
    CObjectInstance* TriggerPoisonCloud(int32_t x, int32_t y, CObjectInstance* instance);
    bool CheckPoisonCloud(int32_t x, int32_t y, CObjectInstance* instance);

    // --- Motion, animation and breaking ---
    void UpdateMovingObjects();
    void StartObjectMove(int32_t x, int32_t y, int32_t slot, int32_t targetHeight, int32_t acceleration);
    void SetObjectHeight(int32_t originX, int32_t originY, CObjectInstance* instance, int32_t height);
    void SyncAnimationFrame(CObjectInstance* instance);
    void RefreshInstances();
    CObjectInstance* TransformObject(CObjectInstance* instance, int32_t parent, int32_t originX, int32_t originY,
                                     bool restamp);
    CObjectInstance* BreakObject(CObjectInstance* instance);
    // A one-off glow of the picture (image of the list) at (x, y, z): its
    // glow animation played in animation list 7; nothing when the picture
    // has no glow.
    void MakeGlowEffect(int32_t x, int32_t y, int32_t z, int32_t image, int32_t list, uint16_t colour);

    // --- Story objects and object names ---
    struct TStoryObject {
        int32_t storyId;
        int32_t externalIndex;
    };
    struct TObjectName {
        int32_t storyId;
        char name[32];
    };
    int32_t SetStoryObject(int32_t externalIndex, int32_t add, int32_t storyId);
    int32_t GetStoryObjectCount() const { return int32_t(m_storyObjects.size()); }
    const TStoryObject& GetStoryObject(int32_t n) const { return m_storyObjects[size_t(n)]; }
    int32_t NextStoryId() const { return m_nextStoryId; }
    bool FindStoryObject(int32_t storyId, int32_t* x, int32_t* y, int32_t* slot, CObjectInstance** instance);
    void ReadStoryObjects(FILE* stream);
    // False when a write fell short.
    bool WriteStoryObjects(FILE* stream) const;
    void LoadStoryObjects(const char* fileName);
    // False when the file could not be made or written whole.
    bool SaveStoryObjects(const char* fileName) const;
    void SetObjectName(int32_t storyId, const char* name);
    const char* FindObjectName(int32_t storyId) const;
    int32_t FindObjectNameIndex(const char* name) const;
    int32_t GetObjectNameCount() const { return int32_t(m_objectNames.size()); }
    void LoadObjectNames(const char* fileName);
    bool SaveObjectNames(const char* fileName) const;
    void ReadObjectNames(FILE* stream);
    bool WriteObjectNames(FILE* stream) const;
    void ForgetStoryTables();
    void ExportObjectSymbols(FILE* stream, int listFlag) const;
    void ExportClassSymbols(FILE* stream, int listFlag) const;
    // False when the file cannot be made.
    bool ExportObjectInfo(const char* fileName);

private:
    // Placement and motion helpers.
    int32_t AnchorFloorHeight(const CObjectInstance& instance, int32_t originX, int32_t originY) const;
    bool PoisonCloud(int32_t x, int32_t y, CObjectInstance* instance);
    void ApplyAnimationFrame(CObjectInstance* instance, int32_t frame);
    void RaiseStoryCreation(int32_t storyId, int32_t x, int32_t y) const;

    void RunTransformWords(const TTransformCode& code, CObjectInstance* user, CObjectInstance* used,
                           TUseRecord* record, int32_t actor);
    void CreateFromCode(int32_t type, CObjectInstance* used, const TUseRecord& record, int32_t mode);
    void CreateFromAlchemy(int32_t type, int32_t level, CObjectInstance* used, const TUseRecord& record,
                           int32_t mode, int32_t actor);
    void AppendCodeWords(const std::vector<int32_t>& words);

    std::vector<TTransformEntry> m_transformations;
    std::vector<TTransformCode> m_transformCodes;
    std::vector<int32_t> m_codeBuffer;
    int32_t m_codeKey = 0;
    // The code being read outgrew its buffer: it is refused at its end.
    bool m_codeOverflow = false;
    std::string m_objectsFileName;
    int32_t m_objectsLine = 0;

    std::vector<TStoryObject> m_storyObjects;
    int32_t m_nextStoryId = 0;
    std::vector<TObjectName> m_objectNames;
};

extern CObjectManager* g_ObjectManager;

// The story engine's calls on a story object of g_ObjectManager; an object
// that cannot be found is reported and the call ignored.
void SetZandreObjectOwner(int32_t storyId, int32_t owner);
void SetZandreObjectVisibility(int32_t storyId, int32_t visible);
// The working-file names of the story tables.
constexpr char kStoryObjectsFile[] = "dynamic\\zanobjects.000";
constexpr char kObjectNamesFile[] = "dynamic\\zannames.000";
// Makes g_ObjectManager the world's game store.
void InstallObjectStoreHooks();
// Wires the object manager into the world (breaking, refreshing frames,
// the story-object table) and the story exports.
void InstallObjectWorldSeams();
// The loading step: the story-object and object-name working files.
void LoadStoryTables();
