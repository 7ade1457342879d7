// An engine with a known timing table, requests made in one line, and
// scripted handlers for the pool's own rules.
#pragma once

#include "spellfx/MagicVisualManager.h"
#include "spells/MagicSemantic.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

constexpr int32_t kFixtureCastSound = 22;
constexpr int32_t kFixtureFlash = 57;
constexpr int32_t kFixtureDeath = 17;
// A type whose instances survive a save and whose rules write nothing of
// their own yet (NecroShift), and one that does not survive.
constexpr int32_t kFixtureSaved = 44;
constexpr int32_t kFixtureDropped = 1;

inline CSpellRequest FixtureRequest(int32_t type, int32_t source, int32_t target, int32_t flags, int32_t level = 10,
                                    int32_t bytes = 68)
{
    CSpellRequest request(bytes);
    request.Type() = type;
    request.SourceId() = source;
    request.TargetId() = target;
    request.Flags() = flags;
    request.Level() = level;
    return request;
}

class SpellEngineFixture : public ::testing::Test {
protected:
    SpellEngineFixture()
    {
        std::filesystem::create_directories("dat");
        // Cast sound: 3 pulses; the flash 2; the death effect 4.
        WriteTextFile("dat/magic.dat", "22 0 100 1 0 2 0\n57 0 100 1 0 1 0\n17 0 100 1 1 1 1\n");
        m_visuals = std::make_unique<CMagicVisualManager>();
        g_MagicVisualManager = m_visuals.get();
        g_MagicSemantic = &m_engine;
    }
    ~SpellEngineFixture() override
    {
        g_MagicSemantic = nullptr;
        g_MagicVisualManager = nullptr;
    }
    CSpellInstance* Cast(int32_t type, int32_t flags = kSpellSourceNone | kSpellTargetNone, int32_t target = -1)
    {
        return m_engine.CastSpell(FixtureRequest(type, 0, target, flags));
    }

    TempDir m_dir;
    std::unique_ptr<CMagicVisualManager> m_visuals;
    CMagicSemantic m_engine;
};
