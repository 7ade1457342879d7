/*
 * Shows the save slots as rows of a list inside a centred window, and lets the player delete, save
 * or load one. The buttons of a row call the plate with the slot number; replacing or deleting a
 * game first puts up a yes/no question, which takes the mouse input until it is answered. Rows
 * keep plain pointers to records held by SaveSlots(), so the rows must be reread after every
 * change to a slot. Drawing goes through the plate's own 16-bit buffer, which is then copied to
 * the target surface.
 */
#include "plates/SaveSlotPlate.h"

#include "graphics/Font.h"
#include "graphics/ScreenFonts.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteBlit.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMFormControl.h"
#include "gui/BMGui.h"
#include "gui/BmgLayout.h"
#include "plates/MessagePlate.h"
#include "plates/SaveSlots.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

CSaveSlotPlate* g_SaveSlotPlate = nullptr;

namespace {

constexpr int kSlotQuestionWidth = 240;
constexpr int kSlotMessageFont = 21;
// A text field's width; its height is the font's line.
constexpr int kSlotTextWidth = 240;
// The list carries this name so that the plate can tell whether the loaded form contains it.
constexpr char kSlotListName[] = "save_slot_list";

// Null when the GUI has fewer than 22 fonts. The text fields then draw nothing and have height 0.
CFont* SlotTextFont()
{
    if (g_BMGui && g_BMGui->FontRecordCount() >= kSlotMessageFont + 1)
        return g_BMGui->GetFont(kSlotMessageFont);
    return nullptr;
}

// Unlike a row's text, a question must be readable, so it falls back to the default screen font.
CFont* SlotQuestionFont()
{
    CFont* font = SlotTextFont();
    return font ? font : ScreenFont(kDefaultScreenFont);
}

// Runs on yes. The slot is the one AskDelete noted, and the rows are reread because the deleted
// slot's record is gone.
void SlotAnswerDelete(void* plate, int32_t, intptr_t)
{
    auto* self = static_cast<CSaveSlotPlate*>(plate);
    SaveSlots()->Delete(self->PendingSlot());
    if (self->List())
        self->List()->RereadRows();
}

// WriteSlot rereads the rows itself, so nothing more is needed here.
void SlotAnswerSave(void* plate, int32_t, intptr_t)
{
    auto* self = static_cast<CSaveSlotPlate*>(plate);
    self->WriteSlot(self->PendingSlot());
}

// The slot arrives as the last callback argument, which the list registered separately for each
// row.
void SlotCallDelete(void* plate, int32_t, intptr_t slot)
{
    static_cast<CSaveSlotPlate*>(plate)->AskDelete(int(slot));
}

void SlotCallSave(void* plate, int32_t, intptr_t slot)
{
    static_cast<CSaveSlotPlate*>(plate)->AskSave(int(slot));
}

void SlotCallLoad(void* plate, int32_t, intptr_t slot)
{
    static_cast<CSaveSlotPlate*>(plate)->LoadSlot(int(slot));
}

// A form's size is that of what it drew last: it draws once into a
// scratch buffer of the screen's size.
void MeasureForm(CBMControl* form, int* width, int* height)
{
    *width = *height = 0;
    if (!form)
        return;
    // At least one pixel each way, so the buffer is not empty even before the screen has a size.
    const int w = std::max(g_ScreenWidth, 1), h = std::max(g_ScreenHeight, 1);
    std::vector<uint16_t> scratch(size_t(w) * size_t(h), 0);
    CBMSurface surface;
    // The pitch is in bytes, two for each pixel. The pixels are thrown away; only the size the
    // form works out while drawing matters.
    surface.Init(scratch.data(), 0, 0, w, h, w * 2, 1);
    form->DrawToSurface(&surface, 0, 0, kDrawNormal);
    *width = form->Width();
    *height = form->Height();
}

// A layout object of the screen's file; none without the GUI.
CBMControl* LoadSlotObject(const char* name)
{
    return g_BMGui ? LoadBmgObject(kSaveSlotLayout, name, 0) : nullptr;
}

} // namespace

// ---- CSaveSlotField

