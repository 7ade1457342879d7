// The diary's pages that are built: the quest log (page 1) and the journal
// of conversations (page 2). Each is a plate over its form of "diary.bmg"
// whose scrolled list is the page's `CDiaryList`.
#pragma once

#include "plates/ControlPlate.h"

#include <cstdint>
#include <memory>

class CDiaryList;
class CFont;
class CPreparedString;

// A page: its title, its list (GUI object 0 while the form is loaded) and
// its form.
class CDiaryPage : public CControlPlate {
public:
    ~CDiaryPage() override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth) override;

    CDiaryList* List() const { return m_list; }
    int ListWidth() const { return m_listWidth; }

protected:
    CDiaryPage(int titleText, void (*callback)(void*, int32_t, int32_t), const char* formBase);

    std::unique_ptr<CPreparedString> m_title;
    CDiaryList* m_list = nullptr;
    // Owned until the form takes it.
    std::unique_ptr<CDiaryList> m_ownList;
    int m_listWidth = 0;
};

class CQuestLogPage : public CDiaryPage {
public:
    CQuestLogPage();

    void Rebuild();
    void ToggleFilter();
    void JumpToMarker();
    int MarkerY() const { return m_markerY; }

private:
    void AddEntry(const struct TQuestEntry& entry, int x, int width, int32_t value, int& y);

    int m_markerY = 0;
};

class CJournalPage : public CDiaryPage {
public:
    CJournalPage();

    void Rebuild();
};

void OnQuestClick(void* page, int32_t value, int32_t);
void OnJournalClick(void* page, int32_t value, int32_t);

// The page plate's height for the screen width.
int DiaryPlateHeight();
// The GUI font, null without one.
CFont* DiaryFont(int n);
// A prepared copy of 8-bit text.
CPreparedString* PrepareDiaryText(const char* text, int font, int width);
