// Fear, freeze, panic escape and invisibility as the program wires them: a
// leader casts on a creature beside it in a small world, and the pool runs
// the spells pulse by pulse with its visuals.
#include "PlayerWorldFixture.h"

#include "agents/AgentMagic.h"
#include "agents/Attractor.h"
#include "core/Hook.h"
#include "core/SaveStream.h"
#include "core/SpellRequest.h"
#include "core/StoryEvents.h"
#include "effects/EffectProcessor.h"
#include "graphics/AnimationManager.h"
#include "graphics/ImageManager.h"
#include "graphics/SpriteSorter.h"
#include "graphics/Sprite.h"
#include "objects/ObjectUseServices.h"
#include "rules/Boost.h"
#include "rules/SkillSet.h"
#include "rules/Statistics.h"
#include "shell/GameWiring.h"
#include "sound/SoundManager.h"
#include "spellfx/IceMagic.h"
#include "spellfx/MagicVisualManager.h"
#include "spellfx/PanicVortex.h"
#include "spellfx/ScriptedMembers.h"
#include "spells/HoldSpells.h"
#include "spells/MagicSemantic.h"
#include "spells/SpellTables.h"
#include "tools/datawriters/PropertyListWriter.h"
#include "world/PropertyLists.h"

namespace {

// Casts fear, freeze, panic escape, vanish and invisibility in a small world and follows them
// through their phases, checking flags, boosts, mana, visuals and story events. SetUp loads short
// timings and small property values, so that a test can count pulses exactly. Most tests cast
// straight into the fixture's engine with Cast and then call Pulse, which updates the pool before
// the visuals. Two tests also write the pool to a file and load it back. Tests that replace
// further globals, such as the effect processor or the sound manager, put them back themselves
// before TearDown runs.
constexpr int32_t kHoldLevel = 10;
// Pulses in a second. Durations in the property lists are in seconds, so a FearDuration of 5
// becomes 5 * 24 = 120 pulses.
constexpr int32_t kHoldRate = 24;
// Fear 2 + 0 + 5 s + 0; freeze 2 + 3 + 4 s + 2; panic 2 + 2 + 3 + 1;
// invisibility 2 + 1.
constexpr const char* kHoldTimings = "3 0 100 2 0 10 0\n5 0 100 2 3 10 2\n6 0 100 2 2 3 1\n13 0 100 2 1 0 0\n";

// Holds a leader with magic and 10 mana, and a monster with 50 hit points as its usual target. The
// engine and visual manager are members that stand in the globals for the length of a test.
class HoldSpellsTest : public PlayerWorldTest {
protected:
    void SetUp() override
    {
        PlayerWorldTest::SetUp();
        InstallGameWiring();
        StartWorld();
        std::filesystem::create_directories("dat");
        WriteTextFile("dat/magic.dat", kHoldTimings);
        // Spell tables and property lists outlive a single test, so both are emptied before this
        // test's files are read. Fear and freeze take their hold from the lists: the 10 in their
        // magic.dat rows gives way to 5 and 4 seconds.
        ForgetSpellTables();
        g_PropertyLists.Reset();
        {
            CPropertyListWriter writer("props.dat");
            writer.List("FearDuration", {5});
            writer.List("FearSpiritualResistance", {30});
            writer.List("FearResistanceDrain", {7});
            writer.List("IceDuration", {4});
            writer.List("IceDamage", {6});
            writer.List("IceResistance", {30});
            writer.List("InvisibilityManaConsumption", {3});
            writer.List("TrueSightRange", {2});
            ASSERT_TRUE(writer.Close());
        }
        g_PropertyLists.Load("props.dat");
        m_visuals = std::make_unique<CMagicVisualManager>();
        m_previousVisuals = g_MagicVisualManager;
        m_previousEngine = g_MagicSemantic;
        g_MagicVisualManager = m_visuals.get();
        m_leader = &AddLeader(true);
        m_leader->m_magic = std::make_unique<CAgentMagic>();
        m_leader->m_magic->SetOwner(m_leader);
        m_leader->m_statistics = std::make_unique<CCharacterStatistics>();
        m_leader->m_statistics->Mana = 10;
        m_monster = &AddOther(kColumn + 4, kRow + 2);
        m_monster->m_statistics = std::make_unique<CMonsterStatistics>();
        m_monster->m_statistics->Hp = 50;
        g_MagicSemantic = &m_engine;
        g_ZandreEvents.Clear();
    }
    void TearDown() override
    {
        // Running spells are released before their visuals are cleared, and both while the globals
        // still name this fixture's objects.
        m_engine.ReleaseAll();
        m_visuals->ClearAll();
        // The ice's damage calls the monsters near.
        CAttractor::FreeAll();
        g_MagicSemantic = m_previousEngine;
        g_MagicVisualManager = m_previousVisuals;
        g_ZandreEvents.Clear();
        ForgetSpellTables();
        g_PropertyLists.Reset();
        PlayerWorldTest::TearDown();
    }
    void SetResistance(CAgent& agent, int32_t value)
    {
        // Only the base value is set by hand; Recompute then renews the values derived from it.
        // Fear and freeze both measure this spirit resistance against their limit of 30.
        agent.m_statistics->BaseResistanceToSpirit = value;
        agent.m_statistics->Recompute();
    }
    // Casts directly in the engine, past the agents' casting code and its mana cost. Null means
    // that no new spell was started: the freeze refuses a second cast this way, and the
    // invisibility answers with it when the cast ends the running one.
    CSpellInstance* Cast(int32_t type, const CAgent& source, const CAgent& target)
    {
        CSpellRequest request(88);
        request.Type() = type;
        request.SourceId() = source.Index;
        request.TargetId() = target.Index;
        request.Flags() = kSpellSourceAgent | kSpellTargetAgent;
        request.Level() = kHoldLevel;
        return m_engine.CastSpell(request);
    }
    // One game pulse of the spells: the pool, then the visuals.
    void Pulse(int32_t count = 1)
    {
        for (int32_t i = 0; i < count; ++i) {
            m_engine.Update();
            m_visuals->Update();
        }
    }
    // Counts the active slots of the type, so a test can tell a renewal that has gone from one
    // still running beside the first spell.
    int32_t Running(int32_t type) const
    {
        int32_t count = 0;
        for (int32_t i = 0; i < kSpellPoolSize; ++i)
            count += m_engine.Instance(i).active && m_engine.Instance(i).Type() == type ? 1 : 0;
        return count;
    }
    // Fear lays three boosts of neighbouring types. The list's drain of 7 is stored with its sign
    // turned, so a boost counts only when its value is -7.
    static int32_t FearBoosts(const CStatistics& statistics)
    {
        int32_t count = 0;
        for (int32_t i = 0; i < statistics.BoostCapacity(); ++i) {
            const CBoost& boost = statistics.Boosts()[i];
            count += boost.type >= kFearFirstBoostType && boost.type < kFearFirstBoostType + 3 && boost.value == -7;
        }
        return count;
    }
    // Events stay in the list until it is cleared, so both values are compared: the start and end
    // of an invisibility differ only in the second one.
    bool StoryEventRaised(EStoryEvent kind, int32_t a, int32_t b) const
    {
        for (const TStoryEvent& event : g_ZandreEvents.Events())
            if (event.kind == kind && event.value == a && event.value2 == b)
                return true;
        return false;
    }

