// What the inventory panels need of the player's mouse, which the shell
// owns: the object it carries, putting it back or confirming it landed,
// the grab offset, the buttons and modifier keys. Empty hooks: the mouse
// carries nothing and no key is held.
#pragma once

#include "core/Hook.h"
#include "world/ObjectSemantics.h"

#include <cstdint>

// The object carried by the mouse.
struct TCarriedObject {
    int32_t parent = -1;
    ObjectSemantics semantics{};
    int32_t sourceList = -1;
    int32_t sourceInventory = -1;
    int32_t amount = 0;
    int32_t sourceX = -1;
    int32_t sourceY = -1;
    int32_t grabX = 0;
    int32_t grabY = 0;
};

struct TInventoryMouseHooks {
    static constexpr char kHookTable[] = "inventory mouse";
    // True, with the object, while the mouse carries one.
    KEL_HOOK(carried, bool(TCarriedObject* object));
    KEL_HOOK(setGrabOffset, void(int32_t x, int32_t y));
    // The mouse carries nothing any more (the object went elsewhere).
    KEL_HOOK(clear, void());
    // `CPlayer::ReturnObjectInMouse`.
    KEL_HOOK(returnObject, void());
    // `CPlayer::ObjectInMouseTakenCorrectly` (0).
    KEL_HOOK(takenCorrectly, void());
    KEL_HOOK(leftHeld, bool());
    KEL_HOOK(ctrlHeld, bool());
    // The cursor on the screen.
    KEL_HOOK(position, void(int32_t* x, int32_t* y));
};
extern TInventoryMouseHooks g_InventoryMouseHooks;

// The questions as the panels ask them.
namespace PlateMouse {
bool Carried(TCarriedObject* object);
bool Carrying();
bool LeftHeld();
bool CtrlHeld();
void Position(int32_t* x, int32_t* y);
} // namespace PlateMouse
