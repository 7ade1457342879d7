#include "tools/datawriters/SampleScreens.h"

#include "graphics/Targa.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <vector>

extern char** environ;

namespace {

struct Rgb {
    uint8_t red, green, blue;
};

// Pictures of 24-bit pixels, written blue, green, red.
class CTruePicture {
public:
    CTruePicture(int width, int height) : m_width(width), m_height(height), m_bytes(size_t(width) * height * 3) {}
    void Set(int x, int y, Rgb colour)
    {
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
    const int horizon = height * 2 / 3;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int t = y * 255 / horizon;
            Rgb sky{uint8_t(20 + t * 200 / 255), uint8_t(20 + t * 90 / 255), uint8_t(90 - t * 60 / 255)};
            const int dx = x - width * 2 / 3, dy = y - horizon + height / 10;
            if (dx * dx + dy * dy < (height / 12) * (height / 12))
                sky = {250, 230, 170};
            const int hill = horizon + int(20.0 * (1 + ((x / 37) % 5)) * ((x % 200) - 100) * ((x % 200) - 100) /
                                          10000.0) - 40;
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

bool MakeVideoWithFfmpeg(const std::string& path, const std::string& source, int frames, int rate)
{
    const std::string input = source + ":rate=" + std::to_string(rate);
    const std::string count = std::to_string(frames);
    std::vector<std::string> words = {"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i", input,
                                      "-frames:v", count, "-c:v", "ffv1", "-pix_fmt", "bgr0", "-f", "avi", path};
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool WriteStartupVideos(const std::string& staticFolder)
{
    return MakeVideoWithFfmpeg(staticFolder + "/vak.bik", "testsrc=size=320x240", 8, 16) &&
           MakeVideoWithFfmpeg(staticFolder + "/tovrin.bik", "testsrc2=size=320x240", 8, 16) &&
           MakeVideoWithFfmpeg(staticFolder + "/qo.bik", "rgbtestsrc=size=320x240", 8, 16) &&
           MakeVideoWithFfmpeg(staticFolder + "/exitenglish.bik", "smptebars=size=320x240", 8, 16);
}
