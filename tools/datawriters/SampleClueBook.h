// The sample tree's clue book: its layout "bmg\cluebook.bmg" (a tab of the
// four real pages under a row of tab buttons, a close button, the paging forms
// and the note viewer's and editor's forms), the quests and clues of
// "questlst.tx2", the spells of "spellnfo.dat" and the text page's
// "chattest.txt".
#pragma once

#include <string>

// The tab buttons' names, in page order: the book's real pages (its two
// test lists, GUI objects 2 and 4, are left out).
constexpr const char* kSampleClueBookTabs[4] = {"tab_quests", "tab_text", "tab_spells", "tab_notes"};
// The GUI objects of the pages under the tabs.
constexpr int kSampleClueBookPages[4] = {0, 1, 3, 5};
// Where the tab buttons and the pages stand in the 640 x 480 book.
constexpr int kSampleClueTabX = 40;
constexpr int kSampleClueTabY = 8;
constexpr int kSampleClueTabPitch = 64;
constexpr int kSampleCluePageX = 40;
constexpr int kSampleCluePageY = 60;
// The close button's top left.
constexpr int kSampleClueCloseX = 570;
constexpr int kSampleClueCloseY = 8;
// The note viewer's buttons (previous, next, new, delete, edit) inside the
// page, and the editor's cancel, save and delete buttons inside the popup.
constexpr int kSampleNoteButtonY = 330;
constexpr int kSampleNoteButtonPitch = 70;
constexpr int kSampleEditorButtonY = 250;
// The paging forms' previous and next buttons inside a page.
constexpr int kSamplePagingY = 330;
constexpr int kSamplePagingNextX = 500;

std::string SampleClueBookLayout();
std::string SampleQuestList();
std::string SampleSpellInfo();
std::string SampleClueBookText();

bool WriteSampleClueBook(const std::string& root);
