/*
 * Plays the pictures of a video file through FFmpeg, without sound. VideoOpen finds the video
 * stream, opens its decoder and settles the frame count and rate. For each picture the caller
 * decodes with VideoDoFrame, copies it out with VideoCopyToBuffer, advances the counter with
 * VideoNextFrame and asks VideoWait how long to pause. Decoding and the frame counter are
 * separate: the counter alone decides when a picture is due, measured from the first VideoDoFrame.
 */
#include "platform/video/Video.h"

#include "platform/win32/Win32.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <string>

// Owns its FFmpeg objects. They start as null so that Release can clean up after an opening that
// stopped halfway.
struct VideoStream {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* scaler = nullptr;
    // The pixel format `scaler` was built for; a request for another one makes VideoCopyToBuffer
    // build it anew.
    int scalerPixels = 0;
    int stream = -1;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t frames = 0;
    // Counts from 1 and stops at `frames`.
    uint32_t current = 1;
    bool decoded = false;
    // Set once the file has no more packets and the decoder has been told to give out what it
    // still holds.
    bool drained = false;
    // 25 frames a second, kept when the stream names no usable rate.
    double frameMilliseconds = 40.0;
    DWORD startTime = 0;
    bool started = false;
};

namespace {

// On success the caller must close the input. On failure nothing is left open and `*format` is
// null, so Release can still be called.
bool OpenInput(const char* path, AVFormatContext** format, int* stream)
{
    *format = nullptr;
    if (avformat_open_input(format, path, nullptr, nullptr) < 0)
        return false;
    if (avformat_find_stream_info(*format, nullptr) < 0) {
        avformat_close_input(format);
        return false;
    }
    *stream = av_find_best_stream(*format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (*stream < 0) {
        avformat_close_input(format);
        return false;
    }
    return true;
}

// The container may not say how many frames it holds: count the packets.
uint32_t CountFrames(const char* path)
{
    // Opens the file a second time, so that counting does not move the read position of the stream
    // being played.
    AVFormatContext* format = nullptr;
    int stream = -1;
    if (!OpenInput(path, &format, &stream))
        return 0;
    AVPacket* packet = av_packet_alloc();
    uint32_t count = 0;
    while (packet && av_read_frame(format, packet) >= 0) {
        // Packets of other streams, such as sound, add 0.
        count += packet->stream_index == stream;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return count;
}

// The FFmpeg free functions used here accept null members, so a partly opened video is fine.
void Release(VideoStream* video)
{
    sws_freeContext(video->scaler);
    av_frame_free(&video->frame);
    av_packet_free(&video->packet);
    avcodec_free_context(&video->codec);
    avformat_close_input(&video->format);
    delete video;
}

// Feeds packets until the decoder gives a picture; false at the end.
bool DecodeNext(VideoStream* video)
{
    for (;;) {
        const int got = avcodec_receive_frame(video->codec, video->frame);
        if (got == 0)
            return true;
        // EAGAIN means the decoder wants more input. Any other code, or EAGAIN after draining has
        // begun, ends the video.
        if (got != AVERROR(EAGAIN) || video->drained)
            return false;
        const int read = av_read_frame(video->format, video->packet);
        if (read < 0) {
            video->drained = true;
            // A null packet starts draining: decoders may hold pictures back for reordering, and
            // the next rounds of the loop collect them.
            avcodec_send_packet(video->codec, nullptr);
            continue;
        }
        if (video->packet->stream_index == video->stream)
            avcodec_send_packet(video->codec, video->packet);
        // Needed for packets of every stream, since av_read_frame hands over a new reference each
        // time.
        av_packet_unref(video->packet);
    }
}

} // namespace

VideoStream* VideoOpen(const char* path)
{
    if (!path)
        return nullptr;
    // This setting is global to FFmpeg in the whole process, not to this one video.
    av_log_set_level(AV_LOG_QUIET);
    auto* video = new VideoStream;
    if (!OpenInput(path, &video->format, &video->stream)) {
        Release(video);
        return nullptr;
    }
    AVStream* stream = video->format->streams[video->stream];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    video->codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    if (!video->codec || avcodec_parameters_to_context(video->codec, stream->codecpar) < 0 ||
        avcodec_open2(video->codec, decoder, nullptr) < 0 || video->codec->width <= 0 ||
        video->codec->height <= 0) {
        Release(video);
        return nullptr;
    }
    video->width = uint32_t(video->codec->width);
    video->height = uint32_t(video->codec->height);
    // nb_frames is 0 when the container does not state it, and only then is the whole file read
    // through. A count of 0 makes the opening fail below.
    video->frames = stream->nb_frames > 0 ? uint32_t(stream->nb_frames) : CountFrames(path);
    AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    // The length of one frame is the inverse of the rate: 30000/1001 gives 33.37 milliseconds.
    if (rate.num > 0 && rate.den > 0)
        video->frameMilliseconds = 1000.0 * rate.den / rate.num;
    video->packet = av_packet_alloc();
    video->frame = av_frame_alloc();
    if (!video->packet || !video->frame || video->frames == 0) {
        Release(video);
        return nullptr;
    }
    return video;
}

void VideoClose(VideoStream* video)
{
    if (video)
        Release(video);
}

uint32_t VideoWidth(const VideoStream* video) { return video ? video->width : 0; }
uint32_t VideoHeight(const VideoStream* video) { return video ? video->height : 0; }
uint32_t VideoFrameCount(const VideoStream* video) { return video ? video->frames : 0; }
uint32_t VideoCurrentFrame(const VideoStream* video) { return video ? video->current : 0; }

void VideoSoundOff(VideoStream*) {}

int VideoDoFrame(VideoStream* video)
{
    if (!video)
        return 0;
    // The clock starts before the first picture is decoded, so the time that takes counts as
    // elapsed in VideoWait.
    if (!video->started) {
        video->started = true;
        video->startTime = timeGetTime();
    }
    if (!DecodeNext(video))
        return 0;
    video->decoded = true;
    return 1;
}

int VideoCopyToBuffer(VideoStream* video, void* buffer, uint32_t pitch, uint32_t height, uint32_t x, uint32_t y,
                      int pixels)
{
    // `pitch` is in bytes and `x` in pixels of 2 bytes, hence the halving. A position outside the
    // buffer copies nothing.
    if (!video || !buffer || !video->decoded || x >= pitch / 2 || y >= height)
        return 0;
    const AVPixelFormat target = pixels == kVideoPixels555 ? AV_PIX_FMT_RGB555LE : AV_PIX_FMT_RGB565LE;
    // Clips at the right edge: a 320 pixel wide video at x 400 in a pitch of 1280 bytes has 640 -
    // 400 = 240 pixels copied per row.
    const int width = int(std::min<uint32_t>(video->width, pitch / 2 - x));
    const int rows = int(std::min<uint32_t>(video->height, height - y));
    if (!video->scaler || video->scalerPixels != pixels) {
        sws_freeContext(video->scaler);
        // Source and target sizes are equal, so this only converts the pixel format. The source
        // format comes from a decoded frame, which is why `decoded` is checked first.
        video->scaler = sws_getContext(int(video->width), int(video->height), AVPixelFormat(video->frame->format),
                                       int(video->width), int(video->height), target, SWS_POINT, nullptr, nullptr,
                                       nullptr);
        video->scalerPixels = pixels;
        if (!video->scaler)
            return 0;
    }
    // Whole rows of the video, then the part that fits is copied.
    const int fullPitch = int(video->width) * 2;
    // The scaler writes full rows, which could overrun a clipped destination, so they go to a
    // buffer of the video's own size first.
    std::string rowsBuffer(size_t(fullPitch) * video->height, '\0');
    uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(rowsBuffer.data()), nullptr, nullptr, nullptr};
    int pitches[4] = {fullPitch, 0, 0, 0};
    if (sws_scale(video->scaler, video->frame->data, video->frame->linesize, 0, int(video->height), planes,
                  pitches) <= 0)
        return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    for (int row = 0; row < rows; ++row)
        std::copy_n(rowsBuffer.data() + size_t(row) * size_t(fullPitch), size_t(width) * 2,
                    out + (size_t(y) + size_t(row)) * pitch + size_t(x) * 2);
    return 1;
}

void VideoNextFrame(VideoStream* video)
{
    if (video && video->current < video->frames)
        ++video->current;
}

uint32_t VideoWait(VideoStream* video)
{
    if (!video || !video->started)
        return 0;
    // Frame 1 is due at 0 and frame 3 at 80 milliseconds with the default rate.
    const double due = video->frameMilliseconds * double(video->current - 1);
    // The unsigned difference stays right when the millisecond counter wraps around once.
    const double elapsed = double(timeGetTime() - video->startTime);
    // Adding 0.999 rounds up so that the caller does not wake early: 16.73 milliseconds left gives
    // 17. A late frame gives 0.
    return elapsed >= due ? 0 : uint32_t(due - elapsed + 0.999);
}
