/*
 * Registers the windows' button tooltips as numbered entries of one text group. Each table holds
 * one window's texts, and a text's number is its table's first number plus its index, so the order
 * of a table has to stay in step with the enum in the header.
 */
#include "tools/datawriters/SampleTooltips.h"

#include "core/Translator.h"

namespace {

const char* const kTradeTooltips[] = {
    "Accept the trade", "Close", "Trade", "Repair", "Identify", "Offer your gold to even the trade",
    "Ask for the merchant's gold to even the trade",
};
const char* const kDialogTooltips[] = {"Trade", "The conversations held", "Take leave", "Back to the conversation"};
const char* const kInventoryTabTooltips[] = {"Weapons", "Armour", "Jewellery", "Potions", "Other things"};
// Eleven texts from 9050 take the numbers up to 9060; the next block starts at 9070, so at most
// nine more fit here.
const char* const kAutomapTooltips[] = {
    "Zoom in", "Zoom out", "Add a note", "Delete a note", "Close the map", "Quests",
    "Journal", "Creatures", "Statistics", "The map", "Clue book",
};

const char* const kKeyTooltips[] = {"Assign a new key", "Clear the key", "Close the key bindings"};
const char* const kDiaryTooltips[] = {"Close the diary", "Show or hide the finished quests", "Go to the marked quest"};
const char* const kStatusTooltips[] = {"Spend the points", "Close", "One point more", "One point less"};
const char* const kResearchTooltips[] = {"Previous page", "Next page", "Cancel the choice"};
const char* const kBookTooltips[] = {"Previous page", "Next page", "Close the book"};

// N is deduced from the table, so a text added to it needs no count changed. In the trade table,
// index 3 gives "Repair" the number 9020 + 3 = 9023.
template <size_t N>
void Add(TTextGroup& group, int first, const char* const (&texts)[N])
{
    for (size_t i = 0; i < N; ++i)
        group.AddEntry(first + int(i), texts[i], nullptr);
}

} // namespace

void AddSampleTooltipTexts(TTextGroup& group)
{
    Add(group, kSampleTradeTooltipFirst, kTradeTooltips);
    Add(group, kSampleDialogTooltipFirst, kDialogTooltips);
    Add(group, kSampleInventoryTabTooltipFirst, kInventoryTabTooltips);
    Add(group, kSampleAutomapTooltipFirst, kAutomapTooltips);
    Add(group, kSampleKeyTooltipFirst, kKeyTooltips);
    Add(group, kSampleDiaryTooltipFirst, kDiaryTooltips);
    Add(group, kSampleStatusTooltipFirst, kStatusTooltips);
    Add(group, kSampleResearchTooltipFirst, kResearchTooltips);
    Add(group, kSampleBookTooltipFirst, kBookTooltips);
}