    std::unique_ptr<CMagicVisualManager> m_visuals;
    CMagicVisualManager* m_previousVisuals = nullptr;
    CMagicSemantic* m_previousEngine = nullptr;
    CMagicSemantic m_engine;
    CPartyMember* m_leader = nullptr;
    CNpc* m_monster = nullptr;
    CHookSnapshot m_hooks;
};

TEST_F(HoldSpellsTest, FearStopsTheFightAndLaysThreeDrainsThatARenewalChangesInPlace)
{
    // 10 lies below the limit of 30, so the drains take hold.
    SetResistance(*m_monster, 10);
    m_monster->MakeFight(m_leader->Index, 0);
    CSpellInstance* fear = Cast(kFearType, *m_leader, *m_monster);
    ASSERT_NE(fear, nullptr);
    EXPECT_EQ(fear->execute, 5 * kHoldRate);
    // Two pulses of casting and none of connecting, then one pulse of the hold.
    Pulse(3);
    EXPECT_EQ(m_monster->m_fight, nullptr) << "the fright ends the fight";
    EXPECT_EQ(FearBoosts(*m_monster->m_statistics), 3);
    EXPECT_FALSE(m_leader->m_magic->IsBusy());
    const int32_t firstId = fear->At(68);
    ASSERT_NE(fear->visual, nullptr);
    EXPECT_STREQ(fear->visual->GetClassName(), "CFearMagic");

    Pulse(40);
    CSpellInstance* renewal = Cast(kFearType, *m_leader, *m_monster);
    ASSERT_NE(renewal, nullptr);
    EXPECT_EQ(renewal->At(84), 1) << "marked as a renewal";
    EXPECT_EQ(renewal->At(68), firstId) << "it takes over the boost ids";
    // The 40 pulses before the renewal have used up part of the fear's time; reading the full 120
    // here shows that the cast itself set it back, before the renewal has landed.
    EXPECT_EQ(fear->At(60), 5 * kHoldRate) << "the running fear starts its time again";
    Pulse(3);
    EXPECT_EQ(FearBoosts(*m_monster->m_statistics), 3) << "changed, not added";
    // The renewal needs a slot only until it lands. From then on the first fear carries the new
    // time and the same three boosts, so the count is 3 and not 6.
    EXPECT_EQ(Running(kFearType), 1) << "the renewal is gone once it landed";
}

TEST_F(HoldSpellsTest, AResistantCreatureKeepsItsValuesButStillFears)
{
    // One above the limit of 30.
    SetResistance(*m_monster, 31);
    ASSERT_NE(Cast(kFearType, *m_leader, *m_monster), nullptr);
    Pulse(3);
    EXPECT_EQ(FearBoosts(*m_monster->m_statistics), 0);
    // Together with the three pulses above this makes 123, one more than the 2 + 120 the fear
    // lasts, so a resisted fear still runs its full time.
    Pulse(5 * kHoldRate);
    EXPECT_EQ(Running(kFearType), 0) << "released at its end";
}

TEST_F(HoldSpellsTest, FreezeIsRefusedOnAFrozenCreatureAndResistedAtItsIceResistance)
{
    struct Case {
        int32_t resistance;
        bool frozenAtBegin;
        bool frozenAfterConnect;
    };
    // The limit itself resists: 29 is frozen, 30 is not. Both cases use the same monster, so the
    // hit points are filled up again and the slot must be free at the end of each round.
    for (const Case c : {Case{29, true, true}, Case{30, false, false}}) {
        SCOPED_TRACE(c.resistance);
        SetResistance(*m_monster, c.resistance);
        m_monster->m_statistics->Hp = 50;
        CSpellInstance* freeze = Cast(kFreezeType, *m_leader, *m_monster);
        ASSERT_NE(freeze, nullptr);
        EXPECT_EQ(freeze->execute, 4 * kHoldRate);
        // The second cast is refused even before the first pulse, and also when the target is
        // going to resist the first.
        EXPECT_EQ(Cast(kFreezeType, *m_leader, *m_monster), nullptr) << "one freeze at a time";
        Pulse(1);
        EXPECT_EQ((m_monster->ExtraFlags & XF_Frozen) != 0, c.frozenAtBegin);
        ASSERT_NE(freeze->visual, nullptr);
        EXPECT_STREQ(freeze->visual->GetClassName(), "CIceMagic");
        // Six pulses in all, one past the landing at 2 + 3 = 5. The damage does not depend on the
        // resistance, so the hit points drop in both cases.
        Pulse(5);
        EXPECT_EQ((m_monster->ExtraFlags & XF_Frozen) != 0, c.frozenAfterConnect);
        EXPECT_LT(m_monster->m_statistics->Hp, 50) << "the ice hurts when the cast lands";
        // The hold of 96 and the 2 pulses after it fit into these 104 with some to spare.
        Pulse(4 * kHoldRate + 8);
        EXPECT_FALSE(m_monster->ExtraFlags & XF_Frozen);
        EXPECT_EQ(Running(kFreezeType), 0) << "the slot is released";
    }
}

// The freeze turns the target's picture to ice from the end of its connect
// phase to the end of its hold, under the agent's effect key.
TEST_F(HoldSpellsTest, AFreezeTurnsTheTargetsPictureToIceThroughItsHold)
{
    constexpr int32_t kMonsterImages = 5;
    CEffectProcessor processor;
    CEffectProcessor* previousProcessor = g_EffectProcessor;
    CImageManager* previousImages = g_ImageManager;
    g_EffectProcessor = &processor;
    g_ImageManager = m_images.get();
    std::vector<uint16_t> pixels(8 * 16, 0x4210);
    TSprite* drawn = CreateSprite16(pixels.data(), 8, 16);
    const int32_t slot = m_images->RequestImage(m_images->AddImage(drawn, kMonsterImages, nullptr, -1),
                                                kMonsterImages);
    FreeSprite(&drawn);
    TImageRecord* image = m_images->GetImage(slot, kMonsterImages);
    ASSERT_NE(image, nullptr);
    TSprite* sprite = image->Sprite();
    m_monster->m_visualizer = std::make_unique<CVisualizer>();
    m_monster->m_visualizer->image = slot;
    m_monster->m_visualizer->imageList = kMonsterImages;
    m_monster->m_visualizer->imageData = image;
    m_monster->m_visualizer->agent = m_monster;
    SetResistance(*m_monster, 0);
    // Asks the effect processor directly for the changed picture. The key is the agent's index
    // plus one, and null means that no effect applies.
    auto shown = [&] { return processor.Apply(sprite, kEffectKeyAgent, m_monster->Index + 1, 0, 0); };
    // The picture the monster's sort sprite draws instead of its own, null
    // for the plain one.
    CAnimationManager* previousAnimations = g_AnimationManager;
    g_AnimationManager = m_animations.get();
    // Goes the other way, through the monster's own drawing. The position is worked out from the
    // visualizer's offsets, and Drawn is checked so that a null result means the plain picture and
    // not a monster left undrawn.
    auto onScreen = [&]() -> const TSprite* {
        CVisualizer& visual = *m_monster->m_visualizer;
        visual.Render(visual.extraX + visual.spriteX - 100, visual.extraY - m_monster->Height + visual.spriteY - 100);
        EXPECT_TRUE(visual.Drawn());
        return visual.SortSprite()->m_ownSprite;
    };
    const CSpellInstance* freeze = Cast(kFreezeType, *m_leader, *m_monster);
    ASSERT_NE(freeze, nullptr);
    const int32_t landed = freeze->cast + freeze->connect;
    // With a cast of 2 and a connect of 3 the ice lands at pulse 5. This stops at 4, and the next
    // two pulses lead to 6, so the landing is closed in from both sides.
    Pulse(landed - 1);
    EXPECT_EQ(shown(), nullptr) << "not before the ice lands";
    EXPECT_EQ(onScreen(), nullptr);
    Pulse(2);
    const TSprite* ice = shown();
    EXPECT_NE(ice, nullptr);
    EXPECT_NE(ice, sprite);
    EXPECT_EQ(onScreen(), ice) << "the monster is drawn as ice";
    Pulse(freeze->execute + freeze->after);
    // The node is counted after a tick of the processor, once the hold and the after phase have
    // passed.
    processor.Tick(1);
    EXPECT_EQ(processor.NodeCount(), 0) << "taken off at the end of the hold";
    EXPECT_EQ(onScreen(), nullptr) << "and drawn plain again";
    // The monster belongs to the fixture and outlives this test's processor, so its visualizer is
    // dropped while the globals it was drawn with are still in place.
    m_monster->m_visualizer.reset();
    g_AnimationManager = previousAnimations;
    g_ImageManager = previousImages;
    g_EffectProcessor = previousProcessor;
}

// Loading the spells replaces the effect processor by an empty one while a
// frozen, outlined monster is drawn; twice, so that the second load deletes
// a processor the first one made. The outline and the ice let go of their
// old effects, and both come back in the new processor.
TEST_F(HoldSpellsTest, LoadingTwiceReplacesTheEffectProcessorUnderHeldEffects)
{
    constexpr int32_t kMonsterImages = 5;
    CEffectProcessor* previousProcessor = g_EffectProcessor;
    CImageManager* previousImages = g_ImageManager;
    CAnimationManager* previousAnimations = g_AnimationManager;
    // The earlier processor is set aside and the pointer emptied, so that CreateEffectProcessor
    // makes one on the heap. A local object would not do here, because loading deletes the
    // processor it replaces.
    g_EffectProcessor = nullptr;
    CreateEffectProcessor();
    g_ImageManager = m_images.get();
    g_AnimationManager = m_animations.get();
    std::vector<uint16_t> pixels(8 * 16, 0x4210);
    TSprite* drawn = CreateSprite16(pixels.data(), 8, 16);
    const int32_t slot = m_images->RequestImage(m_images->AddImage(drawn, kMonsterImages, nullptr, -1),
                                                kMonsterImages);
    FreeSprite(&drawn);
    TImageRecord* image = m_images->GetImage(slot, kMonsterImages);
    ASSERT_NE(image, nullptr);
    m_monster->m_visualizer = std::make_unique<CVisualizer>();
    CVisualizer& visual = *m_monster->m_visualizer;
    visual.image = slot;
    visual.imageList = kMonsterImages;
    visual.imageData = image;
    visual.agent = m_monster;
    SetResistance(*m_monster, 0);
    auto onScreen = [&]() -> const TSprite* {
        visual.Render(visual.extraX + visual.spriteX - 100, visual.extraY - m_monster->Height + visual.spriteY - 100);
        return visual.SortSprite()->m_ownSprite;
    };
    // Looked up anew at each use, because loading the pool replaces the instances' visuals and a
    // kept pointer would go stale. Null when no freeze runs or its visual is of another class.
    auto iceVisual = [&]() -> CIceMagic* {
        for (int32_t i = 0; i < kSpellPoolSize; ++i)
            if (m_engine.Instance(i).active && m_engine.Instance(i).Type() == kFreezeType)
                return dynamic_cast<CIceMagic*>(m_engine.Instance(i).visual.Get());
        return nullptr;
    };
    const CSpellInstance* freeze = Cast(kFreezeType, *m_leader, *m_monster);
    ASSERT_NE(freeze, nullptr);
    // Six pulses, one past the landing. The two rounds add one pulse each, far from the end of the
    // 96-pulse hold, so the freeze lasts through both loads.
    Pulse(freeze->cast + freeze->connect + 1);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        visual.Highlight();
        ASSERT_NE(visual.highlight.Get(), nullptr);
        ASSERT_NE(iceVisual(), nullptr);
        ASSERT_NE(iceVisual()->effect.Get(), nullptr) << "the ice is on";
        EXPECT_EQ(g_EffectProcessor->NodeCount(), 1) << "outline and ice share the monster's key";
        const TSprite* before = onScreen();
        ASSERT_NE(before, nullptr);
        EXPECT_NE(before, image->Sprite());

        FILE* file = std::fopen("pool.bin", "wb");
        TSaveStream out;
        out.SetFile(file);
        m_engine.Save(out);
        std::fclose(file);
        file = std::fopen("pool.bin", "rb");
        TSaveStream in;
        // The pool is loaded back into the engine that wrote it, while the outline and the ice
        // still hold effects of the current processor. That is the moment the test is about: both
        // must have let go when the old processor is deleted.
        in.SetFile(file);
        m_engine.Load(in);
        std::fclose(file);

        ASSERT_NE(g_EffectProcessor, nullptr);
        EXPECT_EQ(g_EffectProcessor->NodeCount(), 0) << "the new processor starts empty";
        EXPECT_EQ(visual.highlight.Get(), nullptr) << "the outline let go";
        EXPECT_EQ(onScreen(), nullptr) << "drawn plain until the effects come back";
        // The hover is taken off and put on again; the loaded visual puts
        // its ice on again at its next tick.
        visual.Unhighlight();
        EXPECT_FALSE(m_monster->StateFlags & SF_Highlighted);
        // Loading brings back the visual but not its effect; the visual's update in this pulse
        // asks the new processor for the ice again.
        Pulse(1);
        ASSERT_NE(iceVisual(), nullptr);
        EXPECT_NE(iceVisual()->effect.Get(), nullptr) << "the ice is on again";
        EXPECT_NE(onScreen(), nullptr);
        g_EffectProcessor->Tick(1);
    }
    // The holders go first: the outline, the spells, their visuals and the visualizer. Only then
    // is the processor of the last load deleted and the earlier one put back.
    visual.Unhighlight();
    m_engine.ReleaseAll();
    m_visuals->ClearAll();
    m_monster->m_visualizer.reset();
    delete g_EffectProcessor;
    g_AnimationManager = previousAnimations;
    g_ImageManager = previousImages;
    g_EffectProcessor = previousProcessor;
}

