#include "spellfx/SimpleIceMagic.h"

CSimpleIceMagic::~CSimpleIceMagic() = default;

// The ice picture on the target's sprite belongs to the world effects'
// image effects; the visual only keeps the phases.
int32_t CSimpleIceMagic::Tick()
{
    return CMagicVisual::Tick();
}
