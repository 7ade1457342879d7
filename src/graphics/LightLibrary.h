// The library of named light definitions read from "static\light.lib". The
// render library lights the frame: emitting a light hands the renderer the
// light's definition record, moved to where it shines, through the light
// operation of its kind (renderer operations 18 to 23).
//
// A definition record is a block of int32 and float32 values. Bytes 0 to 47
// are common to every kind: position x, y, z (int32); colour red, green,
// blue (float32, 0 to 1); the emission's intensity (int32, set by the
// emitting call); 1 when `power` was given; two values that effect scripts
// set around an emission (int32 at 32, float32 at 36); the key of whoever
// emits it (0 unless the emitter sets it around the emission); and at 44 -1,
// or 1 for `inside` and 0 for `outside`. From byte 48 on the layout is the kind's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum : int32_t {
    kLightNormal = 0,
    kLightShockwave = 1,
    kLightNoise = 2,
    kLightPeriodicShockwave = 3,
    kLightPolar = 4,
    kLightCylinder = 5,
    kLightKindCount = 6,
};

// Record size in bytes of each kind.
constexpr int32_t kLightRecordSizes[kLightKindCount] = {72, 88, 108, 76, 100, 116};
constexpr int32_t kLightRecordMaxSize = 116;

// Byte offsets of the common part.
enum : int32_t {
    kLightX = 0,
    kLightY = 4,
    kLightZ = 8,
    kLightRed = 12,
    kLightGreen = 16,
    kLightBlue = 20,
    kLightIntensity = 24,
    kLightPower = 28,
    kLightScriptValue = 32,
    kLightScriptFactor = 36,
    kLightKey = 40,
    kLightInside = 44,
    // Cylinder: the second position.
    kLightX2 = 48,
    kLightY2 = 52,
    kLightZ2 = 56,
};

class CLightLibrary {
public:
    // Appends every light of the file; a missing file or a syntax or range
    // error ends the program.
    void Read(const char* fileName);
    // Appends the strings of the name list the world editor shows.
    void ReadNames(const char* fileName);

    // The first light of exactly that name (letter case counts), -1 when
    // there is none or the name is null.
    int32_t FindLight(const char* name) const;
    // Light i's record (effect scripts change fields of it around an
    // emission), null for an invalid index.
    void* Definition(int32_t index);
    int32_t Kind(int32_t index) const;
    const char* Name(int32_t index) const;

    // Emits the light moved by (dx, dy, dz) with the intensity; the stored
    // record is unchanged afterwards. An invalid index emits nothing.
    void EmitLight(int32_t index, int32_t dx, int32_t dy, int32_t dz, int32_t intensity);
    // The same with the colour (0 to 1 each) for this emission.
    void EmitColouredLight(int32_t index, int32_t dx, int32_t dy, int32_t dz, int32_t intensity, float red,
                           float green, float blue);

    int32_t EntryCount() const { return int32_t(m_entries.size()); }
    int32_t NameCount() const { return int32_t(m_names.size()); }
    int32_t NameCapacity() const { return m_nameCapacity; }
    const std::string& NameListEntry(int32_t index) const { return m_names[size_t(index)]; }

private:
    struct TEntry {
        std::string name;
        std::vector<int32_t> record; // the kind's size, as 32-bit words
        int32_t kind;
    };

    void ReadLight(int32_t kind);
    void Emit(TEntry& entry, int32_t dx, int32_t dy, int32_t dz, int32_t intensity, const float* colour);

    std::vector<TEntry> m_entries;
    std::vector<std::string> m_names;
    int32_t m_nameCapacity = 0;
};

extern CLightLibrary* g_LightLibrary;
