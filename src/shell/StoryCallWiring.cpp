/*
 * Connects the story's calls to the plates, the player, the logs and the save game by filling
 * g_ZandreGameHooks with functions and small lambdas. Those written here look up their plate or
 * the player at the moment of the call and do nothing when it is absent. A healing offer takes two
 * steps: OfferHealing stores it in g_healOffer and opens a message, and the message's yes button
 * later runs AcceptHealOffer on the stored values. The story timers and counters are registered as
 * save blocks, each with a function to save, load and check.
 */
#include "shell/StoryCallWiring.h"

#include "agents/Agent.h"
#include "agents/AgentMagic.h"
#include "agents/AgentManager.h"
#include "agents/AgentPlateSeams.h"
#include "core/SaveStream.h"
#include "core/ShellState.h"
#include "core/StoryEvents.h"
#include "core/Translator.h"
#include "gui/BMGui.h"
#include "menus/MonsterLog.h"
#include "menus/QuestLogMan.h"
#include "menus/UserNotes.h"
#include "plates/DialogPlates.h"
#include "plates/EnergySlotPlate.h"
#include "plates/MessagePlate.h"
#include "plates/PlateManager.h"
#include "plates/TeleportPlate.h"
#include "plates/TradePlate.h"
#include "shell/DeusEx.h"
#include "shell/Player.h"
#include "shell/ProgramEntry.h"
#include "shell/SaveManager.h"
#include "shell/StartScreen.h"
#include "story/ZanTimers.h"
#include "story/ZandreGameHooks.h"

#include <cstdio>
#include <iterator>
#include <memory>

