// The extended tooltip: updated per tick and per idle pulse, drawn per frame.
// One object, made on first use.
#pragma once

class CExtendedTooltip {
public:
    virtual ~CExtendedTooltip() = default;

    virtual void Update() {}
    virtual void Draw() {}
};

// The tooltip, made when first asked for.
CExtendedTooltip* ExtendedTooltip();
// Replaces the tooltip (taking ownership); null frees it. Tests.
void SetExtendedTooltip(CExtendedTooltip* tooltip);
