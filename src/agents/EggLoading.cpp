/*
 * Creates the global egg manager, fills it from the map's eggs file or the default one, and reads
 * the monster regions for multi-map games. GenerateAllEggs makes the manager first when there is
 * none, because the generator works on it, and then saves under the same file name.
 */
#include "agents/EggLoading.h"

#include "agents/AgentManager.h"
#include "agents/EggManager.h"
#include "agents/MonsterGenerator.h"
#include "core/Config.h"
#include "graphics/VorskedBinding.h"
#include "world/MapManager.h"

#include <algorithm>

namespace {

// Generated eggs are kept from the file only under this setting.
constexpr int32_t kKeepGeneratedEggs = 5;

const char* EggsFileName()
{
    const char* name = g_MapManager.FileName(kMapEggs);
    return name && *name ? name : kEggsFile;
}

} // namespace

void ReturnAgentToEgg(CAgent& agent)
{
    if (g_EggManager)
        g_EggManager->ReArmEgg(agent.SourceEgg, agent.TrueX(), agent.TrueY(), agent.CurrentMap);
}

void CreateEggManager()
{
    if (!g_EggManager)
        g_EggManager = new CEggManager(std::max(g_ScreenWidth, 1), std::max(g_ScreenHeight, 1),
                                       std::max(g_MapManager.MapCount(), 1));
    // Without a configuration the generated eggs are dropped too. A second call keeps the manager
    // and only reads the file again.
    const bool dropGenerated = !g_Config || g_Config->monsterGenerationLevel != kKeepGeneratedEggs;
    g_EggManager->Load(EggsFileName(), dropGenerated, true);
}

void LoadMonsterGeneration()
{
    if (g_MapManager.IsMultiMap())
        g_MonsterGenerator.ReadFile(kMonsterGenFile);
}

bool GenerateAllEggs()
{
    if (!g_EggManager)
        CreateEggManager();
    if (g_MonsterGenerator.regions.empty())
        g_MonsterGenerator.ReadFile(kMonsterGenFile);
    g_MonsterGenerator.GenerateAll(*g_EggManager);
    return g_EggManager->Save(EggsFileName());
}
