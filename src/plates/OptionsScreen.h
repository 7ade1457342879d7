// The options screen: a full-screen page of its own frame over a darkened
// still of the game, on which the player picks the render system, device,
// display mode, windowed or full screen, gamma and contrast, darkness,
// quality, shadows and three texture settings. Apply hands the new
// configuration to the render library; when it refuses, the configuration
// before the apply goes back, and when that fails too, the one found on
// opening. Restore applies the one found on opening. The screen closes
// itself; its frame then destroys it.
#pragma once

#include "core/Hook.h"
#include "graphics/VorskedBinding.h"

#include <cstdint>
#include <string>
#include <vector>

class VorskedSurface;

struct TOptionsScreenHooks {
    static constexpr char kHookTable[] = "options screen";
    // Applies a render configuration with the program's window; false when
    // the render library refused it.
    KEL_HOOK(applyRender, bool(VorskedConfiguration* configuration));
};
extern TOptionsScreenHooks g_OptionsScreenHooks;

// One row of values stepped with a previous and a next button.
struct TOptionsChooser {
    const char* label = nullptr;
    int32_t row = 0;
    std::vector<std::string> values;
    int32_t current = 0;
    bool enabled = true;

    int32_t Count() const { return int32_t(values.size()); }
    // One step within the values; false when there was none to take.
    bool Step(int direction);
    // "-" when there are no values.
    const char* Text() const;
};

// One horizontal slider with its position from 0 to 1.
struct TOptionsSlider {
    const char* label = nullptr;
    int32_t x = 0;
    int32_t y = 0;
    float position = 0.0f;
};

class COptionsScreen {
public:
    enum EChooser : int {
        kSystem,
        kDevice,
        kSubDevice,
        kMode,
        kFullscreen,
        kDarkness,
        kQuality,
        kShadows,
        kTextures,
        kTextureUpload,
        kMask,
        kChooserCount,
    };
    enum ESlider : int { kGamma, kContrast, kSliderCount };
    // The page and its parts, in page coordinates.
    static constexpr int kPageWidth = 420;
    static constexpr int kPageHeight = 320;
    static constexpr int kDarkWidth = 440;
    static constexpr int kDarkHeight = 340;
    static constexpr int kValueX = 150;
    static constexpr int kPreviousX = 377;
    static constexpr int kNextX = 400;
    static constexpr int kArrowSide = 16;
    static constexpr int kSliderWidth = 217;
    static constexpr int kButtonY = 280;
    static constexpr int kButtonWidth = 100;
    static constexpr int kButtonHeight = 22;
    static constexpr int kApplyX = 0;
    static constexpr int kRestoreX = 150;
    static constexpr int kCloseX = 300;

    // Takes the render configuration and a copy of the screen (the surface
    // need not be locked).
    COptionsScreen();
    virtual ~COptionsScreen() = default;
    COptionsScreen(const COptionsScreen&) = delete;
    COptionsScreen& operator=(const COptionsScreen&) = delete;

    virtual void Draw(VorskedSurface* target);
    // Button 0 left, 1 right; screen coordinates.
    virtual void MouseDown(int button, int x, int y);
    virtual void MouseUp(int button, int x, int y);
    virtual void MouseMove(int x, int y);
    // Clears the mouse state and enables the choosers that depend on the
    // chosen system, device and sub-device; once per frame.
    virtual void ResetControls();

    bool IsClosed() const { return m_closed; }
    void Close() { m_closed = true; }

    // The callbacks of the page's buttons.
    void Apply();
    void Restore();
    // The controls from the render library's current configuration.
    void Refresh();
    // The block the controls describe, over `base`.
    VorskedConfiguration BuildConfiguration(const VorskedConfiguration& base) const;

    TOptionsChooser& Chooser(int n) { return m_choosers[n]; }
    TOptionsSlider& Slider(int n) { return m_sliders[n]; }
    float Gamma() const { return m_sliders[kGamma].position * 1.3f + 0.7f; }
    float Contrast() const { return m_sliders[kContrast].position * 1.5f + 0.5f; }
    const VorskedConfiguration& OpeningConfiguration() const { return m_opening; }
    int OriginX() const { return m_originX; }
    int OriginY() const { return m_originY; }

private:
    void SetSliderFrom(int x);
    void Press(int x, int y);

    bool m_closed = false;
    TOptionsChooser m_choosers[kChooserCount];
    TOptionsSlider m_sliders[kSliderCount];
    VorskedConfiguration m_opening{};
    VorskedConfiguration m_current{};
    std::vector<VorskedResolution> m_resolutions;
    int32_t m_screenWidth = 0;
    int32_t m_screenHeight = 0;
    std::vector<uint16_t> m_still;
    std::vector<uint16_t> m_work;
    int m_originX = 0;
    int m_originY = 0;
    // The slider being dragged, -1 none.
    int m_dragging = -1;
    int m_mouseX = -1;
    int m_mouseY = -1;
};

// Set while the screen exists.
extern COptionsScreen* g_OptionsScreen;
