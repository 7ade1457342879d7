// The renderer of our render libraries: it queues the frame's submissions
// and draws them, back to front, into the screen surface at
// `RenderToSurface`; submissions made after that land on the finished
// picture at `ShowSurface`, which then hands the frame to the display.
//
// The world layer is what lies at depth 0 or further back (the sorted world
// sprites); the frame's lights are added over it and the shroud grid darkens
// it before the nearer submissions (text, controls) are drawn.
#pragma once

#include "platform/render/Vorsked.h"
#include "platform/render/renderer/SoftLighting.h"

#include <cstdint>
#include <functional>
#include <vector>

class CSoftRenderer final : public VorskedRenderer {
public:
    using Presenter = std::function<void(VorskedSurface& surface)>;

    void SetPresenter(Presenter presenter) { m_presenter = std::move(presenter); }
    void SetPixelFormat(bool is565) { m_is565 = is565; }

    // A new frame: whatever an unfinished frame left queued is dropped.
    void BeginFrame();
    // Frame-rate bookkeeping, once per finished frame, with a millisecond clock.
    void FrameShown(uint32_t milliseconds);
    // Drops the queued draws of this picture (null: of every picture), whose
    // pixels are about to be freed or rewritten.
    void DropPicture(const void* picture);

    void SetViewPosition(int32_t x, int32_t y) override;
    void DrawSortedSprite(const TSprite* sprite, int32_t x, int32_t y, int32_t depth, int32_t drawFlags,
                          int32_t effectFlags, int32_t value3, int32_t value2, int32_t value1, int32_t cacheId,
                          int32_t value4, int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2,
                          int32_t zero1, int32_t ownSprite, int32_t opacity, int32_t zero2) override;
    void DrawSprite(const TSprite* sprite, int32_t x, int32_t y, int32_t depth, int32_t flags, int32_t extra1,
                    int32_t extra2, int32_t extra3) override;
    void EndScene() override;
    void DrawSpriteAlpha(const TSprite* sprite, int32_t x, int32_t y, int32_t depth, int32_t flags, int32_t extra1,
                         int32_t extra2, int32_t alpha, int32_t extra4, int32_t extra5) override;
    void FillBox(int32_t x, int32_t y, int32_t depth, int32_t width, int32_t height, int32_t red, int32_t green,
                 int32_t blue) override;
    void DrawEffectSprite(const TSprite* sprite, int32_t x, int32_t y, int32_t depth, int32_t drawId, int32_t mode,
                          int32_t flags, int32_t alpha, int32_t colour) override;
    // The glow entry points: drawn with the later submissions, in the order
    // they come, in front of the world layer.
    void GlowLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t colour, int32_t width0, int32_t width1);
    void GlowSquare(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t colour);
    void GlowQuad(const int32_t corners[4][3]);
    void RenderToSurface(VorskedSurface* surface) override;
    void ShowSurface(VorskedSurface* surface) override;
    void EmitNormalLight(const void* record) override { QueueLight(0, record); }
    void EmitShockwaveLight(const void* record) override { QueueLight(1, record); }
    void EmitNoiseLight(const void* record) override { QueueLight(2, record); }
    void EmitPeriodicShockwaveLight(const void* record) override { QueueLight(3, record); }
    void EmitPolarLight(const void* record) override { QueueLight(4, record); }
    void EmitCylinderLight(const void* record) override { QueueLight(5, record); }
    // The daylight stays until it is set again; a flash lasts one frame.
    void SetLightColour(int32_t mode, float red, float green, float blue) override;
    void SetLightLevel(float level) override;
    void Flash(float red, float green, float blue) override;
    // Sorting by depth alone needs no depth box.
    void SetSpriteDepthBox(const int32_t*) override {}
    int32_t FrameRateSample() override { return m_frameRate; }
    // Speeds outside 0 to 4 are taken as the nearest of them.
    void SetFogSpeed(int32_t speed) override;
    void SetDisplaySetting(int32_t value) override { m_displaySetting = value; }
    // Kept; the software drawing is the same in both settings.
    void SetModeSetting(int32_t value) override { m_modeSetting = value; }
    // The grid lives as long as the renderer; every cell starts clear.
    uint8_t* ShroudGrid() override { return m_shroud.data(); }
    void RevealShroud(int32_t x, int32_t y, int32_t radius) override;
    // Over the whole frame, in front of everything, fading out over 36 ticks.
    void DrawGrabbedFrame(const TSprite* sprite, int32_t age, int32_t zero) override;

private:
    enum class Kind { Sprite, HalfSprite, Box, Effect, GlowLine, GlowSquare, GlowQuad };
    struct Submission {
        Kind kind;
        const TSprite* sprite;
        int32_t x, y, depth;
        int32_t width, height;
        int32_t red, green, blue;
        bool mirrored = false;
        int32_t alpha = 256; // out of 256
        // Effect: flags, alpha 0..255, colour; glows: their arguments.
        int32_t values[12] = {};
    };
    // The depth of the glows: in front of the world, behind the text.
    static constexpr int32_t kGlowDepth = -1;

    void Queue(const Submission& submission);
    void QueueLight(int32_t kind, const void* record);
    // Draws the queued submissions from the furthest back; the world layers
    // go on once the world layer is drawn.
    void DrawQueued(VorskedSurface* surface);
    void DrawSubmission(const PixelTarget& target, const Submission& item);
    // The fog pass: once per drawn world frame, every cell around the
    // frame's explorer points drops by the fog step, however many points
    // reach it.
    void LowerShroud();

    std::vector<Submission> m_queue;
    std::vector<LightSubmission> m_lights;
    std::vector<uint8_t> m_shroud = std::vector<uint8_t>(size_t(kShroudGridColumns) * kShroudGridRows, 0);
    std::vector<ShroudExplorer> m_explorers;
    TDaylight m_daylight;
    int32_t m_fogSpeed = 0;
    bool m_worldSubmitted = false;
    Presenter m_presenter;
    bool m_is565 = true;
    int32_t m_viewX = 0;
    int32_t m_viewY = 0;
    int32_t m_displaySetting = 0;
    int32_t m_modeSetting = 1;
    int32_t m_frameRate = 0;
    int32_t m_framesThisSecond = 0;
    uint32_t m_secondStart = 0;
    bool m_clockStarted = false;
};
