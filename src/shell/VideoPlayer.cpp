/*
 * Plays videos and shows still pictures in loops that hold the caller until they end. Each pass
 * takes at most one window message, then StartVideoFrame opens a frame, something is drawn, and
 * PresentFrame shows it. PlayVideo draws through a CBinkVideo, which decodes into a buffer and
 * makes a new sprite from it for each frame; ShowSplash calls PlayVideo and then draws its
 * pictures with the same frame functions. The display size is shared state that outlives a single
 * video.
 */
#include "shell/VideoPlayer.h"

#include "core/Config.h"
#include "core/Error.h"
#include "core/Memory.h"
#include "graphics/Sprite.h"
#include "graphics/Targa.h"
#include "graphics/VorskedBinding.h"
#include "platform/video/Video.h"
#include "platform/win32/GamePath.h"
#include "core/GameClock.h"
#include "core/ShellState.h"
#include "core/TimeOfDay.h"
#include "shell/WindowProc.h"
#include "sound/SoundManager.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// 0 means not set yet, and VideoDisplaySize then gives the screen's size. The first PlayVideo
// fills in both.
int g_displayWidth = 0;
int g_displayHeight = 0;
int32_t g_privateFrameCounter = 0;

void FlushTextures()
{
    if (g_VorskedTextureCache)
        g_VorskedTextureCache->ReleaseAll();
}

// The block comes by value, so the renderer is handed the address of a copy and not of the
// configuration it may be using itself.
int ApplyBlock(VorskedConfiguration block)
{
    return VorskedApplyConfiguration(&block, g_Instance, MainWndProc, g_Config ? g_Config->debug : 0,
                                     g_Config ? g_Config->renderDebug : 0);
}

// The main loop stands still while a video or picture is shown, so the loops here have to keep the
// sound going.
void UpdateSound()
{
    if (g_SoundManager)
        g_SoundManager->Update();
}

// Starts a frame with the animation tick count, before the game clock exists
// with a counter of its own.
bool StartVideoFrame()
{
    if (!DllVorskedStartFrame || !g_VorskedRenderer)
        return false;
    if (g_GameClock) {
        DllVorskedStartFrame(int32_t(g_GameClock->Record().animationTicks));
        // The main loop does not advance the animation count meanwhile, so each frame does it
        // here, after handing over the current count.
        g_GameClock->TickAnimation();
    } else {
        DllVorskedStartFrame(g_privateFrameCounter++);
    }
    // With the view at the origin, sprite positions are positions on the screen.
    g_VorskedRenderer->SetViewPosition(0, 0);
    return true;
}

// Call this only after StartVideoFrame returned true: the renderer is used here without a test,
// and DllVorskedEndFrame closes the frame opened there.
void PresentFrame()
{
    g_VorskedRenderer->EndScene();
    g_VorskedRenderer->RenderToSurface(g_VorskedSurface);
    g_VorskedRenderer->ShowSurface(g_VorskedSurface);
    DllVorskedEndFrame();
}

bool EndsOnAnyInput(UINT message)
{
    return message == WM_QUIT || message == WM_KEYUP || message == WM_LBUTTONDOWN ||
           message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
}

// Takes one message for the window without dispatching it; true when it
// ends the video.
bool VideoEndedByMessage(bool escapeOnly)
{
    MSG message;
    if (!PeekMessageA(&message, g_MainWindow, 0, 0, PM_REMOVE))
        return false;
    if (message.message == WM_QUIT)
        return true;
    // Escape is read from the key's present state and not from the message, but only when a
    // message has just been taken. The bit 0x8000 is set while the key is down.
    if (escapeOnly)
        return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
    return EndsOnAnyInput(message.message);
}

} // namespace

int CBinkVideo::Open(const char* file)
{
    // Lets go of an earlier video first, so the same object can be opened again.
    Close();
    if (!file)
        return 0;
    m_video = VideoOpen(MapGamePath(file).c_str());
    if (!m_video)
        return 0;
    VideoSoundOff(m_video);
    // Two bytes per pixel: a 640 x 480 video needs 307200 pixels and 614400 bytes. The
    // multiplication is done in size_t.
    const size_t pixels = size_t(VideoWidth(m_video)) * VideoHeight(m_video);
    m_buffer = static_cast<uint16_t*>(MemAlloc(pixels * 2, __FILE__, __LINE__));
    std::memset(m_buffer, 0, pixels * 2);
    return 1;
}

