/*
 * Shows one line of text through the renderer or onto a surface and turns input away: the mouse
 * handlers answer -1 and the hit test 0. The control owns a heap copy of its text, and both
 * drawing paths get their font from the same helper.
 */
#include "gui/BMStaticControl.h"

#include "core/Memory.h"
#include "graphics/Font.h"
#include "graphics/ScreenFonts.h"
#include "gui/BMGui.h"
#include "gui/BMHotkeyLabel.h"
#include "gui/BMSurface.h"

namespace {

// The renderer's mode argument for static texts.
constexpr int kStaticTextMode = 512;

} // namespace

CBMStaticControl::CBMStaticControl(const char* text) : m_text(MEM_COPY_TEXT(text)) {}

CBMStaticControl::~CBMStaticControl()
{
    MemFree(m_text);
}

void CBMStaticControl::SetText(const char* text)
{
    if (!text)
        return;
    MemFree(m_text);
    m_text = MEM_COPY_TEXT(text);
}

void CBMStaticControl::SetFont(int table, int variant)
{
    // Table 2 with variant 3 gives number 13. A null stored here becomes the default font only
    // when drawing.
    const int number = table * 5 + variant;
    m_font = number >= 0 && number < ScreenFontCount() ? GuiFont(number) : nullptr;
}

CFont* CBMStaticControl::DrawingFont() const
{
    return m_font ? m_font : GuiFont(kDefaultLabelFont);
}

int CBMStaticControl::MouseDown(int, int, int)
{
    return -1;
}

int CBMStaticControl::MouseUp(int, int, int)
{
    return -1;
}

int CBMStaticControl::MouseMove(int, int)
{
    return -1;
}

void CBMStaticControl::Draw(VorskedRenderer*, int x, int y, int* depth, int, int)
{
    CFont* font = DrawingFont();
    if (font && m_text)
        font->Printf(x, y, depth ? *depth : 0, kStaticTextMode, "%s", m_text);
    if (depth)
        --*depth;
}

void CBMStaticControl::DrawToSurface(CBMSurface* surface, int x, int y, int)
{
    CFont* font = DrawingFont();
    if (!font || !m_text || !surface || !surface->pixels)
        return;
    // The pitch counts bytes and a pixel takes two, so pitch / 2 - width is the number of pixels
    // to skip between clipped rows. The text position becomes relative to the clip corner.
    const int width = surface->right - surface->left;
    const int height = surface->bottom - surface->top;
    font->PrintfToSurface(surface->ClipOrigin(), width, height, surface->pitch / 2 - width, x - surface->left,
                          y - surface->top, "%s", m_text);
}

int CBMStaticControl::Refresh()
{
    return 1;
}

int CBMStaticControl::HitTest(int, int)
{
    return 0;
}
