/*
 * Finds, opens and closes plates for the player, and builds the text and health percentage shown
 * for a chosen agent. Plates are looked up by name on each use, not held as pointers between
 * calls, and one that is already closing counts as absent. Trade plates are created and run
 * through PlayerControllerSeams, whose entries may be unset. For the agent text, AmountText picks
 * a wording, DescribeAmount formats it, and ShowAgentInfo joins it to the name and passes the
 * result to PlayerOrder.
 */
#include "shell/Player.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "core/Translator.h"
#include "plates/Plate.h"
#include "plates/PlateManager.h"
#include "rules/PartyManager.h"
#include "rules/SkillSet.h"
#include "rules/Statistics.h"
#include "shell/FrameFunctions.h"
#include "core/ShellState.h"
#include "shell/PlayerControllerSeams.h"

#include <cstdio>
#include <string>

namespace {

constexpr int32_t kPlayerTextGroup = 10000;
constexpr int32_t kPlayerAmountFirstText = 441;
// Exclusive upper limits in ascending order, since AmountText stops at the first one above the
// value. Eight limits separate nine texts, 441 to 449.
constexpr int32_t kPlayerAmountBounds[8] = {-50, -25, -10, 0, 25, 45, 70, 90};
constexpr int32_t kPlayerTradeLayer = 5;
constexpr char kPlayerInfoColour = 19;
constexpr int32_t kPlayerMonsterIdentification = 43;

CPlate* PlayerOpenPlate(const char* name)
{
    CPlate* plate = g_PlateManager ? g_PlateManager->FindPlate(name, nullptr) : nullptr;
    return plate && !plate->IsClosing() ? plate : nullptr;
}

} // namespace

int32_t CPlayer::AddOwnPlate(const char* name)
{
    m_ownPlates.emplace_back(name ? name : "");
    return int32_t(m_ownPlates.size());
}

void CPlayer::CloseOwnPlates()
{
    // Names whose plate is gone or closing are skipped, and the list is emptied either way.
    for (const std::string& name : m_ownPlates)
        if (CPlate* plate = PlayerOpenPlate(name.c_str()))
            plate->Close();
    m_ownPlates.clear();
}

void CPlayer::OpenTradePlate(int32_t merchant, int32_t value1, int32_t value2, int32_t value3)
{
    const auto& create = PlayerControllerSeams().createTradePlate;
    const int32_t customer = g_PartyManager ? g_PartyManager->CurrentAgent() : -1;
    // The current party agent is the customer, so with none chosen no plate is created.
    if (!create || !g_PlateManager || customer < 0)
        return;
    CPlate* plate = create(customer, merchant, value1, value2, value3);
    if (plate)
        g_PlateManager->AddPlate(kPlayerTradeLayer, plate, (g_ScreenWidth - plate->m_width) / 2,
                                 (g_ScreenHeight - plate->m_height) / 2, 0);
}

CPlate* CPlayer::CloseTradePlate()
{
    CPlate* plate = PlayerOpenPlate("TradePlate");
    if (plate)
        plate->Close();
    return plate;
}

int32_t CPlayer::QueryTradePlate()
{
    CPlate* plate = PlayerOpenPlate("TradePlate");
    const auto& run = PlayerControllerSeams().runTrade;
    // The result is also 0 when no trade plate is open or no trade handler is set.
    return plate && run ? run(*plate) : 0;
}

void CPlayer::CloseDialogPlate()
{
    if (CPlate* plate = PlayerOpenPlate("DualDialogPlate"); plate && PlayerOrder::DialogPlateClosable(*plate))
        plate->Close();
}

int32_t CPlayer::AmountText(int32_t value)
{
    // A value equal to a limit belongs to the next text: -51 gives 441, -50 gives 442, 0 gives
    // 445, and 90 passes all limits and gives 449.
    for (int32_t i = 0; i < 8; ++i)
        if (kPlayerAmountBounds[i] > value)
            return kPlayerAmountFirstText + i;
    return kPlayerAmountFirstText + 8;
}

void CPlayer::DescribeAmount(int32_t value, char* buffer, int32_t size)
{
    if (!buffer || size <= 0)
        return;
    const char* word = g_Translator.GetText(kPlayerTextGroup, AmountText(value));
    // Text that does not fit is cut to size with its terminator kept.
    std::snprintf(buffer, size_t(size), "%s (%d)", word ? word : "", value);
}

void CPlayer::ShowAgentInfo(int32_t agent)
{
    if (!g_PartyManager || g_PartyManager->CurrentAgent() < 0)
        return;
    if (agent <= 0) {
        m_agentInfoText.clear();
        m_agentInfoPercent = 0;
        PlayerOrder::ShowAgentInfo(nullptr, 0);
        return;
    }
    CAgent* target = g_AgentManager ? g_AgentManager->GetAgent(agent) : nullptr;
    // An index that finds no agent leaves the previous text and percentage in place.
    if (!target)
        return;
    const int32_t maximum = target->m_statistics ? target->m_statistics->MaxHitpoints : 0;
    // A positive maximum also proves that m_statistics exists, which the percentage below relies
    // on besides needing a nonzero divisor.
    if (maximum <= 0) {
        m_agentInfoText.clear();
        m_agentInfoPercent = 0;
        PlayerOrder::ShowAgentInfo(nullptr, 0);
        return;
    }
    char amount[128];
    DescribeAmount(target->ClassValues.Attitude, amount, int32_t(sizeof(amount)));
    // The monster identification skill describes the agent; without it the
    // agent is named.
    char description[256] = {};
    const CSkill* identification = g_SkillSet ? g_SkillSet->FindLearntSkill(kPlayerMonsterIdentification) : nullptr;
    const bool described = identification &&
                           PlayerOrder::DescribeAgent(agent, description, int32_t(sizeof(description)));
    const std::string name = described ? std::string(description) : target->GetDisplayName();
    char text[512];
    // Agents outside the agent list and egg spawns carry no attitude line.
    if (agent > g_AgentManager->ListAgentCount || (target->StateFlags & SF_EggSpawned))
        std::snprintf(text, sizeof(text), "%s", name.c_str());
    else
        std::snprintf(text, sizeof(text), "%s\n\r%c%s", name.c_str(), kPlayerInfoColour, amount);
    m_agentInfoText = text;
    // Whole-number division rounds down: 45 of 60 gives 75, while 1 of 300 gives 0.
    m_agentInfoPercent = target->m_statistics->Hp * 100 / maximum;
    PlayerOrder::ShowAgentInfo(m_agentInfoText.c_str(), m_agentInfoPercent);
}
