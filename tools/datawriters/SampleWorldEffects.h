// The sample tree's day and night gradient, its camera movements and the
// picture of a rain drop.
#pragma once

class CPicture;

// Image 58 of image list 4.
CPicture DrawSampleRainDrop();
bool WriteSampleWorldEffects(const char* folder);
