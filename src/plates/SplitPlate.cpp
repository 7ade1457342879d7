/*
 * Runs the dialog that asks how many pieces of a stack to move and then carries out the move. An
 * opener builds the plate and fills its TSplitData; the caller hands the result to
 * AddSplitPlateAtCursor. The text field holds the chosen number: buttons, slider and typing change
 * that text, and Accept reads it back. Accept and Cancel both end the dialog, and m_done lets only
 * the first of them act.
 */
#include "plates/SplitPlate.h"

#include "agents/MessageExecutors.h"
#include "core/MessageManager.h"
#include "core/RandomTable.h"
#include "gui/BMAnimationControl.h"
#include "gui/BMDragHandleControl.h"
#include "gui/BMGui.h"
#include "gui/BMLookPictures.h"
#include "gui/BMStringEditControl.h"
#include "gui/BmgLayout.h"
#include "plates/InventoryMouse.h"
#include "plates/PlateManager.h"
#include "spells/MagicSemantic.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr char kSplitLayout[] = "splitpl.bmg";
constexpr int kSplitMoreCallback = 0;
constexpr int kSplitLessCallback = 1;
constexpr int kSplitOkCallback = 10;
constexpr int kSplitCancelCallback = 11;
constexpr int kSplitEditObject = 0;
constexpr int kSplitPictureObject = 1;
constexpr int kSplitSliderObject = 2;
constexpr int kSplitOkObject = 3;
constexpr int kSplitFieldWidth = 60;

void SplitMore(void* plate, int32_t, intptr_t)
{
    static_cast<CSplitPlate*>(plate)->OneMore();
}

void SplitLess(void* plate, int32_t, intptr_t)
{
    static_cast<CSplitPlate*>(plate)->OneLess();
}

void SplitOk(void* plate, int32_t, intptr_t)
{
    static_cast<CSplitPlate*>(plate)->Accept();
}

void SplitCancel(void* plate, int32_t, intptr_t)
{
    static_cast<CSplitPlate*>(plate)->Cancel();
}

void SplitSlider(void* plate, int32_t, float* fraction)
{
    if (fraction)
        static_cast<CSplitPlate*>(plate)->SliderMoved(*fraction);
}

// A stack of `amount` of the object back into (or into) an inventory.
void MoveStack(int32_t inventory, int32_t list, int32_t parent, ObjectSemantics semantics, int32_t amount,
               int32_t x, int32_t y)
{
    if (!g_MessageManager)
        return;
    // The semantics arrived by value, so the new count stays in this copy and the caller's stack
    // keeps its own.
    SetObjectSemantic(semantics, kSemCount, amount);
    g_MessageManager->MoveToInventory(inventory, parent, semantics.mask, semantics.values, x, y, -1, -1, list, 0,
                                      false);
}

// The victim's inventory lies in list 0.
bool IsPickPocketVictim(int32_t list, int32_t inventory)
{
    // A mark of -1 matches nothing. Only the low 30 bits of the inventory number are compared, so
    // the two top bits may differ.
    return g_MagicSemantic && g_MagicSemantic->pickPocketMark != -1 && list == 0 &&
           g_MagicSemantic->pickPocketMark == (inventory & 0x3FFFFFFF);
}

} // namespace