TEST_F(HoldSpellsTest, ADyingCreatureThawsAtOnce)
{
    SetResistance(*m_monster, 0);
    ASSERT_NE(Cast(kFreezeType, *m_leader, *m_monster), nullptr);
    Pulse(8);
    ASSERT_TRUE(m_monster->ExtraFlags & XF_Frozen);
    // At this point the freeze is three pulses into a hold of 96, so its end within the next four
    // can come only from the dying flag.
    m_monster->StateFlags |= SF_Dying;
    Pulse(4);
    EXPECT_FALSE(m_monster->ExtraFlags & XF_Frozen);
    EXPECT_EQ(Running(kFreezeType), 0);
}

TEST_F(HoldSpellsTest, PanicEscapeHidesTheCasterBringsItBackOnItsCellAndFreesTheSlot)
{
    const int32_t column = m_monster->CellX(), row = m_monster->CellY();
    CSpellInstance* panic = Cast(kPanicType, *m_monster, *m_monster);
    ASSERT_NE(panic, nullptr);
    // The caster is away for twice the cast, execute and after phases: 2 * (2 + 3 + 1) = 12. The
    // connect phase of 2 is not part of the sum.
    EXPECT_EQ(panic->totalFrames, 2 * (2 + 3 + 1));
    Pulse(1);
    ASSERT_NE(panic->visual, nullptr);
    EXPECT_STREQ(panic->visual->GetClassName(), "CPanicSpell");
    EXPECT_EQ(panic->notify, nullptr);
    Pulse(1);
    EXPECT_TRUE(m_monster->ExtraFlags & XF_Invisible) << "gone after its cast";
    // The lock covers the whole time away; one of the 12 may already have been counted down by
    // this pulse.
    EXPECT_GE(m_monster->Locked, 2 * 6 - 1);
    // Eight pulses in all. The visual has changed to the one for the return, but the caster stays
    // hidden until that has played out.
    Pulse(6);
    ASSERT_NE(panic->visual, nullptr);
    EXPECT_STREQ(panic->visual->GetClassName(), "CPanicReappearanceSpell");
    EXPECT_EQ(m_monster->CellX(), column);
    EXPECT_EQ(m_monster->CellY(), row);
    EXPECT_TRUE(m_monster->ExtraFlags & XF_Invisible);
    Pulse(8);
    EXPECT_FALSE(m_monster->ExtraFlags & XF_Invisible);
    EXPECT_EQ(Running(kPanicType), 0) << "released at its End";
    EXPECT_EQ(m_engine.ActiveCount(), 0);
}

