#include "shell/StoryCallWiring.h"

#include "agents/AgentPlateSeams.h"
#include "core/SaveStream.h"
#include "plates/DialogPlates.h"
#include "plates/PlateManager.h"
#include "shell/SaveManager.h"
#include "story/ZanTimers.h"
#include "story/ZandreGameHooks.h"

namespace {

void OpenClassConversationPlate(int32_t classNumber)
{
    if (!g_PlateManager)
        return;
    auto* plate = new CDualDialogPlate(0, 0, 0, -1, classNumber);
    plate->SetName(kDialogPlateName);
    plate->ShowCloseButton(1);
    g_PlateManager->AddPlate(kDialogPlateLayer, plate, 0, 0, 0);
}

void SaveStoryTimersBlock(TSaveStream& stream)
{
    g_ZanTimers.Save(stream);
}

void LoadStoryTimersBlock(TSaveStream& stream)
{
    g_ZanTimers.Load(stream);
}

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
    SetSaveBlockHandlers(kBlockTimers, {SaveStoryTimersBlock, LoadStoryTimersBlock, CheckStoryTimersBlock});
    SetSaveBlockHandlers(kBlockCounters, {SaveStoryCountersBlock, LoadStoryCountersBlock, CheckStoryCountersBlock});
}
