// The quick-item pages of the root interface form: the current party
// member's usable items as counted icons, page 2 the class 0-5 items
// (potions), page 3 the items with a link value (weapons), page 4 the class
// 11-15 items, page 5 the class 17 items, entry 6 four fixed buttons.
#pragma once

#include <cstdint>

struct ObjectSemantics;

constexpr int32_t kQuickItemKeyBase = 110;
constexpr int32_t kQuickLinkKeyBase = 500000;
constexpr int kQuickItemPitch = 49;
constexpr int kQuickItemBottom = 128;
constexpr int kQuickItemRow = 5;

// Where the n-th icon of a page sits: rows of five from the screen's right
// edge, 49 pixels apart, growing upward.
void QuickItemPosition(int n, int* x, int* y);

// Each rebuilds one page; -1 without a current party member or quick bar.
int RefreshQuickItemPage2();
int RefreshQuickItemPage3();
int RefreshQuickItemPage4();
int RefreshQuickItemPage5();
// Page 2 to 5 by number; other numbers do nothing.
int RefreshQuickItemPage(int page);
// Pages 3, 4, 5 and 2.
void RefreshQuickItemPages();
// Rebuilds the page the item belongs to.
void RefreshQuickItemPageForItem(int32_t objectType, const ObjectSemantics& semantics);
void CreateQuickItemButtons();
// Page 3, the fixed buttons, then entries 0 to 6 hidden.
void ResetQuickItemPages();
