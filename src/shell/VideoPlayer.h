// Full-screen videos and the farewell pictures, each with its own frame loop
// and message pump outside the main loop.
#pragma once

#include <cstdint>

struct TSprite;
struct VideoStream;

// One open video: its decoded frame as a 16-bit buffer and as a sprite of one
// full-width span per row.
class CBinkVideo {
public:
    CBinkVideo() = default;
    ~CBinkVideo() { Close(); }
    CBinkVideo(const CBinkVideo&) = delete;
    CBinkVideo& operator=(const CBinkVideo&) = delete;

    // 1 when the file opened (its sound track off), else 0.
    int Open(const char* file);
    // Draws the current frame centred on the display; 1 while frames remain,
    // 0 after the last.
    int DrawFrame(int displayWidth, int displayHeight);
    // Milliseconds until the next frame is due; 0 once it is.
    uint32_t Wait();
    void Close();

    int Width() const;
    int Height() const;
    const uint16_t* FrameBuffer() const { return m_buffer; }

private:
    VideoStream* m_video = nullptr;
    uint16_t* m_buffer = nullptr;
    TSprite* m_sprite = nullptr;
};

// Plays a video full screen: `switchTo640` may switch the display to
// 640 x 480 (when the video is narrower or wider than the screen and
// "resolution switch" is on), `restore` switches back afterwards,
// `escapeOnly` lets only Escape end it (otherwise any key release or mouse
// button does). A video that cannot be opened is skipped.
void PlayVideo(const char* file, int switchTo640, int restore, int escapeOnly);

// A 24-bit Targa picture as a sprite (black transparent), or null.
TSprite* LoadSplashPicture(const char* file);
// The farewell: the video, then each picture for at least 3 seconds until a
// key or button moves on. Nothing shows when any picture is missing.
void ShowSplash(const char* video, const char* first, const char* second, const char* third);

// The display size the videos use (the screen's until one switched it).
void VideoDisplaySize(int* width, int* height);
// Forgets the display size (tests).
void ResetVideoDisplaySize();
