/*
 * Fills a list from the agent manager in Init and, when a button is clicked, ends the dialog with
 * the selected line's index or, on Cancel, with the closed code.
 */
#include "editor/SelectNpcDialogModel.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"

CSelectNpcDialogModel::CSelectNpcDialogModel(const CAgentManager* agents)
    : CEditDialogModel(kSelectNpcDialogTemplate), m_agents(agents)
{
    Declare(kEditDialogOk, EEditDialogControl::kButton);
    Declare(kEditDialogCancel, EEditDialogControl::kButton);
    Declare(kSelectNpcList, EEditDialogControl::kList);
}

void CSelectNpcDialogModel::Init()
{
    ClearLines(kSelectNpcList);
    for (int32_t n = 0; m_agents && n < m_agents->Count(); ++n) {
        const CAgent* agent = m_agents->GetAgent(n);
        // An index without an agent still takes a line, so line numbers and agent indexes stay
        // equal.
        AddLine(kSelectNpcList, agent ? agent->m_name : std::string("Not available"));
    }
}

void CSelectNpcDialogModel::Command(int id, int code)
{
    if (code != kEditDialogClicked)
        return;
    if (id == kEditDialogOk)
        End(Selection(kSelectNpcList));
    else if (id == kEditDialogCancel)
        End(kEditDialogClosed);
}
