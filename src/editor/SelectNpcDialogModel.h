// The NPC chooser ("SELECTNPC"): one line per index of the agent manager
// (list 100); OK ends with the selected index, Cancel with -1.
#pragma once

#include "editor/EditDialogModel.h"

class CAgentManager;

constexpr char kSelectNpcDialogTemplate[] = "SELECTNPC";
constexpr int kSelectNpcList = 100;

class CSelectNpcDialogModel : public CEditDialogModel {
public:
    explicit CSelectNpcDialogModel(const CAgentManager* agents);

    void Init() override;
    void Command(int id, int code) override;

private:
    const CAgentManager* m_agents;
};
