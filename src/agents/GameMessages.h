// The game's own message codes on the agents' side: selecting members,
// party orders, the start of the game, clocks, synchronisation, the member
// walk, spawning and attribute raises, as the server transforms them and
// the client executes them.
#pragma once

#include "agents/GameMessageRecords.h"

#include <cstdint>

class CAgent;
class CPartyManager;

// What these codes reach that other parts of the game build: the player
// controller, the party's orders, synchronisation and the world delta.
// Unset ones do nothing (orders, sync) or the least named beside them.
struct TGameMessageSeams {
    // `CPlayer::SelectLeader`, `CPlayer::ApplyDifficulty`, and the player's
    // client number.
    void (*selectLeader)(int32_t agent) = nullptr;
    void (*applyDifficulty)() = nullptr;
    void (*setPlayerClient)(int32_t client) = nullptr;
    // `CPartyManager::OrderAttack`, `OrderMoveTo`, `OrderBashObject`,
    // `OrderWalkToPoint` and the direction hook of a party.
    void (*orderAttack)(CPartyManager& party, int32_t target, int32_t b) = nullptr;
    void (*orderMoveTo)(CPartyManager& party, int32_t cellX, int32_t cellY) = nullptr;
    void (*orderBash)(CPartyManager& party, int32_t a, int32_t b, int32_t c) = nullptr;
    void (*orderWalkToPoint)(CPartyManager& party, int32_t toX, int32_t toY, int32_t fromX, int32_t fromY) = nullptr;
    void (*orderDirection)(CPartyManager& party, int32_t dx, int32_t dy) = nullptr;
    // `CPartyMember::WalkToPoint`; unset: the agent is placed at the point.
    void (*walkToPoint)(CAgent& agent, int32_t x, int32_t y) = nullptr;
    // `CAgent::Synchronise` with a 16-byte sync record.
    void (*synchronise)(CAgent& agent, const uint8_t* record) = nullptr;
    // `CWorld::WriteDelta` of "delta.000" from "world.org" and "objects.org".
    void (*writeDelta)() = nullptr;
    // The spell an effect flag of a created object casts on it (type 57).
    void (*castObjectEffect)(int32_t objectIndex) = nullptr;
};
extern TGameMessageSeams g_GameMessageSeams;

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
