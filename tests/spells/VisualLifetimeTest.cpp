// A spell or a projectile keeps its visual only while that very visual
// lives: once the manager deleted it, a newer visual at the same address is
// someone else's.
#include "SpellFixture.h"

#include "spells/ProjectileManager.h"
#include "spells/SpellVisualSupport.h"
#include "support/RecycledVisual.h"

namespace {

using VisualLifetimeTest = SpellEngineFixture;

int32_t LifetimeFinished(CSpellInstance&)
{
    return kSpellFinished;
}

int32_t LifetimeRunning(CSpellInstance&)
{
    return kSpellKeepRunning;
}

// A running instance of the pool whose rules the test holds.
CSpellInstance* LifetimeInstance(CMagicSemantic& engine, TSpellUpdateHandler update)
{
    CSpellInstance* instance =
        engine.CastSpell(FixtureRequest(kFixtureCastSound, 0, -1, kSpellSourceNone | kSpellTargetNone));
    if (!instance)
        return nullptr;
    instance->startDelay = -1;
    instance->update = update;
    instance->end = nullptr;
    instance->cast = instance->connect = instance->after = 0;
    instance->execute = 1;
    return instance;
}

// The first spell's visual runs out and is deleted; the second spell's new
// visual takes its address.
struct TTwoSpells {
    CSpellInstance* first = nullptr;
    CSpellInstance* second = nullptr;
    CRecycledVisual* secondVisual = nullptr;
};

TTwoSpells FirstVisualReplaced(CMagicSemantic& engine, CMagicVisualManager& visuals)
{
    TTwoSpells spells;
    spells.first = LifetimeInstance(engine, LifetimeFinished);
    spells.second = LifetimeInstance(engine, LifetimeRunning);
    if (!spells.first || !spells.second)
        return spells;
    auto* gone = new CRecycledVisual;
    StartSpellVisual(*spells.first, gone);
    visuals.Update();
    spells.second->execute = -1;
    spells.secondVisual = new CRecycledVisual;
    StartSpellVisual(*spells.second, spells.secondVisual);
    return spells;
}

TEST_F(VisualLifetimeTest, ASpellReleasedAfterItsVisualRanOutLeavesTheVisualThatTookItsAddress)
{
    const TTwoSpells spells = FirstVisualReplaced(m_engine, *m_visuals);
    ASSERT_NE(spells.secondVisual, nullptr);
    EXPECT_EQ(spells.first->done, 1) << "the visual's end marked the first spell done";
    ASSERT_EQ(CRecycledVisual::Alive(), 1);

    EXPECT_EQ(HeldSpellVisual(*spells.first), nullptr);
    EndSpellVisual(*spells.first);
    EXPECT_EQ(spells.secondVisual->endings, 0) << "the first spell ends no visual of another";
    m_engine.Update();
    EXPECT_EQ(spells.first->active, 0) << "released";
    EXPECT_EQ(CRecycledVisual::Alive(), 1);
    EXPECT_TRUE(m_visuals->Holds(spells.secondVisual));
    EXPECT_EQ(HeldSpellVisual(*spells.second), spells.secondVisual);
    m_engine.ReleaseAll();
    EXPECT_EQ(CRecycledVisual::Alive(), 0);
}

TEST_F(VisualLifetimeTest, AReleaseTakesEveryVisualBoundToTheInstanceNotOnlyTheOneItNames)
{
    CSpellInstance* instance = LifetimeInstance(m_engine, LifetimeFinished);
    ASSERT_NE(instance, nullptr);
    instance->execute = -1;
    // As the freeze does: a first visual bound to the instance, then the
    // one the instance names.
    auto* first = new CRecycledVisual;
    first->instance = instance;
    m_visuals->AddSpell(first, 0, true);
    StartSpellVisual(*instance, MakeSpellVisual("CHealingMagic", 0, false));
    instance->done = 1;
    m_engine.Update();
    ASSERT_EQ(instance->active, 0);
    EXPECT_EQ(CRecycledVisual::Alive(), 0) << "no visual stays bound to a free slot";
    for (int32_t slot = 0; slot < m_visuals->Capacity(); ++slot)
        EXPECT_EQ(m_visuals->At(slot), nullptr) << slot;
}

TEST_F(VisualLifetimeTest, AProjectileLetsGoOfAVisualThatRanOutWhateverTookItsAddress)
{
    Projectiles().Clear();
    auto* shot = new CProjectile;
    shot->life = 10;
    auto* carried = new CRecycledVisual;
    shot->visuals[0] = carried;
    Projectiles().Add(shot);
    ASSERT_TRUE(m_visuals->Holds(carried));
    // The manager ends it (as a visual that ran out), and another spell's
    // visual takes the address.
    m_visuals->RemoveSpell(carried);
    CSpellInstance* other = LifetimeInstance(m_engine, LifetimeRunning);
    ASSERT_NE(other, nullptr);
    other->execute = -1;
    auto* newer = new CRecycledVisual;
    StartSpellVisual(*other, newer);
    ASSERT_EQ(static_cast<CMagicVisual*>(newer), static_cast<void*>(carried)) << "the address came back";

    EXPECT_EQ(shot->visuals[0], nullptr);
    Projectiles().UpdateAll();
    Projectiles().Clear();
    EXPECT_EQ(CRecycledVisual::Alive(), 1);
    EXPECT_TRUE(m_visuals->Holds(newer));
    EXPECT_EQ(newer->endings, 0);
    m_engine.ReleaseAll();
}

} // namespace
