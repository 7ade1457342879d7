/*
 * Builds the hotkey text for a control and puts text and sprites on the screen or into a 16-bit
 * surface. The two Make functions choose between no label, a question mark and the key, and their
 * result tells the caller which it was; the text then goes to DrawLabel or DrawLabelToSurface,
 * which draw nothing for an empty one. The surface functions share one conversion, from surface
 * coordinates to ones relative to the clip rectangle.
 */
#include "gui/BMHotkeyLabel.h"

#include "core/KeyNames.h"
#include "graphics/Font.h"
#include "graphics/ScreenFonts.h"
#include "graphics/SpriteBlit.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMControl.h"
#include "gui/BMGui.h"
#include "gui/BMSurface.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kDrawMirrored = 0x20;
constexpr int kDrawFlipped = 0x40;

bool ShowingLabels()
{
    return g_BMGui && (g_BMGui->m_showHotkeys || g_BMGui->m_hotkeyCapture);
}

bool AskingForKey(const CBMControl& control)
{
    return g_BMGui && g_BMGui->m_hotkeyCapture && control.IsHovered();
}

} // namespace

CFont* GuiFont(int n)
{
    return ScreenFont(n);
}

HotkeyLabelKind MakeHotkeyLabel(const CBMControl& control, char* text, bool onlyWhenShown)
{
    // The text is emptied first, so it is a valid string on the paths that return no label.
    text[0] = 0;
    if (AskingForKey(control)) {
        std::snprintf(text, kHotkeyLabelSize, "?");
        return kHotkeyQuestionLabel;
    }
    if (onlyWhenShown ? !(g_BMGui && g_BMGui->m_showHotkeys) : !ShowingLabels())
        return kNoHotkeyLabel;
    // A virtual key wins over a character: when its name is missing, empty or "-", there is no
    // label and the character is not tried.
    if (control.HotkeyVirtualKey()) {
        const char* name = GetKeyName(control.HotkeyVirtualKey());
        if (!name || !*name || std::strcmp(name, "-") == 0)
            return kNoHotkeyLabel;
        const int modifiers = control.HotkeyModifiers();
        char prefix[32];
        // The longest prefix, "alt ctrl shift ", has 15 characters and fits with its terminator.
        std::snprintf(prefix, sizeof prefix, "%s%s%s", modifiers & kHotkeyAlt ? "alt " : "",
                      modifiers & kHotkeyCtrl ? "ctrl " : "", modifiers & kHotkeyShift ? "shift " : "");
        std::snprintf(text, kHotkeyLabelSize, "%s%s", prefix, name);
        return kHotkeyKeyLabel;
    }
    if (control.HotkeyCharacter()) {
        std::snprintf(text, kHotkeyLabelSize, "%c", control.HotkeyCharacter());
        return kHotkeyKeyLabel;
    }
    return kNoHotkeyLabel;
}

void SystemKeyName(int virtualKey, char* text, int size)
{
    const char* name = GetKeyName(virtualKey);
    // The virtual key codes of digits and capital letters equal their character codes, so the code
    // itself can be printed.
    if (name && std::strcmp(name, "-") != 0)
        std::snprintf(text, size_t(size), "%s", name);
    else if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z'))
        std::snprintf(text, size_t(size), "%c", char(virtualKey));
    else if (size > 0)
        text[0] = 0;
}

HotkeyLabelKind MakeSystemHotkeyLabel(const CBMControl& control, char* text)
{
    text[0] = 0;
    if (AskingForKey(control)) {
        std::snprintf(text, kHotkeyLabelSize, "?");
        return kHotkeyQuestionLabel;
    }
    if (!ShowingLabels() || !control.HotkeyVirtualKey())
        return kNoHotkeyLabel;
    char name[20];
    SystemKeyName(control.HotkeyVirtualKey(), name, sizeof name);
    const int modifiers = control.HotkeyModifiers();
    std::snprintf(text, kHotkeyLabelSize, "%s%s%s%s", modifiers & kHotkeyShift ? "Shift+" : "",
                  modifiers & kHotkeyCtrl ? "Ctrl+" : "", modifiers & kHotkeyAlt ? "Alt+" : "", name);
    return kHotkeyKeyLabel;
}

void DrawLabel(CFont* font, const char* text, int x, int y, int pictureHeight, int* depth, bool clampToScreen)
{
    // Placement uses the line height of the default label font whatever `font` is, so labels in
    // different fonts share one top line. Without that font nothing is drawn.
    CFont* measure = GuiFont(kDefaultLabelFont);
    if (!font || !measure || !text[0])
        return;
    const int lineHeight = measure->LineHeight();
    int labelX = x + 5;
    int labelY = y + pictureHeight - lineHeight;
    if (clampToScreen) {
        // Since labelX is x + 5, this keeps 20 pixels free to its right: on a screen 800 wide, x
        // 780 gives 780 instead of 785.
        if (g_ScreenWidth < x + 25)
            labelX = g_ScreenWidth - 20;
        if (labelY + lineHeight > g_ScreenHeight)
            labelY = g_ScreenHeight - lineHeight;
    }
    // The label goes in as an argument, not as the format, so a hotkey character of "%" prints as
    // itself.
    font->Printf(labelX, labelY, depth ? *depth : 0, 0, "%s", text);
    if (depth)
        --*depth;
}

void DrawLabelToSurface(CBMSurface* surface, CFont* font, const char* text, int x, int y, int pictureHeight)
{
    CFont* measure = GuiFont(kDefaultLabelFont);
    if (!surface || !surface->pixels || !font || !measure || !text[0])
        return;
    const int width = surface->right - surface->left;
    const int height = surface->bottom - surface->top;
    // The pitch is in bytes and a pixel takes two, so pitch / 2 - width is the number of pixels to
    // skip after each row: pitch 1600 and a clip 300 wide give 500.
    font->PrintfToSurface(surface->ClipOrigin(), width, height, surface->pitch / 2 - width, x + 3 - surface->left,
                          y + pictureHeight - measure->LineHeight() - surface->top, "%s", text);
}

void BlitToSurface(CBMSurface* surface, const TSprite* sprite, int left, int top, int flags)
{
    if (!surface || !surface->pixels || !sprite)
        return;
    const int width = surface->right - surface->left;
    const int height = surface->bottom - surface->top;
    // Intersecting clip rectangles can leave nothing to draw into.
    if (width <= 0 || height <= 0)
        return;
    uint16_t* origin = surface->ClipOrigin();
    const int x = left - surface->left;
    const int y = top - surface->top;
    const int extra = surface->pitch / 2 - width;
    if (flags & kDrawFlipped) {
        if (flags & kDrawMirrored)
            BlitSpriteFlippedMirrored16(origin, sprite, width, height, x, y, extra);
        else
            BlitSpriteFlipped16(origin, sprite, width, height, x, y, extra);
    } else if (flags & kDrawMirrored) {
        BlitSpriteMirrored16(origin, sprite, width, height, x, y, extra);
    } else {
        BlitSprite16(origin, sprite, width, height, x, y, extra);
    }
}