int CBinkVideo::Width() const
{
    return int(VideoWidth(m_video));
}

int CBinkVideo::Height() const
{
    return int(VideoHeight(m_video));
}

int CBinkVideo::DrawFrame(int displayWidth, int displayHeight)
{
    if (!m_video)
        return 0;
    const int width = Width();
    const int height = Height();
    VideoDoFrame(m_video);
    // The decoder has to write the pixel layout of the display. Without a configuration 5-6-5 is
    // taken.
    const int layout = g_Config && !g_Config->rgb565 ? kVideoPixels555 : kVideoPixels565;
    // The third argument is the length of a row in bytes, hence the width times 2.
    VideoCopyToBuffer(m_video, m_buffer, uint32_t(width) * 2, uint32_t(height), 0, 0, layout);
    // The last frame's texture is released while its sprite still exists; only then is the sprite
    // itself freed.
    if (m_sprite)
        ReleaseSpriteTexture(m_sprite, 1);
    FreeSprite(&m_sprite);
    // Every pixel drawn, black ones too: one span of the whole width per row.
    m_sprite = CreateSpriteInValueRange(m_buffer, m_buffer, width, height, 0, 0xFFFF);
    // Centred: a 640 x 272 video on a 1024 x 768 display starts at x = 512 - 320 = 192 and y = 384
    // - 136 = 248.
    if (g_VorskedRenderer && m_sprite)
        g_VorskedRenderer->DrawSprite(m_sprite, displayWidth / 2 - width / 2, displayHeight / 2 - height / 2, 0, 0,
                                      0, 0, 0);
    // The last frame has been drawn by now. The 0 ends the caller's loop after showing it, and the
    // video is not moved on.
    if (VideoCurrentFrame(m_video) >= VideoFrameCount(m_video))
        return 0;
    VideoNextFrame(m_video);
    return 1;
}

uint32_t CBinkVideo::Wait()
{
    return VideoWait(m_video);
}

// Also runs on an object that was never opened or is already closed, since both Open and the
// destructor call it. The functions used here therefore have to accept null.
void CBinkVideo::Close()
{
    VideoClose(m_video);
    m_video = nullptr;
    if (m_sprite)
        ReleaseSpriteTexture(m_sprite, 1);
    FreeSprite(&m_sprite);
    MemFree(m_buffer);
    m_buffer = nullptr;
}

void VideoDisplaySize(int* width, int* height)
{
    *width = g_displayWidth ? g_displayWidth : g_ScreenWidth;
    *height = g_displayHeight ? g_displayHeight : g_ScreenHeight;
}

void ResetVideoDisplaySize()
{
    g_displayWidth = g_displayHeight = 0;
}

