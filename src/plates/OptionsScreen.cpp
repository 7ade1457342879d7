/*
 * Shows a page of render settings over a darkened still of the screen and applies them on request.
 * Construction keeps the configuration in force as the one to go back to; Refresh then reads the
 * library's state into choosers and sliders. Mouse input changes just these controls, until Apply
 * builds a configuration from them and passes it to the applyRender hook, or Restore passes the
 * one kept. Draw composes the page in a 16-bit buffer, copies that to the target and sets the page
 * origin the mouse methods subtract, so it has to run before input is handled.
 */
#include "plates/OptionsScreen.h"

#include "core/Config.h"
#include "core/Error.h"
#include "graphics/Font.h"
#include "graphics/RenderSettings.h"
#include "graphics/ScreenFonts.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

COptionsScreen* g_OptionsScreen = nullptr;
// applyRender must be set before the page takes input, as Apply and Restore call it directly;
// false means that the configuration could not be used.
TOptionsScreenHooks g_OptionsScreenHooks;

namespace {

constexpr uint16_t kOptionsWhite = 0xFFFF;

bool OptionsInBox(int x, int y, int left, int top, int width, int height)
{
    return x >= left && x < left + width && y >= top && y < top + height;
}

const VorskedChoiceLists* OptionsChoiceLists()
{
    if (!DllVorskedGetInfo)
        return nullptr;
    return reinterpret_cast<const VorskedChoiceLists*>(DllVorskedGetInfo(kVorskedInfoChoiceLists));
}

bool OptionsIs565()
{
    return g_VorskedDisplay565 != 0;
}

// Fills a box of the buffer, clipped.
void OptionsFill(std::vector<uint16_t>& buffer, int width, int height, int x, int y, int w, int h, uint16_t colour)
{
    const int x0 = std::max(0, x);
    const int y0 = std::max(0, y);
    const int x1 = std::min(width, x + w);
    const int y1 = std::min(height, y + h);
    for (int row = y0; row < y1; ++row)
        std::fill(buffer.begin() + row * width + x0, buffer.begin() + row * width + x1, colour);
}

// A triangle pointing left (direction -1) or right inside the box.
void OptionsArrow(std::vector<uint16_t>& buffer, int width, int height, int x, int y, int side, int direction,
                  uint16_t colour)
{
    const int half = side / 2;
    // At a side of 20 the middle row 10 runs 12 pixels, and each row away from it loses one at the
    // pointed end, down to 5 in rows 3 and 17.
    for (int row = 3; row <= side - 3; ++row) {
        const int d = std::abs(row - half);
        const int start = direction < 0 ? x + 4 + d : x + 4;
        const int end = direction < 0 ? x + side - 4 : x + side - 4 - d;
        if (end > start)
            OptionsFill(buffer, width, height, start, y + row, end - start, 1, colour);
    }
}

uint16_t OptionsColour(int red, int green, int blue)
{
    // Channels are 0 to 255. (150, 130, 90) becomes 18, 32, 11 or 0x940B in 565, and 18, 16, 11 or
    // 0x4A0B in 555.
    if (OptionsIs565())
        return uint16_t(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
    return uint16_t(((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3));
}

} // namespace

bool TOptionsChooser::Step(int direction)
{
    // Steps do not wrap: in a list of two, a step up from 1 gives 2 and is refused. From -1 a step
    // up reaches the first value.
    const int32_t next = current + (direction < 0 ? -1 : 1);
    if (!enabled || next < 0 || next >= Count())
        return false;
    current = next;
    return true;
}

const char* TOptionsChooser::Text() const
{
    // A dash stands for an empty list, as for SubDevice, and for an index the list does not cover.
    return current >= 0 && current < Count() ? values[size_t(current)].c_str() : "-";
}

COptionsScreen::COptionsScreen()
{
    VorskedCopyConfiguration(&m_opening);
    m_current = m_opening;
    if (VorskedSurface* surface = g_VorskedSurface) {
        m_screenWidth = std::max(0, surface->Width());
        m_screenHeight = std::max(0, surface->Height());
        m_still.assign(size_t(m_screenWidth) * size_t(m_screenHeight), 0);
        // A failed copy may leave part of a picture behind, so the still is made black.
        if (!m_still.empty() && !surface->CopyPixels(m_still.data(), 0, 0, -1, -1))
            std::fill(m_still.begin(), m_still.end(), uint16_t(0));
    }
    // The middle of the still darkened to a quarter.
    const uint16_t mask = OptionsIs565() ? 0x39E7 : 0x3CE7;
    const int left = std::max(0, (m_screenWidth - kDarkWidth) / 2);
    const int top = std::max(0, (m_screenHeight - kDarkHeight) / 2);
    for (int y = top; y < std::min(m_screenHeight, top + kDarkHeight); ++y)
        for (int x = left; x < std::min(m_screenWidth, left + kDarkWidth); ++x) {
            uint16_t& p = m_still[size_t(y) * size_t(m_screenWidth) + size_t(x)];
            // The shift divides each colour field by 4 but pushes its low bits into the field
            // below; the mask clears them. In 565, white 0xFFFF becomes 0x39E7, that is red 7,
            // green 15, blue 7.
            p = uint16_t((p >> 2) & mask);
        }

    // The order must match the chooser indexes, since entry i fills m_choosers[i], and in the
    // fixed lists here the place of a value is the number that goes into the configuration. Rows
    // 100 and 120 stay free for the sliders. The empty Device and Mode lists are filled by
    // Refresh; SubDevice stays empty.
    const struct {
        const char* label;
        int32_t row;
        std::vector<std::string> values;
    } rows[kChooserCount] = {
        {"System", 0, {"Direct3D 6.x", "Glide 3.x", "DirectX 6.x", "Software", "OpenGL"}},
        {"Device", 20, {}},
        {"SubDevice", 40, {}},
        {"Mode", 60, {}},
        {nullptr, 80, {"Windowed", "Fullscreen"}},
        {"Darkness", 140, {}},
        {"Quality", 160, {}},
        {"3D Shadows", 180, {"Disabled", "Enabled"}},
        {"Textures", 200, {"Normal", "DoubleBuffered"}},
        {"Texture upload", 220, {"Normal", "Force systemmem"}},
        {"Mask", 240, {"Colorkey (most colors)", "Alphabit (most reliable)"}},
    };
    for (int i = 0; i < kChooserCount; ++i) {
        m_choosers[i].label = rows[i].label;
        m_choosers[i].row = rows[i].row;
        m_choosers[i].values = rows[i].values;
    }
    // Darkness and quality read as on the option pages.
    for (int32_t darkness = 0; darkness <= 1; ++darkness)
        m_choosers[kDarkness].values.push_back(std::to_string(RenderDarknessPercent(darkness)) + " Percent");
    for (int32_t quality = 0; quality < kRenderQualityCount; ++quality)
        m_choosers[kQuality].values.push_back(RenderQualityText(quality));
    m_sliders[kGamma] = {"Gamma", kValueX, 100, 0.0f};
    m_sliders[kContrast] = {"Contrast", kValueX, 120, 0.0f};
    // Comes after the lists are filled, because Refresh clamps the system index to its list and an
    // empty one would give an upper bound of -1.
    Refresh();
    ResetControls();
}

void COptionsScreen::Refresh()
{
    VorskedConfiguration configuration = m_opening;
    if (VorskedCopyConfiguration(&configuration))
        m_current = configuration;
    else
        configuration = m_current;
    m_choosers[kDevice].values.clear();
    m_choosers[kSubDevice].values.clear();
    m_choosers[kMode].values.clear();
    m_resolutions.clear();
    if (const VorskedChoiceLists* lists = OptionsChoiceLists()) {
        // A null name is entered as an empty text so that list positions stay equal to device
        // numbers.
        for (int32_t i = 0; i < lists->deviceCount && lists->deviceNames; ++i)
            m_choosers[kDevice].values.push_back(lists->deviceNames[i] ? lists->deviceNames[i] : "");
        for (int32_t i = 0; i < lists->resolutionCount && lists->resolutions; ++i) {
            const VorskedResolution& r = lists->resolutions[i];
            // Kept in step with the mode texts: BuildConfiguration looks up the chosen mode's size
            // here by the same index.
            m_resolutions.push_back(r);
            m_choosers[kMode].values.push_back(std::to_string(r.width) + " x " + std::to_string(r.height));
        }
    }
    m_choosers[kSystem].current = std::clamp(configuration.implementation, 0, m_choosers[kSystem].Count() - 1);
    m_choosers[kDevice].current = configuration.device;
    m_choosers[kSubDevice].current = 0;
    DebugPrint("Trying to match %d x %d", int(configuration.width), int(configuration.height));
    DebugPrint("Numresolutions : %d", int(m_resolutions.size()));
    // With no match the mode index stays as it was; BuildConfiguration tests it against the list
    // before use.
    for (size_t i = 0; i < m_resolutions.size(); ++i) {
        DebugPrint("Got %d x %d", int(m_resolutions[i].width), int(m_resolutions[i].height));
        if (m_resolutions[i].width == configuration.width && m_resolutions[i].height == configuration.height) {
            DebugPrint("Found %d", int(i));
            m_choosers[kMode].current = int32_t(i);
            break;
        }
    }
    const float gamma = RenderGamma(configuration);
    const float contrast = g_Config ? g_Config->contrast : 1.0f;
    // Maps gamma 0.7 to 2.0 and contrast 0.5 to 2.0 onto 0 to 1; values outside end at the
    // slider's stop. Gamma 1.0 gives 0.3 / 1.3, about 0.23, and contrast 1.0 gives 0.5 / 1.5,
    // about 0.33.
    m_sliders[kGamma].position = std::clamp((gamma - 0.7f) / 1.3f, 0.0f, 1.0f);
    m_sliders[kContrast].position = std::clamp((contrast - 0.5f) / 1.5f, 0.0f, 1.0f);
    m_choosers[kDarkness].current = configuration.setting28 ? 1 : 0;
    m_choosers[kFullscreen].current = configuration.fullScreen ? 1 : 0;
    m_choosers[kQuality].current = RenderQualityIndex(configuration.step);
    m_choosers[kShadows].current = configuration.setting36 ? 1 : 0;
    m_choosers[kTextures].current = configuration.setting40 ? 1 : 0;
    m_choosers[kTextureUpload].current = configuration.setting44 ? 1 : 0;
    m_choosers[kMask].current = configuration.pixels555 ? 1 : 0;
}

VorskedConfiguration COptionsScreen::BuildConfiguration(const VorskedConfiguration& base) const
{
    VorskedConfiguration next = base;
    next.implementation = m_choosers[kSystem].current;
    next.device = m_choosers[kDevice].current;
    // The render library has no sub-devices: its field keeps the mode the
    // library chose, which follows the size.
    const int32_t mode = m_choosers[kMode].current;
    if (mode >= 0 && mode < int32_t(m_resolutions.size())) {
        next.width = m_resolutions[size_t(mode)].width;
        next.height = m_resolutions[size_t(mode)].height;
    } else {
        next.width = 640;
        next.height = 480;
    }
    next.fullScreen = m_choosers[kFullscreen].current;
    // The field is an integer that carries the bits of the float, so this must not become a
    // numeric conversion: 1.0 is stored as 0x3F800000.
    next.setting24 = std::bit_cast<int32_t>(Gamma());
    next.setting28 = m_choosers[kDarkness].current;
    next.step = kRenderQualitySteps[std::clamp(m_choosers[kQuality].current, 0, kRenderQualityCount - 1)];
    next.setting36 = m_choosers[kShadows].current;
    next.setting40 = m_choosers[kTextures].current;
    next.setting44 = m_choosers[kTextureUpload].current;
    next.pixels555 = m_choosers[kMask].current;
    return next;
}

void COptionsScreen::Apply()
{
    VorskedConfiguration current = m_current;
    VorskedCopyConfiguration(&current);
    VorskedConfiguration next = BuildConfiguration(current);
    // Contrast is not taken from the render configuration, so it goes into g_Config, and does so
    // before the hook runs.
    if (g_Config)
        g_Config->contrast = Contrast();
    // Up to three attempts: the new configuration, then the one in force before the click, then
    // the one from the page's opening. Refresh afterwards shows whichever the library ended up
    // with, so a refused choice jumps back.
    if (!g_OptionsScreenHooks.applyRender(&next)) {
        DebugPrint("New Configuration fails, restoring");
        if (!g_OptionsScreenHooks.applyRender(&current)) {
            DebugPrint("That fails as well, restoring config from before plate was opened");
            VorskedConfiguration opening = m_opening;
            g_OptionsScreenHooks.applyRender(&opening);
        }
    }
    Refresh();
}

void COptionsScreen::Restore()
{
    VorskedConfiguration opening = m_opening;
    g_OptionsScreenHooks.applyRender(&opening);
    Refresh();
}

void COptionsScreen::ResetControls()
{
    m_dragging = -1;
    // The lists below System were read for the system in use, so they can be stepped while the
    // chooser still stands on it; modes and full screen also need the device in use. A disabled
    // chooser keeps its value.
    const bool system = m_choosers[kSystem].current == m_current.implementation;
    const bool device = system && m_choosers[kDevice].current == m_current.device;
    // The library's device table has no sub-devices (its flag is 0).
    const bool subDevice = device;
    m_choosers[kDevice].enabled = system;
    m_choosers[kSubDevice].enabled = device;
    m_choosers[kMode].enabled = subDevice;
    m_choosers[kFullscreen].enabled = subDevice;
}

void COptionsScreen::SetSliderFrom(int x)
{
    // Lets MouseMove call this on every move, whether or not a slider is held.
    if (m_dragging < 0)
        return;
    TOptionsSlider& slider = m_sliders[m_dragging];
    // x counts from the page's corner. The middle of the track gives 0.5, and beyond its ends the
    // value stays at 0 or 1.
    slider.position = std::clamp(float(x - slider.x) / float(kSliderWidth), 0.0f, 1.0f);
}

void COptionsScreen::MouseDown(int button, int x, int y)
{
    if (button != 0)
        return;
    const int px = x - m_originX;
    const int py = y - m_originY;
    for (int i = 0; i < kSliderCount; ++i)
        if (OptionsInBox(px, py, m_sliders[i].x, m_sliders[i].y, kSliderWidth, kArrowSide)) {
            // A press takes hold of the slider and moves it there at once; choosers and buttons
            // wait for the release.
            m_dragging = i;
            SetSliderFrom(px);
        }
}

void COptionsScreen::MouseUp(int button, int x, int y)
{
    if (button != 0)
        return;
    const int px = x - m_originX;
    const int py = y - m_originY;
    // The release that ends a drag does not count as a press, so letting go over Apply or an arrow
    // does nothing there.
    if (m_dragging >= 0) {
        SetSliderFrom(px);
        m_dragging = -1;
        return;
    }
    Press(px, py);
}

void COptionsScreen::Press(int x, int y)
{
    // Just the point of release counts; where the button went down is not checked.
    for (TOptionsChooser& chooser : m_choosers) {
        if (OptionsInBox(x, y, kPreviousX, chooser.row, kArrowSide, kArrowSide))
            chooser.Step(-1);
        else if (OptionsInBox(x, y, kNextX, chooser.row, kArrowSide, kArrowSide))
            chooser.Step(1);
    }
    if (OptionsInBox(x, y, kApplyX, kButtonY, kButtonWidth, kButtonHeight))
        Apply();
    else if (OptionsInBox(x, y, kRestoreX, kButtonY, kButtonWidth, kButtonHeight))
        Restore();
    else if (OptionsInBox(x, y, kCloseX, kButtonY, kButtonWidth, kButtonHeight))
        Close();
}

void COptionsScreen::MouseMove(int x, int y)
{
    m_mouseX = x;
    m_mouseY = y;
    SetSliderFrom(x - m_originX);
}

void COptionsScreen::Draw(VorskedSurface* target)
{
    if (!target)
        return;
    const int width = std::max(0, target->Width());
    const int height = std::max(0, target->Height());
    m_work.assign(size_t(width) * size_t(height), 0);
    // The darkened still, centred and cropped to the screen.
    const int offsetX = (width - m_screenWidth) / 2;
    // Both offsets are negative when the target is smaller than the still: 800 pixels on 640 give
    // -80, so columns 80 to 719 are shown.
    const int offsetY = (height - m_screenHeight) / 2;
    for (int y = 0; y < m_screenHeight; ++y) {
        const int ty = y + offsetY;
        if (ty < 0 || ty >= height)
            continue;
        for (int x = 0; x < m_screenWidth; ++x) {
            const int tx = x + offsetX;
            if (tx >= 0 && tx < width)
                m_work[size_t(ty) * size_t(width) + size_t(tx)] = m_still[size_t(y) * size_t(m_screenWidth) + size_t(x)];
        }
    }
    m_originX = (width - kPageWidth) / 2;
    m_originY = (height - kPageHeight) / 2;
    const int ox = m_originX;
    const int oy = m_originY;
    const uint16_t arrow = OptionsColour(150, 130, 90);
    const uint16_t idle = OptionsColour(70, 70, 80);
    const uint16_t knob = OptionsColour(220, 200, 150);
    // The page's own ground over the darkened middle: nothing behind shows
    // between its rows.
    const int groundX = ox - (kDarkWidth - kPageWidth) / 2;
    const int groundY = oy - (kDarkHeight - kPageHeight) / 2;
    OptionsFill(m_work, width, height, groundX, groundY, kDarkWidth, kDarkHeight, arrow);
    OptionsFill(m_work, width, height, groundX + 2, groundY + 2, kDarkWidth - 4, kDarkHeight - 4,
                OptionsColour(24, 22, 30));
    CFont* font = ScreenFont(kDefaultScreenFont);
    const auto text = [&](int x, int y, const char* value) {
        if (font)
            font->PrintfToSurface(m_work.data(), width, height, 0, ox + x, oy + y, "%s", value);
    };
    for (const TOptionsChooser& chooser : m_choosers) {
        // The arrows are drawn in the idle colour too, so on a disabled chooser they vanish into
        // their boxes.
        const uint16_t colour = chooser.enabled ? arrow : idle;
        OptionsFill(m_work, width, height, ox + kPreviousX, oy + chooser.row, kArrowSide, kArrowSide, colour);
        OptionsFill(m_work, width, height, ox + kNextX, oy + chooser.row, kArrowSide, kArrowSide, colour);
        if (chooser.label)
            text(0, chooser.row, chooser.label);
        text(kValueX, chooser.row, chooser.Text());
        OptionsArrow(m_work, width, height, ox + kPreviousX, oy + chooser.row, kArrowSide, -1, idle);
        OptionsArrow(m_work, width, height, ox + kNextX, oy + chooser.row, kArrowSide, 1, idle);
    }
    for (const TOptionsSlider& slider : m_sliders) {
        OptionsFill(m_work, width, height, ox + slider.x, oy + slider.y + 6, kSliderWidth, 4, idle);
        // The knob is 8 wide and its left edge travels 8 less than the track, so at position 1 it
        // ends flush with it.
        OptionsFill(m_work, width, height, ox + slider.x + int(slider.position * float(kSliderWidth - 8)),
                    oy + slider.y, 8, kArrowSide, knob);
        text(0, slider.y, slider.label);
    }
    char value[16];
    std::snprintf(value, sizeof value, "%3.2f", double(Gamma()));
    text(kPreviousX, 100, value);
    std::snprintf(value, sizeof value, "%3.2f", double(Contrast()));
    text(kPreviousX, 120, value);
    const struct {
        int x;
        const char* label;
    } buttons[] = {{kApplyX, "Apply"}, {kRestoreX, "Restore"}, {kCloseX, "Close"}};
    for (const auto& button : buttons) {
        OptionsFill(m_work, width, height, ox + button.x, oy + kButtonY, kButtonWidth, kButtonHeight, arrow);
        OptionsFill(m_work, width, height, ox + button.x + 1, oy + kButtonY + 1, kButtonWidth - 2, kButtonHeight - 2,
                    idle);
        text(button.x + 8, kButtonY + 5, button.label);
    }
    // The mouse may be outside the target, and the index below has no other check. The pointer is
    // a single white pixel.
    if (m_mouseX >= 0 && m_mouseY >= 0 && m_mouseX < width && m_mouseY < height)
        m_work[size_t(m_mouseY) * size_t(width) + size_t(m_mouseX)] = kOptionsWhite;
    target->Lock();
    if (uint16_t* pixels = target->Pixels()) {
        // The pitch is in bytes, two to a pixel, and may exceed the width, so rows are copied one
        // by one. A reported pitch below the width is raised to it.
        const int pitch = std::max(width, target->Pitch() / 2);
        for (int y = 0; y < height; ++y)
            std::memcpy(pixels + size_t(y) * size_t(pitch), m_work.data() + size_t(y) * size_t(width),
                        size_t(width) * 2);
    }
    target->Unlock();
}