TEST_F(HoldSpellsTest, AVanishSetsTheCasterDownAtTheNamedPlaceAndTellsTheStory)
{
    // Map positions are slanted: the row is y / 32 and the column (x + y) / 32. Taking y off 32 *
    // (kColumn + 3) therefore lands the monster on column kColumn + 3 and row kRow + 1, as checked
    // below.
    const int32_t y = 32 * (kRow + 1), x = 32 * (kColumn + 3) - y;
    CSpellRequest request(84);
    request.Type() = kVanishType;
    request.SourceId() = request.TargetId() = m_monster->Index;
    request.Flags() = kSpellSourceAgent | kSpellTargetAgent;
    request.words[15] = x;
    request.words[16] = y;
    request.words[17] = m_monster->CurrentMap;
    // The request's 84 bytes are 21 words, so this is the last one. The number comes back as the
    // second value of the story event when the vanish is over.
    request.words[20] = 10000;
    CSpellInstance* vanish = m_engine.CastSpell(request);
    ASSERT_NE(vanish, nullptr);
    // The default phases: 16 + 16 + 64 + 16 twice.
    EXPECT_EQ(vanish->totalFrames, 2 * 112);
    Pulse(1);
    EXPECT_TRUE(m_monster->ExtraFlags & XF_Invisible);
    // Just past the first half of 112 pulses: the monster already stands on its new cell, and the
    // second half shows its return.
    Pulse(112);
    EXPECT_EQ(m_monster->CellX(), kColumn + 3);
    EXPECT_EQ(m_monster->CellY(), kRow + 1);
    ASSERT_NE(vanish->visual, nullptr);
    EXPECT_STREQ(vanish->visual->GetClassName(), "CPanicReappearanceSpell");
    Pulse(114);
    EXPECT_FALSE(m_monster->ExtraFlags & XF_Invisible);
    EXPECT_TRUE(StoryEventRaised(EStoryEvent::kNpcEvent6, m_monster->Index, 10000));
    EXPECT_EQ(Running(kVanishType), 0);
}

