/*
 * Connects the story's conversations and monologues to the dialogue log, the scrying picture, the
 * player and the plates. Most hooks are thin lambdas that test their target on every call and do
 * nothing, or return a neutral value, when it is absent. Object use and skills share one monologue
 * function, so their lines take the same path.
 */
#include "shell/DialogWiring.h"

#include "agents/Agent.h"
#include "agents/AgentActions.h"
#include "agents/AgentPlateSeams.h"
#include "menus/DialogLogMan.h"
#include "menus/Scrying.h"
#include "objects/ObjectUseServices.h"
#include "plates/DialogPlates.h"
#include "rules/SkillHooks.h"
#include "shell/Player.h"
#include "shell/PlayerControllerSeams.h"
#include "story/ConversationHooks.h"
#include "story/DialogWrapper.h"
#include "story/Monologues.h"

void InstallDialogWiring()
{
    // The lines go to the dialogue log; monologues show the scrying picture.
    g_DialogLogHooks.beginConversation = [] { g_DialogLogMan.BeginConversation(); };
    g_DialogLogHooks.addLine = [](const char16_t* text, int32_t speaker) { g_DialogLogMan.AddLine(text, speaker); };
    // Without a scrying object the answer is 0.
    g_ScryingHooks.open = [](const char* file) { return g_Scrying ? int32_t(g_Scrying->Open(file)) : int32_t(0); };
    g_ScryingHooks.close = [] {
        if (g_Scrying)
            g_Scrying->Close();
    };
    // The player's lock and view.
    g_StoryPlayerHooks.inputLock = [] { return g_Player ? g_Player->m_inputLock : int32_t(kPlayerInputFree); };
    g_StoryPlayerHooks.setInputLock = [](int32_t mode) {
        if (g_Player)
            g_Player->SetInputLocked(mode);
    };
    g_StoryPlayerHooks.selectLeader = [](int32_t agent) {
        if (g_Player)
            g_Player->SelectLeader(agent);
    };
    g_StoryPlayerHooks.centreOn = [](int32_t agent) {
        // Only the agent's number is stored here; the view is not moved by this call.
        if (g_Player)
            g_Player->m_centreAgent = agent;
    };

    // The monologue plate.
    g_MonologuePlateHooks.open = OpenMonologuePlate;
    // The plate is looked up afresh on every call and no pointer is kept, so a call that comes
    // after the plate has gone finds none and does nothing.
    g_MonologuePlateHooks.isOpen = [] { return FindMonologuePlate() != nullptr; };
    g_MonologuePlateHooks.setSpeaker = [](int32_t speaker) {
        if (CMonologuePlate* plate = FindMonologuePlate())
            plate->SetSpeaker(speaker);
    };
    g_MonologuePlateHooks.setText = [](const char* text) {
        if (CMonologuePlate* plate = FindMonologuePlate())
            plate->SetText(text);
    };
    g_MonologuePlateHooks.showNextButton = [] {
        if (CMonologuePlate* plate = FindMonologuePlate())
            plate->ShowNextButton();
    };
    g_MonologuePlateHooks.close = [] {
        if (CMonologuePlate* plate = FindMonologuePlate())
            plate->Close();
    };

    // Who says something says it as a monologue.
    g_ObjectUseHooks.monologue = MonologueSay;
    g_SkillHooks.say = MonologueSay;
    g_AgentActions.nextMonologueLine = NextMonologueLine;

    // An agent's conversation and its plate.
    g_AgentPlateSeams.startConversation = [](int32_t dialog, int32_t member, CAgent& agent) {
        // The conversation gets the agent's index in place of the reference, as does the plate
        // below.
        g_DialogWrapper.Start(dialog, member, agent.Index);
    };
    g_AgentPlateSeams.showDialogPlate = [](CAgent& agent, const char* name, bool forceClose, int32_t layer) {
        ShowConversationPlate(agent.Index, name, forceClose, layer);
    };

    // Works on a copy of the current seams, so those set elsewhere are kept when it is handed
    // back.
    TPlayerControllerSeams seams = PlayerControllerSeams();
    seams.monologuePlaying = MonologuePlaying;
    seams.dialogPlateClosable = [](CPlate& plate) {
        // The cast gives null for any other kind of plate, so the answer is true just for a dual
        // dialogue plate that is showing the log.
        const auto* dialog = dynamic_cast<CDualDialogPlate*>(&plate);
        return dialog && dialog->IsLog();
    };
    // The two seams take effect only here; changes to the copy after this call would be lost.
    SetPlayerControllerSeams(seams);
}
