// The game frame's spell step before the scene pass: the visuals execute
// first, then the particle list draws its sprite pass, so that an emitter a
// visual makes or moves in its execute is drawn in the same frame.
#include "shell/Player.h"
#include "shell/SpellWiring.h"
#include "spellfx/MagicVisual.h"
#include "spellfx/MagicVisualManager.h"
#include "spellfx/ParticleEmitter.h"
#include "spells/MagicSemantic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string>& PrerenderLog()
{
    static std::vector<std::string> log;
    return log;
}

// Draws nothing; says when its sprite pass runs.
class CLoggedEmitter : public CParticleEmitter {
public:
    explicit CLoggedEmitter(const char* name) : CParticleEmitter(TEmitterSettings{}), m_name(name) {}
    void Draw(CParticleDrawTarget&, int32_t, float, float, float) override
    {
        PrerenderLog().push_back(std::string("draw ") + m_name);
    }

private:
    const char* m_name;
};

// Says when it executes; its first execute makes an emitter.
class CEmittingVisual : public CMagicVisual {
public:
    void Start(int32_t) override {}
    void Execute() override
    {
        PrerenderLog().push_back("execute");
        if (!m_made && g_ParticleSystemList)
            g_ParticleSystemList->Add(new CLoggedEmitter("made"), 1);
        m_made = true;
    }
    void Draw() override {}
    const char* GetClassName() const override { return "CEmittingVisual"; }

private:
    bool m_made = false;
};

class SpellPrerenderTest : public testing::Test {
protected:
    SpellPrerenderTest()
    {
        PrerenderLog().clear();
        g_Player = &m_player;
        g_MagicSemantic = nullptr;
        g_MagicVisualManager = &m_visuals;
        g_ParticleSystemList = &m_particles;
    }
    ~SpellPrerenderTest() override
    {
        m_visuals.ClearAll();
        g_Player = m_keptPlayer;
        g_MagicSemantic = m_keptEngine;
        g_MagicVisualManager = m_keptVisuals;
        g_ParticleSystemList = m_keptParticles;
    }

    CPlayer* m_keptPlayer = g_Player;
    CMagicSemantic* m_keptEngine = g_MagicSemantic;
    CMagicVisualManager* m_keptVisuals = g_MagicVisualManager;
    CParticleSystemList* m_keptParticles = g_ParticleSystemList;
    CPlayer m_player;
    CMagicVisualManager m_visuals;
    CParticleSystemList m_particles;
};

TEST_F(SpellPrerenderTest, TheParticlesSpritePassFollowsTheVisualsExecute)
{
    m_particles.Add(new CLoggedEmitter("old"), 1);
    m_visuals.AddSpell(new CEmittingVisual, 0, true);
    PrerenderSpellVisuals();
    EXPECT_EQ(PrerenderLog(), (std::vector<std::string>{"execute", "draw old", "draw made"}))
        << "the emitter made in the execute is drawn in its frame";
    PrerenderLog().clear();
    PrerenderSpellVisuals();
    EXPECT_EQ(PrerenderLog(), (std::vector<std::string>{"execute", "draw old", "draw made"}));
}

} // namespace
