// A small world of agent classes for the agent tests: a character index, a
// manager with its classes, and seams that count what the agents call.
#pragma once

#include "agents/AgentClass.h"
#include "agents/AgentManager.h"
#include "agents/AgentSeams.h"
#include "agents/CharIndex.h"
#include "agents/MonsterStatistics.h"
#include "core/Hook.h"
#include "shell/AgentWiring.h"
#include "support/FirstMapCurrent.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

// The character index the fixtures read: "man" with still (9 from 100),
// walk (5 from 200), fight (20, first kept from the line before) and a
// quoted "sword swing"; "Big Man" with an 8-direction walk.
inline const char* kFixtureCharIndex = "character man\n"
                                       "animation still 9 100\n"
                                       "animation walk 5 200\n"
                                       "animation fight 20\n"
                                       "animation \"sword swing\" 9 300\n"
                                       "\n"
                                       "character \"Big Man\"\n"
                                       "animation walk 8 400";

class AgentFixture : public testing::Test {
protected:
    void SetUp() override
    {
        Boxes().shown.clear();
        g_CurrentClassAction = -1;
        WriteTextFile("animidx.dat", kFixtureCharIndex);
        ASSERT_TRUE(m_index.Load("animidx.dat"));
        g_CharIndex = &m_index;
        g_AgentManager = &m_manager;
        m_seams = g_AgentSeams;
        g_AgentSeams = TAgentSeams{};
        InstallBehaviourFactory();
    }
    void TearDown() override
    {
        g_AgentSeams = m_seams;
        g_AgentManager = nullptr;
        g_CharIndex = nullptr;
        ResetDifficultyValues();
    }

    // A class read from the text of a block (the lines behind "new class").
    static std::unique_ptr<CAgentClass> ReadClass(const std::string& block, const char* name = "Test", int32_t index = 0)
    {
        WriteTextFile("block.txt", block);
        std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen("block.txt", "r"), std::fclose);
        return std::make_unique<CAgentClass>(file.get(), name, index);
    }

    // A monster class of the manager; its index.
    int32_t AddMonsterClass(const std::string& lines = "")
    {
        return m_manager.AddClass(ReadClass("set animation name man\nhas action still\n" + lines + "end class\n"));
    }

    TempDir m_dir;
    // The fixtures' agents stand on map 0, the view's map.
    TFirstMapCurrent m_firstMap;
    CCharIndex m_index;
    CAgentManager m_manager;
    TAgentSeams m_seams;
    // The hooks as they were, once the test ends.
    CHookSnapshot m_hooks;
};
