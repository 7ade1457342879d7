// A running spell as the engine keeps it and its visuals read it: the
// caster's and the targets' records, brought up to date from the world
// every pulse and frame, the private copy of the cast request, and the four
// phase lengths in pulses (-1 endless).
#pragma once

#include "core/SpellRequest.h"
#include "spellfx/MagicVisual.h"

#include <cstdint>
#include <vector>

class CMagicSemantic;
class TSaveStream;
struct KelSoundInstance;
struct TSprite;

// What a target record stands for.
enum : int32_t {
    kTargetCodeNpc = 100,
    kTargetCodeObject = 101,
    kTargetCodePosition = 102,
    kTargetCodeMouse = 103,
    kTargetCodeSpecial = 104,
};

// Kind bits of a target record.
enum : int32_t {
    kTargetKindObject = 2,
    kTargetKindNpc = 4,
    kTargetKindPosition = 8,
    // An NPC drawn facing the other way.
    kTargetKindMirrored = 16,
    kTargetKindMouse = 32,
    kTargetKindSpecial = 64,
    kTargetKindNone = 128,
};

constexpr int32_t kTargetNoHotSpot = -2000;

struct CSpellTarget {
    // World position (y is the height).
    int32_t x = 0, y = 0, z = 0;
    // Where it is drawn.
    int32_t projX = 0, projY = 0, projZ = 0;
    int32_t hotX = kTargetNoHotSpot, hotY = kTargetNoHotSpot;
    // Agent or object index.
    int32_t id = -1;
    int32_t code = 0;
    int32_t key[3] = {};
    // The current picture; null when invisible, on another map or gone.
    TSprite* picture = nullptr;
    int32_t height = 0;
    int32_t kind = 0;
    int32_t imageIndex = -1, imageList = -1;
    float red = 0.2f, green = 0.6f, blue = 1.0f;
    int32_t map = 0;

    bool IsNpc() const { return (kind & kTargetKindNpc) != 0; }
    bool IsObject() const { return (kind & kTargetKindObject) != 0; }
};

struct CSpellInstance;
using TSpellHandler = void (*)(CSpellInstance& instance);
using TSpellUpdateHandler = int32_t (*)(CSpellInstance& instance);
using TSpellSaveHandler = void (*)(CSpellInstance& instance, TSaveStream& stream);
using TSpellNotify = void (*)(CSpellInstance* instance);

// Update results.
enum : int32_t {
    kSpellKeepRunning = 0,
    kSpellCallEnd = 1,
    kSpellFinished = 2,
};

struct CSpellInstance {
    CSpellTarget source;
    std::vector<CSpellTarget> targets;
    // The private copy: always the whole zero-filled buffer, so a handler
    // reading past the size its caller gave reads zeros.
    CSpellRequest request = CSpellRequest(kSpellRequestMinBytes);
    TSpellNotify notify = nullptr;
    int32_t cast = 0, connect = 0, execute = 0, after = 0;
    // Pulses before Begin; 0 Begin at the next update; -1 Begin has run.
    int32_t startDelay = 0;
    int32_t active = 0;
    int32_t done = 0;
    TSpellHandler begin = nullptr;
    TSpellUpdateHandler update = nullptr;
    TSpellHandler end = nullptr;
    // Only the types that survive a save have these.
    TSpellSaveHandler load = nullptr;
    TSpellSaveHandler save = nullptr;
    CMagicSemantic* owner = nullptr;
    // Held by the visual manager; only referred to here, null once it ended.
    TVisualRef visual;
    int32_t totalFrames = 0;
    KelSoundInstance* sound = nullptr;
    // The smoke wall's trail: x, y, z and life of each point, zeros where
    // free; the instance owns it, so a release frees it.
    std::vector<int32_t> trail;

    int32_t TargetCount() const { return int32_t(targets.size()); }
    int32_t Type() const { return request.words[1]; }
    int32_t Level() const { return request.words[5]; }
    // The request's int32 at a byte offset (a multiple of 4 below 120).
    int32_t& At(int32_t byte) { return request.words[byte / 4]; }
};

// The notify callback the engine gives every instance: done once active.
void MarkDone(CSpellInstance* instance);
