// A fixture for the script-driven visuals: its scripts written into "magic",
// a visual manager of its own, a recording draw target, a small picture and
// one spell instance whose source shows it.
#pragma once

#include "core/Hook.h"
#include "graphics/Sprite.h"
#include "spellfx/MagicVisualManager.h"
#include "spellfx/RecordingScriptTarget.h"
#include "spellfx/ScriptRegistry.h"
#include "spellfx/ScriptRuntime.h"
#include "spellfx/SpellInstance.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

class ScriptVisualFixture : public ::testing::Test {
protected:
    ScriptVisualFixture(const char* file, const char* scripts)
    {
        std::filesystem::create_directories("magic");
        WriteTextFile(file, scripts);
        g_ScriptRegistry.Free();
        m_previousManager = g_MagicVisualManager;
        g_MagicVisualManager = &m_manager;
        g_ScriptRuntime.SetDrawTarget(&m_target);
        g_ScriptRuntime.ResetFrame();
        std::vector<uint16_t> pixels(4 * 4, 0x7FFF);
        m_picture = CreateSprite16(pixels.data(), 4, 4);
        m_instance.active = 1;
        m_instance.source.picture = m_picture;
    }
    ~ScriptVisualFixture() override
    {
        m_manager.ClearAll();
        g_MagicVisualManager = m_previousManager;
        g_ScriptRuntime.hardwareRenderer = false;
        g_ScriptRuntime.ResetFrame();
        g_ScriptRuntime.SetDrawTarget(nullptr);
        g_ScriptRegistry.Free();
        FreeSprite(&m_picture);
    }

    TempDir m_dir;
    CHookSnapshot m_hooks;
    CMagicVisualManager m_manager;
    CMagicVisualManager* m_previousManager = nullptr;
    CRecordingScriptTarget m_target;
    CSpellInstance m_instance;
    TSprite* m_picture = nullptr;
};
