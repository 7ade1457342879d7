// Videos decoded through FFmpeg, with the calls the game's video player
// makes: open, decode the current frame, copy it into a 16-bit buffer, step
// to the next frame, wait for it, close. Any container and codec FFmpeg reads
// will do, whatever the file's name says.
#pragma once

#include <cstdint>

struct VideoStream;

// Pixel layouts of VideoCopyToBuffer.
constexpr int kVideoPixels565 = 10;
constexpr int kVideoPixels555 = 9;

// Null when the file cannot be opened or holds no video it can decode.
VideoStream* VideoOpen(const char* path);
void VideoClose(VideoStream* video);

uint32_t VideoWidth(const VideoStream* video);
uint32_t VideoHeight(const VideoStream* video);
uint32_t VideoFrameCount(const VideoStream* video);
// The current frame, 1 to the frame count.
uint32_t VideoCurrentFrame(const VideoStream* video);

// The layer plays no sound track; the video stays silent.
void VideoSoundOff(VideoStream* video);

// Decodes the current frame; 0 when it cannot be decoded (the picture of
// the frame before stays).
int VideoDoFrame(VideoStream* video);
// Copies the decoded picture into a buffer of `height` rows of `pitch` bytes
// at (x, y), clipped to the buffer; 0 on failure.
int VideoCopyToBuffer(VideoStream* video, void* buffer, uint32_t pitch, uint32_t height, uint32_t x, uint32_t y,
                      int pixels);
void VideoNextFrame(VideoStream* video);
// Milliseconds until the next frame is due by the video's frame rate, 0 once
// it is; the clock starts with the first decoded frame.
uint32_t VideoWait(VideoStream* video);
