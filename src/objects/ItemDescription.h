// The text that describes an object or an item: its name, durability,
// weight and, in full, its combat values, charms, skill bonuses and
// requirements, each line a format text of the game's text table.
#pragma once

#include <cstddef>
#include <cstdint>

class CObjectInstance;

constexpr int32_t kDescriptionWrap = 50;

// Writes the description into buffer (size bytes, always terminated).
// viewer: the agent looking (-1 none). full 0 gives name, durability and
// weight only. x, y, z: where the identification effect shows; all -1 for
// the viewer's position. Describing an item that the viewer can identify
// identifies it.
void BuildItemDescription(int32_t viewer, CObjectInstance* object, char* buffer, size_t size, int full, int32_t x,
                          int32_t y, int32_t z);

// The bonus name in the text table's wording, or the name itself.
void DamageTypeName(const char* name, char* out, size_t size);

// Formats a text-table format with int and string arguments; each
// conversion must fit its argument (%d, %i and %c take ints, %s strings),
// others are left out, so a faulty text cannot read what was not passed.
struct TTextArg {
    const char* text;
    int32_t value;
    TTextArg(int32_t v) : text(nullptr), value(v) {}
    TTextArg(const char* t) : text(t ? t : ""), value(0) {}
};
void FormatTextArgs(char* out, size_t size, const char* format, const TTextArg* args, size_t count);
