// The picture buttons of people shown by the conversation and trade plates.
#include "core/Translator.h"
#include "gui/AgentIconTable.h"
#include "gui/BMAnimationControl.h"

namespace {

constexpr int kAgentIconList = 3;

// A null icon still gives a button: it shows image 0 of the list and has no tooltip. The
// highlight, pressed and disabled looks stay empty, so the button keeps its normal picture in each
// state.
CBMAnimationControl* MakeIconButton(const TAgentIcon* icon, bool mirrored, bool unnamed, int32_t group,
                                    int32_t index, bool isHero)
{
    const int image = icon ? int(icon->image) : 0;
    auto* button = new CBMAnimationControl(kLookImage, image, kAgentIconList, kLookNone, -1, 0, kLookNone, -1, 0,
                                           kLookNone, -1, 0);
    if (mirrored)
        button->SetDrawFlags(kButtonMirrored);
    if (!icon || unnamed)
        return button;
    const char* tooltip = nullptr;
    if (isHero) {
        tooltip = g_HeroName;
    } else {
        // The translated text comes first, and the icon's own name serves when the entry or its
        // text is missing. A portrait-only icon has an empty name, so without a translation it
        // gets no tooltip.
        const TTextEntry* entry = g_Translator.FindEntry(group, index);
        tooltip = entry && entry->text ? entry->text : icon->name.c_str();
    }
    if (tooltip && *tooltip)
        button->SetTooltipText(tooltip);
    return button;
}

} // namespace

bool IsUnnamedAgent(int index)
{
    return index == 120 || index == 405 || index == 406 || index == 440 || index == 653;
}

bool IsUnnamedAgentClass(int index)
{
    return index == 343 || index == 344;
}

CBMAnimationControl* CreateAgentIconButton(int agentIndex, bool mirrored)
{
    // Backs the icon when it comes from the portrait hook, so it has to live until MakeIconButton
    // returns.
    TAgentIcon own;
    const TAgentIcon* icon = FindAgentIcon(agentIndex, own);
    return MakeIconButton(icon, mirrored, IsUnnamedAgent(agentIndex), kTextGroupNpcs, agentIndex, agentIndex == 0);
}

CBMAnimationControl* CreateAgentClassIconButton(int classIndex, bool mirrored)
{
    // Classes have no portrait to fall back on: one without an entry gets the image 0 button.
    const TAgentIcon* icon = g_AgentIconTable && classIndex >= 0 ? g_AgentIconTable->Class(classIndex) : nullptr;
    return MakeIconButton(icon, mirrored, IsUnnamedAgentClass(classIndex), kTextGroupNpcClasses, classIndex, false);
}
