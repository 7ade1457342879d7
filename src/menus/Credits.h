// The credits screen: draws its page and moves on one step per frame.
// Nothing creates it in play.
#pragma once

class VorskedSurface;

class CCredits {
public:
    virtual ~CCredits() = default;

    virtual void Draw(VorskedSurface*) {}
    virtual void Advance() {}
};

extern CCredits* g_Credits;
