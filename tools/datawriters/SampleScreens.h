// The pictures and videos of the start-up screens in the sample data tree:
// the loading screen's backgrounds and bar, and tiny start-up videos made by
// the ffmpeg command.
#pragma once

#include <string>
#include <vector>

// Loading-screen pictures in "static": "back.tga" (800 x 600), "backs.tga"
// (640 x 480), the bar frame "load_screen_a.tga" and the bar fill
// "load_screen_b.tga" (both kSampleBarWidth x kSampleBarHeight).
constexpr int kSampleBarWidth = 400;
constexpr int kSampleBarHeight = 20;
bool WriteLoadingScreenPictures(const std::string& staticFolder);

// The English farewell pictures "slide1e.tga", "slide2e.tga" and
// "slide3.tga" (800 x 600).
bool WriteFarewellPictures(const std::string& staticFolder);

// Runs ffmpeg (found on the PATH, never through a shell) to write a video of
// `frames` frames at `rate` frames a second from the lavfi source
// `source` (e.g. "testsrc=size=320x240"), lossless FFV1 in an AVI container.
// False when ffmpeg is missing or fails.
bool MakeVideoWithFfmpeg(const std::string& path, const std::string& source, int frames, int rate);

// Several such videos written by one ffmpeg run, whose start costs more
// than the tiny videos do.
struct TFfmpegVideo {
    std::string path;
    std::string source;
    int frames;
    int rate;
};
bool MakeVideosWithFfmpeg(const std::vector<TFfmpegVideo>& videos);

// The three start-up videos "vak.bik", "tovrin.bik" and "qo.bik" and the
// English farewell video "exitenglish.bik"; false when ffmpeg is not there.
bool WriteStartupVideos(const std::string& staticFolder);