std::string CSaveSlotField::Text() const
{
    // A field of an empty slot is bound to null and has no text.
    if (!m_record)
        return {};
    char text[32];
    switch (m_field) {
    case kSlotFieldText1:
        return m_record->text1;
    case kSlotFieldText2:
        return m_record->text2;
    case kSlotFieldDate:
        return SaveSlotLongDate(m_record->date);
    case kSlotFieldTime:
        std::snprintf(text, sizeof text, "%d:%d", int(m_record->date[kSlotHour]), int(m_record->date[kSlotMinute]));
        return text;
    case kSlotFieldNumber:
        std::snprintf(text, sizeof text, "%d", int(m_record->date[kSlotSixth]));
        return text;
    // The thumbnail, or a number outside the known fields, has no text.
    default:
        return {};
    }
}

int CSaveSlotField::Width()
{
    return m_field == kSlotFieldThumbnail ? kSaveSlotThumbnailSide : kSlotTextWidth;
}

// A text field is as tall as one line of the font, so its height changes if the font does.
int CSaveSlotField::Height()
{
    if (m_field == kSlotFieldThumbnail)
        return kSaveSlotThumbnailSide;
    const CFont* font = SlotTextFont();
    return font ? font->LineHeight() : 0;
}

void CSaveSlotField::DrawToSurface(CBMSurface* surface, int x, int y, int)
{
    if (!m_record || !surface)
        return;
    // Works on a copy, so narrowing the clip area to the thumbnail does not affect what is drawn
    // after this field.
    CBMSurface area = *surface;
    if (m_field == kSlotFieldThumbnail)
        area.IntersectClip(x, y, x + kSaveSlotThumbnailSide, y + kSaveSlotThumbnailSide);
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    if (width <= 0 || height <= 0)
        return;
    // The number of pixels to skip from the end of one clipped line to the start of the next. With
    // a pitch of 1600 bytes and a clip area 240 wide that is 800 - 240 = 560.
    const int extra = area.pitch / 2 - width;
    if (m_field == kSlotFieldThumbnail) {
        // Positions are relative to the corner of the clip area, so they turn negative when the
        // field is cut off on the left or at the top. A record without a thumbnail leaves the
        // square as it is.
        if (m_record->thumbnail)
            BlitSprite16(area.ClipOrigin(), m_record->thumbnail, width, height, x - area.left, y - area.top, extra);
        return;
    }
    if (CFont* font = SlotTextFont())
        font->PrintfToSurface(area.ClipOrigin(), width, height, extra, x - area.left, y - area.top, "%s",
                              Text().c_str());
}

// ---- CSaveSlotControl

CSaveSlotControl::CSaveSlotControl(int slot, int mode)
    : m_slot(slot), m_mode(mode == kSlotModeLoad ? kSlotModeLoad : kSlotModeSave)
{
    // The row owns its fields at first. Which of them pass to the form is known only after
    // loading, as a layout need not show them all.
    for (int field = 0; field < kSlotFieldCount; ++field)
        m_ownFields.push_back(std::make_unique<CSaveSlotField>(field));
    if (g_BMGui) {
        // Registered under their own field numbers before the load, so that the form can place
        // them.
        for (int field = 0; field < kSlotFieldCount; ++field)
            g_BMGui->RegisterObject(field, m_ownFields[size_t(field)].get());
        m_form.reset(LoadSlotObject("Slot GUI"));
        // No later layout takes this row's fields.
        for (int field = 0; field < kSlotFieldCount; ++field)
            g_BMGui->RegisterObject(field, nullptr);
    }
    // The fields the form shows are the form's.
    for (int field = 0; field < kSlotFieldCount; ++field) {
        // Plain pointers to all fields, whoever owns them, so that Layout can bind them in one
        // loop. The name has to be set before the form is searched for it.
        m_fields[field] = m_ownFields[size_t(field)].get();
        CBMControl* named = nullptr;
        const std::string name = "slot_field_" + std::to_string(field);
        m_fields[field]->SetName(name.c_str());
        if (m_form)
            named = m_form->MatchName(name.c_str());
        // A field found in the form is deleted with the form. Letting go of it here keeps it from
        // being deleted twice.
        if (named == m_fields[field])
            m_ownFields[size_t(field)].release();
    }
    // The released entries are null now; what remains are the fields the form does not show.
    std::erase_if(m_ownFields, [](const std::unique_ptr<CSaveSlotField>& field) { return !field; });
    // A row has one of the two buttons, depending on its mode. The constructor treats any mode
    // other than load as save.
    m_loadSave.reset(LoadSlotObject(m_mode == kSlotModeLoad ? "Slot Load Button" : "Slot Save Button"));
    m_delete.reset(LoadSlotObject("Slot Delete Button"));
    m_record = SaveSlots()->GetRecord(m_slot);
    Layout();
}

