// What a client does with the commands of the message layer: items taken,
// moved, used, split and traded between inventories and agents. Every
// inventory taken from its list is released at the end; a request whose
// entry changed since it was posted is dropped with a warning; an item that
// fits nowhere is dropped at the agent's feet.
#pragma once

#include "agents/MessageCodes.h"

#include <cstdint>

class CWorld;

// The executor of every code (installed as g_MessageHandlers.execute).
void ExecuteMessage(CMessageManager& inbox, int32_t index, CMessageManager& outgoing);

void RemoveFromInventory(const TItemReference& reference, bool keepHolder);
void OnTakeFromInventory(const TItemReference& reference);
// The new entry index, -1 when the item did not go into the inventory.
int32_t OnMoveToInventory(const TMoveRecord& record, CMessageManager& outgoing, bool direct);
int32_t OnMoveBetweenInventories(const TMoveRecord& record, CMessageManager& outgoing);
void OnUseInventoryItem(const TUseItemRecord& record);
void OnSplitBetweenInventories(const TTransferRecord& record, CMessageManager& outgoing);
void OnMoveAndUse(const TMoveAndUseRecord& record, CMessageManager& outgoing);
void OnEndTrade(int32_t agentA, int32_t agentB);
// World objects made, taken and dropped to be used (codes 0, 1, 3, 4, 54).
void OnCreateObject(const TObjectRecord& record);
// The message layer's drop of an object: made at once, without the
// appearing effect.
void DropObjectIntoWorld(int32_t x, int32_t y, int32_t height, int32_t parent, const ObjectSemantics& semantics);
void OnObjectTaken(const uint8_t* data, int32_t length);
void OnTakeObject(const uint8_t* data, int32_t length);
void ParseDropAndUseOnMessage(const TDropAndUseRecord& record, CWorld* world);
// The quick slot's spell (code 18): the agent's magic component casts the
// type without a target, as the agent's own cast (knowledge, mana, busy).
void OnCastQuickSpell(int32_t agent, int32_t spellType);

