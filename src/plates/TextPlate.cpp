/*
 * Builds a framed text picture once, in the constructor, and afterwards only places it: each Draw
 * asks the agentScreenPlace hook where the agent stands and puts the finished sprite there. Ticked
 * updates count the lifetime down until the plate closes itself. ShowAgentDebugText makes such a
 * plate and hands it to the plate manager. The plate owns its picture and frees it, while the font
 * is borrowed and used only during building.
 */
#include "plates/TextPlate.h"

#include "graphics/Font.h"
#include "graphics/ScreenFonts.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteBlit.h"
#include "graphics/SpriteShape.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMGui.h"
#include "gui/BMLookPictures.h"
#include "plates/MessagePlate.h"
#include "plates/PlateManager.h"

#include <algorithm>
#include <vector>

TTextPlateHooks g_TextPlateHooks;

namespace {

// The message box's frame pictures without its background: top-left, top,
// top-right, left, right, bottom-left, bottom, bottom-right.
constexpr int32_t kTextFrameNumbers[8] = {170, 171, 172, 173, 175, 176, 177, 178};
enum {
    kTextFrameTopLeft,
    kTextFrameTop,
    kTextFrameTopRight,
    kTextFrameLeft,
    kTextFrameRight,
    kTextFrameBottomLeft,
    kTextFrameBottom,
    kTextFrameBottomRight,
};
constexpr int kTextPlateInset = 16;
constexpr int kTextPlateFont = 21;
// Opaque, so the frame's inside is dark rather than see-through.
constexpr uint16_t kTextPlateFill = 1;

// Walks the text with the same BreakLine calls that BuildPicture draws with, so the height
// computed from the count fits the lines drawn. Both must keep the same break width.
int TextPlateLineCount(CFont* font, const char* text, int width)
{
    if (!font || !text || !*text)
        return 0;
    int lines = 0;
    for (const char* p = text; p && *p;) {
        const char* next = nullptr;
        font->BreakLine(p, width, &next, nullptr);
        ++lines;
        // A break that makes no headway would loop for ever; the line is still counted.
        // BuildPicture stops in the same place.
        if (next == p)
            break;
        p = next;
    }
    return lines;
}

} // namespace

CTextPlate::CTextPlate(int width, const char* text, int32_t agent, CFont* font, int32_t lifetime)
    : m_agent(agent), m_font(font), m_lifetime(std::max(lifetime, 0))
{
    m_width = width;
    BuildPicture(text ? text : "");
}

CTextPlate::~CTextPlate()
{
    if (m_picture) {
        ReleaseSpriteTexture(m_picture, 0);
        FreeSprite(&m_picture);
    }
}

void CTextPlate::BuildPicture(const char* text)
{
    const int breakWidth = m_width - 2 * kTextPlateInset;
    const int lineHeight = m_font ? m_font->LineHeight() : 0;
    // Three lines of height 14 give 3 * 14 + 2 * 16 = 74. Without a font both factors are 0, which
    // leaves an empty framed box 32 high.
    m_height = TextPlateLineCount(m_font, text, breakWidth) * lineHeight + 2 * kTextPlateInset;
    // No picture is made then; m_picture stays null and Draw skips the plate.
    if (m_width <= 0 || m_height <= 0)
        return;
    const int w = m_width;
    const int h = m_height;
    std::vector<uint16_t> pixels(size_t(w) * size_t(h), kTextPlateFill);
    uint16_t* buffer = pixels.data();
    if (m_font) {
        int y = kTextPlateInset;
        for (const char* p = text; *p; y += lineHeight) {
            const char* next = nullptr;
            m_font->BreakLine(p, breakWidth, &next, nullptr);
            m_font->DrawLineToBuffer(buffer, w, h, 0, kTextPlateInset, y, p, next);
            if (!next || next == p)
                break;
            p = next;
        }
    }
    // The frame pictures are held only while the picture is made.
    int32_t frame[8];
    for (int i = 0; i < 8; ++i) {
        int32_t fw = 0;
        int32_t fh = 0;
        frame[i] = RequestLookPicture(kLookImage, kTextFrameNumbers[i], kMessageImageList, &fw, &fh);
    }
    BlitMessageFrame(buffer, w, h,
                     {MessageFrameSprite(frame[kTextFrameTopLeft]), MessageFrameSprite(frame[kTextFrameTop]),
                      MessageFrameSprite(frame[kTextFrameTopRight]), MessageFrameSprite(frame[kTextFrameLeft]),
                      MessageFrameSprite(frame[kTextFrameRight]), MessageFrameSprite(frame[kTextFrameBottomLeft]),
                      MessageFrameSprite(frame[kTextFrameBottom]), MessageFrameSprite(frame[kTextFrameBottomRight])});
    m_picture = MakeRectSprite(buffer, w, h, 0);
    for (int i = 0; i < 8; ++i)
        ReleaseLookPicture(kLookImage, frame[i], kMessageImageList);
}

void CTextPlate::Update(int ticked)
{
    if (!ticked)
        return;
    if (m_lifetime > 0)
        --m_lifetime;
    // A lifetime of 40 closes on the 40th ticked update; one given as 0 or less closes on the
    // first.
    if (m_lifetime == 0)
        Close();
}

void CTextPlate::Draw(VorskedRenderer* renderer, int x, int y, int* depth)
{
    int32_t agentX = 0;
    int32_t agentY = 0;
    const auto& place = g_TextPlateHooks.agentScreenPlace;
    if (!m_picture || !place || !place(m_agent, &agentX, &agentY))
        return;
    // At width 201 and height 74, an agent at (300, 200) with entry (0, 0) puts the picture at
    // (300 - 50, 200 - 74) = (250, 126).
    if (renderer)
        renderer->DrawSprite(m_picture, PictureX(agentX, x), PictureY(agentY, y), *depth - 1, 0, 0, 0, 0);
    --*depth;
}

void ShowAgentDebugText(int32_t agent, const char* text)
{
    if (!g_PlateManager)
        return;
    CFont* font = g_BMGui ? g_BMGui->GetFont(kTextPlateFont) : nullptr;
    auto* plate =
        new CTextPlate(kDebugTextWidth, text, agent, font ? font : ScreenFont(kDefaultScreenFont), kDebugTextLifetime);
    // No cascade: the entry position is added to the agent's place.
    g_PlateManager->AddPlate(kTextPlateLayer, plate, 0, 0, 1);
}
