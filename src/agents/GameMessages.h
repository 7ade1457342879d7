// The game's own message codes on the agents' side: selecting members,
// party orders, the start of the game, clocks, synchronisation, the member
// walk, spawning and attribute raises, as the server transforms them and
// the client executes them.
#pragma once

#include "agents/GameMessageRecords.h"
#include "core/Hook.h"

#include <cstdint>


// What these codes reach of the player controller.
struct TGameMessageHooks {
    static constexpr char kHookTable[] = "game messages";
    // `CPlayer::SelectLeader`, `CPlayer::ApplyDifficulty`, and the player's
    // client number.
    KEL_HOOK(selectLeader, void(int32_t agent));
    KEL_HOOK(applyDifficulty, void());
    KEL_HOOK(setPlayerClient, void(int32_t client));
};
extern TGameMessageHooks g_GameMessageHooks;

// Executes a command of the game's codes; false for other codes.
bool ExecuteGameMessage(const TMessageEntry& entry, CMessageManager& inbox, CMessageManager& outgoing);
// The server's transform of the game's requests (g_GameTransforms).
void TransformGameMessage(const TMessageEntry& entry, CMessageManager& outgoing);

void OnStartGame(const TStartGameRecord& record, CMessageManager& manager);
void OnPartySync(const uint8_t* data, int32_t length);
void OnAgentSync(const uint8_t* data, int32_t length);
void OnMemberWalk(const TMemberWalkRecord& record, const CMessageManager& manager);
// The spawned agent's index; `asCommand` is the executor's form.
int32_t OnSpawnAgent(const TSpawnRecord& record, bool asCommand);
void ApplyAttributeRaise(TAttributeRecord& record, CMessageManager& outgoing);
void OnSetAttributes(const TAttributeRecord& record);
void OnJoin(const TMessageEntry& entry, CMessageManager& outgoing);
void OnClientMoved(int32_t client, int32_t from, int32_t to, CMessageManager& outgoing);
