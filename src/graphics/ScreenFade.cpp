/*
 * Runs three effects over the world frame. CFadeBlack raises shroud levels around the view step by
 * step, blanks the surface, then lowers the levels towards a copy of the grid taken at Start.
 * CFrameGrabber keeps one screen picture for a period opened by Release: Grab takes it and Tick
 * hands it to the renderer with its age. CPauser copies a frame on construction and blends it
 * towards a dimmed version, one step per Tick.
 */
#include "graphics/ScreenFade.h"

#include "core/Config.h"
#include "core/Memory.h"
#include "core/Processor.h"
#include "core/RandomTable.h"
#include "graphics/ImageFilter.h"
#include "graphics/ShroudMap.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteShape.h"
#include "graphics/VorskedBinding.h"

#include <algorithm>
#include <cstring>

CFadeBlack g_FadeBlack;
CFrameGrabber g_FrameGrabber;

// ---- Fade to black ---------------------------------------------------------------

CFadeBlack::~CFadeBlack()
{
    MemFree(m_savedGrid);
}

void CFadeBlack::Start(int32_t hold)
{
    if (Running())
        return;
    m_hold = hold;
    m_outCounter = kFadeSteps;
    MemFree(m_savedGrid);
    m_savedGrid = nullptr;
    if (const uint8_t* grid = ShroudGrid()) {
        m_savedGrid = static_cast<uint8_t*>(MEM_ALLOC(size_t(kShroudGridSize)));
        std::memcpy(m_savedGrid, grid, size_t(kShroudGridSize));
    }
}

CFadeBlack::TWindow CFadeBlack::Window(int32_t viewX, int32_t viewY)
{
    // The window starts four cells before the view and ends one past it: a view at x 1280 on a 640
    // wide screen covers columns 16 to 30 before clamping.
    const int32_t firstRow = viewY / 64 - 4;
    const int32_t firstColumn = viewX / 64 - 4;
    const int32_t endRow = firstRow + g_ScreenHeight / 64 + 5;
    const int32_t endColumn = viewX / 64 + g_ScreenWidth / 64 + 1;
    return {std::max(firstRow, 0), std::min(endRow, kShroudRows), std::max(firstColumn, 0),
            std::min(endColumn, kShroudColumns)};
}

void CFadeBlack::Step(int32_t viewX, int32_t viewY)
{
    uint8_t* grid = ShroudGrid();
    const TWindow window = Window(viewX, viewY);
    auto forWindow = [&](auto change) {
        if (!grid)
            return;
        for (int32_t row = window.firstRow; row < window.endRow; ++row)
            for (int32_t column = window.firstColumn; column < window.endColumn; ++column) {
                const int32_t at = column + row * kShroudColumns;
                change(grid[at], m_savedGrid ? m_savedGrid[at] : uint8_t(0));
            }
    };

    // The out counter runs down before the in counter: 20 darkening steps, hold + 1 black ones, 20
    // brightening steps and one that restores the grid, so 42 steps with a hold of 0.
    if (m_outCounter > 0) {
        forWindow([](uint8_t& cell, uint8_t) {
            // Drops the top three bits before adding a level. Held cells keep their level, and the
            // others stop at 15.
            cell &= 0x1F;
            if (!(cell & kShroudHeld) && (cell & kShroudLevel) < 15)
                ++cell;
        });
        --m_outCounter;
    } else if (m_outCounter == 0) {
        forWindow([](uint8_t& cell, uint8_t) {
            if (!(cell & kShroudHeld))
                cell |= kShroudLevel;
        });
        if (VorskedSurface* surface = g_VorskedSurface) {
            surface->Lock();
            uint8_t* row = reinterpret_cast<uint8_t*>(surface->Pixels());
            for (int32_t y = 0; row && y < surface->Height(); ++y, row += surface->Pitch())
                std::memset(row, 0, size_t(surface->Width()) * 2);
            surface->Unlock();
        }
        if (m_hold > 0) {
            --m_hold;
        } else {
            m_outCounter = -1;
            m_inCounter = kFadeSteps;
        }
    } else if (m_inCounter > 0) {
        // Levels come down no further than the saved ones; without a copy the saved level counts
        // as 0.
        forWindow([](uint8_t& cell, uint8_t saved) {
            cell &= 0x1F;
            if (!(cell & kShroudHeld) && (cell & kShroudLevel) > (saved & kShroudLevel))
                --cell;
        });
        --m_inCounter;
    } else if (m_inCounter == 0) {
        // The steps change cells inside the window alone, so the full copy also brings back cells
        // that have left the view and the upper bits masked off on the way.
        if (grid && m_savedGrid)
            std::memcpy(grid, m_savedGrid, size_t(kShroudGridSize));
        MemFree(m_savedGrid);
        m_savedGrid = nullptr;
        m_inCounter = -1;
    }
}

