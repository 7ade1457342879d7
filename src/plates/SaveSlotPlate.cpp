#include "plates/SaveSlotPlate.h"

#include "graphics/Font.h"
#include "graphics/ScreenFonts.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteBlit.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMGui.h"
#include "gui/BMSurface.h"
#include "plates/MessagePlate.h"
#include "plates/SaveSlots.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

CSaveSlotPlate* g_SaveSlotPlate = nullptr;

namespace {

constexpr int kSlotQuestionWidth = 240;
constexpr int kSlotMessageFont = 21;
// Where a hosted question's buttons stand, from its bottom.
constexpr int kSlotQuestionButtonRise = 45;
constexpr int kSlotQuestionButtonWidth = 60;
constexpr int kSlotQuestionButtonHeight = 25;
constexpr uint16_t kSlotBackground = 0x18E3;
constexpr uint16_t kSlotRowColour = 0x2104;
constexpr uint16_t kSlotButtonColour = 0x8C51;
constexpr uint16_t kSlotButtonFace = 0x4228;

bool SlotInBox(int x, int y, int left, int top, int width, int height)
{
    return x >= left && x < left + width && y >= top && y < top + height;
}

CFont* SlotFont()
{
    if (g_BMGui && g_BMGui->FontRecordCount() >= kSlotMessageFont + 1)
        return g_BMGui->GetFont(kSlotMessageFont);
    return ScreenFont(kDefaultScreenFont);
}

void SlotAnswerDelete(void* plate, int32_t, intptr_t)
{
    auto* self = static_cast<CSaveSlotPlate*>(plate);
    SaveSlots()->Delete(self->PendingSlot());
}

void SlotAnswerSave(void* plate, int32_t, intptr_t)
{
    auto* self = static_cast<CSaveSlotPlate*>(plate);
    self->WriteSlot(self->PendingSlot());
}


} // namespace

CSaveSlotPlate::CSaveSlotPlate(int mode) : m_mode(mode == kSlotModeLoad ? kSlotModeLoad : kSlotModeSave)
{
    m_originX = (g_ScreenWidth - kWidth) / 2;
    m_originY = (g_ScreenHeight - kHeight) / 2;
}

CSaveSlotPlate::~CSaveSlotPlate()
{
    m_question.reset();
    for (int slot = 0; slot < kSaveSlotCount; ++slot)
        SaveSlots()->Forget(slot);
}

void CSaveSlotPlate::Ask(const char* text, void (*yes)(void*, int32_t, intptr_t))
{
    m_question = std::make_unique<CMessagePlate>(kSlotQuestionWidth, text, SlotFont());
    m_question->SetButton(kMessageYes, yes, this);
    m_question->SetButton(kMessageNo, nullptr, nullptr);
    m_question->Layout();
}

void CSaveSlotPlate::AskDelete(int slot)
{
    m_pending = slot;
    Ask("Are you sure you want to delete this game ?", SlotAnswerDelete);
}

void CSaveSlotPlate::AskSave(int slot)
{
    m_pending = slot;
    if (!SaveSlots()->GetRecord(slot))
        WriteSlot(slot);
    else
        Ask("Are you sure you want to replace this game ?", SlotAnswerSave);
}

void CSaveSlotPlate::LoadSlot(int slot)
{
    if (!SaveSlots()->GetRecord(slot))
        return;
    if (FILE* file = SaveSlots()->Reread(slot))
        std::fclose(file);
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
    record.date[kSlotMonth] = local.tm_mon;
    record.date[kSlotYear] = local.tm_year + 1900;
    record.thumbnail = MakePlaceholderThumbnail();
    if (FILE* file = SaveSlots()->Write(slot, record))
        std::fclose(file);
}

void CSaveSlotPlate::MouseDown(int button, int x, int y)
{
    if (m_question)
        m_question->MouseDown(button, x, y);
}

void CSaveSlotPlate::MouseUp(int button, int x, int y)
{
    if (m_question) {
        m_question->MouseUp(button, 0, x, y);
        return;
    }
    if (button == 0)
        Press(x - m_originX, y - m_originY);
}

void CSaveSlotPlate::MouseMove(int x, int y)
{
    if (m_question)
        m_question->MouseMove(x, y);
}

void CSaveSlotPlate::Press(int x, int y)
{
    if (SlotInBox(x, y, kUpX, kArrowY, kArrowWidth, kArrowHeight)) {
        m_first = std::max(0, m_first - 1);
        return;
    }
    if (SlotInBox(x, y, kDownX, kArrowY, kArrowWidth, kArrowHeight)) {
        m_first = std::min(kSaveSlotCount - kShownRows, m_first + 1);
        return;
    }
    for (int row = 0; row < kShownRows; ++row) {
        const int slot = m_first + row;
        const int top = kListY + row * kRowHeight;
        const bool used = SaveSlots()->GetRecord(slot) != nullptr;
        if (SlotInBox(x, y, kButtonX, top + kFirstButtonY, kButtonWidth, kButtonHeight)) {
            if (m_mode == kSlotModeSave)
                AskSave(slot);
            else if (used)
                LoadSlot(slot);
        } else if (used && SlotInBox(x, y, kButtonX, top + kDeleteButtonY, kButtonWidth, kButtonHeight)) {
            AskDelete(slot);
        }
    }
}

