// The per-level tables of the spells: named integer lists of the property
// lists file, read at entry level / 20. The start-up tables are fetched as
// the program starts, the others the first time a handler asks; a missing
// list is asked for once, warned about once, and reads as zeros.
#pragma once

#include <cstdint>

struct SpellParameterTable {
    const int32_t* values = nullptr;
    int32_t count = 0;

    // The entry of the level (clamped to 0..99); 0 past the list's end.
    int32_t At(int32_t level) const;
    bool Missing() const { return values == nullptr; }
};

constexpr int32_t kSpellTableLevels = 5;

// The table of that name, fetched on first use.
const SpellParameterTable& SpellTable(const char* name);
// Fetches the start-up tables in their order.
void FetchStartupSpellTables();
// Forgets every fetched table (a new property lists file).
void ForgetSpellTables();
// The start-up tables' names in fetch order.
const char* const* StartupSpellTableNames(int32_t* count);