TEST_F(HoldSpellsTest, InvisibilityTogglesCostsManaEachSecondAndEndsWithoutMana)
{
    CSpellInstance* invisible = Cast(kInvisibleType, *m_leader, *m_leader);
    ASSERT_NE(invisible, nullptr);
    Pulse(4);
    EXPECT_TRUE(m_leader->ExtraFlags & XF_Invisible);
    EXPECT_TRUE(StoryEventRaised(EStoryEvent::kNpcEvent32, m_leader->Index, 1));
    ASSERT_NE(invisible->visual, nullptr) << "the party sees its own leader";
    EXPECT_EQ(m_leader->m_statistics->Mana, 10);
    // No mana is taken on landing. The first payment of 3 falls within this second and leaves 10 -
    // 3 = 7.
    Pulse(kHoldRate);
    EXPECT_EQ(m_leader->m_statistics->Mana, 7) << "one payment a second";

    // Null here is the toggle at work. The running spell ends during the cast itself, so the flag
    // and the story event are there without a pulse; its slot takes up to two more.
    EXPECT_EQ(Cast(kInvisibleType, *m_leader, *m_leader), nullptr) << "cast again it ends instead";
    EXPECT_FALSE(m_leader->ExtraFlags & XF_Invisible);
    EXPECT_TRUE(StoryEventRaised(EStoryEvent::kNpcEvent32, m_leader->Index, 0));
    Pulse(2);
    EXPECT_EQ(Running(kInvisibleType), 0);

    ASSERT_NE(Cast(kInvisibleType, *m_leader, *m_leader), nullptr);
    // Three payments from the 7 left: 4, then 1, then 0. The last one takes what is there and does
    // not go below zero, and the spell ends shortly after.
    Pulse(4 + 3 * kHoldRate);
    EXPECT_EQ(m_leader->m_statistics->Mana, 0);
    Pulse(3);
    EXPECT_FALSE(m_leader->ExtraFlags & XF_Invisible) << "out of mana it ends";
    EXPECT_EQ(Running(kInvisibleType), 0);
}

