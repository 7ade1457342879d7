/*
 * Turns calls on the message manager into fixed records and posts them under this manager's client
 * number. Requests go out with destination 1, while the clock and a member's walk are commands for
 * all clients. A few calls also act on the spot: an attack order moves the local party first, a
 * raise on the server skips the message, and a spawn that isn't posted runs directly.
 */
#include "agents/GameMessages.h"
#include "agents/MessageCodes.h"
#include "agents/PartyOrders.h"
#include "core/Error.h"
#include "core/MessageManager.h"
#include "rules/PartyManager.h"

namespace {

constexpr int16_t kGameRequest = kMessageRequest;
constexpr int16_t kGameRequestCarried = kMessageRequest | kMessageCarried;
constexpr int16_t kGameCommandCarried = kMessageCommand | kMessageCarried;

template <typename R>
void PostGameRecord(CMessageManager& manager, int16_t code, const R& record, uint8_t destinations, int16_t flags)
{
    // Taking the record by reference keeps an array's type, so an int32_t[2] posts its full 8
    // bytes instead of a pointer's size.
    manager.Post(code, uint16_t(sizeof(R)), manager.m_clientNumber, destinations, flags, &record);
}

} // namespace

int32_t CMessageManager::SpawnAgent(int32_t classIndex, int32_t x, int32_t y, int32_t agentArgument,
                                    int32_t behaviourId, int32_t behaviourParam, int32_t behaviourAlt, int32_t value,
                                    bool post)
{
    const TSpawnRecord record{0,           classIndex,     PackPosition(x, y), agentArgument,
                              behaviourId, behaviourParam, behaviourAlt,       value};
    if (post) {
        // A posted spawn has no agent yet, hence no index to return.
        PostGameRecord(*this, MSG_SPAWN_AGENT, record, 1, kMessageCommand);
        return -1;
    }
    return OnSpawnAgent(record, false);
}

void CMessageManager::OrderAttack(int32_t target, int32_t b)
{
    // The local party obeys at once; only a machine that isn't the server needs to post the order
    // as well.
    if (g_PartyManager)
        OrderPartyAttack(*g_PartyManager, target);
    if (!m_server) {
        const int32_t record[2] = {target, b};
        PostGameRecord(*this, MSG_ORDER_ATTACK, record, 1, kGameRequest);
    }
}

void CMessageManager::RaiseAttributes(TAttributeRecord& record)
{
    // On the server the caller's record is overwritten: its increments come back as totals.
    if (m_server) {
        ApplyAttributeRaise(record, *this);
        return;
    }
    PostGameRecord(*this, MSG_RAISE_ATTRIBUTES, record, 1, kGameRequestCarried);
}

void CMessageManager::SelectMember(int32_t agent, int32_t flag)
{
    const int32_t record[2] = {agent, flag};
    PostGameRecord(*this, MSG_SELECT_MEMBER, record, 1, kGameRequest);
}

void CMessageManager::SendClock(int32_t ticks)
{
    PostGameRecord(*this, MSG_CLOCK, ticks, kAllClients, kGameCommandCarried);
}

void CMessageManager::SendClientClock(int32_t ticks)
{
    PostGameRecord(*this, MSG_CLIENT_CLOCK, ticks, 1, kGameRequestCarried);
}

void CMessageManager::ClientMoved(int32_t from, int32_t to)
{
    const int32_t record[2] = {from, to};
    PostGameRecord(*this, MSG_CLIENT_MOVED, record, 1, kGameRequest);
}

void CMessageManager::MemberWalk(int32_t agent, int32_t from, int32_t to)
{
    PostGameRecord(*this, MSG_MEMBER_WALK, TMemberWalkRecord{agent, from, to}, kAllClients, kMessageCommand);
}

void CMessageManager::Join()
{
    // The payload is a filler, as OnJoin reads just the entry's source.
    const int32_t zero = 0;
    PostGameRecord(*this, MSG_JOIN, zero, 1, kGameRequestCarried);
}
