// The tooltips of the windows' buttons, texts of group 10000 that the
// layouts name (the HUD bar's come from kSampleHudTooltipText): the trade
// window's, the conversation's, the inventory's tabs and the automap's.
#pragma once

class TTextGroup;

enum : int {
    // Accept, close, trade, repair, identify, offer gold, ask for gold.
    kSampleTradeTooltipFirst = 9020,
    // Trade, the conversations' log, close.
    kSampleDialogTooltipFirst = 9030,
    // The five pages of categories 0 to 4.
    kSampleInventoryTabTooltipFirst = 9040,
    // Zoom in and out, add and delete a note, close, the diary's four pages,
    // the map itself and the clue book.
    kSampleAutomapTooltipFirst = 9050,
};

void AddSampleTooltipTexts(TTextGroup& group);
