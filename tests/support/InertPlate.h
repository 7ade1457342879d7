// A plate that takes no input and draws nothing; tests override what they
// watch.
#pragma once

#include "plates/Plate.h"

#include <cstdint>

class InertPlate : public CInputlessPlate {
public:
    void Update(int) override {}
    void Draw(VorskedRenderer*, int, int, int*) override {}
};