// The invisibility's own visual, begun and loaded: it holds the loop sound
// for as long as it lives.
TEST_F(HoldSpellsTest, InvisibilityShowsItsOwnVisualWithItsLoopSoundAndLoadsItBack)
{
    KelSoundManager sounds;
    sounds.StartSilent();
    KelSoundManager* previousSounds = g_SoundManager;
    g_SoundManager = &sounds;
    // The sound is defined before the cast so that the visual can find it when it begins.
    sounds.DefineSound(101, 15, 0);
    CSpellInstance* invisible = Cast(kInvisibleType, *m_leader, *m_leader);
    ASSERT_NE(invisible, nullptr);
    Pulse(4);
    ASSERT_NE(invisible->visual, nullptr);
    EXPECT_STREQ(invisible->visual->GetClassName(), "CInvisibilityMagic");
    EXPECT_NE(dynamic_cast<CInvisibilityMagic*>(invisible->visual.Get()), nullptr);
    EXPECT_NE(invisible->visual->sound, nullptr) << "the loop sound";
    const int32_t frame = invisible->visual->frameCounter;
    FILE* file = std::fopen("pool.bin", "wb");
    TSaveStream out;
    out.SetFile(file);
    m_engine.Save(out);
    std::fclose(file);

    // Loaded into a second engine, so the original and its copy live side by side and the frame
    // counter of one can be compared with the other.
    CMagicSemantic loaded;
    file = std::fopen("pool.bin", "rb");
    TSaveStream in;
    in.SetFile(file);
    loaded.Load(in);
    std::fclose(file);
    const CSpellInstance& back = loaded.Instance(0);
    ASSERT_TRUE(back.active);
    ASSERT_NE(back.visual, nullptr);
    EXPECT_STREQ(back.visual->GetClassName(), "CInvisibilityMagic");
    EXPECT_NE(dynamic_cast<const CInvisibilityMagic*>(back.visual.Get()), nullptr);
    EXPECT_EQ(back.visual->frameCounter, frame);
    EXPECT_NE(back.visual->sound, nullptr);
    // The visuals hold sounds of the local manager, which ends with this test, before TearDown.
    // Both engines' visuals are therefore let go here, including the slot's own reference, and
    // only then does the earlier manager return.
    loaded.ReleaseAll();
    m_visuals->ClearAll();
    invisible->visual = nullptr;
    g_SoundManager = previousSounds;
}

