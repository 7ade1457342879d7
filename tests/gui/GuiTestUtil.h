// A control for the GUI tests: every pure operation defined, draws and
// refreshes counted.
#pragma once

#include "gui/BMControl.h"
#include "gui/BMSurface.h"

// Lets a test see how a container drives its children: the arguments of the last draw stay in
// public fields, and Refresh returns whatever the test put into refreshResult.
class TestControl : public CBMControl {
public:
    void Draw(VorskedRenderer*, int x, int y, int* depth, int state, int last) override
    {
        ++draws;
        drawnX = x;
        drawnY = y;
        drawnState = state;
        drawnLast = last;
        // One draw uses up one depth step, so a sibling drawn next gets a lower value and lies in
        // front. A null depth is accepted.
        if (depth)
            --*depth;
    }
    void DrawToSurface(CBMSurface* surface, int x, int y, int) override
    {
        ++surfaceDraws;
        drawnSurface = surface;
        drawnX = x;
        drawnY = y;
    }
    int Refresh() override { return ++refreshes, refreshResult; }
    int HitTest(int, int) override { return 1; }
    bool Hovered() const { return IsHovered(); }

    int draws = 0;
    int surfaceDraws = 0;
    int refreshes = 0;
    int refreshResult = 0;
    int drawnX = 0;
    int drawnY = 0;
    int drawnState = -1;
    int drawnLast = -1;
    CBMSurface* drawnSurface = nullptr;
};
