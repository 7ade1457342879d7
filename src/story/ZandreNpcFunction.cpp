#include "story/ZandreNpcFunction.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/AgentRecord.h"
#include "agents/AgentSight.h"
#include "core/Error.h"

namespace {

constexpr int32_t kStartDialogCall = 3;
constexpr int32_t kRegionSensitiveCall = 31;
constexpr int32_t kSightEventsCall = 32;

void SetExtraFlags(CAgent& agent, uint32_t bits, bool on)
{
    if (on)
        agent.ExtraFlags |= bits;
    else
        agent.ExtraFlags &= ~bits;
}

} // namespace

bool CKELTARONZandreNpcFunction::Call(uint32_t id)
{
    CAgent* agent = nullptr;
    if (g_AgentManager && Argument(0).type == kZanNpc)
        agent = g_AgentManager->GetAgent(ZandreHandleIndex(uint32_t(Argument(0).value)));
    switch (ZandreNumber(id)) {
    case kStartDialogCall:
        // The hero talks to the character, turned towards it.
        if (agent && Argument(1).type == kZanNpc) {
            const int32_t hero = ZandreHandleIndex(uint32_t(Argument(1).value));
            if (CAgent* member = g_AgentManager->GetAgent(hero))
                member->FaceAgent(*agent);
            agent->StartDialog(hero);
        }
        return true;
    case kRegionSensitiveCall:
        if (agent)
            SetExtraFlags(*agent, XF_RegionSensitive, Int(1) != 0);
        return true;
    case kSightEventsCall:
        if (agent)
            SetExtraFlags(*agent, kSightEventBit | XF_SeesAll, Int(1) != 0);
        return true;
    default:
        DebugPrint("Zandre call 4:%d is not handled", ZandreNumber(id));
        return false;
    }
}

bool CKELTARONZandreNpcFunction::Query(uint32_t id)
{
    DebugPrint("Zandre query 4:%d is not handled", ZandreNumber(id));
    return false;
}
