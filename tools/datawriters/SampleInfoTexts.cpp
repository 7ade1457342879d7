#include "tools/datawriters/SampleInfoTexts.h"

#include "core/Translator.h"

#include <cstdint>
#include <utility>

void AddSampleInfoTexts(TTextGroup& group)
{
    // %c takes the colour of the line, %d the values.
    static const std::pair<int32_t, const char*> kInfoTexts[] = {
        {170, "%cLevel %d\n"},
        {171, "%cFire resistance %d\n"},
        {172, "%cLightning resistance %d\n"},
        {173, "%cPoison resistance %d\n"},
        {174, "%cSpirit resistance %d\n"},
        {175, "%cOffense %d, defense %d\n"},
        {176, "%cDamage %d to %d\n"},
        {177, "%cArmor %d\n"},
        {178, "%cKeeps to its group\n"},
        {179, "%cChance to hit %d\n"},
        {180, "%cHit points %d\n"},
        {181, "%cSight %d, sees you\n"},
        {182, "%cSight %d\n"},
        // What a description adds under an object's name: a container's
        // contents, the weight, a lock.
        {50, "\n\r%cEmpty"},
        {51, "\n\r%c%d items"},
        {52, "\n\r%c%d item"},
        {54, "\n\r%cWeight %d"},
        {55, "\n\r%cWeight %d"},
        {56, "\n\r%cLocked"},
        {441, "Hateful"},
        {442, "Hostile"},
        {443, "Unfriendly"},
        {444, "Wary"},
        {445, "Indifferent"},
        {446, "Friendly"},
        {447, "Warm"},
        {448, "Loyal"},
        {449, "Devoted"},
    };
    for (const auto& [id, text] : kInfoTexts)
        group.AddEntry(id, text, nullptr);
}