CSplitPlate::CSplitPlate(int32_t parent, int32_t list, int32_t amount)
{
    // The openers copy Data(), add their fields and store it again, so these two values survive
    // SetData.
    m_data.parent = parent;
    m_data.amount = amount;
    CBMGui* gui = g_BMGui;
    if (gui) {
        // The layout objects loaded below refer to callbacks and objects by number, so each has to
        // be registered before the load that uses it.
        gui->RegisterCallback(kSplitMoreCallback, SplitMore, this, 0);
        gui->RegisterCallback(kSplitLessCallback, SplitLess, this, 0);
        gui->RegisterCallback(kSplitOkCallback, SplitOk, this, 0);
        gui->RegisterCallback(kSplitCancelCallback, SplitCancel, this, 0);
    }
    char text[16];
    std::snprintf(text, sizeof text, "%d", amount);
    m_edit = new CBMStringEditControl(text, 1);
    m_edit->m_multiLine = 0;
    m_edit->m_fieldWidth = kSplitFieldWidth;
    m_edit->m_numeric = 1;
    m_edit->m_minimum = 1;
    m_edit->m_maximum = amount;
    m_edit->m_enterCallback = SplitOk;
    m_edit->m_enterData = this;
    // Feeding the number just read back through SetNumber rewrites the text in plain form, "007"
    // as "7", and moves the slider along.
    m_edit->m_changeCallback = [](void* plate, int32_t, intptr_t) {
        static_cast<CSplitPlate*>(plate)->SetNumber(static_cast<CSplitPlate*>(plate)->Number());
    };
    m_edit->m_changeData = this;
    auto* picture = new CBMAnimationControl(kLookImage, parent, list, kLookNone, 0, 0, kLookNone, 0, 0, kLookNone,
                                            0, 0);
    CBMControl* knob = LoadBmgObject(kSplitLayout, "Split Plate Slider", 0);
    // Without a knob in the layout an empty control takes its place, so the slider is not built on
    // a null one.
    m_slider = new CBMDragHandleControl(knob ? knob : new CBMAnimationControl(kLookNone, 0, 0, kLookNone, 0, 0,
                                                                             kLookNone, 0, 0, kLookNone, 0, 0),
                                        kSplitSliderTravel);
    m_slider->m_changeCallback = SplitSlider;
    m_slider->m_changeData = this;
    m_slider->SetPosition(1.0f);
    m_okButton = LoadBmgObject(kSplitLayout, "Split Plate Ok Button", 0);
    if (gui) {
        gui->RegisterObject(kSplitEditObject, m_edit);
        gui->RegisterObject(kSplitPictureObject, picture);
        gui->RegisterObject(kSplitSliderObject, m_slider);
        gui->RegisterObject(kSplitOkObject, m_okButton);
    }
    CBMControl* form = LoadBmgObject(kSplitLayout, "Split Plate", 0);
    if (gui) {
        // The form took what it shows; the rest is freed here.
        for (int id : {kSplitEditObject, kSplitPictureObject, kSplitSliderObject, kSplitOkObject})
            gui->RegisterObject(id, nullptr);
    }
    Init(form, kSplitPlateWidth, kSplitPlateHeight);
    m_wholeDrag = 1;
}

int32_t CSplitPlate::Number() const
{
    // atoi gives 0 for an empty field, and 0 is below the range Accept takes.
    return m_edit ? std::atoi(m_edit->GetText()) : 0;
}

float CSplitPlate::SliderFraction() const
{
    return m_slider && m_slider->Range() > 0 ? float(m_slider->Position()) / float(m_slider->Range()) : 0.0f;
}

void CSplitPlate::SetNumber(int32_t number)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", number);
    if (m_edit && std::string_view(text) != m_edit->GetText())
        m_edit->SetText(text);
    NumberChanged();
}

void CSplitPlate::NumberChanged()
{
    const int32_t number = Number();
    // The slider spans the amount - 1 steps between 1 and amount: 6 of 11 gives 5 / 10 = 0.5. A
    // single piece has no span, so the slider rests at the far end instead of dividing by zero.
    const int32_t span = m_data.amount - 1;
    if (m_slider)
        m_slider->SetPosition(span > 0 ? float(number - 1) / float(span) : 1.0f);
    m_okEnabled = number >= 1 && number <= m_data.amount;
}

void CSplitPlate::OneMore()
{
    const int32_t number = Number();
    if (number < m_data.amount)
        SetNumber(number + 1);
}

void CSplitPlate::OneLess()
{
    const int32_t number = Number();
    if (number >= 2)
        SetNumber(number - 1);
}

void CSplitPlate::SliderMoved(float fraction)
{
    // The inverse of NumberChanged, rounded down: with 11 pieces, 0.5 gives 10 * 0.5 + 1 = 6 and
    // 0.99 gives 10, so the whole stack needs exactly 1.0.
    const int32_t number = int32_t(float(m_data.amount - 1) * fraction + 1.0f);
    char text[16];
    std::snprintf(text, sizeof text, "%d", number);
    if (m_edit)
        m_edit->SetText(text);
    // A fraction within 0..1 gives a number within 1..amount, so OK can be enabled unchecked.
    // Calling NumberChanged here would pull the knob back to a whole step during the drag.
    m_okEnabled = true;
}

