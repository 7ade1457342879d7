// The hidden screens' data: the shooter game's pictures at their numbers in
// image list 0, the credits' overlay and emblem after them, and the credits
// script with its background picture.
#pragma once

#include "tools/datawriters/SamplePictures.h"

#include <string>
#include <vector>

// The shooter's pictures: the ship 130, the rows' enemies 133, 138, 139 and
// 140.
constexpr int kSampleShooterFirst = 130;
constexpr int kSampleShooterLast = 140;
// A frame over the whole 800 x 600 screen and a 64 x 64 emblem.
constexpr int kSampleCreditsOverlay = kSampleShooterLast + 1;
constexpr int kSampleCreditsEmblem = kSampleShooterLast + 2;

// The pictures of list 0 from `first` (the object pictures' end) up to the
// emblem: blank dots where nothing stands.
std::vector<CPicture> DrawSampleHiddenScreenPictures(int first);

// The text of "dat\credits.txt": the background "static\credits.tga", the
// overlay, and a list of texts, the emblem and an xsplit with the walking
// figure.
std::string SampleCreditsScript();
// "dat\credits.txt" and "static\credits.tga" under `folder`.
bool WriteSampleCredits(const char* folder);
