// The meteor shower: a visual without a picture of its own that, when it
// starts, launches 23 meteors of three sizes falling straight down around
// its source; they draw, hit and end by themselves.
#pragma once

#include "spellfx/MagicVisual.h"

#include <cstdint>

class CMeteorShower : public CMagicVisual {
public:
    void Start(int32_t argument) override;
    void Execute() override {}
    void Draw() override {}
    const char* GetClassName() const override { return "CMeteorShower"; }
};

struct TMeteorShowerRow {
    const char* type;
    int32_t count;
    int32_t damage;
};
// In launch order.
constexpr TMeteorShowerRow kMeteorShowerRows[] = {
    {"Large Meteor", 3, 10},
    {"Medium Meteor", 6, 5},
    {"Small Meteor", 14, 2},
};
// How far above the source the meteors start, over the screen height.
constexpr int32_t kMeteorShowerRise = 150;
