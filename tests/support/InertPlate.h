// A plate that takes no input and draws nothing; tests override what they
// watch.
#pragma once

#include "plates/Plate.h"

#include <cstdint>

class InertPlate : public CPlate {
public:
    int GetResizeDirection(int, int) override { return 0; }
    int HitTest(int, int) override { return 0; }
    int IsDragArea(int, int) override { return 0; }
    int MouseMove(int, int) override { return 0; }
    int MouseDown(int, int, int) override { return 0; }
    int MouseUp(int, int, int, int) override { return 0; }
    int KeyDown(int, int) override { return 0; }
    int Char(int, intptr_t) override { return 0; }
    int KeyUp(int, int) override { return 0; }
    void Resize(int*, int*) override {}
    void RestoreSize() override {}
    void Update(int) override {}
    void Draw(VorskedRenderer*, int, int, int*) override {}
};
