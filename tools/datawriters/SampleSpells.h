// The sample tree's spell data: the timing table "dat\magic.dat" (the
// casting sound, the death effect, the object flash, the hero's blessing, the
// freeze and the panic escape) and the spells' per-level tables in "dat\spellprops.dat",
// which the property lists file includes.
#pragma once

#include "spellfx/MagicVisualManager.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The records written, in file order.
const std::vector<CSpellTiming>& SampleSpellTimings();
bool WriteSampleSpells(const char* folder);

// One per-level table: the spell it serves (a comment line of the file),
// its list name and one value per band of 20 levels.
struct TSampleSpellTable {
    const char* spell;
    const char* name;
    std::array<int32_t, 5> bands;
};

// The blessing's effect scripts "magic\bless.mgc": the objects "Bless
// Source" and "Bless Target".
const char* SampleBlessScript();
// The halo the blessing's Target script emits: "magic\bless.sl".
const char* SampleBlessSpriteList();
// The effect scripts of the projectiles drawn by their visuals.
const char* SampleProjectileScript();
// The freeze's effect scripts "magic\freeze.mgc".
const char* SampleFreezeScript();
// The telekinesis's effect scripts "magic\telekin.mgc": the objects
// "Telekinetic Source" and "Telekinetic Target".
const char* SampleTelekinesisScript();
// The scripts of the spells whose visuals draw their own pictures, with a
// Source and a Target object that draw nothing: "magic\lightning.mgc",
// "healing.mgc", "panic.mgc" and "panicapp.mgc".
std::string SampleQuietScript(const char* spell);
bool WriteSampleEffectScripts(const char* folder);

// Every table the spells read, those fetched at start first.
const std::vector<TSampleSpellTable>& SampleSpellTables();
// Writes "dat\spellprops.dat" under the folder.
bool WriteSampleSpellTables(const char* folder);
