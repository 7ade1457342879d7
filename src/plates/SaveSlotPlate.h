// The save-slot screen, built from "savegame.bmg": the form "Load/Save
// Plate", which shows the slot list (GUI object 6) of the ten slots, each a
// row (the form "Slot GUI" with the slot's texts, date, time, number and
// thumbnail, GUI objects 0 to 5) with its load or save button and its
// delete button. While it exists the main loop runs its frame. Deleting and
// replacing ask first. Saving writes a placeholder header; loading reads the
// header again.
#pragma once

#include "gui/BMControl.h"
#include "gui/BMSurface.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMessagePlate;
class CSaveSlotPlate;
class VorskedSurface;
struct TSaveSlotRecord;

constexpr char kSaveSlotLayout[] = "savegame.bmg";
constexpr int kSlotModeLoad = 0;
constexpr int kSlotModeSave = 1;
// The GUI object of the screen's form that shows the slot list.
constexpr int kSaveSlotListObject = 6;
// The GUI objects of a row's form.
enum : int {
    kSlotFieldThumbnail,
    kSlotFieldText1,
    kSlotFieldText2,
    kSlotFieldDate,
    kSlotFieldTime,
    kSlotFieldNumber,
    kSlotFieldCount,
};
// The GUI callbacks of a row's buttons; each row's call back with its slot.
enum : int {
    kSlotCallbackDelete = 0,
    kSlotCallbackSave = 1,
    kSlotCallbackLoad = 2,
};
// The two placeholder texts a slot save writes.
constexpr char kSlotPlaceholderText1[] = "Keltaron";
constexpr char kSlotPlaceholderText2[] = "Saved game";

// One field of a slot's record as a drawing object of the row's form: the
// thumbnail (clipped to its area), a text, the long date, "hour:minute" or
// the sixth number, in GUI font 21 (none when the GUI has fewer than 22
// fonts). Bound to no record it draws nothing.
class CSaveSlotField : public CBMControl {
public:
    explicit CSaveSlotField(int field) : m_field(field) {}

    void Bind(const TSaveSlotRecord* record) { m_record = record; }
    int Field() const { return m_field; }
    // What the field shows of its record; empty without one.
    std::string Text() const;

    int Width() override;
    int Height() override;
    void Draw(VorskedRenderer*, int, int, int*, int, int) override {}
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int Refresh() override { return 0; }
    int HitTest(int, int) override { return 0; }

private:
    int m_field;
    const TSaveSlotRecord* m_record = nullptr;
};

// A slot's row: the form "Slot GUI" over the fields, the button "Slot Load
// Button" (load mode) or "Slot Save Button" (save mode) and "Slot Delete
// Button", all as large as the row. The load button shows only for a slot
// with a record, the save button always, the delete button only for a
// slot with a record. A slot outside 0 to 9 makes a row with no record (the
// list measures one).
class CSaveSlotControl : public CBMControl {
public:
    CSaveSlotControl(int slot, int mode);
    ~CSaveSlotControl() override;

    // Binds the fields to the slot's record (or to nothing) and takes the
    // form's size.
    void Layout();
    // Reads the slot's record again and resets the mouse state of the form
    // and the shown buttons.
    void Reread();

    int Slot() const { return m_slot; }
    const TSaveSlotRecord* Record() const { return m_record; }
    CBMControl* Form() const { return m_form.get(); }
    CBMControl* LoadSaveButton() const { return m_loadSave.get(); }
    CBMControl* DeleteButton() const { return m_delete.get(); }
    bool ShowsLoadSaveButton() const { return m_loadSave && (m_mode == kSlotModeSave || m_record); }
    bool ShowsDeleteButton() const { return m_delete && m_record; }
    const CSaveSlotField* Field(int field) const { return m_fields[field]; }

    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int x, int y) override;
    int MouseMove(int x, int y) override;
    int Width() override { return m_width; }
    int Height() override { return m_height; }
    void Draw(VorskedRenderer*, int, int, int*, int, int) override {}
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int ResetMouseState() override;
    int Refresh() override;
    int HitTest(int x, int y) override;

