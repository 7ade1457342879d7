// The one run time of the effect scripts: the script clock, the context of
// the instance being run, the seventeen built-ins and their per-frame lists
// of lasers, stars and quads. Code-drawn visuals use it as their draw
// context too (`BeginDraw`).
#pragma once

#include "spellfx/ScriptRegistry.h"
#include "spellfx/SpriteList.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CGlowDiscSet;
class CGlowRingSet;
class CMagicVisual;
struct TSprite;

constexpr int32_t kLaserMaxPoints = 256;
// Records are added in blocks of this many; a block never moves.
constexpr int32_t kScriptRecordBlock = 32;

struct TLaserRecord {
    int32_t points[kLaserMaxPoints][2];
    int32_t width;
    int32_t pointCount;
    int32_t style;
    int32_t colour; // 5-6-5
};

struct TStarRecord {
    int32_t x, y;
    int32_t half;
    float parameter1, parameter2;
    int32_t colour;
};

struct TQuadRecord {
    int32_t corners[4][3]; // x, y, 5-6-5 colour
    int32_t parameter;
};

enum class TScriptDeferred : int32_t { kLaser, kStar, kQuad };

// Where the run time's drawing goes: the render library in the program, a
// recording target in the tests.
class CScriptDrawTarget {
public:
    virtual ~CScriptDrawTarget() = default;
    // The renderer's effect draw.
    virtual void DrawEffect(const TSprite* sprite, int32_t x, int32_t y, int32_t depth, int32_t drawId, int32_t mode,
                            int32_t flags, int32_t alpha, int32_t colour) = 0;
    // A record drawn later in the frame (the deferred draw list); the record
    // stays where it is until the frame's lists are emptied.
    virtual void Defer(int32_t depth, TScriptDeferred kind, const void* record) = 0;
    // The width goes from the first to the second along the line.
    virtual void GlowLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t colour, int32_t width0,
                          int32_t width1) = 0;
    virtual void GlowSquare(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t colour, float parameter1,
                            float parameter2) = 0;
    virtual void GlowQuad(const TQuadRecord& quad) = 0;
    // A light of the light library moved by (dx, dy, dz) from the camera centre.
    virtual void EmitLight(int32_t light, int32_t dx, int32_t dy, int32_t dz, int32_t strength) = 0;
    virtual void EmitColouredLight(int32_t light, int32_t dx, int32_t dy, int32_t dz, int32_t strength, float red,
                                   float green, float blue) = 0;
};

// Records of one kind whose addresses stay put while the list grows.
template <typename T>
class TScriptRecordList {
public:
    T* Add()
    {
        if (m_count == Capacity())
            m_blocks.push_back(std::make_unique<std::array<T, kScriptRecordBlock>>());
        T* record = &(*m_blocks[size_t(m_count / kScriptRecordBlock)])[size_t(m_count % kScriptRecordBlock)];
        ++m_count;
        return record;
    }
    T& At(int32_t index) { return (*m_blocks[size_t(index / kScriptRecordBlock)])[size_t(index % kScriptRecordBlock)]; }
    void Clear() { m_count = 0; }
    int32_t Count() const { return m_count; }
    int32_t Capacity() const { return int32_t(m_blocks.size()) * kScriptRecordBlock; }

private:
    std::vector<std::unique_ptr<std::array<T, kScriptRecordBlock>>> m_blocks;
    int32_t m_count = 0;
};

class CScriptRuntime {
public:
    CScriptRuntime();
    ~CScriptRuntime();
    CScriptRuntime(const CScriptRuntime&) = delete;
    CScriptRuntime& operator=(const CScriptRuntime&) = delete;

    // Registers the built-ins, then an instance of the object of
    // "magic\<file>"; null when it cannot be compiled.
    std::unique_ptr<CScriptInstance> CreateInstance(const char* file, const char* object);
    void RegisterBuiltins();
    // Runs the instance once for a drawn object.
    void RunInstance(CScriptInstance& instance, const TSprite* sprite, const int32_t picture[2], int32_t mirrorFlags,
                     int32_t depthBase, int32_t spriteIdBase);
    // Direct drawing for one visual spell.
    void BeginDraw(const CMagicVisual* spell, int32_t depthBase);
    void AdvanceClock() { ++m_clock; }
    // Hands the frame's lasers, stars and quads to the target's callbacks
    // (nearer depths last).
    void DrawDeferred();
    // Empties the per-frame lists, after the frame has been drawn.
    void ResetFrame();
    // The player view's scroll position and the screen size of this frame.
    void SetView(int32_t scrollX, int32_t scrollY, int32_t width, int32_t height);
    // Null: the render library.
    void SetDrawTarget(CScriptDrawTarget* target);
    CScriptDrawTarget& Target();

