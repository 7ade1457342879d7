/*
 * Draws the start-up and farewell pictures in memory and has ffmpeg make the videos. The picture
 * functions fill a CTruePicture pixel by pixel and write it as a Targa file. The video functions
 * all end in MakeVideosWithFfmpeg, which builds one command line, starts the program and waits for
 * it. Each public function returns false at the first failure, and pictures already written stay.
 */
#include "tools/datawriters/SampleScreens.h"

#include "graphics/Targa.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <vector>

// POSIX leaves this declaration to the program. It hands the child this process's environment.
extern char** environ;

namespace {

struct Rgb {
    uint8_t red, green, blue;
};

// Pictures of 24-bit pixels, written blue, green, red.
class CTruePicture {
public:
    // The bytes start at zero, so pixels that are never set stay black; the bar pictures rely on
    // this. Widening to size_t first keeps the product out of int.
    CTruePicture(int width, int height) : m_width(width), m_height(height), m_bytes(size_t(width) * height * 3) {}
    void Set(int x, int y, Rgb colour)
    {
        // Points outside the picture are dropped, so callers may draw past its edges.
        if (x < 0 || y < 0 || x >= m_width || y >= m_height)
            return;
        uint8_t* pixel = &m_bytes[(size_t(y) * size_t(m_width) + size_t(x)) * 3];
        pixel[0] = colour.blue;
        pixel[1] = colour.green;
        pixel[2] = colour.red;
    }
    bool Write(const std::string& path) const { return WriteTarga(m_bytes.data(), m_width, m_height, path.c_str()) == 1; }

private:
    int m_width;
    int m_height;
    std::vector<uint8_t> m_bytes;
};

// Dusk over hills: a sky from deep blue to orange, a pale sun, dark hills.
bool WriteBackground(const std::string& path, int width, int height)
{
    CTruePicture picture(width, height);
    // The height has to be at least 2: at 1 the horizon would be 0 and the division for `t` would
    // fail. At 600 it is 400.
    const int horizon = height * 2 / 3;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int t = y * 255 / horizon;
            // Above the horizon `t` runs from 0 to 254 at height 600, which takes the colour from
            // (20, 20, 90) to (219, 109, 31). Below it red can pass 255 and wrap, but the hills
            // cover those rows.
            Rgb sky{uint8_t(20 + t * 200 / 255), uint8_t(20 + t * 90 / 255), uint8_t(90 - t * 60 / 255)};
            // The sun's centre lies a tenth of the height above the horizon: at 800 by 600 it is
            // (533, 340), with a radius of 50.
            const int dx = x - width * 2 / 3, dy = y - horizon + height / 10;
            if (dx * dx + dy * dy < (height / 12) * (height / 12))
                sky = {250, 230, 170};
            // Each 200 pixels hold one parabola whose top, at x % 200 = 100, is 40 rows above the
            // horizon. The factor 1 to 5 changes every 37 pixels and makes the outline jagged. At
            // height 600, x = 100 gives row 360 and x = 0 gives 380.
            const int hill = horizon + int(20.0 * (1 + ((x / 37) % 5)) * ((x % 200) - 100) * ((x % 200) - 100) /
                                          10000.0) - 40;
            // Tested after the sun so that hills stand in front of it. Where the outline dips
            // below the horizon, the first condition still fills the ground.
            if (y >= horizon || y >= hill)
                sky = {uint8_t(15 + y % 7), uint8_t(25 + y % 5), 20};
            picture.Set(x, y, sky);
        }
    }
    return picture.Write(path);
}

// The frame: a golden border round a transparent (black) inside.
bool WriteBarFrame(const std::string& path)
{
    CTruePicture picture(kSampleBarWidth, kSampleBarHeight);
    for (int y = 0; y < kSampleBarHeight; ++y) {
        for (int x = 0; x < kSampleBarWidth; ++x) {
            const bool border = x < 2 || y < 2 || x >= kSampleBarWidth - 2 || y >= kSampleBarHeight - 2;
            if (border)
                picture.Set(x, y, {200, 160, 40});
        }
    }
    return picture.Write(path);
}