bool CSplitPlate::Accept()
{
    const int32_t n = Number();
    if (m_done || !m_okEnabled || n < 1 || n > m_data.amount)
        return false;
    // Set before any message goes out, so a second click or the check in MouseUp cannot move the
    // stack again.
    m_done = true;
    CMessageManager* messages = g_MessageManager;
    const TSplitData& d = m_data;
    switch (d.kind) {
    case kSplitTrade:
        // The two counts add up to the stack: 3 of 10 sends 7 and 3.
        if (messages)
            messages->SplitStack(d.sourceInventory, d.entry, 0, d.amount - n, n, 1, 0, 0);
        break;
    case kSplitWorld: {
        ObjectSemantics part = d.semantics;
        SetObjectSemantic(part, kSemCount, n);
        DropObjectIntoWorld(d.x, d.y, d.height, d.parent, part);
        // What is not dropped returns to the source at a random position, 0..99 on each axis.
        if (d.amount - n != 0)
            MoveStack(d.sourceInventory, d.sourceList, d.parent, d.semantics, d.amount - n, Rand() % 100,
                      Rand() % 100);
        break;
    }
    case kSplitInventory:
        if (IsPickPocketVictim(d.sourceList, d.sourceInventory))
            g_MagicSemantic->EndPickPocket(d.parent, n);
        // An entry means the stack still lies in its inventory and one message splits it there.
        // Without one it is carried, so remainder and part are placed separately: 3 of 10 puts 7
        // back at the source position and 3 at the target.
        if (d.entry >= 0) {
            if (messages)
                messages->SplitBetweenInventories(d.sourceList, d.sourceInventory, d.entry, d.targetList,
                                                  d.targetInventory, n, d.targetX, d.targetY);
        } else {
            if (n != d.amount)
                MoveStack(d.sourceInventory, d.sourceList, d.parent, d.semantics, d.amount - n, d.sourceX,
                          d.sourceY);
            if (n != 0)
                MoveStack(d.targetInventory, d.targetList, d.parent, d.semantics, n, d.targetX, d.targetY);
        }
        break;
    default: break;
    }
    Close();
    return true;
}

void CSplitPlate::Cancel()
{
    if (m_done)
        return;
    // Set first, so that closing cannot lead back here through MouseUp. A trade or a stack with an
    // entry needs no move, as nothing was taken out of its inventory.
    m_done = true;
    const TSplitData& d = m_data;
    // A carried stack is no longer in the mouse: it goes back whole.
    if (d.kind == kSplitWorld)
        MoveStack(d.sourceInventory, d.sourceList, d.parent, d.semantics, d.amount, Rand() % 100, Rand() % 100);
    else if (d.kind == kSplitInventory && d.entry < 0)
        MoveStack(d.sourceInventory, d.sourceList, d.parent, d.semantics, d.amount, d.sourceX, d.sourceY);
    Close();
}

int CSplitPlate::MouseUp(int button, int held, int x, int y)
{
    // The base class may close the window by itself. m_done is still false then, which tells this
    // case from a close by OK or Cancel, and Cancel has to run to return a carried stack.
    const int result = CControlPlate::MouseUp(button, held, x, y);
    if (IsClosing() && !m_done)
        Cancel();
    return result;
}

CSplitPlate* OpenTradeSplitPlate(int32_t inventoryId, int32_t entry, int32_t parent, int32_t amount)
{
    auto* plate = new CSplitPlate(parent, 0, amount);
    TSplitData data = plate->Data();
    data.kind = kSplitTrade;
    data.sourceInventory = inventoryId;
    data.entry = entry;
    plate->SetData(data);
    return plate;
}

CSplitPlate* OpenSplitPlate(int32_t x, int32_t y, int32_t height, int32_t sourceList, int32_t sourceInventory,
                            const ObjectSemantics& semantics, int32_t parent, int32_t amount)
{
    auto* plate = new CSplitPlate(parent, 0, amount);
    TSplitData data = plate->Data();
    data.kind = kSplitWorld;
    data.x = x;
    data.y = y;
    data.height = height;
    data.sourceList = sourceList;
    data.sourceInventory = sourceInventory;
    data.semantics = semantics;
    plate->SetData(data);
    return plate;
}

CSplitPlate* OpenInventorySplitPlate(const ObjectSemantics& semantics, int32_t sourceInventory, int32_t sourceList,
                                     int32_t parent, int32_t amount, int32_t targetInventory, int32_t targetList,
                                     int32_t targetX, int32_t targetY, int32_t sourceX, int32_t sourceY,
                                     int32_t sourceEntry)
{
    auto* plate = new CSplitPlate(parent, 0, amount);
    TSplitData data = plate->Data();
    data.kind = kSplitInventory;
    data.semantics = semantics;
    data.sourceInventory = sourceInventory;
    data.sourceList = sourceList;
    data.targetInventory = targetInventory;
    data.targetList = targetList;
    data.targetX = targetX;
    data.targetY = targetY;
    data.sourceX = sourceX;
    data.sourceY = sourceY;
    // A negative sourceEntry marks a carried stack; sourceX and sourceY are then where leftovers
    // or a cancelled stack return.
    data.entry = sourceEntry;
    plate->SetData(data);
    return plate;
}

void AddSplitPlateAtCursor(CSplitPlate* plate)
{
    if (!plate)
        return;
    // The plate manager takes over the plate; without one it is deleted here, so the caller must
    // not use the pointer afterwards.
    if (!g_PlateManager) {
        delete plate;
        return;
    }
    int32_t x = 0, y = 0;
    PlateMouse::Position(&x, &y);
    g_PlateManager->AddPlate(kSplitPlateLayer, plate, x, y, 0);
}
