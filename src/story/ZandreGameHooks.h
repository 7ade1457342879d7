// What the story's calls reach of the floors above the story. An empty hook
// does nothing.
#pragma once

#include "core/Hook.h"

#include <cstdint>

struct TZandreGameHooks {
    static constexpr char kHookTable[] = "story calls";
    // A conversation plate without a character, showing the portrait of the
    // character class, named "Internal dialogplate", with its close button,
    // at (0, 0) of plate layer 4.
    KEL_HOOK(openClassConversation, void(int32_t classNumber));
    // The trade plate with the merchant and the services it offers.
    KEL_HOOK(openTrade, void(int32_t merchant, int32_t repair, int32_t identify, int32_t trade));
    // On the open trade plate ("TradePlate"); nothing when none is open.
    KEL_HOOK(closeTrade, void());
    KEL_HOOK(finishTrade, void());
    // Energy slot of the HUD: its state; nothing without the plate.
    KEL_HOOK(setEnergySlot, void(int32_t slot, int32_t state));
    // The "deus ex machina" picture near the leader.
    KEL_HOOK(showDeusEx, void(int32_t picture));
    // The player's input lock, and the lock the monologue plate and the
    // dialogue log restore when they close.
    KEL_HOOK(setInputLock, void(int32_t mode));
    KEL_HOOK(shakeView, void(int32_t amplitude));
    // The hero's level and the values derived from it.
    KEL_HOOK(setHeroLevel, void(int32_t level));
    KEL_HOOK(closeStartScreen, void());
    // The user notes of the key take the shown value (and the location's
    // place when it is not -1).
    KEL_HOOK(setNoteState, void(int32_t key, int32_t shown, int32_t location));
    KEL_HOOK(setQuestState, void(int32_t quest, int32_t state));
    KEL_HOOK(setQuestFlags, void(int32_t quest, int32_t flags));
    KEL_HOOK(setMonsterLogText, void(int32_t entry, const char* text));
    KEL_HOOK(openTeleporters, void(int32_t on));
    // The running conversation's close button; false when none runs.
    KEL_HOOK(showDialogCloseButton, bool(int32_t on));
    // The teleporter at the story location; false when no teleporter is
    // there.
    KEL_HOOK(setTeleporterText, bool(int32_t location, const char* text));
    KEL_HOOK(setTeleporterState, bool(int32_t location, int32_t state));
    KEL_HOOK(closeDialogLog, void());
    // The healer's offer to heal the patient for the price, in a message box
    // whose accept button pays and heals.
    KEL_HOOK(offerHealing, void(int32_t healer, int32_t patient, int32_t price));
};
extern TZandreGameHooks g_ZandreGameHooks;

// Messages about story calls the game cannot honour.
void ZandreStoryLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
