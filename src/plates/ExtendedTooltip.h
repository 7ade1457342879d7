// The extended tooltip: the hover text of plates, shown next to the mouse
// cursor once the cursor has rested for three pulses. One owner (the plate
// or control that set the text) holds it until it clears it. Updated once
// per game pulse, also while paused; drawn once per frame.
#pragma once

#include "core/Hook.h"

#include <cstdint>
#include <string>

// Where the cursor is, in screen pixels; installed by the shell.
struct TExtendedTooltipHooks {
    static constexpr char kHookTable[] = "extended tooltip";
    KEL_HOOK(mousePosition, void(int32_t* x, int32_t* y));
};
extern TExtendedTooltipHooks g_ExtendedTooltipHooks;

class CExtendedTooltip {
public:
    virtual ~CExtendedTooltip() = default;

    // Nothing while another owner holds the tooltip; else the owner's text
    // (copied when it differs).
    void SetText(const void* owner, const char* text);
    // Only the owner clears it.
    void Clear(const void* owner);
    virtual void Update();
    // The text at the cursor + (0, 20), in grey.
    virtual void Draw();

    bool IsShown() const { return m_state == kShown; }
    const char* Text() const { return m_owner ? m_text.c_str() : nullptr; }
    const void* Owner() const { return m_owner; }

private:
    static constexpr int32_t kHidden = 0;
    static constexpr int32_t kShown = 2;

    std::string m_text;
    int32_t m_counter = 0;
    const void* m_owner = nullptr;
    int32_t m_lastX = -999;
    int32_t m_lastY = -999;
    int32_t m_state = kHidden;
};

// The tooltip, made when first asked for.
CExtendedTooltip* ExtendedTooltip();
// Replaces the tooltip (taking ownership); null frees it. Tests.
void SetExtendedTooltip(CExtendedTooltip* tooltip);