// ---- Grabbed frame -------------------------------------------------------------------

CFrameGrabber::~CFrameGrabber()
{
    DropSprite();
}

void CFrameGrabber::DropSprite()
{
    if (!m_sprite)
        return;
    ReleaseSpriteTexture(m_sprite, 1);
    FreeSprite(&m_sprite);
}

void CFrameGrabber::Release(int32_t tick)
{
    m_start = tick;
    DropSprite();
}

void CFrameGrabber::Free()
{
    DropSprite();
    // Puts the end of the period at tick 0, so a tick of 0 or more counts as expired.
    m_start = -kGrabPeriod;
}

void CFrameGrabber::Grab(int32_t tick)
{
    // After Release(100) the period covers ticks 100 to 135; at 136 the picture is dropped.
    if (tick >= m_start + kGrabPeriod) {
        DropSprite();
        return;
    }
    if (m_sprite || !g_VorskedSurface)
        return;
    const int32_t width = g_ScreenWidth;
    const int32_t height = g_ScreenHeight;
    auto* buffer = static_cast<uint16_t*>(MEM_ALLOC(size_t(width) * size_t(height) * 2));
    std::memset(buffer, 0, size_t(width) * size_t(height) * 2);
    g_VorskedSurface->CopyPixels(buffer, 0, 0, width, height);
    m_sprite = MakeRectSprite(buffer, width, height, 0);
    // Without a configuration the picture is converted to 555 too.
    if (!(g_Config && g_Config->rgb565))
        SpriteTo555(m_sprite);
    MemFree(buffer);
}

void CFrameGrabber::Tick(int32_t tick)
{
    if (m_sprite && tick < m_start + kGrabPeriod && g_VorskedRenderer)
        g_VorskedRenderer->DrawGrabbedFrame(m_sprite, tick - m_start, 0);
}

// ---- Pause screen ----------------------------------------------------------------------

CPauser::CPauser(const uint16_t* pixels, int32_t width, int32_t height, int32_t extraPitch)
    : m_extraPitch(extraPitch), m_width(width), m_height(height)
{
    const size_t count = size_t(width) * size_t(height);
    m_frameCopy = static_cast<uint16_t*>(MEM_ALLOC(count * 2));
    m_dimmed = static_cast<uint16_t*>(MEM_ALLOC(count * 2));
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(m_frameCopy + size_t(y) * size_t(width), pixels + size_t(y) * size_t(width + extraPitch),
                    size_t(width) * 2);
}

CPauser::~CPauser()
{
    MemFree(m_frameCopy);
    MemFree(m_dimmed);
}

int32_t CPauser::StepCount()
{
    static const int32_t steps = HasMMX() ? 16 : 8;
    return steps;
}

void CPauser::Tick(uint16_t* pixels)
{
    const int32_t steps = StepCount();
    // The dimmed copy is made on the first Tick, and blending begins at step 1: a weight of 32
    // with 8 steps, 16 with 16 steps.
    if (m_step == 0) {
        MakeDimmed();
        m_step = 1;
    }
    CrossFadeImages(m_frameCopy, m_dimmed, pixels, m_width, m_height, m_extraPitch, m_step * 256 / steps,
                    g_VorskedDisplay565);
    // Past the last step the weight stays at the dimmed picture.
    if (m_step <= steps)
        ++m_step;
}

void CPauser::MakeDimmed()
{
    GreyImage(m_frameCopy, &m_dimmed, m_width, m_height);
    const bool is565 = g_VorskedDisplay565 != 0;
    const int greenShift = 5;
    const int redShift = is565 ? 11 : 10;
    const uint32_t greenMask = is565 ? 0x3F : 0x1F;
    const size_t count = size_t(m_width) * size_t(m_height);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t pixel = m_dimmed[i];
        uint32_t red = pixel >> redShift & 0x1F;
        uint32_t green = pixel >> greenShift & greenMask;
        uint32_t blue = pixel & 0x1F;
        const uint32_t n = uint32_t(Rand()) & 15;
        // Mixes three parts pixel with one part noise; an n of 0 leaves the pixel as it is. Even a
        // green of 63 with n 15 gives 51, so the channels stay within their bits.
        if (n != 0) {
            red = (3 * red + n) / 4;
            green = (3 * green + n) / 4;
            blue = (3 * blue + n) / 4;
        }
        // Halving green and quartering blue turns the grey reddish: channels of 20 with n 8 become
        // 17 and are stored as 17, 8 and 4.
        m_dimmed[i] = uint16_t(red << redShift | (green / 2) << greenShift | blue / 4);
    }
}
