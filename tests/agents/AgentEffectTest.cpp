/*
 * Drives the effects that hang on an agent's visual through creation, ticking, rendering and
 * removal, and checks which frame each kind shows and when it goes. A test makes an agent, puts
 * effects on its visual, then steps them by Tick directly or by the visual's Update, which drops
 * the finished ones. Constructing an effect links it into the visual's list and deleting it
 * unlinks it. A test that puts a local sorter in g_SpriteSorter sets it back to m_sorter before
 * the local goes out of scope.
 */
#include "VisualFixture.h"

namespace {

class AgentEffectTest : public VisualFixture {
protected:
    // An agent on screen whose current image is loaded (anchor point 0 at
    // (2, 3)).
    CNpc& ShownAgent()
    {
        // The update, render, update round is what leaves the image loaded.
        // AnchoredEffectWaitsForTheAgentsImage leaves it out to get the opposite state.
        SetAction(kActionStill, 9, AddAnimation(2));
        CNpc& npc = MakeAgent();
        Visual().Update(1);
        Visual().Render(300, 300);
        Visual().Update(1);
        return npc;
    }
    // Animations up to `last` in `list`, each of `frames` frames.
    void FillList(int32_t list, int32_t last, int32_t frames)
    {
        // Index `last` exists only once the list holds last + 1 entries: 179 needs 180. Animations
        // already there keep their own frame counts.
        while (m_animations->GetAnimationCount(list) <= last)
            AddAnimation(frames, list);
    }
    // Records the frame before the first tick and after each one, so 5 ticks give 6 entries. What
    // Tick returns is ignored.
    std::vector<int32_t> Frames(CAgentEffect& effect, int ticks)
    {
        std::vector<int32_t> frames{effect.frame};
        for (int i = 0; i < ticks; ++i) {
            effect.Tick();
            frames.push_back(effect.frame);
        }
        return frames;
    }
};

TEST_F(AgentEffectTest, DurationZeroDrawsOnceAndGoesAtTheNextTick)
{
    ShownAgent();
    auto* effect = new CAgentEffect(&Visual(), kEffectLoop);
    effect->InitAnimated(AddAnimation(3), 0, 0, 5, 0, 0);
    effect->front = 1;
    CSpriteSorter sorter;
    g_SpriteSorter = &sorter;
    Visual().Render(300, 300);
    g_SpriteSorter = &m_sorter;
    EXPECT_TRUE(effect->drawn);
    EXPECT_EQ(Visual().SortSprite()->m_next, effect->sprite.get()) << "attached after the agent's sprite";
    EXPECT_EQ(effect->sprite->m_cacheId, (7 + 3125) * 32 + 1);
    // The mask leaves bit 0x40 out, so the check holds whether or not it is set.
    EXPECT_EQ(effect->sprite->m_sortFlags & 0xBF, 0x80) << "the image's cube, chained in front";
    Visual().Update(0);
    EXPECT_EQ(Visual().EffectCount(), 0);
    EXPECT_EQ(Visual().effects, nullptr);
}

TEST_F(AgentEffectTest, FrameStepsOfTheKinds)
{
    ShownAgent();
    const int32_t four = AddAnimation(4);
    auto* overlay = new CAgentEffect(&Visual(), kEffectSpell);
    overlay->InitAnchored(four, 0, kEffectForever, 0, 0);
    // Frame 3 shows twice before the way back, and so does frame 0 before the next way up.
    EXPECT_EQ(Frames(*overlay, 9), (std::vector<int32_t>{0, 1, 2, 3, 3, 2, 1, 0, 0, 1}));
    auto* reversed = new CAgentEffect(&Visual(), kEffectReversed);
    reversed->InitAnchored(four, 0, kEffectForever, 0, 0);
    // Starts on the last frame, 4 - 1 = 3, and wraps from 0 back to 3.
    EXPECT_EQ(Frames(*reversed, 5), (std::vector<int32_t>{3, 2, 1, 0, 3, 2}));
    auto* once = new CAgentEffect(&Visual(), kEffectOnce);
    once->InitAnimated(four, 0, kEffectForever, 0, 0, 0);
    EXPECT_EQ(once->duration, 4) << "-1 becomes the frame count";
    EXPECT_EQ(Frames(*once, 5), (std::vector<int32_t>{0, 1, 2, 3, 3, 3}));
    auto* loop = new CAgentEffect(&Visual(), kEffectLoop);
    loop->InitAnimated(four, 0, 10, 0, 0, 0);
    EXPECT_EQ(Frames(*loop, 5), (std::vector<int32_t>{0, 1, 2, 3, 0, 1}));
}

TEST_F(AgentEffectTest, DurationGivesOneTickMore)
{
    ShownAgent();
    auto* effect = new CAgentEffect(&Visual(), kEffectLoop);
    effect->InitAnimated(AddAnimation(2), 0, 2, 0, 0, 0);
    // Tick returns 1 while the effect lives. A duration of 2 ends at the third tick, as a duration
    // of 0 ends at the first.
    EXPECT_EQ(effect->Tick(), 1);
    EXPECT_EQ(effect->Tick(), 1);
    EXPECT_EQ(effect->Tick(), 0);
}

TEST_F(AgentEffectTest, DeletingTheFirstOfThree)
{
    ShownAgent();
    auto* a = new CAgentEffect(&Visual(), kEffectLoop);
    auto* b = new CAgentEffect(&Visual(), kEffectLoop);
    auto* c = new CAgentEffect(&Visual(), kEffectLoop);
    // The head keeps the count for the list. Deleting it has to hand the count to b and point
    // `first` of the others at b, or c would go on pointing at the deleted a.
    EXPECT_EQ(a->count, 3);
    EXPECT_EQ(c->first, a);
    delete a;
    EXPECT_EQ(Visual().effects, b);
    EXPECT_EQ(b->count, 2);
    EXPECT_EQ(c->first, b);
    delete c;
    EXPECT_EQ(b->count, 1);
    EXPECT_EQ(b->next, nullptr);
    EXPECT_EQ(Visual().EffectCount(), 1);
}

TEST_F(AgentEffectTest, AnchoredEffectWaitsForTheAgentsImage)
{
    SetAction(kActionStill, 9, AddAnimation(2));
    MakeAgent();
    auto* effect = new CAgentEffect(&Visual(), kEffectSpell);
    effect->InitAnchored(AddAnimation(2), 0, kEffectForever, 0, 0);
    CSortSprite* last = Visual().SortSprite();
    int32_t running = 1;
    // The agent was neither updated nor rendered, so the effect has no image to take its anchor
    // from.
    effect->Render(&last, 300, 300, &running);
    EXPECT_FALSE(effect->drawn);
    EXPECT_EQ(running, 1);
}

TEST_F(AgentEffectTest, SpellOverlaysRenewStackAndStopAtSixteen)
{
    ShownAgent();
    const int32_t glow = AddAnimation(2);
    Visual().AddSpellEffect(glow, 0, 10, 0, 5);
    // Key 5 again renews the overlay: the duration becomes 30, not 10 + 30.
    Visual().AddSpellEffect(glow, 0, 30, 0, 5);
    ASSERT_EQ(Visual().EffectCount(), 1);
    EXPECT_EQ(Visual().effects->duration, 30);
    EXPECT_EQ(Visual().effects->translucent, 1);
    // Offers 24 more keys to a list that holds one. Key 7 is still there to be removed below, so
    // the late keys are refused rather than the early ones pushed out.
    for (int32_t key = 6; key < 30; ++key)
        Visual().AddSpellEffect(glow, 0, 10, 0, key);
    EXPECT_EQ(Visual().EffectCount(), kMaxAgentEffects);
    EXPECT_EQ(Visual().effects->next->y, -24);
    EXPECT_EQ(Visual().effects->next->next->y, -48);
    Visual().RemoveEffects(7);
    EXPECT_EQ(Visual().EffectCount(), kMaxAgentEffects - 1);
    Visual().RemoveEffects(-1);
    EXPECT_EQ(Visual().EffectCount(), 0);
}

TEST_F(AgentEffectTest, BloodPlaysOnceAndHolds)
{
    CNpc& npc = ShownAgent();
    FillList(1, 179, 3);
    npc.ClassValues.ImageIndices[3] = -1;
    Visual().DeathEffectA();
    EXPECT_EQ(Visual().EffectCount(), 0) << "no blood image";
    npc.ClassValues.ImageIndices[3] = 2;
    Visual().DeathEffectA();
    ASSERT_EQ(Visual().EffectCount(), 1);
    CAgentEffect& blood = *Visual().effects;
    EXPECT_EQ(blood.kind, kEffectOnce);
    EXPECT_GE(blood.number, 176);
    EXPECT_LE(blood.number, 179);
    EXPECT_EQ(blood.duration, 268435455);
    EXPECT_GE(blood.x, 2 - 13);
    EXPECT_LE(blood.x, 2 + 12);
    // Ten updates run well past the three frames, so the effect must rest on frame 2 without being
    // removed.
    for (int i = 0; i < 10; ++i)
        Visual().Update(0);
    EXPECT_EQ(blood.frame, 2);
    EXPECT_EQ(Visual().EffectCount(), 1);
}

TEST_F(AgentEffectTest, DeathAtTheFeetLiesAloneOnItsLastFrame)
{
    ShownAgent();
    FillList(2, 274, 2);
    Visual().DeathEffectB();
    ASSERT_EQ(Visual().EffectCount(), 1);
    CAgentEffect& death = *Visual().effects;
    EXPECT_EQ(death.kind, kEffectFeet);
    EXPECT_GE(death.number, 271);
    CSpriteSorter sorter;
    g_SpriteSorter = &sorter;
    Visual().Render(300, 300);
    EXPECT_EQ(sorter.Count(), 1) << "attached behind the agent";
    EXPECT_EQ(Visual().SortSprite()->m_next, death.sprite.get());
    death.Tick();
    // The tick brought the two-frame animation to its last frame. A second sorter is needed
    // because the first still holds the agent's sprite from the earlier render.
    CSpriteSorter after;
    g_SpriteSorter = &after;
    Visual().Render(300, 300);
    g_SpriteSorter = &m_sorter;
    EXPECT_EQ(after.Count(), 2) << "the last frame by itself";
    EXPECT_TRUE(death.sprite->m_sortFlags & kSortFixedDepth);
}

TEST_F(AgentEffectTest, SummonedAgentAppearsReversed)
{
    SetAction(kActionStill, 9, AddAnimation(2));
    SetAction(kActionAppear, 9, AddAnimation(5));
    m_npc = std::make_unique<CNpc>();
    m_npc->SetClass(&m_class);
    m_npc->CurrentMap = 0;
    m_npc->ClassValues.SummonedBy = 3;
    m_npc->Height = 9;
    // SummonedBy and Height have to be set before this call, which chooses between effect and
    // action and gives the effect its z.
    m_npc->CreateVisualizer();
    ASSERT_EQ(Visual().EffectCount(), 1);
    CAgentEffect& appear = *Visual().effects;
    EXPECT_EQ(appear.kind, kEffectReversed);
    EXPECT_EQ(appear.frame, 4);
    EXPECT_EQ(appear.z, 9);
    EXPECT_EQ(appear.translucent, 1);
    EXPECT_EQ(appear.duration, kEffectForever);
    EXPECT_EQ(m_npc->m_actionSequence, nullptr);

    // An unsummoned agent plays the appear action, then stands.
    m_npc = std::make_unique<CNpc>();
    m_npc->SetClass(&m_class);
    m_npc->CreateVisualizer();
    EXPECT_EQ(Visual().EffectCount(), 0);
    EXPECT_TRUE(m_npc->ExtraFlags & XF_Appeared);
    ASSERT_NE(m_npc->m_actionSequence, nullptr);
    EXPECT_EQ(m_npc->m_actionSequence->steps[0].Action, kActionAppear);
}

} // namespace
