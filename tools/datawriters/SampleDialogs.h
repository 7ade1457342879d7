// The sample tree's conversation and monologue: "storyeditor\dialogs.txt"
// with the wanderer's dialog, and "dat\mono.dat" with two monologues of one
// line each. The wanderer's answers speak "voice\<kSampleDialogVoice>.mp2" (in
// the voice package when ffmpeg made one).
#pragma once

#include <cstdint>

constexpr int32_t kSampleDialog = 1;
// The flag the wanderer's second answer sets, and the voice of its first.
constexpr int32_t kSampleDialogFlag = 7;
constexpr const char kSampleDialogVoice[] = "wanderer_hello";
constexpr const char kSampleDialogGreeting[] = "Well met, stranger. The well is deep tonight.";
constexpr const char kSampleDialogQuestion[] = "What lies below?";
constexpr const char kSampleDialogFarewell[] = "Farewell.";
constexpr const char kSampleDialogSecret[] = "Old water, and older stones.";
// Offered in a later talk once the flag is set: the way down the well, whose
// answer sets its own flag; the story ends the game when that talk ends.
constexpr const char kSampleDialogDescent[] = "Lead me down the well.";
constexpr int32_t kSampleDialogDescentFlag = 8;
constexpr const char kSampleMonologueName[] = "SampleMusing";
constexpr const char kSampleMonologueLine[] = "The village sleeps.";
// The line that tells of the hero's death.
constexpr const char kSampleFallenMonologueName[] = "SampleFallen";
constexpr const char kSampleFallenMonologueLine[] = "I am slain. My tale ends here.";
constexpr int kSampleMonologueCount = 2;

// The text of the dialogs file and of the monologue file.
const char* SampleDialogText();
const char* SampleMonologueText();

// False when a file cannot be written.
bool WriteSampleDialogs(const char* folder);
