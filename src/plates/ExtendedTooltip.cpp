#include "plates/ExtendedTooltip.h"

#include <memory>

namespace {

std::unique_ptr<CExtendedTooltip>& Tooltip()
{
    static std::unique_ptr<CExtendedTooltip> tooltip;
    return tooltip;
}

} // namespace

CExtendedTooltip* ExtendedTooltip()
{
    if (!Tooltip())
        Tooltip() = std::make_unique<CExtendedTooltip>();
    return Tooltip().get();
}

void SetExtendedTooltip(CExtendedTooltip* tooltip)
{
    Tooltip().reset(tooltip);
}
