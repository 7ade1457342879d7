// The tooltips of the windows' buttons, texts of group 10000 that the
// layouts name (the HUD bar's come from kSampleHudTooltipText): the trade
// window's, the conversation's, the inventory's tabs, the automap's, the key
// bindings', the diary's, the status page's, the research plate's and the
// books'.
#pragma once

class TTextGroup;

enum : int {
    // Accept, close, trade, repair, identify, offer gold, ask for gold.
    kSampleTradeTooltipFirst = 9020,
    // Trade, the conversations' log, close, the log's way back.
    kSampleDialogTooltipFirst = 9030,
    // The five pages of categories 0 to 4.
    kSampleInventoryTabTooltipFirst = 9040,
    // Zoom in and out, add and delete a note, close, the diary's four pages,
    // the map itself and the clue book.
    kSampleAutomapTooltipFirst = 9050,
    // Assign a key, clear it, close the window.
    kSampleKeyTooltipFirst = 9070,
    // Close the diary, the quest filter, the jump to the marked quest.
    kSampleDiaryTooltipFirst = 9080,
    // Commit the points, close, one more, one less.
    kSampleStatusTooltipFirst = 9090,
    // The previous and next page, cancel the choice.
    kSampleResearchTooltipFirst = 9100,
    // A book's previous and next page, close it.
    kSampleBookTooltipFirst = 9110,
};

void AddSampleTooltipTexts(TTextGroup& group);
