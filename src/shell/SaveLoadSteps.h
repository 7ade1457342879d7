// The save and load steps around "data.000" that other subsystems own: the
// five files they keep in the save folder ("dialogs.000", "story.000",
// "telpstates.000", "mapflags.000", "quest_log.000"), the load's steps
// between blocks 18 and 19 (conversations, story, view, image lists,
// teleporters, notes, quest log) and its last steps (the interface and the
// hero rebuilt, the story's end cleared).
#pragma once

#include <cstdint>
#include <string>

class CAgent;

// The five files in save order; false when one cannot be written whole.
bool WriteOwnSaveFiles(const char* folder);
// Reads the dialogs, story and quest log into scratch state: empty when
// they are whole, else the refusal "Can't load <file>: ..." naming the first
// one that is not. The teleporter states and the map notes never refuse a
// save: the load reads what they hold and warns when one is missing or
// damaged.
std::string CheckOwnSaveFiles(const char* folder);
// Between blocks 18 and 19: dialogs, story events and story, the view on
// the leader, the image lists, teleporters, notes and quest log. False
// names nothing: the check has found the files whole before.
bool RunLoadMiddleSteps(const char* folder);
// "Interface reset" between the party and skill blocks.
void ResetInterfaceForLoad();
// The load's first steps: the player's own plates closed, the object
// highlight cleared, the plate manager updated once and made anew (every
// plate goes) with the quick-slot plate.
void ResetPlatesForLoad();
// The loaded game starts playing.
void StartLoadedGame();
// After "Finished loading": the interface rebuilt from the hero, the hero
// placed again and recomputed, the floating texts and the story's end.
void FinishLoadedGame();
// The interface part alone, from an agent standing for the hero.
void RebuildInterfaceFromHero(const CAgent& hero);

// A save request is dropped while bit 0 of the hero's flag word is set.
bool HeroRefusesSave();
