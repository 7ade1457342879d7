// The renderer of our render libraries: it queues the frame's submissions
// and draws them, back to front, into the screen surface at
// `RenderToSurface`; submissions made after that land on the finished
// picture at `ShowSurface`, which then hands the frame to the display.
#pragma once

#include "platform/render/Vorsked.h"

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
    void RenderToSurface(VorskedSurface* surface) override;
    void ShowSurface(VorskedSurface* surface) override;
    // Lights, the shroud and grabbed frames are not drawn by this renderer yet.
    void EmitNormalLight(const void*) override {}
    void EmitShockwaveLight(const void*) override {}
    void EmitNoiseLight(const void*) override {}
    void EmitPeriodicShockwaveLight(const void*) override {}
    void EmitPolarLight(const void*) override {}
    void EmitCylinderLight(const void*) override {}
    // Sorting by depth alone needs no depth box.
    void SetSpriteDepthBox(const int32_t*) override {}
    int32_t FrameRateSample() override { return m_frameRate; }
    void SetDisplaySetting(int32_t value) override { m_displaySetting = value; }
    uint8_t* ShroudGrid() override { return nullptr; }
    void DrawGrabbedFrame(const TSprite*, int32_t, int32_t) override {}

private:
    enum class Kind { Sprite, HalfSprite, Box };
    struct Submission {
        Kind kind;
        const TSprite* sprite;
        int32_t x, y, depth;
        int32_t width, height;
        int32_t red, green, blue;
    };

    void Queue(const Submission& submission);
    void DrawQueued(VorskedSurface* surface);

    std::vector<Submission> m_queue;
    Presenter m_presenter;
    bool m_is565 = true;
    int32_t m_viewX = 0;
    int32_t m_viewY = 0;
    int32_t m_displaySetting = 0;
    int32_t m_frameRate = 0;
    int32_t m_framesThisSecond = 0;
    uint32_t m_secondStart = 0;
    bool m_clockStarted = false;
};