CSaveSlotControl::~CSaveSlotControl() = default;

// Binds the fields before measuring, because the measured size comes from actually drawing the
// form with its contents.
void CSaveSlotControl::Layout()
{
    for (CSaveSlotField* field : m_fields)
        field->Bind(m_record);
    MeasureForm(m_form.get(), &m_width, &m_height);
}

// The old pointer may name a record that has been dropped, so a new one is fetched before anything
// is drawn from it. The buttons also lose any pressed or highlighted state from before the change.
void CSaveSlotControl::Reread()
{
    m_record = SaveSlots()->GetRecord(m_slot);
    Layout();
    ResetMouseState();
}

// Offers an event to the load or save button, then to the delete button, then to the form, and
// stops at the first that takes it. Hidden buttons are not asked. An answer below 0 means not
// taken.
template <class Send>
int CSaveSlotControl::Route(Send send)
{
    if (ShowsLoadSaveButton() && send(*m_loadSave) >= 0)
        return 0;
    if (ShowsDeleteButton() && send(*m_delete) >= 0)
        return 0;
    return m_form ? send(*m_form) : -1;
}

int CSaveSlotControl::MouseDown(int button, int x, int y)
{
    return Route([&](CBMControl& control) { return control.MouseDown(button, x, y); });
}

int CSaveSlotControl::MouseUp(int button, int x, int y)
{
    return Route([&](CBMControl& control) { return control.MouseUp(button, x, y); });
}

int CSaveSlotControl::MouseMove(int x, int y)
{
    // Every shown part follows the pointer, so that a button left goes dark.
    int taken = -1;
    // Hidden buttons stand in the list as null and are skipped. Unlike Route this does not stop at
    // the first part that answers.
    for (CBMControl* part : {ShowsLoadSaveButton() ? m_loadSave.get() : nullptr,
                             ShowsDeleteButton() ? m_delete.get() : nullptr, m_form.get()})
        if (part && part->MouseMove(x, y) >= 0)
            taken = 0;
    return taken;
}

void CSaveSlotControl::DrawToSurface(CBMSurface* surface, int x, int y, int state)
{
    if (m_form)
        m_form->DrawToSurface(surface, x, y, state);
    // The buttons are drawn after the form, so they lie on top of it, which matches the order in
    // which Route asks them.
    if (ShowsLoadSaveButton())
        m_loadSave->DrawToSurface(surface, x, y, state);
    if (ShowsDeleteButton())
        m_delete->DrawToSurface(surface, x, y, state);
}

int CSaveSlotControl::ResetMouseState()
{
    for (CBMControl* part : {m_form.get(), ShowsLoadSaveButton() ? m_loadSave.get() : nullptr,
                             ShowsDeleteButton() ? m_delete.get() : nullptr})
        if (part)
            part->ResetMouseState();
    return 0;
}

// Adds up what the shown parts report, so 0 means that none of them reported a change.
int CSaveSlotControl::Refresh()
{
    int changed = m_form ? m_form->Refresh() : 0;
    if (ShowsLoadSaveButton())
        changed += m_loadSave->Refresh();
    if (ShowsDeleteButton())
        changed += m_delete->Refresh();
    return changed;
}

int CSaveSlotControl::HitTest(int x, int y)
{
    return x >= 0 && y >= 0 && x < m_width && y < m_height ? 1 : 0;
}

// ---- CSaveSlotList

CSaveSlotList::CSaveSlotList(CSaveSlotPlate* plate, int mode)
{
    SetName(kSlotListName);
    {
        // A throwaway row for no real slot supplies the size. The list uses it for all rows, which
        // is what lets RowAt find a row by division.
        CSaveSlotControl measured(-1, mode);
        m_rowWidth = measured.Width();
        m_rowHeight = measured.Height();
    }
    // The callbacks are registered anew before each row is built, because the row loads its
    // buttons in its constructor and they pick up the slot number registered at that moment.
    // Building the row first would tie its buttons to the slot before it.
    for (int slot = 0; slot < kSaveSlotCount; ++slot) {
        if (g_BMGui) {
            g_BMGui->RegisterCallback(kSlotCallbackDelete, SlotCallDelete, plate, slot);
            g_BMGui->RegisterCallback(kSlotCallbackSave, SlotCallSave, plate, slot);
            g_BMGui->RegisterCallback(kSlotCallbackLoad, SlotCallLoad, plate, slot);
        }
        m_rows.push_back(std::make_unique<CSaveSlotControl>(slot, mode));
    }
    // No later layout's buttons call the screen.
    if (g_BMGui)
        for (const int id : {kSlotCallbackDelete, kSlotCallbackSave, kSlotCallbackLoad})
            g_BMGui->RegisterCallback(id, nullptr, nullptr, 0);
}