void PlayVideo(const char* file, int switchTo640, int restore, int escapeOnly)
{
    if (!g_displayWidth) {
        g_displayWidth = g_ScreenWidth;
        g_displayHeight = g_ScreenHeight;
    }
    // The renderer returns the address of its configuration as a number, 0 for none. The contents
    // are copied to saved before a switch can change them.
    const intptr_t current = DllVorskedGetInfo ? DllVorskedGetInfo(kVorskedInfoConfiguration) : 0;
    VorskedConfiguration saved{};
    if (current)
        saved = *reinterpret_cast<const VorskedConfiguration*>(current);
    if (g_SoundManager)
        g_SoundManager->SetMuted(1);

    CBinkVideo* video = new CBinkVideo;
    if (video->Open(file)) {
        bool switched = false;
        // Only the width is compared: a 640 wide video on a 640 wide screen causes no switch,
        // whatever the heights are.
        if (switchTo640 && current && video->Width() != g_ScreenWidth && g_Config && g_Config->resolutionSwitch) {
            VorskedConfiguration block = *reinterpret_cast<const VorskedConfiguration*>(current);
            block.width = 640;
            block.height = 480;
            g_displayWidth = 640;
            g_displayHeight = 480;
            // A window stays as it is for the video's mode.
            VorskedKeepWindowSize(true);
            if (!ApplyBlock(block))
                FatalError("Can't change resolution");
            switched = true;
        }
        FlushTextures();
        if (switched)
            Sleep(1000);
        bool ended = false;
        bool more = true;
        while (more && !ended) {
            // One message per pass, so input that has piled up is worked off over several frames.
            ended = VideoEndedByMessage(escapeOnly != 0);
            if (ended)
                break;
            UpdateSound();
            // Asleep, not spinning, until the next frame is due.
            while (uint32_t wait = video->Wait())
                Sleep(std::min<uint32_t>(wait, 10));
            if (!StartVideoFrame())
                break;
            more = video->DrawFrame(g_displayWidth, g_displayHeight) != 0;
            PresentFrame();
        }
        // Goes back only if this call switched the mode. Without restore the 640 x 480 mode stays
        // for what follows, as ShowSplash wants it for its pictures.
        if (restore && switched && current && !ApplyBlock(saved))
            FatalError("Can't change resolution");
        if (switched)
            VorskedKeepWindowSize(false);
        if (g_TimeOfDay && g_TimeOfDayLinks.setTwilightTime)
            g_TimeOfDayLinks.setTwilightTime(g_TimeOfDay->ColouringTime(), 1);
    }
    // From here on the steps also run when the video could not be opened, so the sound is unmuted
    // in either case.
    FlushTextures();
    video->Close();
    if (g_SoundManager)
        g_SoundManager->SetMuted(0);
    if (g_VorskedRenderer)
        g_VorskedRenderer->SetViewPosition(1000, 1000);
    delete video;
}

TSprite* LoadSplashPicture(const char* file)
{
    uint8_t* pixels = nullptr;
    int width = 0, height = 0;
    if (!LoadTarga(&pixels, &width, &height, file))
        return nullptr;
    std::vector<uint16_t> converted(size_t(width) * size_t(height));
    for (size_t i = 0; i < converted.size(); ++i) {
        const uint8_t* bgr = pixels + i * 3;
        // Targa pixels are stored as blue, green, red and packed here as 5-6-5. Red 255, green
        // 128, blue 0 become 31, 32 and 0, together 0xF800 + 0x0400 = 0xFC00.
        converted[i] = uint16_t(((bgr[2] >> 3) << 11) | ((bgr[1] >> 2) << 5) | (bgr[0] >> 3));
    }
    MemFree(pixels);
    TSprite* sprite = ConvertBitmapToSprite16(converted.data(), width, height);
    // The sprite is built from 5-6-5 values first and converted only when the display uses 5-5-5.
    if (sprite && !g_VorskedDisplay565)
        SpriteTo555(sprite);
    return sprite;
}

void ShowSplash(const char* videoFile, const char* first, const char* second, const char* third)
{
    // All three are loaded before the video starts, so a missing picture is known before anything
    // is shown.
    TSprite* pictures[3] = {LoadSplashPicture(first), LoadSplashPicture(second), LoadSplashPicture(third)};
    const bool complete = pictures[0] && pictures[1] && pictures[2];
    if (complete) {
        PlayVideo(videoFile, 1, 0, 1);
        for (TSprite* picture : pictures) {
            bool shown = false;
            for (;;) {
                UpdateSound();
                if (!StartVideoFrame())
                    break;
                g_VorskedRenderer->DrawSprite(picture, 0, 0, 0, 0, 0, 0, 0);
                PresentFrame();
                // The long sleep happens once per picture, after its first frame is on the screen.
                // Input arriving meanwhile waits in the queue and is looked at afterwards.
                if (!shown) {
                    shown = true;
                    Sleep(3000);
                }
                MSG message;
                if (PeekMessageA(&message, g_MainWindow, 0, 0, PM_REMOVE) && EndsOnAnyInput(message.message))
                    break;
                // The picture stands still: sleep until input may have come.
                MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(std::max(g_TickPeriod, 1)), QS_ALLINPUT);
            }
        }
    }
    // Runs for an incomplete set too, since the pictures that did load still have to be freed. The
    // loop goes by reference because FreeSprite takes the address of the pointer.
    for (TSprite*& picture : pictures) {
        if (picture)
            ReleaseSpriteTexture(picture, 1);
        FreeSprite(&picture);
    }
}
