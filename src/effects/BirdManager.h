// The world's ambient animals: eagles crossing the sky, butterflies
// fluttering about a spot and birds circling high above. Every map has its
// own list, all kept in one file; only the current map's list moves and
// shows, and only by day (hours 8 to 17) while it does not rain.
#pragma once

#include "core/Hook.h"
#include "graphics/SpriteSorter.h"

#include <cstdint>
#include <memory>
#include <vector>

struct KelSoundInstance;

constexpr char kBirdConfigFile[] = "dat\\birds.cfg";
constexpr char kBirdFile[] = "dat\\birds.000";
constexpr char kBirdMagic[4] = {'b', 'r', 'd', '0'};
constexpr int32_t kBirdKindCount = 4;
constexpr int32_t kBirdDirections = 16;
// Directions 0-8 have their own animation; 9-15 mirror 16 - d.
constexpr int32_t kBirdAnimations = 9;
constexpr int32_t kBirdSortKeyBase = 450000;
constexpr int32_t kBirdStartHeight = 128;
constexpr int32_t kBirdFirstHour = 8;
constexpr int32_t kBirdLastHour = 17;

enum EBirdKind : int32_t {
    kBirdEagle = 0,
    kBirdButterflyA = 1,
    kBirdButterflyB = 2,
    kBirdCircling = 3,
};

// The character names whose "walk" animations the kinds fly with.
extern const char* const kBirdKindNames[kBirdKindCount];

// What the birds ask of the floors above.
struct TBirdHooks {
    static constexpr char kHookTable[] = "birds";
    // The map manager's current map, -1 for none.
    KEL_HOOK(currentMap, int32_t());
    // Whether a character index is loaded.
    KEL_HOOK(hasCharacterIndex, bool());
    // The number of the first direction of the character's "walk"
    // animation in animation list 0; -1 when there is none.
    KEL_HOOK(walkAnimation, int32_t(const char* character));
    // 4 × the two heights of the cell-grid cell under the map point.
    KEL_HOOK(groundHeight, int32_t(int32_t mapX, int32_t mapY));
    // Whether the agent the view follows stands under cover.
    KEL_HOOK(viewAgentCovered, bool());
    // A live cube of the image's shape that orders the bird among the
    // sprites but stops no walker, look or missile; -1 for none.
    KEL_HOOK(addCube, int32_t(int32_t image, int32_t list));
};
extern TBirdHooks g_BirdHooks;

// One bird of the bird file: its map point and kind.
struct TBirdPlacement {
    int32_t x, y, kind;
};
using TBirdMapTable = std::vector<std::vector<TBirdPlacement>>;

// The bird file: "brd0", the map count, and per map the count and the birds.
bool WriteBirdFile(const char* fileName, const TBirdMapTable& maps);
// A "brd0" file's maps; false when it is cut short, foreign or its counts
// do not fit what is left.
bool ParseBirdFile(const std::vector<uint8_t>& bytes, TBirdMapTable& maps);
// The configuration: int32 4 and the four kinds' walk animations.
bool WriteBirdConfiguration(const char* fileName, const int32_t walk[kBirdKindCount]);

// Restarts the animals' own random numbers.
void SeedBirdRand(uint32_t seed);

// The direction 0-15 of a movement on the ground plane; `direction` is kept
// when the movement is nil.
int32_t BirdDirection(float oldX, float oldZ, float newX, float newZ, int32_t direction);

class CBirdObject {
public:
    // At map point (mx, my) at height 128, with the kind's nine direction
    // animations from `firstAnimation` of list 0 (none when negative),
    // requested with their cubes when the bird first moves or shows, so a
    // night without birds loads nothing.
    CBirdObject(int32_t kind, int32_t mapX, int32_t mapY, int32_t index, int32_t firstAnimation);
    virtual ~CBirdObject();
    CBirdObject(const CBirdObject&) = delete;
    CBirdObject& operator=(const CBirdObject&) = delete;

    // One tick; only the eagle looks at the view centre (map plane).
    virtual void Step(int32_t viewCentreX, int32_t viewCentreY);
    // Hands the bird to the sprite sorter; the cube offsets place its
    // collision cube relative to the world window.
    void Draw(int32_t viewX, int32_t viewY, int32_t cubeOffsetX, int32_t cubeOffsetY);