CSaveSlotList::~CSaveSlotList()
{
    // The rows point into the records, so they go before the records are forgotten.
    m_rows.clear();
    for (int slot = 0; slot < kSaveSlotCount; ++slot)
        SaveSlots()->Forget(slot);
}

// Needed after any slot has been deleted, written or read again, since a row does not notice that
// by itself.
void CSaveSlotList::RereadRows()
{
    for (const std::unique_ptr<CSaveSlotControl>& row : m_rows)
        row->Reread();
}

// With rows 60 pixels high, y = 130 falls in row 2, and the mouse methods pass on 130 - 120 = 10.
// A height of 0, as without a layout, gives -1 instead of a division by zero, and so does a y
// below the last row.
int CSaveSlotList::RowAt(int y) const
{
    if (m_rowHeight <= 0 || y < 0)
        return -1;
    const int row = y / m_rowHeight;
    return row < RowCount() ? row : -1;
}

int CSaveSlotList::MouseDown(int button, int x, int y)
{
    const int row = RowAt(y);
    return row < 0 ? -1 : m_rows[size_t(row)]->MouseDown(button, x, y - row * m_rowHeight);
}

int CSaveSlotList::MouseUp(int button, int x, int y)
{
    // A row's click may reread the rows; the row itself stays.
    const int row = RowAt(y);
    int taken = -1;
    // The other rows are reset first, so a button pressed in one row and released over another
    // does not stay pressed.
    for (int n = 0; n < RowCount(); ++n)
        if (n != row)
            m_rows[size_t(n)]->ResetMouseState();
    if (row >= 0)
        taken = m_rows[size_t(row)]->MouseUp(button, x, y - row * m_rowHeight);
    return taken;
}

int CSaveSlotList::MouseMove(int x, int y)
{
    // All rows get the move, each with y counted from its own top. The row just left thus sees the
    // pointer outside itself and can drop its highlight.
    int taken = -1;
    for (int n = 0; n < RowCount(); ++n)
        if (m_rows[size_t(n)]->MouseMove(x, y - n * m_rowHeight) >= 0)
            taken = 0;
    return taken;
}

void CSaveSlotList::DrawToSurface(CBMSurface* surface, int x, int y, int state)
{
    if (!surface)
        return;
    for (int n = 0; n < RowCount(); ++n) {
        const int top = y + n * m_rowHeight;
        // Rows wholly outside the clip area are skipped; one that is only partly visible is drawn
        // and clipped by its controls. With a clip area from 0 to 300 and rows of 60, a row at 300
        // is left out and one at -59 is not.
        if (top + m_rowHeight <= surface->top || top >= surface->bottom)
            continue;
        m_rows[size_t(n)]->DrawToSurface(surface, x, top, state);
    }
}

int CSaveSlotList::ResetMouseState()
{
    for (const std::unique_ptr<CSaveSlotControl>& row : m_rows)
        row->ResetMouseState();
    return 0;
}

int CSaveSlotList::Refresh()
{
    int changed = 0;
    for (const std::unique_ptr<CSaveSlotControl>& row : m_rows)
        changed += row->Refresh();
    return changed;
}

int CSaveSlotList::HitTest(int x, int y)
{
    return x >= 0 && x < m_rowWidth && RowAt(y) >= 0 ? 1 : 0;
}

// ---- CSaveSlotPlate

