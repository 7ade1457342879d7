// The diary: the full-screen book of the quest log, the journal, the
// monster log and the statistics. One object,
// made at start-up; the menu frame draws and updates it while it is open,
// and the window procedure offers it every key and the wheel first.
#pragma once

#include <cstdint>
#include <memory>

class CDiary;
class CFormPlate;
class CPlate;
class VorskedSurface;

// The tabs and buttons of "diary.bmg" for the screen width, set up for
// the page shown.
class CDiaryMainPlate {
public:
    CDiaryMainPlate(CDiary* diary, int page);
    ~CDiaryMainPlate();
    CDiaryMainPlate(const CDiaryMainPlate&) = delete;
    CDiaryMainPlate& operator=(const CDiaryMainPlate&) = delete;

    CFormPlate* Plate() const { return m_plate.get(); }
    CDiary* Diary() const { return m_diary; }
    // Sets the filter button's looks from the quest log's filter.
    void ShowFilter();

private:
    CDiary* m_diary;
    std::unique_ptr<CFormPlate> m_plate;
};

// The buttons' callback: ids 1 to 6 are actions 1 to 6, id 8 action 7
// (the quest filter), id 9 action 8 (jump to the marked quest).
void OnDiaryButton(void* mainPlate, int32_t, intptr_t id);

class CDiary {
public:
    // Reads the quest and monster-log texts.
    CDiary();
    ~CDiary();
    CDiary(const CDiary&) = delete;
    CDiary& operator=(const CDiary&) = delete;

    bool IsOpen() const { return m_open; }
    // Page 0 reopens the last page; the first opening shows the automap.
    void Open(int page);
    void ShowPage(int page);
    void SetAction(int action);
    void Close();

    // Each 0 while closed; 1 while open (the diary takes every event).
    int MouseDown(int button, int x, int y);
    int MouseUp(int button, int x, int y);
    int MouseMove(int x, int y);
    int MouseWheel(int direction);
    int KeyDown(int virtualKey, int modifiers);
    int Char(int character, intptr_t keyData);
    int KeyUp(int virtualKey, int modifiers);
    void Draw(VorskedSurface* surface);
    void Update(int arg);

    int Page() const { return m_page; }
    int PendingAction() const { return m_pendingAction; }
    CDiaryMainPlate* MainPlate() const { return m_mainPlate.get(); }
    CPlate* PagePlate() const { return m_pagePlate.get(); }
    // The bug-report window the B key opened, or null.
    CPlate* HostedPlate() const { return m_hosted.get(); }

private:
    void ClosePlates();
    // The plates' input in order, main plate first; true when one took it.
    template <class Each>
    bool Offer(Each&& each);
    // The hosted plate's top-left corner: centred on the screen.
    int HostedX() const;
    int HostedY() const;

    int32_t m_page = 0;
    bool m_open = false;
    bool m_justOpened = false;
    int32_t m_background = -1;
    std::unique_ptr<CDiaryMainPlate> m_mainPlate;
    std::unique_ptr<CPlate> m_pagePlate;
    std::unique_ptr<CPlate> m_hosted;
    int32_t m_pendingAction = 0;
};

// Made by the loading order; null before.
extern CDiary* g_Diary;
// The diary exists and is open.
bool DiaryOpen();
// The HUD's diary button: the diary at its last page, when it exists and is
// not open.
void OpenDiary();
