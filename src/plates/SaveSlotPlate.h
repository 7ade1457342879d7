// The save-slot screen: a full-screen page of its own frame while it exists,
// listing the ten save slots with their texts, date, time, number and
// thumbnail, with load (or save) and delete buttons per row. Deleting and
// replacing ask first. Saving writes a placeholder header; loading reads
// the header again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMessagePlate;
class VorskedSurface;

constexpr int kSlotModeLoad = 0;
constexpr int kSlotModeSave = 1;
// The two placeholder texts a slot save writes.
constexpr char kSlotPlaceholderText1[] = "Keltaron";
constexpr char kSlotPlaceholderText2[] = "Saved game";

class CSaveSlotPlate {
public:
    // The page and its rows, in page coordinates.
    static constexpr int kWidth = 520;
    static constexpr int kHeight = 440;
    static constexpr int kListY = 34;
    static constexpr int kRowHeight = 56;
    static constexpr int kShownRows = 7;
    static constexpr int kThumbnailX = 34;
    static constexpr int kTextX = 96;
    static constexpr int kButtonX = 400;
    static constexpr int kButtonWidth = 100;
    static constexpr int kButtonHeight = 20;
    static constexpr int kFirstButtonY = 4;
    static constexpr int kDeleteButtonY = 28;
    static constexpr int kUpX = 400;
    static constexpr int kDownX = 460;
    static constexpr int kArrowY = 6;
    static constexpr int kArrowWidth = 50;
    static constexpr int kArrowHeight = 20;

    explicit CSaveSlotPlate(int mode = kSlotModeSave);
    virtual ~CSaveSlotPlate();
    CSaveSlotPlate(const CSaveSlotPlate&) = delete;
    CSaveSlotPlate& operator=(const CSaveSlotPlate&) = delete;

    virtual void Draw(VorskedSurface* target);
    // Button 0 left, 1 right; screen coordinates.
    virtual void MouseDown(int button, int x, int y);
    virtual void MouseUp(int button, int x, int y);
    virtual void MouseMove(int x, int y);
    // Once per frame, after the mouse was passed on: a closed question goes.
    virtual void ResetInput();

    // The row buttons' callbacks, by slot.
    void AskDelete(int slot);
    void AskSave(int slot);
    void LoadSlot(int slot);
    // Writes the placeholder record into the slot.
    void WriteSlot(int slot);
    CMessagePlate* Question() const { return m_question.get(); }
    int PendingSlot() const { return m_pending; }
    int FirstRow() const { return m_first; }
    int OriginX() const { return m_originX; }
    int OriginY() const { return m_originY; }

private:
    void Ask(const char* text, void (*yes)(void*, int32_t, intptr_t));
    void Press(int x, int y);
    void DrawRows(int width, int height);

    int m_mode;
    std::vector<uint16_t> m_pixels;
    std::unique_ptr<CMessagePlate> m_question;
    int m_pending = -1;
    int m_first = 0;
    int m_originX = 0;
    int m_originY = 0;
};

// Set while the screen exists.
extern CSaveSlotPlate* g_SaveSlotPlate;

// The long date of a slot's day, month (0 to 11) and year, with its weekday.
std::string SaveSlotLongDate(const int32_t* date);