CSaveSlotPlate::CSaveSlotPlate(int mode) : m_mode(mode == kSlotModeLoad ? kSlotModeLoad : kSlotModeSave)
{
    // Made before the form, which has to find it registered while loading. Who owns it is settled
    // afterwards.
    m_list = new CSaveSlotList(this, m_mode);
    if (g_BMGui) {
        g_BMGui->RegisterObject(kSaveSlotListObject, m_list);
        m_form.reset(LoadSlotObject("Load/Save Plate"));
        g_BMGui->RegisterObject(kSaveSlotListObject, nullptr);
    }
    // If the form did not take the list, for want of a GUI, a layout or a place in it, the plate
    // must delete it itself. Otherwise the form does, and a second owner would delete it twice.
    if (!m_form || m_form->MatchName(kSlotListName) != m_list)
        m_ownList.reset(m_list);
    MeasureForm(m_form.get(), &m_width, &m_height);
    // Without a form the measured size is 0; one pixel keeps the drawing buffer from being empty.
    m_width = std::max(m_width, 1);
    m_height = std::max(m_height, 1);
    // A first position for mouse input before anything is drawn. Draw works it out again from the
    // size of its target.
    m_originX = (g_ScreenWidth - m_width) / 2;
    m_originY = (g_ScreenHeight - m_height) / 2;
}

CSaveSlotPlate::~CSaveSlotPlate()
{
    // The question's yes button holds a pointer to this plate, so it goes first. The records are
    // forgotten last, once no row can point to them.
    m_question.reset();
    // The list goes with the form, or here.
    m_form.reset();
    m_ownList.reset();
    for (int slot = 0; slot < kSaveSlotCount; ++slot)
        SaveSlots()->Forget(slot);
}

// Replaces any question still open. Yes gets the plate as its argument; no has no callback, so it
// changes no slot. The buttons are set before Layout arranges them.
void CSaveSlotPlate::Ask(const char* text, void (*yes)(void*, int32_t, intptr_t))
{
    m_question = std::make_unique<CMessagePlate>(kSlotQuestionWidth, text, SlotQuestionFont());
    m_question->SetButton(kMessageYes, yes, this);
    m_question->SetButton(kMessageNo, nullptr, nullptr);
    m_question->Layout();
}

void CSaveSlotPlate::AskDelete(int slot)
{
    // The answer comes in a later frame and carries no slot, so the slot is kept here until then.
    m_pending = slot;
    Ask("Are you sure you want to delete this game ?", SlotAnswerDelete);
}

void CSaveSlotPlate::AskSave(int slot)
{
    m_pending = slot;
    // An empty slot has nothing to lose and is written at once; an occupied one is written only
    // after a yes.
    if (!SaveSlots()->GetRecord(slot))
        WriteSlot(slot);
    else
        Ask("Are you sure you want to replace this game ?", SlotAnswerSave);
}

void CSaveSlotPlate::LoadSlot(int slot)
{
    if (!SaveSlots()->GetRecord(slot))
        return;
    // Reread hands its file back open, so it has to be closed here.
    if (FILE* file = SaveSlots()->Reread(slot))
        std::fclose(file);
    // The record the rows held was forgotten.
    if (m_list)
        m_list->RereadRows();
}

void CSaveSlotPlate::WriteSlot(int slot)
{
    TSaveSlotRecord record;
    record.value1 = 1;
    record.value2 = 0;
    record.text1 = kSlotPlaceholderText1;
    record.text2 = kSlotPlaceholderText2;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    record.date[kSlotDay] = local.tm_mday;
    // The month is stored counting from 0, so March is 2, while the year is stored in full.
    // SaveSlotLongDate expects the same form.
    record.date[kSlotMonth] = local.tm_mon;
    record.date[kSlotYear] = local.tm_year + 1900;
    record.thumbnail = MakePlaceholderThumbnail();
    if (FILE* file = SaveSlots()->Write(slot, record))
        std::fclose(file);
    // Done even if no file came back, so that the rows match whatever SaveSlots() now holds.
    if (m_list)
        m_list->RereadRows();
}

void CSaveSlotPlate::MouseDown(int button, int x, int y)
{
    // While a question is open the form behind it gets no mouse input. The question takes screen
    // coordinates, the form those relative to the plate: with the origin at 110, 130 a click at
    // 150, 200 reaches it as 40, 70.
    if (m_question) {
        m_question->MouseDown(button, x, y);
        return;
    }
    if (m_form)
        m_form->MouseDown(button, x - m_originX, y - m_originY);
}

void CSaveSlotPlate::MouseUp(int button, int x, int y)
{
    if (m_question) {
        m_question->MouseUp(button, 0, x, y);
        return;
    }
    if (m_form)
        m_form->MouseUp(button, x - m_originX, y - m_originY);
}

void CSaveSlotPlate::MouseMove(int x, int y)
{
    if (m_question) {
        m_question->MouseMove(x, y);
        return;
    }
    if (m_form)
        m_form->MouseMove(x - m_originX, y - m_originY);
}