TEST_F(HoldSpellsTest, TheVisualOfAnInvisibleCreatureShowsOnlyToTrueSightNearTheHero)
{
    CSpellTarget record;
    record.kind = kTargetKindNpc;
    record.id = m_monster->Index;
    // The conditions are tried one after another: no creature, the hero, no skill set, a skill not
    // learnt, a creature out of range, and at last one in range.
    EXPECT_TRUE(SpellInvisible::VisualShown(CSpellTarget{})) << "not a creature";
    record.id = m_leader->Index;
    EXPECT_TRUE(SpellInvisible::VisualShown(record)) << "the hero";
    record.id = m_monster->Index;
    EXPECT_FALSE(SpellInvisible::VisualShown(record)) << "without TrueSight";
    CSkillSet skills;
    ASSERT_GE(skills.AddSkillByName("TrueSight"), 0);
    CSkill* trueSight = skills.GetSkill(kTrueSightSkill);
    ASSERT_NE(trueSight, nullptr);
    CSkillSet* previous = g_SkillSet;
    g_SkillSet = &skills;
    EXPECT_FALSE(SpellInvisible::VisualShown(record)) << "not learnt";
    trueSight->learnt = 1;
    // Range 2 × 32: four cells east of the leader is beyond it.
    EXPECT_FALSE(SpellInvisible::VisualShown(record));
    // One cell is 32, within the range of 64.
    m_monster->SetPosition(m_leader->CellX() + 1, m_leader->CellY(), 0);
    EXPECT_TRUE(SpellInvisible::VisualShown(record)) << "near the hero";
    g_SkillSet = previous;
}

