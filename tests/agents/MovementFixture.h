// A cell grid with agents on it for the movement tests: promoted agents
// with a visual placed on cells, text maps painted as blocked cells, debug
// lines recorded.
#pragma once

#include "AgentFixture.h"

#include "agents/AgentMovement.h"
#include "core/Error.h"
#include "core/RandomTable.h"
#include "core/StoryEvents.h"
#include "world/CellManager.h"

#include <memory>
#include <string>
#include <vector>

inline std::vector<std::string> s_debugLines;

inline void RecordDebugLine(const char* text)
{
    s_debugLines.emplace_back(text);
}

// Cells well inside the grid's border (16 columns u - v and rows).
constexpr int32_t kColumn = 100;
constexpr int32_t kRow = 40;

class BusyFight : public CAgentFight {
public:
    int32_t Update() override { return kFightBusy; }
};

class MovementFixture : public AgentFixture {
protected:
    void SetUp() override
    {
        AgentFixture::SetUp();
        m_cells = std::make_unique<CCellManager>(nullptr, nullptr);
        g_CellManager = m_cells.get();
        m_debugHook = SetDebugPrintHook(RecordDebugLine);
        s_debugLines.clear();
        g_ZandreEvents.Clear();
        SeedRand(1);
    }
    void TearDown() override
    {
        SetDebugPrintHook(m_debugHook);
        g_ZandreEvents.Clear();
        m_cells.reset();
        AgentFixture::TearDown();
    }

    // A promoted agent with a visual facing `facing`, standing on the centre
    // of (column, row) with its cell marked.
    CNpc& AddNpc(int32_t column, int32_t row, int32_t facing = 12, bool visual = true)
    {
        auto owned = std::make_unique<CNpc>();
        CNpc& npc = *owned;
        m_manager.AddAgent(std::move(owned));
        npc.m_name = "Walker";
        npc.Walkspeed = 4;
        npc.CurrentMap = 0;
        if (visual) {
            npc.m_visualizer = std::make_unique<CVisualizer>();
            npc.m_visualizer->facing = npc.m_visualizer->targetFacing = facing;
        }
        npc.SetPosition(column, row, 0);
        return npc;
    }

    uint16_t& Flags(int32_t column, int32_t row) { return m_cells->CellAt(column, row).flags; }

    // Rows of text from (column, row) on: '#' blocked, anything else free.
    // Character i of text row j is the cell (column + i + j, row + j), so
    // the text shows the grid with its columns upright.
    void Paint(int32_t column, int32_t row, const std::vector<std::string>& rows)
    {
        for (size_t j = 0; j < rows.size(); ++j)
            for (size_t i = 0; i < rows[j].size(); ++i)
                if (rows[j][i] == '#')
                    Flags(column + int32_t(i + j), row + int32_t(j)) |= kCellBlocked;
    }

    // A closed corridor along `row` over the columns first..last (walls two
    // cells thick, as the in-between steps reach two text columns).
    void PaintCorridor(int32_t first, int32_t last, int32_t row)
    {
        const std::string wall(size_t(last - first + 5), '#');
        const std::string open = "##" + std::string(size_t(last - first + 1), '.') + "##";
        Paint(first - 4, row - 2, {wall, wall, open, wall, wall});
    }

    // One frame: the walk, then the visual's turn as its update makes it.
    static int32_t Frame(CAgent& agent)
    {
        const int32_t moving = agent.Walk();
        agent.TurnStep();
        return moving;
    }

    // Frames until the walk ends (at most `limit`); those that answered 1.
    static int32_t WalkOut(CAgent& agent, int32_t limit = 400)
    {
        int32_t frames = 0;
        while (frames < limit && Frame(agent))
            ++frames;
        return frames;
    }

    std::unique_ptr<CCellManager> m_cells;
    DebugPrintHook m_debugHook = nullptr;
};