// The fill: red to yellow across, inside the frame's border.
bool WriteBarFill(const std::string& path)
{
    CTruePicture picture(kSampleBarWidth, kSampleBarHeight);
    // The 2 pixels left out on each side are the frame's border. Green grows from 41 at x = 2 to
    // 238 at x = 397.
    for (int y = 2; y < kSampleBarHeight - 2; ++y) {
        for (int x = 2; x < kSampleBarWidth - 2; ++x)
            picture.Set(x, y, {230, uint8_t(40 + x * 200 / kSampleBarWidth), 30});
    }
    return picture.Write(path);
}

// A farewell slide: a plain field with a band of the slide's colour.
bool WriteSlide(const std::string& path, Rgb band)
{
    CTruePicture picture(800, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            picture.Set(x, y, y >= 250 && y < 350 ? band : Rgb{30, 30, 40});
    return picture.Write(path);
}

} // namespace

bool WriteLoadingScreenPictures(const std::string& staticFolder)
{
    return WriteBackground(staticFolder + "/back.tga", 800, 600) &&
           WriteBackground(staticFolder + "/backs.tga", 640, 480) &&
           WriteBarFrame(staticFolder + "/load_screen_a.tga") && WriteBarFill(staticFolder + "/load_screen_b.tga");
}

bool WriteFarewellPictures(const std::string& staticFolder)
{
    return WriteSlide(staticFolder + "/slide1e.tga", {200, 60, 60}) &&
           WriteSlide(staticFolder + "/slide2e.tga", {60, 200, 60}) &&
           WriteSlide(staticFolder + "/slide3.tga", {60, 60, 200});
}

bool MakeVideosWithFfmpeg(const std::vector<TFfmpegVideo>& videos)
{
    if (videos.empty())
        return true;
    // -nostdin keeps ffmpeg from reading the terminal, and -y lets it replace existing files
    // without asking.
    std::vector<std::string> words = {"ffmpeg", "-nostdin", "-loglevel", "error", "-y"};
    // Each source ends half a frame after its last frame: ffmpeg keeps
    // reading endless inputs after their outputs are complete.
    for (const TFfmpegVideo& video : videos) {
        // 8 frames at 16 a second give 17 * 500000 / 16 = 531250 microseconds, which is 8.5
        // frames. The lower bound of 1 avoids a division by zero. The options are appended with
        // ":", so a source must already carry one after its "=".
        const long long micros = (2LL * video.frames + 1) * 500000LL / std::max(video.rate, 1);
        words.insert(words.end(), {"-f", "lavfi", "-i",
                                   video.source + ":rate=" + std::to_string(video.rate) +
                                       ":duration=" + std::to_string(micros) + "us"});
    }
    // Output i takes input i, so both loops must go through the videos in the same order. "-f avi"
    // is needed because ffmpeg would otherwise choose the container by the file's extension, such
    // as ".bik".
    for (size_t i = 0; i < videos.size(); ++i)
        words.insert(words.end(), {"-map", std::to_string(i), "-frames:v", std::to_string(videos[i].frames), "-c:v",
                                   "ffv1", "-pix_fmt", "bgr0", "-f", "avi", videos[i].path});
    // The pointers lead into the strings of `words`, which must not change from here until the
    // child has been started. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    // The result is an error number, not -1. A missing program may show up here or as exit status
    // 127, which the last line turns into false.
    if (posix_spawnp(&child, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool MakeVideoWithFfmpeg(const std::string& path, const std::string& source, int frames, int rate)
{
    return MakeVideosWithFfmpeg({{path, source, frames, rate}});
}

bool WriteStartupVideos(const std::string& staticFolder)
{
    return MakeVideosWithFfmpeg({{staticFolder + "/vak.bik", "testsrc=size=320x240", 8, 16},
                                 {staticFolder + "/tovrin.bik", "testsrc2=size=320x240", 8, 16},
                                 {staticFolder + "/qo.bik", "rgbtestsrc=size=320x240", 8, 16},
                                 {staticFolder + "/exitenglish.bik", "smptebars=size=320x240", 8, 16}});
}