// The fear's drain and the true sight's range of the tables' extreme words:
// the drain is held, the range is no wrapped product.
TEST_F(HoldSpellsTest, TheLargestFearDrainAndTrueSightRangeAreHeld)
{
    // SetUp has already loaded ordinary values, so the tables and lists are emptied again before
    // the extreme ones are read.
    ForgetSpellTables();
    g_PropertyLists.Reset();
    {
        CPropertyListWriter writer("limits.dat");
        writer.List("FearDuration", {5});
        writer.List("FearSpiritualResistance", {30});
        writer.List("FearResistanceDrain", {INT32_MIN});
        ASSERT_TRUE(writer.Close());
    }
    g_PropertyLists.Load("limits.dat");
    SetResistance(*m_monster, 10);
    ASSERT_NE(Cast(kFearType, *m_leader, *m_monster), nullptr);
    Pulse(3);
    int32_t drains = 0;
    for (int32_t i = 0; i < m_monster->m_statistics->BoostCapacity(); ++i) {
        const CBoost& boost = m_monster->m_statistics->Boosts()[i];
        if (boost.type >= kFearFirstBoostType && boost.type < kFearFirstBoostType + 3) {
            // Turning the sign of INT32_MIN would give 2147483648, one more than an int32_t holds,
            // so the value stops at 2147483647. FearBoosts cannot be used here because it looks
            // for -7.
            EXPECT_EQ(boost.value, INT32_MAX);
            ++drains;
        }
    }
    EXPECT_EQ(drains, 3);

    CSpellTarget record;
    record.kind = kTargetKindNpc;
    record.id = m_monster->Index;
    CSkillSet skills;
    ASSERT_GE(skills.AddSkillByName("TrueSight"), 0);
    CSkill* trueSight = skills.GetSkill(kTrueSightSkill);
    ASSERT_NE(trueSight, nullptr);
    trueSight->learnt = 1;
    CSkillSet* previous = g_SkillSet;
    g_SkillSet = &skills;
    // 2^27 x 32 reaches past any distance; a range below 0 reaches nothing.
    for (const auto& [range, shown] : {std::pair{1 << 27, true}, std::pair{-1, false}}) {
        // Emptied in each round, or the second would still see the first one's range.
        ForgetSpellTables();
        g_PropertyLists.Reset();
        {
            CPropertyListWriter writer("range.dat");
            writer.List("TrueSightRange", {range});
            ASSERT_TRUE(writer.Close());
        }
        g_PropertyLists.Load("range.dat");
        // As a 32-bit product 2^27 * 32 = 2^32 would wrap to 0 and hide a monster four cells away.
        EXPECT_EQ(SpellInvisible::VisualShown(record), shown) << range;
    }
    g_SkillSet = previous;
}

TEST_F(HoldSpellsTest, AnInvisibilityPotionStartsTheSpellAtOnce)
{
    // Goes through the hook that object use calls, not through Cast, and so needs the wiring that
    // SetUp installed.
    g_ObjectUseHooks.castInvisibility(m_leader->Index);
    ASSERT_EQ(Running(kInvisibleType), 1);
    // The pool was empty, so the spell sits in the first slot. With no delay, the usual four
    // pulses are enough to make the leader invisible.
    EXPECT_EQ(m_engine.Instance(0).startDelay, 0);
    Pulse(4);
    EXPECT_TRUE(m_leader->ExtraFlags & XF_Invisible);
}

} // namespace