namespace {

void OpenClassConversationPlate(int32_t classNumber)
{
    if (!g_PlateManager)
        return;
    auto* plate = new CDualDialogPlate(0, 0, 0, -1, classNumber);
    // ShowStoryDialogCloseButton finds the plate again by this name.
    plate->SetName(kDialogPlateName);
    plate->ShowCloseButton(1);
    g_PlateManager->AddPlate(kDialogPlateLayer, plate, 0, 0, 0);
}

// No pointer to the plate is kept between calls. The result is null without a plate manager,
// without a plate of that name, and when the plate found is of another type.
CTradePlate* OpenStoryTradePlate()
{
    return g_PlateManager ? dynamic_cast<CTradePlate*>(g_PlateManager->FindPlate(kTradePlateName, nullptr)) : nullptr;
}

// The monologue and dialogue plates hold a lock value of their own, so an open one gets the new
// mode as well as the player. Setting only the player would leave the plates with the old mode.
void SetStoryInputLock(int32_t mode)
{
    if (g_Player)
        g_Player->SetInputLocked(mode);
    if (CMonologuePlate* plate = FindMonologuePlate())
        plate->SetSavedLock(mode);
    if (CDualDialogPlate* plate = FindDualDialogPlate())
        plate->SetSavedLock(mode);
}

bool ShowStoryDialogCloseButton(int32_t on)
{
    auto* plate = g_PlateManager ? dynamic_cast<CDualDialogPlate*>(g_PlateManager->FindPlate(kDialogPlateName, nullptr))
                                 : nullptr;
    // False tells the story that no dialogue plate is open.
    if (!plate)
        return false;
    plate->ShowCloseButton(on);
    return true;
}

// The healing a character offers the hero for a price.
constexpr int32_t kHealTextGroup = 10000;
constexpr int32_t kHealOfferText = 675;
constexpr int32_t kHealNoGoldText = 646;
constexpr int32_t kHealMessageWidth = 250;
constexpr int32_t kHealMessageFont = 21;
constexpr int32_t kHealSpell = 4;
constexpr int32_t kHealLevel = 99;

// The offer waiting for an answer. The yes button is set up with a null last argument, so
// AcceptHealOffer takes the characters and the price from here. There is room for one offer: a new
// one overwrites the one before.
struct THealOffer {
    int32_t healer = -1;
    int32_t patient = -1;
    int32_t price = 0;
};
THealOffer g_healOffer;

// The language's text; the fallback when the language has none.
const char* HealText(int32_t id, const char* fallback)
{
    if (!g_Translator.FindEntry(kHealTextGroup, id))
        return fallback;
    const char* text = g_Translator.GetText(kHealTextGroup, id);
    // An entry that exists but is empty counts as missing too.
    return text && *text ? text : fallback;
}

// With a null callback this is a plain notice with one button that does nothing more. With a
// callback it becomes a question, and the added no button has no action of its own.
void OpenHealMessage(const char* text, TBMCallback yes)
{
    if (!g_PlateManager)
        return;
    // Font index 21 needs at least 22 built fonts. With fewer, or without a GUI, the plate gets a
    // null font.
    CFont* font = g_BMGui && g_BMGui->BuiltFontCount() > kHealMessageFont ? g_BMGui->GetFont(kHealMessageFont)
                                                                          : nullptr;
    auto* box = new CMessagePlate(kHealMessageWidth, text, font);
    box->SetButton(kMessageYes, yes, nullptr);
    if (yes)
        box->SetButton(kMessageNo, nullptr, nullptr);
    box->Layout();
    g_PlateManager->AddPlate(kMessagePlateLayer, box, 0, 0, 0);
}

// The offer's accept button: the hero pays and is healed, or hears it
// cannot pay; the story hears either way.
void AcceptHealOffer(void*, int32_t, intptr_t)
{
    // A copy, so that an offer the story makes during the events below cannot change the values
    // halfway.
    const THealOffer offer = g_healOffer;
    CAgent* healer = g_AgentManager ? g_AgentManager->GetAgent(offer.healer) : nullptr;
    // Either character may be gone by the time the button is pressed. A healer that was found
    // proves g_AgentManager is not null, so the second lookup needs no test.
    if (!healer || !g_AgentManager->GetAgent(offer.patient))
        return;
    // Payment comes before the spell, so a patient who cannot pay gets no healing. The story then
    // receives 0 as the last value, and 1 after a cast.
    if (!PayGold(offer.patient, offer.price, offer.healer)) {
        OpenHealMessage(HealText(kHealNoGoldText, "Not enough gold."), nullptr);
        RaiseNpcEvent36(offer.healer, offer.patient, 0);
        return;
    }
    // A character may have no magic object yet. It is made on demand and told its owner before it
    // casts.
    if (!healer->m_magic) {
        healer->m_magic = std::make_unique<CAgentMagic>();
        healer->m_magic->SetOwner(healer);
    }
    CCastTarget at;
    at.flags = kCastTargetAgent;
    at.agent = offer.patient;
    healer->m_magic->CastSpell(kHealSpell, &at, kHealLevel, 1);
    RaiseNpcEvent36(offer.healer, offer.patient, 1);
}

void OfferHealing(int32_t healer, int32_t patient, int32_t price)
{
    // Stored before the message opens, because the yes button reads it from g_healOffer.
    g_healOffer = {healer, patient, price};
    char text[256];
    // With a price of 50 the fallback reads "Heal for 50 gold?". A result longer than 255
    // characters is cut to fit.
    std::snprintf(text, sizeof text, HealText(kHealOfferText, "Heal for %d gold?"), price);
    OpenHealMessage(text, AcceptHealOffer);
}

void InstallStoryEngineHooks()
{
    TZandreGameHooks& hooks = g_ZandreGameHooks;
    hooks.openTrade = [](int32_t merchant, int32_t repair, int32_t identify, int32_t trade) {
        if (g_Player)
            g_Player->OpenTradePlate(merchant, repair, identify, trade);
    };
    hooks.closeTrade = [] {
        if (CTradePlate* plate = OpenStoryTradePlate())
            plate->Close();
    };
    hooks.finishTrade = [] {
        if (CTradePlate* plate = OpenStoryTradePlate())
            plate->FinishTrade();
    };
    hooks.setEnergySlot = [](int32_t slot, int32_t state) {
        CEnergySlotPlate* plate = FindEnergySlotPlate();
        // Without the plate the state is not noted on the player either.
        if (!plate)
            return;
        plate->SetSlotState(slot, state);
        // The player keeps a second record of the slot's state. The range test protects the array,
        // since the slot number comes from the story.
        if (g_Player && slot >= 0 && slot < int32_t(std::size(g_Player->m_storySlotStates)))
            g_Player->m_storySlotStates[slot] = state;
    };
    hooks.showDeusEx = ShowDeusEx;
    hooks.setInputLock = SetStoryInputLock;
    hooks.shakeView = [](int32_t amplitude) {
        if (g_Player)
            g_Player->m_shake = amplitude;
    };
    hooks.setHeroLevel = [](int32_t level) {
        // SetHeroLevel takes no argument, so the level has to be in place before the call.
        g_HeroLevel = level;
        SetHeroLevel();
    };
    hooks.closeStartScreen = CloseStartScreen;
    hooks.setNoteState = [](int32_t key, int32_t shown, int32_t location) {
        GetUserNotes().SetNoteState(key, shown, location);
    };
    hooks.setQuestState = [](int32_t quest, int32_t state) { g_QuestLogMan.SetQuestState(quest, state); };
    // Only the low 8 bits of the flags pass: 0x101 arrives as 1.
    hooks.setQuestFlags = [](int32_t quest, int32_t flags) { g_QuestLogMan.SetQuestFlag(quest, uint8_t(flags)); };
    hooks.setMonsterLogText = [](int32_t entry, const char* text) { g_MonsterLogMan.SetEntryText(entry, text); };
    hooks.openTeleporters = OpenTeleportPlate;
    hooks.showDialogCloseButton = ShowStoryDialogCloseButton;
    hooks.setTeleporterText = [](int32_t location, const char* text) {
        TTeleporter* teleporter = g_TeleporterList.FindByLocation(location);
        if (teleporter)
            teleporter->text = text;
        // Tells the story whether a teleporter exists at that location.
        return teleporter != nullptr;
    };
    hooks.setTeleporterState = SetTeleporterState;
    hooks.closeDialogLog = CloseDialogLogPlate;
    hooks.offerHealing = OfferHealing;
}

void SaveStoryTimersBlock(TSaveStream& stream)
{
    g_ZanTimers.Save(stream);
}

void LoadStoryTimersBlock(TSaveStream& stream)
{
    g_ZanTimers.Load(stream);
}

// Reads the block into a temporary object, so the stream moves past it while g_ZanTimers keeps its
// values.
void CheckStoryTimersBlock(TSaveStream& stream)
{
    CZanTimers().Load(stream);
}

void SaveStoryCountersBlock(TSaveStream& stream)
{
    g_ZanCounters.Save(stream);
}

void LoadStoryCountersBlock(TSaveStream& stream)
{
    g_ZanCounters.Load(stream);
}

// Like the timers' check: the values go into a temporary and g_ZanCounters stays as it is.
void CheckStoryCountersBlock(TSaveStream& stream)
{
    CZanCounters().Load(stream);
}

} // namespace

void TickStoryTimers()
{
    g_ZanTimers.Tick();
}

void InstallStoryCallWiring()
{
    g_ZandreGameHooks.openClassConversation = OpenClassConversationPlate;
    InstallStoryEngineHooks();
    // The order is save, load, check. All three functions have the same signature, so a mix-up
    // would still compile.
    SetSaveBlockHandlers(kBlockTimers, {SaveStoryTimersBlock, LoadStoryTimersBlock, CheckStoryTimersBlock});
    SetSaveBlockHandlers(kBlockCounters, {SaveStoryCountersBlock, LoadStoryCountersBlock, CheckStoryCountersBlock});
}