private:
    // The shown buttons, then the form: the first that takes the event.
    template <class Send>
    int Route(Send send);

    int m_slot;
    int m_mode;
    const TSaveSlotRecord* m_record = nullptr;
    std::unique_ptr<CBMControl> m_form;
    std::unique_ptr<CBMControl> m_loadSave;
    std::unique_ptr<CBMControl> m_delete;
    // Owned by the form's custom controls; null when the form has no place
    // for them (then owned here).
    CSaveSlotField* m_fields[kSlotFieldCount] = {};
    std::vector<std::unique_ptr<CSaveSlotField>> m_ownFields;
    int m_width = 0;
    int m_height = 0;
};

// The screen's list: the ten rows one under the other, as high as a row
// measured once with a template row; each row's buttons call the screen
// back with their slot. Shown through the form's scrolled view.
class CSaveSlotList : public CBMControl {
public:
    CSaveSlotList(CSaveSlotPlate* plate, int mode);
    // Forgets every slot's record.
    ~CSaveSlotList() override;

    int RowHeight() const { return m_rowHeight; }
    int RowCount() const { return int(m_rows.size()); }
    CSaveSlotControl* Row(int slot) const { return m_rows[size_t(slot)].get(); }
    // Every row reads its record again.
    void RereadRows();

    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int x, int y) override;
    int MouseMove(int x, int y) override;
    int Width() override { return m_rowWidth; }
    int Height() override { return m_rowHeight * RowCount(); }
    void Draw(VorskedRenderer*, int, int, int*, int, int) override {}
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int ResetMouseState() override;
    int Refresh() override;
    int HitTest(int x, int y) override;

private:
    // The row under y, -1 for none.
    int RowAt(int y) const;

    std::vector<std::unique_ptr<CSaveSlotControl>> m_rows;
    int m_rowWidth = 0;
    int m_rowHeight = 0;
};

class CSaveSlotPlate {
public:
    explicit CSaveSlotPlate(int mode = kSlotModeSave);
    virtual ~CSaveSlotPlate();
    CSaveSlotPlate(const CSaveSlotPlate&) = delete;
    CSaveSlotPlate& operator=(const CSaveSlotPlate&) = delete;

    // The form into the screen's own buffer, the question over it, then the
    // buffer centred onto the target.
    virtual void Draw(VorskedSurface* target);
    // Button 0 left, 1 right; screen coordinates. To the question while one
    // is open, else to the form, which shows the list.
    virtual void MouseDown(int button, int x, int y);
    virtual void MouseUp(int button, int x, int y);
    virtual void MouseMove(int x, int y);
    // Once per frame, after the mouse was passed on: a closed question goes
    // and the form's timed update runs.
    virtual void ResetInput();

    // The row buttons' callbacks, by slot.
    void AskDelete(int slot);
    void AskSave(int slot);
    void LoadSlot(int slot);
    // Writes the placeholder record into the slot.
    void WriteSlot(int slot);
    CMessagePlate* Question() const { return m_question.get(); }
    int PendingSlot() const { return m_pending; }
    int Mode() const { return m_mode; }
    CBMControl* Form() const { return m_form.get(); }
    CSaveSlotList* List() const { return m_list; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int OriginX() const { return m_originX; }
    int OriginY() const { return m_originY; }

private:
    void Ask(const char* text, void (*yes)(void*, int32_t, intptr_t));

    int m_mode;
    std::unique_ptr<CBMControl> m_form;
    CSaveSlotList* m_list = nullptr;
    // The list when the form has no place for it.
    std::unique_ptr<CSaveSlotList> m_ownList;
    int m_width = 0;
    int m_height = 0;
    std::vector<uint16_t> m_pixels;
    CBMSurface m_surface;
    std::unique_ptr<CMessagePlate> m_question;
    int m_pending = -1;
    int m_originX = 0;
    int m_originY = 0;
};

// Set while the screen exists.
extern CSaveSlotPlate* g_SaveSlotPlate;

// The long date of a slot's day, month (0 to 11) and year, with its weekday.
std::string SaveSlotLongDate(const int32_t* date);
