// The sample tree's story: "storyeditor\story.kel" with the symbol lines it
// imports, and the same as "storyeditor\nostory.kel", the file a single-map
// game such as the sample starts. The story makes the
// hero raise region events at the start of the game, counts its entries into
// the village and the times it talks to the wanderer, and echoes a line
// through the game at each. Addressing the wanderer starts its conversation;
// the story counts the conversation's flag and end events. Addressing the
// sentry starts a story timer; when it runs out the hero muses and the view
// pans over the house. Every click on the wanderer talks with it again;
// once the hero has asked what lies below, a later talk offers the way down
// the well, and the end of that talk ends the game. Whoever sets out to
// fight the hero shows a hostile line; the hero's death is told by a
// monologue, and a second later the game ends as well.
#pragma once

// The story's globals the tests read.
constexpr const char kSampleStoryStarted[] = "started";
constexpr const char kSampleStoryEntered[] = "entered";
constexpr const char kSampleStoryTalked[] = "talked";
constexpr const char kSampleStoryEchoed[] = "echoed";
// Conversation events counted: flags switched on (6:1, 6:4) and ends (6:2,
// 6:5).
constexpr const char kSampleStoryFlagsSet[] = "flagsset";
constexpr const char kSampleStoryFlagsEchoed[] = "flagsechoed";
constexpr const char kSampleStoryTalksEnded[] = "talksended";
constexpr const char kSampleStoryTalksEchoed[] = "talksechoed";
// The sentry's timer: its name, its ticks, and the times it ran out.
constexpr const char kSampleStoryBell[] = "sentry_bell";
constexpr int kSampleStoryBellTicks = 8;
constexpr const char kSampleStoryBells[] = "bells";
// The end of the first conversation sends the sentry on its patrol (its script
// frame); the story counts the frame's ends and keeps where it stood then.
constexpr const char kSampleStoryPatrols[] = "patrols";
constexpr const char kSampleStoryPatrolX[] = "patrolx";
constexpr const char kSampleStoryPatrolY[] = "patroly";
// The talks that took the way down the well and so ended the game.
constexpr const char kSampleStoryDescents[] = "descents";
// The fights begun against the hero, each of which makes the attacker's
// line read hostile; the hero's deaths, each told by the monologue of
// SampleDialogs.h before the timer of that name ends the game.
constexpr const char kSampleStoryAttackers[] = "attackers";
constexpr const char kSampleStoryFalls[] = "falls";
constexpr const char kSampleStoryFallen[] = "fallen";
constexpr int kSampleStoryFallenTicks = 96;
// The times the hero asked the villager at the butts, who wakes the gate's stone and opens
// the teleporters for travel; the well's stone is known from the start.
constexpr const char kSampleStoryStones[] = "stones";
// The lines the story echoes.
constexpr const char kSampleStoryBegins[] = "the story begins";
constexpr const char kSampleStoryVillage[] = "welcome to the village";
constexpr const char kSampleStoryGreeting[] = "the wanderer greets you";

// False when a file cannot be written.
bool WriteSampleStory(const char* folder);
