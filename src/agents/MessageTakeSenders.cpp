/*
 * Builds the variable-length record for an object leaving the world, made of a header and one fall
 * entry for each overlapping object whose height is to change. The record is then posted as a
 * taken notice, posted as a take request, or run at once by TakeObjectNow. Building it also
 * changes the objects, since their target heights are reset once recorded.
 */
#include "world/ObjectInstance.h"
#include "objects/ObjectManager.h"
#include "agents/MessageCodes.h"
#include "agents/MessageExecutors.h"
#include "core/MessageManager.h"
#include "world/World.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The header and the fall entries; a record without falls keeps room for one.
std::vector<uint8_t> TakeRecordBytes(CObjectInstance& object, int32_t agent, int32_t equipArgument)
{
    // Object positions are relative to the view, so the view origin is added to get world
    // coordinates; without a world the origin counts as 0.
    const int32_t ox = g_World ? g_World->ViewOriginX() : 0;
    const int32_t oy = g_World ? g_World->ViewOriginY() : 0;
    TTakeHeader header{ox + object.x, oy + object.y, object.tileSlot, 0, agent, equipArgument};
    std::vector<TFallEntry> falls;
    if (g_ObjectManager) {
        for (const int32_t index : g_ObjectManager->FindOverlappingObjects(&object)) {
            CObjectInstance* resting = g_ObjectManager->Instance(index);
            // The overlap search can return the object being taken, which must not be listed as
            // falling.
            if (resting == &object)
                continue;
            // x and y share one number: world position 100, 2 becomes 100 + 2 * 32768 = 65636.
            if (resting->targetHeight != resting->height)
                falls.push_back({resting->targetHeight, resting->tileSlot,
                                 (ox + resting->x) + (oy + resting->y) * 32768});
            // The fall now lives in the record, so the local target goes back to the current
            // height. Building a second record straight afterwards would find no falls.
            resting->targetHeight = resting->height;
        }
    }
    header.count = int32_t(falls.size());
    // The vector is zero-filled, so the unused room of a record without falls holds zeros.
    std::vector<uint8_t> bytes(std::max<size_t>(kTakeRecordMinimum, sizeof header + falls.size() * sizeof(TFallEntry)));
    std::memcpy(bytes.data(), &header, sizeof header);
    if (!falls.empty())
        std::memcpy(bytes.data() + sizeof header, falls.data(), falls.size() * sizeof(TFallEntry));
    return bytes;
}

void PostTakeRecord(CMessageManager& manager, int16_t code, const std::vector<uint8_t>& bytes)
{
    manager.Post(code, uint16_t(bytes.size()), manager.m_clientNumber, 1, kMessageRequest | kMessageCarried,
                 bytes.data());
}

} // namespace

// The agent is -1 because no one receives the object, and g_PendingRequest is not touched.
void CMessageManager::SendObjectTaken(CObjectInstance* object)
{
    if (object)
        PostTakeRecord(*this, MSG_OBJECT_TAKEN, TakeRecordBytes(*object, -1, 0));
}

void CMessageManager::TakeObject(CObjectInstance* object, int32_t agent, int32_t equipArgument)
{
    if (!object)
        return;
    PostTakeRecord(*this, MSG_TAKE_OBJECT, TakeRecordBytes(*object, agent, equipArgument));
    g_PendingRequest = 1;
}

// Runs the executor on the same bytes a posted request would carry, so both ways share one format.
// Nothing is queued and no pending flag is set.
void CMessageManager::TakeObjectNow(CObjectInstance* object, int32_t agent, int32_t equipArgument)
{
    if (!object)
        return;
    const std::vector<uint8_t> bytes = TakeRecordBytes(*object, agent, equipArgument);
    OnTakeObject(bytes.data(), int32_t(bytes.size()));
}