void CSaveSlotPlate::ResetInput()
{
    // An answered question is removed here and not in its own button callback, which would destroy
    // it while it is still in use. By now the callback has read the pending slot, so that can be
    // cleared.
    if (m_question && m_question->IsClosing()) {
        m_question.reset();
        m_pending = -1;
    }
    // A held arrow of the list's view scrolls a step a frame.
    if (m_form)
        m_form->Refresh();
}

void CSaveSlotPlate::Draw(VorskedSurface* target)
{
    if (!target)
        return;
    const int screenWidth = std::max(0, target->Width());
    const int screenHeight = std::max(0, target->Height());
    // The mouse methods use this origin too, so clicks match the picture last drawn even if the
    // target has changed size.
    m_originX = (screenWidth - m_width) / 2;
    m_originY = (screenHeight - m_height) / 2;
    // The surface keeps a pointer to the buffer's pixels, so it must be set up again whenever the
    // buffer is reallocated.
    if (m_pixels.size() != size_t(m_width) * size_t(m_height)) {
        m_pixels.assign(size_t(m_width) * size_t(m_height), 0);
        m_surface.Init(m_pixels.data(), 0, 0, m_width, m_height, m_width * 2, g_VorskedDisplay565 ? 1 : 0);
    }
    // The buffer is copied as a solid rectangle, so whatever the form leaves uncovered appears as
    // 0 and not as remains of the last frame.
    std::fill(m_pixels.begin(), m_pixels.end(), uint16_t(0));
    if (m_form)
        m_form->DrawToSurface(&m_surface, 0, 0, kDrawNormal);
    if (m_question) {
        // The question stands centred over the screen and takes the
        // screen's coordinates; its buttons over its picture.
        m_question->DrawCentered(&m_surface, -m_originX, -m_originY);
        // The plate is itself centred on the screen, so centring the buttons within the plate puts
        // them over the question's picture: in a plate 640 wide, a question of 240 starts at 200.
        if (CBMFormControl* buttons = m_question->ButtonsForm())
            buttons->DrawToSurface(&m_surface, (m_width - m_question->m_width) / 2,
                                   (m_height - m_question->m_height) / 2, kDrawNormal);
    }
    target->Lock();
    // Without pixels nothing is copied, but the lock taken above is still given back below.
    if (uint16_t* pixels = target->Pixels()) {
        // The target's pitch is in bytes and is halved to count 16-bit pixels.
        const int pitch = std::max(screenWidth, target->Pitch() / 2);
        for (int y = 0; y < m_height; ++y) {
            const int ty = y + m_originY;
            if (ty < 0 || ty >= screenHeight)
                continue;
            // Cuts off the columns that fall outside the screen. A plate 900 wide on a screen of
            // 800 has its origin at -50, so columns 50 to 849 are copied, starting at screen
            // column 0.
            const int x0 = std::max(0, -m_originX);
            const int x1 = std::min(m_width, screenWidth - m_originX);
            if (x1 > x0)
                std::memcpy(pixels + size_t(ty) * size_t(pitch) + size_t(m_originX + x0),
                            m_pixels.data() + size_t(y) * size_t(m_width) + size_t(x0), size_t(x1 - x0) * 2);
        }
    }
    target->Unlock();
}

std::string SaveSlotLongDate(const int32_t* date)
{
    std::tm when{};
    when.tm_mday = date[kSlotDay];
    when.tm_mon = date[kSlotMonth];
    when.tm_year = date[kSlotYear] - 1900;
    // The weekday follows from the date; a date that is none keeps Sunday.
    std::tm probe = when;
    // Noon, with daylight saving left for mktime to decide, keeps a clock shift from moving the
    // result to a neighbouring day.
    probe.tm_hour = 12;
    probe.tm_isdst = -1;
    // mktime turns an impossible day into a real one, such as 31 April into 1 May. If any part has
    // changed, the weekday it found belongs to another date and is not used.
    if (std::mktime(&probe) != time_t(-1) && probe.tm_mday == when.tm_mday && probe.tm_mon == when.tm_mon &&
        probe.tm_year == when.tm_year)
        when.tm_wday = probe.tm_wday;
    char text[64] = "";
    std::strftime(text, sizeof text, "%A, %B %d, %Y", &when);
    return text;
}