    // Requests the nine animations and their cubes once.
    void RequestAnimations();
    // Frame = (frame + 1) mod the direction's frame count.
    void AdvanceFrame();
    // The direction from a movement to the new point.
    void TurnTowards(float newX, float newZ);
    int32_t FrameCount() const;
    // The animation slot a direction draws and whether it is mirrored.
    static int32_t AnimationOfDirection(int32_t direction, bool* mirrored);

    int32_t m_home[3] = {0, 0, 0};
    int32_t m_range = 128;
    float m_position[3] = {0, 0, 0};
    int32_t m_direction = 0;
    int32_t m_frame = 0;
    float m_flightFrequency = 0;
    float m_velocity[3] = {0, 0, 0};
    int32_t m_flightTicks = 0;
    int32_t m_kind = 0;
    int32_t m_index = 0;
    KelSoundInstance* m_sound = nullptr;
    CSortSprite m_sort;
    int32_t m_animationList = 0;
    int32_t m_firstAnimation = -1;
    bool m_requested = false;
    int32_t m_animations[kBirdAnimations];
    int32_t m_cubes[kBirdAnimations];
    // Butterflies: rest counter; the circling bird: angle, turn and rest.
    int32_t m_rest = 0;
    float m_circleAngle = 0;
    int32_t m_circleTurn = 0;
};

class CEagle : public CBirdObject {
public:
    CEagle(int32_t mapX, int32_t mapY, int32_t index, int32_t firstAnimation);
    void Step(int32_t viewCentreX, int32_t viewCentreY) override;
};

class CButterfly : public CBirdObject {
public:
    CButterfly(int32_t kind, int32_t mapX, int32_t mapY, int32_t index, int32_t firstAnimation);
    void Step(int32_t viewCentreX, int32_t viewCentreY) override;
};

class CButterflyA : public CButterfly {
public:
    CButterflyA(int32_t mapX, int32_t mapY, int32_t index, int32_t firstAnimation)
        : CButterfly(kBirdButterflyA, mapX, mapY, index, firstAnimation)
    {
    }
};

class CButterflyB : public CButterfly {
public:
    CButterflyB(int32_t mapX, int32_t mapY, int32_t index, int32_t firstAnimation)
        : CButterfly(kBirdButterflyB, mapX, mapY, index, firstAnimation)
    {
    }
};

class CBird : public CBirdObject {
public:
    CBird(int32_t mapX, int32_t mapY, int32_t index, int32_t firstAnimation);
    void Step(int32_t viewCentreX, int32_t viewCentreY) override;
};

using TBirdList = std::vector<std::unique_ptr<CBirdObject>>;

class CBirdManager {
public:
    // Reads the configuration (rebuilding it when missing).
    CBirdManager();
    ~CBirdManager();
    CBirdManager(const CBirdManager&) = delete;
    CBirdManager& operator=(const CBirdManager&) = delete;

    // The four kinds' walk animations: from the pack, the installed file or
    // the user's copy; else rebuilt from the character index and written to
    // the user's data folder.
    void ReadConfiguration();
    // Every map's birds; a missing, damaged or foreign file changes nothing.
    // Then the current map is selected. True when the file was taken.
    bool Load(const char* fileName);
    // The older file without maps: a count and the birds, as a new current
    // list.
    bool LoadAlt(const char* fileName);
    bool Save(const char* fileName) const;
    // -1 does nothing; a new map number grows the table with empty lists.
    void SetMap(int32_t map);
    void Update(int32_t viewCentreX, int32_t viewCentreY);
    void Draw(int32_t viewX, int32_t viewY, int32_t cubeOffsetX, int32_t cubeOffsetY);

    // The editor's operations on the current list.
    CBirdObject* AddBird(int32_t kind, int32_t mapX, int32_t mapY);
    void RemoveBird(int32_t index);
    int32_t GetCount() const;
    CBirdObject* GetBird(int32_t index) const;
    TBirdList* GetList();
    void FreeAll();

    // Whether animals move and show now: day hours without rain.
    static bool Daytime();

    int32_t CurrentMap() const { return m_currentMap; }
    int32_t MapCount() const { return int32_t(m_maps.size()); }
    int32_t WalkAnimation(int32_t kind) const { return m_walk[kind]; }

private:
    bool ReadConfigurationFrom(const char* path);
    void RebuildConfiguration();
    std::unique_ptr<CBirdObject> MakeBird(int32_t kind, int32_t mapX, int32_t mapY, int32_t index) const;

    int32_t m_walk[kBirdKindCount] = {-1, -1, -1, -1};
    std::vector<TBirdList> m_maps;
    int32_t m_currentMap = -1;
};

extern CBirdManager* g_BirdManager;
