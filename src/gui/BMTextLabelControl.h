// A clickable line of text with a font for each look (normal, pressed,
// hovered, disabled), click and hover sounds and an optional centring
// point; the main menu builds its entries from it.
#pragma once

#include "graphics/PreparedString.h"
#include "graphics/TextString.h"
#include "gui/BMControl.h"

#include <cstdint>
#include <memory>

class CFont;
struct KelSoundInstance;

class CBMTextLabelControl : public CBMControl {
public:
    enum Look : int32_t { kNormal = 0, kPressed = 1, kHovered = 2, kDisabled = 3, kLooks = 4 };

    // A null normal font stands for GUI font 21; the centre point is unset.
    CBMTextLabelControl(const char* text, CFont* normal, CFont* pressed, CFont* hovered, CFont* disabled);
    // Empty text in GUI font 21, centred on (0, 0).
    CBMTextLabelControl();
    ~CBMTextLabelControl() override;

    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int x, int y) override;
    int MouseMove(int x, int y) override;
    int KeyChar(int character, int second) override;
    int KeyBindingInput(int virtualKey, int modifiers) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last) override;
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int Refresh() override;
    int HitTest(int x, int y) override;
    virtual void SetEnabled(int enabled);

    void SetText(const char* text);
    void SetFonts(CFont* normal, CFont* pressed, CFont* hovered, CFont* disabled);
    void SetValues(int centreX, int centreY);
    void SetClickSound(int k0, int k1, int k2, int variant);
    void SetHoverSound(int k0, int k1, int k2, int variant);

    int State() const { return m_state; }
    int Enabled() const { return m_enabled; }
    // The look drawn now (kLooks when none can be).
    int ChosenLook() const;

private:
    void DropPrepared();
    // The prepared string of the look chosen now, made on first use.
    CPreparedString* Current();
    int ShiftX() const;
    int ShiftY() const;

    int32_t m_centreX = -1;
    int32_t m_centreY = -1;
    CTextString m_text;
    std::unique_ptr<CPreparedString> m_prepared[kLooks];
    CFont* m_fonts[kLooks] = {};
    int32_t m_enabled = 1;
    int32_t m_state = kNormal;
    int32_t m_clickSound[4] = {-1, -1, -1, -1};
    KelSoundInstance* m_clickInstance = nullptr;
    int32_t m_hoverSound[4] = {-1, -1, -1, -1};
    KelSoundInstance* m_hoverInstance = nullptr;
};