void CSaveSlotPlate::ResetInput()
{
    if (m_question && m_question->IsClosing()) {
        m_question.reset();
        m_pending = -1;
    }
}

void CSaveSlotPlate::DrawRows(int width, int height)
{
    CBMSurface surface;
    surface.Init(m_pixels.data(), 0, 0, width, height, width * 2, g_VorskedDisplay565 ? 1 : 0);
    surface.FillRect(0, 0, width, height, kSlotBackground);
    CFont* font = SlotFont();
    const auto text = [&](int x, int y, const char* value) {
        if (font)
            font->PrintfToSurface(m_pixels.data(), width, height, 0, x, y, "%s", value);
    };
    const auto button = [&](int x, int y, int w, int h, const char* label) {
        surface.FillRect(x, y, x + w, y + h, kSlotButtonColour);
        surface.FillRect(x + 1, y + 1, x + w - 1, y + h - 1, kSlotButtonFace);
        text(x + 6, y + 4, label);
    };
    text(10, 10, m_mode == kSlotModeSave ? "Save game" : "Load game");
    button(kUpX, kArrowY, kArrowWidth, kArrowHeight, "Up");
    button(kDownX, kArrowY, kArrowWidth, kArrowHeight, "Down");
    for (int row = 0; row < kShownRows; ++row) {
        const int slot = m_first + row;
        const int top = kListY + row * kRowHeight;
        surface.FillRect(4, top, width - 4, top + kRowHeight - 2, kSlotRowColour);
        char number[16];
        std::snprintf(number, sizeof number, "%d", slot);
        text(10, top + 4, number);
        const TSaveSlotRecord* record = SaveSlots()->GetRecord(slot);
        if (record) {
            if (record->thumbnail)
                BlitSprite16(m_pixels.data(), record->thumbnail, width, height, kThumbnailX, top + 2, 0);
            text(kTextX, top + 4, record->text1.c_str());
            text(kTextX, top + 20, record->text2.c_str());
            text(kTextX, top + 36, SaveSlotLongDate(record->date).c_str());
            char clock[32];
            std::snprintf(clock, sizeof clock, "%d:%d", int(record->date[kSlotHour]), int(record->date[kSlotMinute]));
            text(kTextX + 200, top + 36, clock);
            std::snprintf(clock, sizeof clock, "%d", int(record->date[kSlotSixth]));
            text(kTextX + 260, top + 36, clock);
        }
        if (m_mode == kSlotModeSave)
            button(kButtonX, top + kFirstButtonY, kButtonWidth, kButtonHeight, "Save");
        else if (record)
            button(kButtonX, top + kFirstButtonY, kButtonWidth, kButtonHeight, "Load");
        if (record)
            button(kButtonX, top + kDeleteButtonY, kButtonWidth, kButtonHeight, "Delete");
    }
    if (m_question) {
        // The hosted question shows no buttons of its own: their labels go
        // where it takes their clicks.
        m_question->DrawCentered(&surface, -m_originX, -m_originY);
        const int left = (width - m_question->m_width) / 2;
        const int bottom = (height - m_question->m_height) / 2 + m_question->m_height;
        const struct {
            int index;
            const char* label;
        } answers[] = {{kMessageYes, "Yes"}, {kMessageNo, "No"}};
        for (const auto& answer : answers)
            if (m_question->HasButton(answer.index))
                button(left + m_question->ButtonX(answer.index), bottom - kSlotQuestionButtonRise,
                       kSlotQuestionButtonWidth, kSlotQuestionButtonHeight, answer.label);
    }
}

void CSaveSlotPlate::Draw(VorskedSurface* target)
{
    if (!target)
        return;
    const int screenWidth = std::max(0, target->Width());
    const int screenHeight = std::max(0, target->Height());
    m_originX = (screenWidth - kWidth) / 2;
    m_originY = (screenHeight - kHeight) / 2;
    if (m_pixels.size() != size_t(kWidth) * size_t(kHeight))
        m_pixels.assign(size_t(kWidth) * size_t(kHeight), 0);
    DrawRows(kWidth, kHeight);
    target->Lock();
    if (uint16_t* pixels = target->Pixels()) {
        const int pitch = std::max(screenWidth, target->Pitch() / 2);
        for (int y = 0; y < kHeight; ++y) {
            const int ty = y + m_originY;
            if (ty < 0 || ty >= screenHeight)
                continue;
            const int x0 = std::max(0, -m_originX);
            const int x1 = std::min(kWidth, screenWidth - m_originX);
            if (x1 > x0)
                std::memcpy(pixels + size_t(ty) * size_t(pitch) + size_t(m_originX + x0),
                            m_pixels.data() + size_t(y) * size_t(kWidth) + size_t(x0), size_t(x1 - x0) * 2);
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
    probe.tm_hour = 12;
    probe.tm_isdst = -1;
    if (std::mktime(&probe) != time_t(-1) && probe.tm_mday == when.tm_mday && probe.tm_mon == when.tm_mon &&
        probe.tm_year == when.tm_year)
        when.tm_wday = probe.tm_wday;
    char text[64] = "";
    std::strftime(text, sizeof text, "%A, %B %d, %Y", &when);
    return text;
}