    // The render callbacks: one record each.
    void DrawLaser(const TLaserRecord& laser);
    void DrawStar(const TStarRecord& star);
    void DrawQuadRecord(const TQuadRecord& quad);

    // The built-ins.
    void StartLaser(const char* const* strings, const float* values);
    void LaserNode(const char* const* strings, const float* values);
    void EndLaser(const char* const* strings, const float* values);
    void EmitSpriteList(const char* const* strings, const float* values);
    void EmitDummySpriteList(const char* const* strings, const float* values);
    void DrawStarBuiltin(const char* const* strings, const float* values);
    void DrawQuad(const char* const* strings, const float* values);
    void EmitLight(const char* const* strings, const float* values);
    void EmitLightWithColor(const char* const* strings, const float* values);
    void DrawDot(const char* const* strings, const float* values);
    void DrawCircle(const char* const* strings, const float* values);
    void GetRandomSpriteOffset(const char* const* strings, const float* values);
    void AddSoundObject(const char* const* strings, const float* values);
    void IgnoreSoundCall(const char* const* strings, const float* values);

    // The list of the object of "magic\<file>", from the cache of sprite lists.
    CSLAbstractSprite* GetSpriteList(const char* file, const char* object);
    CSpriteListCache& SpriteLists() { return m_spriteLists; }
    // Whether the render library draws with a hardware device (the scripts
    // see it as SystemIsHardware); ours draw in software.
    bool hardwareRenderer = false;

    // Screen point of a world point with this run's camera centre.
    void ScreenPoint(float x, float y, float z, int32_t& screenX, int32_t& screenY) const;
    int32_t Clock() const { return m_clock; }
    void SetClock(int32_t clock) { m_clock = clock; }
    const int32_t* Camera() const { return m_camera; }
    // Scroll x, scroll y, width and height of the frame's view.
    const int32_t* View() const { return m_view; }
    int32_t EmitCounter() const { return m_emitCounter; }
    int32_t SpriteIdBase() const { return m_spriteIdBase; }
    CScriptInstance* CurrentInstance() const { return m_instance; }
    TScriptRecordList<TLaserRecord>& Lasers() { return m_lasers; }
    TScriptRecordList<TStarRecord>& Stars() { return m_stars; }
    TScriptRecordList<TQuadRecord>& Quads() { return m_quads; }
    bool LaserOpen() const { return m_laserOpen; }
    const CGlowDiscSet& Discs();
    const CGlowRingSet& Rings();

private:
    void ComputeCamera();
    void DrawGlowSprite(const TSprite* sprite, const float* values);
    int32_t CommandDepth(float depth) const;
    int32_t CameraOffset(float value, int axis) const;

    int32_t m_clock = 0;
    const TSprite* m_sprite = nullptr;
    int32_t m_mirrorFlags = 0;
    int32_t m_depthBase = 0;
    int32_t m_picture[2] = {-1, 0};
    int32_t m_emitCounter = 0;
    CScriptInstance* m_instance = nullptr;
    int32_t m_spriteIdBase = 0;
    int32_t m_camera[3] = {0, 0, 0};
    int32_t m_view[4] = {0, 0, 640, 480};
    TScriptRecordList<TLaserRecord> m_lasers;
    TScriptRecordList<TStarRecord> m_stars;
    TScriptRecordList<TQuadRecord> m_quads;
    bool m_laserOpen = false;
    int32_t m_glowCounter = 0;
    std::unique_ptr<CGlowDiscSet> m_discs;
    std::unique_ptr<CGlowRingSet> m_rings;
    CScriptDrawTarget* m_target = nullptr;
    std::unique_ptr<CScriptDrawTarget> m_libraryTarget;
    CSpriteListCache m_spriteLists;
};

extern CScriptRuntime g_ScriptRuntime;

// v + 0.45, truncated toward zero.
int32_t ScriptNear(float value);
// 5-6-5 from three factors 0 to 1.
int32_t ScriptColour565(float red, float green, float blue);
