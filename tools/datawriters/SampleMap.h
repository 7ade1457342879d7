// The sample tree's map set: the story, trap and generation locations and
// the region files in "dat\" but the traps' one, and the user's game file
// packed from the working files of "dynamic\" (start-up unpacks the world
// and the inventories from it).
#pragma once

// Story locations of the sample tree, by name.
constexpr const char kSampleGateLocation[] = "Village gate";
constexpr const char kSampleWellLocation[] = "Well";
// Where the hero's start script places it.
constexpr const char kSampleHeroStartLocation[] = "Hero start";
// West of the screen the game starts with, within the agents' promotion
// radius of its middle: the archer's post and the scarecrow it shoots at.
constexpr const char kSampleArcherLocation[] = "Archer post";
constexpr const char kSampleButtsLocation[] = "Butts";
// The story region over the sample floor.
constexpr const char kSampleVillageRegion[] = "Village";

// Writes them into the folder, which already holds the sample world; false
// when something cannot be written.
bool WriteSampleMap(const char* folder);

// Packs the working files of the current folder's "dynamic\" with the
// inventory lists as they are into the user's game file, which every start
// unpacks: a writer that changes the working files after the tree is
// written packs them again. False when something cannot be written.
bool PackSampleGameFile();
