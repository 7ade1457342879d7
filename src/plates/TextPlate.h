// The framed text that hangs over an agent for a number of game ticks: the
// agents' debug texts. It follows the agent every frame, takes no input and
// closes itself when its lifetime has run out.
#pragma once

#include "core/Hook.h"
#include "plates/Plate.h"

#include <cstdint>

class CFont;
struct TSprite;

// Where an agent stands on the screen (its sprite's place less the view's
// scroll position); false when the agent is not drawn. Installed by the
// shell.
struct TTextPlateHooks {
    static constexpr char kHookTable[] = "text plate";
    KEL_HOOK(agentScreenPlace, bool(int32_t agent, int32_t* x, int32_t* y));
};
extern TTextPlateHooks g_TextPlateHooks;

// The layer of the agents' debug texts.
constexpr int kTextPlateLayer = 0;
// What the agents' debug texts use.
constexpr int kDebugTextWidth = 201;
constexpr int kDebugTextLifetime = 40;

class CTextPlate : public CInputlessPlate {
public:
    // Builds the picture at once: the text broken at width - 32, framed.
    CTextPlate(int width, const char* text, int32_t agent, CFont* font, int32_t lifetime);
    ~CTextPlate() override;

    // Each ticked update takes one tick of the lifetime; at 0 the plate
    // closes.
    void Update(int ticked) override;
    // Over the agent, centred on a 100-pixel base, resting on its head.
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth) override;

    int32_t Agent() const { return m_agent; }
    int32_t Lifetime() const { return m_lifetime; }
    const TSprite* Picture() const { return m_picture; }
    // Where the picture goes for an agent at (agentX, agentY) and a plate
    // entry at (x, y).
    int PictureX(int32_t agentX, int x) const { return agentX - (m_width - 100) / 2 + x; }
    int PictureY(int32_t agentY, int y) const { return agentY - m_height + y; }

private:
    void BuildPicture(const char* text);

    int32_t m_agent;
    CFont* m_font;
    int32_t m_lifetime;
    TSprite* m_picture = nullptr;
};

// A debug text over the agent: a text plate of width 201 for 40 ticks on
// layer 0, in the GUI's font 21 (else the screen's default font). Nothing
// without a plate manager.
void ShowAgentDebugText(int32_t agent, const char* text);
