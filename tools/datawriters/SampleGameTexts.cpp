#include "tools/datawriters/SampleGameTexts.h"

#include "core/Translator.h"

#include <cstdint>
#include <utility>

namespace {

// The lines of an item's description: each begins a line of its own and
// takes the line's colour (%c) first, then its values.
const std::pair<int32_t, const char*> kItemTexts[] = {
    {43, "\n\r%cBetter in the hand of one skilled with "},
    {44, "\n\r%cPoisoned: %d damage every %d ticks"},
    {45, "\n\r%cPoison for %d more hits"},
    {46, "\n\r%cNeeds dexterity %d"},
    {47, "\n\r%cNeeds strength %d"},
    {48, "\n\r%cNeeds intelligence %d"},
    {49, "\n\r%cNeeds stamina %d"},
    {397, "Identified"},
    // Not identified yet: the name, then the two colours and the level needed.
    {398, "%s\n\r%cNot identified\n\r%cIdentify skill step %d needed"},
    {399, "%s\n\r%cNot identified\n\r%cIdentify skill step %d needed"},
    {400, "\n\r%cBroken %d/%d"},
    {401, "\n\r%cDurability %d/%d"},
    {402, "\n\r%cWeight %d"},
    {403, "\n\r%cCharm slots %d"},
    {404, "\n\r%cArmour %d"},
    {405, "\n\r%cDamage %d to %d"},
    {406, "\n\r%cStrength +%d"},
    {407, "\n\r%cStrength %d"},
    {408, "\n\r%cDexterity +%d"},
    {409, "\n\r%cDexterity %d"},
    {410, "\n\r%cIntelligence +%d"},
    {411, "\n\r%cIntelligence %d"},
    {412, "\n\r%cStamina +%d"},
    {413, "\n\r%cStamina %d"},
    {414, "\n\r%cArmour +%d over its kind"},
    {415, "\n\r%cArmour %d under its kind"},
    {416, "\n\r%cDamage +%d over its kind"},
    {417, "\n\r%cDamage %d under its kind"},
    {418, "\n\r%cOffense +%d"},
    {419, "\n\r%cOffense %d"},
    {420, "\n\r%cDefense +%d"},
    {421, "\n\r%cDefense %d"},
    {422, "\n\r%cHit points +%d"},
    {423, "\n\r%cHit points %d"},
    {424, "\n\r%cMana +%d"},
    {425, "\n\r%cMana %d"},
    {426, "\n\r%cFire resistance +%d"},
    {427, "\n\r%cFire resistance %d"},
    {428, "\n\r%cLightning resistance +%d"},
    {429, "\n\r%cLightning resistance %d"},
    {430, "\n\r%cPoison resistance +%d"},
    {431, "\n\r%cPoison resistance %d"},
    {432, "\n\r%cSpirit resistance +%d"},
    {433, "\n\r%cSpirit resistance %d"},
    {434, "\n\r%cSight +%d"},
    {435, "\n\r%cSight %d"},
    {436, "\n\r%cHearing +%d"},
    {437, "\n\r%cHearing %d"},
    {438, "\n\r%cSpeed %d"},
    {439, "\n\r%cChance to hit +%d"},
    {440, "\n\r%cRecovery %d ticks"},
    {748, "\n\r%cHit chance of its slot %d%%"},
    // The weapons a weapon charm favours, after text 43.
    {636, "swords"}, {637, "maces"}, {638, "axes"}, {639, "hammers"}, {640, "spears"},
    {641, "bows"}, {642, "crossbows"}, {643, "shields"}, {644, "daggers"}, {645, "staves"},
    // The names of the damage kinds of charms.
    {664, "Backstab"}, {665, "Poison damage"}, {666, "Lightning damage"}, {667, "Fire damage"},
    {668, "Spiritual damage"}, {669, "Stun"}, {670, "Frost"}, {671, "Life drain"},
    {672, "Mana drain"}, {673, "Deathblow"}, {674, "Speed"},
};

// A skill's description on the research window and the skill bar: the
// title, the text and the steps; the lines after them each end their line.
const std::pair<int32_t, const char*> kSkillTexts[] = {
    {183, "\r%c%s\n\n\r%c%s\n\r%cStep %d: %s\nStep %d: %s"},
    {184, "\r%c%s\n\n\r%cStep %d, the last\n%s\n\r%c%s"},
    {185, "\r%cMana to cast %d\n"},
    {186, "\r%cMana to cast %d\n"},
    {187, "\r%cOpen to learning\n"},
    {188, "\r%cNot open to learning yet\n"},
    {189, "\r%cNeeds hero level %d\n"},
    {190, "\r%cHero level %d reached\n"},
    // The required skill's picture and frames are passed over.
    {192, "\r%cNeeds %s%s\r%c%s at level %d\n"},
    // The skill bar's armed-skill and tool buttons.
    {194, "The armed skill: a right click uses it"},
    {195, "Set the tool kit down and use it"},
    {196, "Use the tool kit"},
    {197, "Set the tool kit down"},
    {682, "Show every skill"},
    {683, "Show the skills to learn"},
};

// The trade window's questions and warnings.
const std::pair<int32_t, const char*> kTradeTexts[] = {
    {646, "You have not enough gold."},
    {647, "You give more than you get. Trade anyway?"},
    {676, "Repair it for %d gold?"},
    {677, "There is nothing to repair."},
    {678, "Identify it for %d gold?"},
    {679, "There is nothing to identify."},
};

// The status page's line tooltips: the two font numbers come first.
const std::pair<int32_t, const char*> kStatusTexts[] = {
    {722, "Dexterity adds %3$d to offense and %4$d to defense."},
    {723, "Intelligence gives %3$d mana."},
    {724, "Stamina gives %3$d hit points and lasts %4$d ticks of running."},
    {726, "Mana pays for spells."},
    {728, "The experience the next level needs."},
    {729, "Offense %3$d at level %4$d."},
    {730, "Defense %3$d at level %4$d."},
    {731, "Damage %3$d at level %4$d."},
    {737, "\n\r%cIncreased damage adds %d to %d"},
    {738, "Armour from %3$d to %4$d."},
    {739, "Beyond a load of %3$d you slow down."},
    {740, "The gold you carry."},
    {741, "Resistance to lightning."},
    {742, "Resistance to fire."},
    {743, "Resistance to poison."},
    {744, "Resistance to spirit."},
    {745, "How the people see you: %3$s"},
    {746, "Points to spend on the attributes above."},
    {747, "Your class and level."},
};

// The conversation log's header before a character's name, what the
// pointer and the hero say, and what floats over the figures.
const std::pair<int32_t, const char*> kOtherTexts[] = {
    {655, "Talking with"},
    {87, "No magic here"},
    {88, "No magic here"},
    {89, "No magic here"},
    {90, "No magic here"},
    {107, "Not here"},
    {119, "Out of reach"},
    {120, "Choose a place"},
    {121, "Choose a place"},
    {452, "No magic here"},
    {453, "I lack what this needs"},
    {454, "I have not learnt that"},
    // What floats over the figures when the configuration explains: a hit's
    // loss, a learnt skill, the thief's and the lore master's work.
    {61, "-%d"},
    {62, "-%d"},
    {193, "Learnt %s"},
    {456, "No salve left"},
    {457, "Salve applied"},
    {460, "Spider mine laid"},
    {461, "Trail bombs laid"},
    {462, "Scorpion called"},
    {463, "No weapon to poison"},
    {464, "No poison left"},
    {465, "Weapon poisoned"},
    {466, "Weapon poisoned"},
    {467, "Nothing to lay"},
    // Why the class special is refused.
    {71, "Too tired to swap places"},
    {72, "I cannot reach it"},
    {73, "I need a weapon in hand"},
    {74, "Not with a bow"},
    {75, "Too tired for a sweeping blow"},
    {76, "Not with this weapon"},
};

} // namespace

void AddSampleGameTexts(TTextGroup& group)
{
    for (const auto& [id, text] : kItemTexts)
        group.AddEntry(id, text, nullptr);
    for (const auto& [id, text] : kSkillTexts)
        group.AddEntry(id, text, nullptr);
    for (const auto& [id, text] : kTradeTexts)
        group.AddEntry(id, text, nullptr);
    for (const auto& [id, text] : kStatusTexts)
        group.AddEntry(id, text, nullptr);
    for (const auto& [id, text] : kOtherTexts)
        group.AddEntry(id, text, nullptr);
}
