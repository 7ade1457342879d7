// The script-driven visuals that draw or do a little of their own: the
// thief skills' cursor overlay, the pulsing and fading pictures of the
// invisible and of the portal's passengers, the healing sparkle, the
// shield's impact variable, the poisoned tint, and the held animation.
#include "ScriptVisualFixture.h"
#include "core/RandomTable.h"
#include "effects/EffectProcessor.h"
#include "effects/GreenTintImageEffect.h"
#include "graphics/AnimationManager.h"
#include "graphics/EffectPixelFormat.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "spellfx/AnimOrImageHandle.h"
#include "spellfx/IceMagic.h"
#include "spellfx/ScriptedMembers.h"
#include "spellfx/SkillOverlay.h"
#include "spellfx/TeleportMagic.h"
#include "support/ManagerTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Every script file: the Source draws a star, a Target keeps what it read.
constexpr const char* kMemberScripts = "name \"%s Source\"\n"
                                       "DrawStar(SourceX, SourceY, SourceZ, 4, 1, 1, 1, 0, 0, 0);\n"
                                       "name \"%s Target\"\n"
                                       "seen := ImpactDuration;\n";

// Fills a visual's name into the two places of the template, so "Shield" yields the objects
// "Shield Source" and "Shield Target". The extra increment steps over the s, and a percent sign
// without an s is copied as it stands.
std::string MemberScripts(const char* name)
{
    std::string text;
    for (const char* p = kMemberScripts; *p; ++p)
        if (p[0] == '%' && p[1] == 's') {
            text += name;
            ++p;
        } else
            text += *p;
    return text;
}

// The animations of list 2 the members ask for, each of three frames whose
// images have special point 0 at (3, 4).
constexpr int32_t kMemberAnimations = 276;
// The tests count on this being small: animations wrap after three pulses, and some of the
// freeze's crystals choose a frame that does not exist.
constexpr int32_t kMemberFrames = 3;

// One record serves both overlay hooks. With values false, a, b and c are slot, frame and list.
// With values true, they are the two parameters and the flags.
struct TOverlayCall {
    int32_t layer, a, b, c;
    bool values;
    bool operator==(const TOverlayCall&) const = default;
};
// The hook lambdas capture nothing, so their calls have to go into a global. The fixture clears it
// at both ends to keep tests apart.
std::vector<TOverlayCall> g_overlayCalls;

// Adds scripts, generated animations and a timed spell with one target to the base fixture, so
// that a visual can be stepped to an exact pulse and drawn once.
class ScriptedMembersTest : public ScriptVisualFixture {
protected:
    ScriptedMembersTest() : ScriptVisualFixture("magic/survivor.mgc", (MemberScripts("PickPocket") +
                                                                       MemberScripts("LockPick") +
                                                                       MemberScripts("Shadows"))
                                                                          .c_str())
    {
        // The first letter chooses the name: i for Invisibility, h for Healing, otherwise Portal
        // Appear. The text for Portal Disappear is added in each round, so portal.mgc holds both
        // directions of the fade.
        for (const char* file : {"invisibility", "healing", "portal"})
            WriteTextFile(std::string("magic/") + file + ".mgc",
                          MemberScripts(file[0] == 'i' ? "Invisibility"
                                        : file[0] == 'h' ? "Healing"
                                                         : "Portal Appear") +
                              MemberScripts("Portal Disappear"));
        WriteTextFile("magic/newshield.mgc", MemberScripts("Shield"));
        g_ScriptRuntime.SetView(0, 0, 640, 480);
        // Starts drawing without an instance at base depth 0, so the depths recorded below are the
        // visuals' own values.
        g_ScriptRuntime.BeginDraw(nullptr, 0);
        m_images = ImagesWithCounts({});
        m_animations = std::make_unique<CAnimationManager>("", "", m_images.get(), kTestAnimationLists, 0x3FFu);
        const uint16_t pixels[4] = {1, 2, 3, 4};
        // Twelve numbers belong to a frame, and the first two are the x and y of special point 0.
        // The others stay 0.
        int16_t points[kMemberFrames * 12] = {};
        for (int32_t f = 0; f < kMemberFrames; ++f) {
            points[12 * f] = 3;
            points[12 * f + 1] = 4;
        }
        // Animations are asked for by index, and the highest one used is the repair skill's 275,
        // so 276 of them have to exist.
        for (int32_t i = 0; i < kMemberAnimations; ++i) {
            TSprite* sprites[kMemberFrames];
            for (TSprite*& sprite : sprites)
                sprite = CreateSprite16(pixels, 2, 2);
            m_animations->AddGeneratedAnimation(sprites, kMemberFrames, nullptr, nullptr, 2, 2, nullptr, nullptr,
                                                points);
            for (TSprite*& sprite : sprites)
                FreeSprite(&sprite);
        }
        // The managers are swapped through globals. The old pointers are kept because the
        // destructor has to put them back.
        m_previousImages = g_ImageManager;
        m_previousAnimations = g_AnimationManager;
        g_ImageManager = m_images.get();
        g_AnimationManager = m_animations.get();
        g_SkillOverlayHooks.setCursorOverlay = [](int32_t layer, int32_t slot, int32_t frame, int32_t list) {
            g_overlayCalls.push_back({layer, slot, frame, list, false});
        };
        g_SkillOverlayHooks.setCursorOverlayValues = [](int32_t layer, int32_t p0, int32_t p1, int32_t flags) {
            g_overlayCalls.push_back({layer, p0, p1, flags, true});
        };
        g_overlayCalls.clear();
        // The phases last 4, 2, 10 and 3 pulses. The execute phase therefore begins at pulse 6 and
        // ends at 16, and the whole spell is over at 19. The numbers in the tests below follow
        // from this.
        m_instance.cast = 4;
        m_instance.connect = 2;
        m_instance.execute = 10;
        m_instance.after = 3;
        CSpellTarget target;
        target.picture = m_picture;
        target.projX = 50;
        target.projY = 60;
        target.height = 30;
        m_instance.targets = {target};
    }
    ~ScriptedMembersTest() override
    {
        // The visuals must go while this fixture's managers are still installed and alive. The
        // base destructor also clears the list, but by then the members declared here are already
        // destroyed.
        m_manager.ClearAll();
        g_AnimationManager = m_previousAnimations;
        g_ImageManager = m_previousImages;
        g_overlayCalls.clear();
    }
    // Gives the visual its spell and hands it to the manager. A started visual is not deleted by
    // the test: it leaves through RemoveSpell or ClearAll.
    template <typename T>
    T* Started(T* visual)
    {
        visual->instance = &m_instance;
        m_manager.AddSpell(visual, 0, true);
        return visual;
    }
    // Ticks until the counter is reached and does nothing if it is already there, so
    // TickTo(visual, 0) on a new visual leaves it at its first pulse.
    void TickTo(CInterpreterSpell& visual, int32_t counter)
    {
        while (visual.phaseCounter < counter)
            visual.Tick();
    }
    // The effects and stars of one Execute.
    void ExecuteOnce(CMagicVisual& visual)
    {
        // Effects and stars would otherwise add up over calls. With both emptied first, the counts
        // belong to this one Execute.
        m_target.effects.clear();
        g_ScriptRuntime.ResetFrame();
        visual.Execute();
    }
    // A Source script draws exactly one star, so this number tells how many Source scripts ran in
    // the last Execute.
    int32_t Stars() const { return g_ScriptRuntime.Stars().Count(); }
    std::unique_ptr<CImageManager> m_images;
    std::unique_ptr<CAnimationManager> m_animations;
    CImageManager* m_previousImages = nullptr;
    CAnimationManager* m_previousAnimations = nullptr;
};

TEST_F(ScriptedMembersTest, APickPocketOwnsTheOverlayAndPlaysBothAnimationsWhileItTicks)
{
    CMagicPickPocket* pick = Started(new CMagicPickPocket);
    // There is one overlay for the whole program. A skill visual claims it when constructed, and
    // Owns tells whether that claim still stands.
    CMagicSkillOverlay& overlay = MagicSkillOverlay();
    ASSERT_TRUE(overlay.Owns(pick));
    EXPECT_STREQ(pick->GetClassName(), "CMagicPickPocket");
    EXPECT_EQ(overlay.first.id, 51);
    EXPECT_EQ(overlay.second.id, 37);
    ASSERT_GE(overlay.first.slot, 0);
    ASSERT_GE(overlay.second.slot, 0);
    const int32_t first = overlay.first.slot, second = overlay.second.slot;

    // Stopped: each layer shows its start frame.
    overlay.Update();
    // An update writes the pictures of both layers first and then the values of both, so the order
    // of the four calls is part of the check.
    EXPECT_EQ(g_overlayCalls, (std::vector<TOverlayCall>{{0, first, 0, 2, false},
                                                         {1, second, 0, 2, false},
                                                         {0, 0x200000, 0, 0, true},
                                                         {1, 0, 0, 1, true}}));
    // Playing: the frames run and wrap at the frame count; the manager steps it.
    std::vector<int32_t> shown;
    for (int32_t pulse = 0; pulse < 4; ++pulse) {
        g_overlayCalls.clear();
        m_manager.Update();
        ASSERT_FALSE(g_overlayCalls.empty());
        // The first call of an update is layer 0's picture, and its b field is the frame.
        shown.push_back(g_overlayCalls[0].b);
    }
    // The frame is shown before it is stepped: the first pulse still has 0, and after frame 2 the
    // three-frame animation starts over.
    EXPECT_EQ(shown, (std::vector<int32_t>{0, 1, 2, 0}));
}

TEST_F(ScriptedMembersTest, TheSecondSkillVisualTakesTheOverlayOverAndTheFirstLeavesItAlone)
{
    CMagicPickPocket* pick = Started(new CMagicPickPocket);
    // Constructing the lock pick replaces the pick pocket as owner although both are still in the
    // manager.
    CMagicLockPick* lock = Started(new CMagicLockPick);
    CMagicSkillOverlay& overlay = MagicSkillOverlay();
    ASSERT_TRUE(overlay.Owns(lock));
    EXPECT_EQ(overlay.first.id, 38);
    EXPECT_EQ(overlay.first.flags, 1);
    EXPECT_EQ(overlay.second.slot, -1) << "the pick pocket's second animation went with it";
    // Removing a visual that has lost the overlay must not clear it, or the lock pick's picture
    // would vanish along with the pick pocket.
    m_manager.RemoveSpell(pick);
    EXPECT_TRUE(overlay.Owns(lock));
    // Without a second animation only the first layer's picture is written.
    g_overlayCalls.clear();
    overlay.Update();
    // One picture is written for layer 0, then the values for both layers, which makes three calls
    // instead of four.
    ASSERT_EQ(g_overlayCalls.size(), 3u);
    EXPECT_EQ(g_overlayCalls[0].layer, 0);
    EXPECT_EQ(g_overlayCalls[1], (TOverlayCall{0, 0, 0, 1, true}));

    g_overlayCalls.clear();
    m_manager.RemoveSpell(lock);
    EXPECT_EQ(overlay.owner, nullptr);
    // When the owner itself goes, both layers are written once with -1 for slot, frame and list.
    EXPECT_EQ(g_overlayCalls, (std::vector<TOverlayCall>{{0, -1, -1, -1, false}, {1, -1, -1, -1, false}}));
    g_overlayCalls.clear();
    overlay.Update();
    EXPECT_TRUE(g_overlayCalls.empty()) << "an overlay without owner writes nothing";
}

TEST_F(ScriptedMembersTest, StealAndUnlockAreSavedAsPlainScriptVisuals)
{
    // The table holds functions instead of objects because construction claims the overlay. Made
    // together, the three visuals would leave it with the last one.
    const struct {
        CInterpreterSpell* (*make)();
        const char* className;
        int32_t first, second;
    } cases[] = {
        {[]() -> CInterpreterSpell* { return new CStealSpell; }, "CInterpreterSpell", 51, 37},
        {[]() -> CInterpreterSpell* { return new CUnlockSpell; }, "CInterpreterSpell", 52, 38},
        {[]() -> CInterpreterSpell* { return new CMagicRepair; }, "CMagicRepair", 275, -1},
    };
    for (const auto& c : cases) {
        CInterpreterSpell* visual = c.make();
        EXPECT_STREQ(visual->GetClassName(), c.className);
        EXPECT_EQ(MagicSkillOverlay().first.id, c.first);
        EXPECT_EQ(MagicSkillOverlay().second.id, c.second);
        // These visuals were never given to the manager, so the test owns and deletes them. The
        // destructor alone must release the overlay.
        delete visual;
        EXPECT_EQ(MagicSkillOverlay().owner, nullptr);
    }
}

TEST_F(ScriptedMembersTest, InvisibilityPulsesTheTargetsPictureAndShadowsRunsItsScriptsToo)
{
    CInvisibilityMagic* invisible = Started(new CInvisibilityMagic);
    CMagicShadows* shadows = Started(new CMagicShadows);
    // The mirrored kind is what puts 0x20 into the flags of the drawn picture.
    m_instance.targets[0].kind = kTargetKindMirrored;
    for (CInterpreterSpell* visual : {static_cast<CInterpreterSpell*>(invisible), static_cast<CInterpreterSpell*>(shadows)}) {
        // Pulse 5 is the last one before cast and connect are over, 4 + 2 = 6, so the pulsing
        // picture must not appear yet.
        TickTo(*visual, 5);
        ExecuteOnce(*visual);
        EXPECT_TRUE(m_target.effects.empty()) << "nothing before cast and connect";
    }
    EXPECT_EQ(Stars(), 1) << "the shadows' Source runs while casting";
    for (CInterpreterSpell* visual : {static_cast<CInterpreterSpell*>(invisible), static_cast<CInterpreterSpell*>(shadows)}) {
        TickTo(*visual, 6);
        ExecuteOnce(*visual);
        ASSERT_EQ(m_target.effects.size(), 1u);
        const TRecordedEffect& drawn = m_target.effects[0];
        int32_t x = 0, y = 0;
        // The picture is placed at the target's projected position on the ground, with height 0,
        // although the target's height is 30.
        g_ScriptRuntime.ScreenPoint(50, 60, 0, x, y);
        EXPECT_EQ(drawn.sprite, m_picture);
        EXPECT_EQ(drawn.x, x);
        EXPECT_EQ(drawn.y, y);
        // The depth is a fixed value far below the others and does not depend on the target.
        EXPECT_EQ(drawn.depth, -999999);
        EXPECT_EQ(drawn.mode, 4);
        EXPECT_EQ(drawn.flags, 0x20);
        EXPECT_EQ(drawn.drawId, visual->spriteIdBase + 1);
        // The alpha swings between 70 and 100, with one full wave in about 126 frames. At frame 6
        // it is sin(0.3) × 15 + 85 = 89.4, cut to 89.
        EXPECT_EQ(drawn.alpha, int32_t(std::sin(visual->frameCounter * 0.05) * 15 + 85));
    }
    ExecuteOnce(*invisible);
    EXPECT_EQ(Stars(), 0) << "invisibility.mgc never runs";
    ExecuteOnce(*shadows);
    EXPECT_EQ(Stars(), 1);
    m_instance.targets[0].picture = nullptr;
    // A target that has lost its picture is passed over instead of being drawn from a null sprite.
    ExecuteOnce(*invisible);
    EXPECT_TRUE(m_target.effects.empty());
}

TEST_F(ScriptedMembersTest, ThePortalsPassengerFadesOutOrInThroughTheExecutePhase)
{
    // The alpha is 255 × counter / execute, so 5 of 10 gives 127, and a disappearing passenger
    // gets the rest, 128. A counter past the end draws nothing, nor does an execute phase of
    // length 0, for which the quotient would not exist. Mirroring adds 32 to the flags: 256
    // becomes 288.
    const struct {
        bool appear;
        int32_t execute, counter, kind;
        int32_t alpha, flags; // alpha -1: nothing drawn
    } cases[] = {
        {false, 10, 5, 0, 255 - 127, 256},
        {true, 10, 5, kTargetKindMirrored, 127, 288},
        {true, 10, 10, 0, 255, 256},
        {true, 10, 11, 0, -1, 0},
        {false, 0, 0, 0, -1, 0},
    };
    for (const auto& c : cases) {
        m_instance.execute = c.execute;
        m_instance.targets[0].kind = c.kind;
        CTeleportFadeMagic* fade = c.appear ? static_cast<CTeleportFadeMagic*>(new CTeleportAppearMagic)
                                            : static_cast<CTeleportFadeMagic*>(new CTeleportDisappearMagic);
        Started(fade);
        EXPECT_STREQ(fade->GetClassName(), c.appear ? "CTeleportAppearMagic" : "CTeleportDisappearMagic");
        // The counter is set directly, so no pulses have to pass. The fade measures it against
        // execute alone and does not subtract cast and connect.
        fade->phaseCounter = c.counter;
        ExecuteOnce(*fade);
        if (c.alpha < 0) {
            EXPECT_TRUE(m_target.effects.empty()) << c.execute << " " << c.counter;
        } else {
            ASSERT_EQ(m_target.effects.size(), 1u);
            EXPECT_EQ(m_target.effects[0].alpha, c.alpha);
            EXPECT_EQ(m_target.effects[0].flags, c.flags);
            EXPECT_EQ(m_target.effects[0].depth, 29);
            EXPECT_EQ(m_target.effects[0].mode, 4);
        }
        // The star is expected even in the cases where no passenger is drawn, since the scripts do
        // not depend on the fade.
        EXPECT_EQ(Stars(), 1) << "the scripts run after";
        // The visual is taken out before the next case changes the spell's execute length and the
        // target's kind.
        m_manager.RemoveSpell(fade);
    }
}

TEST_F(ScriptedMembersTest, HealingDrawsItsSparkleFrameByFrameTintedWithTheCastersColour)
{
    m_instance.source.x = 100;
    m_instance.source.y = 20;
    m_instance.source.z = 10;
    m_instance.source.height = 50;
    m_instance.source.red = 1.0f;
    m_instance.source.green = 0.5f;
    m_instance.source.blue = 0.0f;
    CHealingMagic* healing = Started(new CHealingMagic);
    EXPECT_STREQ(healing->GetClassName(), "CHealingMagic");
    ASSERT_GE(healing->sparkle.slot, 0);
    int32_t x = 0, y = 0;
    g_ScriptRuntime.ScreenPoint(100, 20, 58, x, y);
    // The sparkle shows one frame per pulse, beginning at pulse 0, so with three frames it is
    // visible at pulses 0, 1 and 2.
    for (int32_t frame = 0; frame < kMemberFrames; ++frame) {
        TickTo(*healing, frame);
        ExecuteOnce(*healing);
        ASSERT_EQ(m_target.effects.size(), 1u) << frame;
        const TRecordedEffect& drawn = m_target.effects[0];
        EXPECT_EQ(drawn.x, x - 31);
        EXPECT_EQ(drawn.y, y - 44);
        EXPECT_EQ(drawn.depth, 45);
        EXPECT_EQ(drawn.flags, 0x200000);
        // The caster's colour is turned into bytes: 1.0 gives FF, 0.5 gives 7F because 127.5 is
        // cut, and 0 gives 00.
        EXPECT_EQ(drawn.colour, 0xFF7F00);
        EXPECT_EQ(Stars(), 1);
    }
    // Pulse 3 is past the last frame. Unlike the held animation tested further down, this one does
    // not wrap.
    TickTo(*healing, kMemberFrames);
    ExecuteOnce(*healing);
    EXPECT_TRUE(m_target.effects.empty()) << "the sparkle plays once";
}

TEST_F(ScriptedMembersTest, TheShieldsTargetsReadThePulsesSinceTheLastImpact)
{
    // The argument selects the script file: 1 takes newshield.mgc and 0 takes shield.mgc.
    CShieldMagic* shield = Started(new CShieldMagic(1));
    EXPECT_EQ(shield->interpreter->file, "newshield.mgc");
    ASSERT_EQ(shield->interpreter->targetCount, 1);
    TickTo(*shield, 5);
    ExecuteOnce(*shield);
    // With no impact so far, the last one counts as 999999 pulses before the start, so after 5
    // pulses the value is 1000004. A float still holds that whole number exactly.
    EXPECT_FLOAT_EQ(shield->interpreter->targets[0]->GetVariable("ImpactDuration"), 5.0f + 999999.0f);
    // The Target script copies ImpactDuration into seen, which shows that the variable was set
    // before the script ran and not after.
    EXPECT_FLOAT_EQ(shield->interpreter->targets[0]->GetVariable("seen"), 5.0f + 999999.0f);

    // For the shields the constructor's argument changes the file and leaves the name. For the
    // resurrection it is the other way round: the file stays and the name becomes "Resurrect2".
    const struct {
        std::unique_ptr<CInterpreterSpell> visual;
        const char* name;
        const char* file;
    } cases[] = {
        {std::make_unique<CShieldMagic>(0), "Shield", "shield.mgc"},
        {std::make_unique<CMagicShield>(0), "Magicshield", "magicshield.mgc"},
        {std::make_unique<CMagicShield>(1), "Magicshield", "newmagicshield.mgc"},
        {std::make_unique<CShieldImpactMagic>(0), "Shield Impact", "shield.mgc"},
        {std::make_unique<CShieldImpactMagic>(1), "Shield Impact", "newshield.mgc"},
        {std::make_unique<CMagicResurrect>(0), "Resurrect", "msummon.mgc"},
        {std::make_unique<CMagicResurrect>(1), "Resurrect2", "msummon.mgc"},
        {std::make_unique<CDoubleMagic>(), "Mimic", "mimic.mgc"},
        {std::make_unique<CMagicPoisoned2>(), "Poisoned2", "mdamage.mgc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.visual->interpreter->spellName, c.name);
        EXPECT_EQ(c.visual->interpreter->file, c.file);
    }
    EXPECT_EQ(CMagicShield(1, false).interpreter, nullptr) << "made for a load";
}

TEST_F(ScriptedMembersTest, ThePoisonedTintIsAttachedForTheExecutePhaseOnceAndCaughtUpAfterALoad)
{
    CEffectProcessor processor;
    CEffectProcessor* previous = g_EffectProcessor;
    // The tint is attached through the global processor, so a local one is installed to keep its
    // effects within this test.
    g_EffectProcessor = &processor;
    m_instance.targets[0].code = kTargetCodeNpc;
    m_instance.targets[0].key[0] = 8;
    // The same code and the key 8, -1, -1 are passed to Apply below. The tint is found through
    // them and not through the picture alone.
    m_instance.targets[0].key[1] = m_instance.targets[0].key[2] = -1;
    CMagicPoisoned2* poisoned = Started(new CMagicPoisoned2);
    TickTo(*poisoned, 5);
    EXPECT_EQ(poisoned->effect.Get(), nullptr);
    // This is the sixth tick, the first of the execute phase, and the tint's lifetime is that
    // phase's full 10 pulses.
    poisoned->Tick();
    ASSERT_NE(poisoned->effect.Get(), nullptr) << "at cast + connect";
    EXPECT_EQ(poisoned->effect.Get()->m_lifetime, 10);
    TSprite* tinted = processor.Apply(m_picture, kTargetCodeNpc, 8, -1, -1);
    EXPECT_NE(tinted, m_picture);
    // The execute phase ends at 4 + 2 + 10 = 16, and the visual removes the effect there itself.
    TickTo(*poisoned, 16);
    EXPECT_EQ(poisoned->effect.Get(), nullptr) << "removed at the end of the execute phase";
    // The flag records that a tint was once attached, not that one is present. Because it stays
    // set, later pulses do not attach another.
    EXPECT_TRUE(poisoned->attached);
    TickTo(*poisoned, 18);
    EXPECT_EQ(poisoned->effect.Get(), nullptr) << "never attached again";

    // A visual loaded in the middle of the phase catches the effect up.
    CMagicPoisoned2* loaded = Started(new CMagicPoisoned2(false));
    // The tick raises the counter from 9 to 10, which is 4 pulses into a phase that began at 6.
    // Only the remaining 6 of its 10 pulses are given to the tint.
    loaded->frameCounter = 9;
    loaded->Tick();
    ASSERT_NE(loaded->effect.Get(), nullptr);
    EXPECT_EQ(loaded->effect.Get()->m_lifetime, 10 - 4);
    // The visuals are cleared while the local processor is still installed, because the loaded one
    // still holds an effect attached there.
    m_manager.ClearAll();
    g_EffectProcessor = previous;
}

TEST_F(ScriptedMembersTest, APoisonedTargetWithoutPictureGetsNoTintAndStillEnds)
{
    CEffectProcessor processor;
    CEffectProcessor* previous = g_EffectProcessor;
    g_EffectProcessor = &processor;
    m_instance.targets[0].picture = nullptr;
    CMagicPoisoned2* poisoned = Started(new CMagicPoisoned2);
    int32_t result = 0;
    // The loop ends as soon as Tick reports the end of the spell. The bound of 19 is the sum of
    // the four phases, so a visual that never finished would fail the check and not hang.
    for (int32_t tick = 0; tick < 19 && !result; ++tick)
        result = poisoned->Tick();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(poisoned->frameCounter, 19);
    // Without a picture there is nothing to tint, so the flag stays false and the processor gets
    // no node.
    EXPECT_FALSE(poisoned->attached);
    EXPECT_EQ(processor.NodeCount(), 0);
    m_manager.ClearAll();
    g_EffectProcessor = previous;
}

TEST_F(ScriptedMembersTest, TheGreenTintHalvesRedAndBlueAndKeepsGreen)
{
    const int32_t previous = g_EffectIs565;
    // This selects the 5-5-5 layout, in which the fixture's pixel 0x7FFF is 31 in each channel.
    // Under 5-6-5 the expected value would differ.
    g_EffectIs565 = 0;
    CGreenTintImageEffect tint;
    tint.Init(m_picture, 0, 0, 5, 0, nullptr);
    int32_t changed = 0;
    TSprite* result = tint.Apply(m_picture, &changed);
    ASSERT_NE(result, m_picture);
    uint16_t pixel = 0;
    std::memcpy(&pixel, reinterpret_cast<uint8_t*>(result) + result->pixelOffset, 2);
    // Red and blue are halved as integers, 31 / 2 = 15, and green keeps its 31.
    EXPECT_EQ(pixel, (15 << 10) | (31 << 5) | 15);
    g_EffectIs565 = previous;
}

TEST_F(ScriptedMembersTest, AHeldAnimationAdvancesWrapsAndIsPlacedByItsMode)
{
    CAnimOrImageHandle handle;
    handle.Request(true, 80, 2);
    ASSERT_GE(handle.slot, 0);
    EXPECT_EQ(handle.FrameCount(), kMemberFrames);
    for (int32_t i = 0; i < kMemberFrames; ++i)
        handle.Advance();
    // Three advances pass frames 1 and 2 and come back to 0.
    EXPECT_EQ(handle.frame, 0);
    const struct {
        int32_t placement, x, y;
    } cases[] = {{kPlaceNone, 100, 100}, {kPlaceCentred, 99, 99}, {kPlaceSpecialPoint0, 97, 96}};
    // The pictures are 2 by 2, so centring takes 1 from both coordinates. Special point 0 lies at
    // (3, 4), which moves (100, 100) to (97, 96).
    for (const auto& c : cases) {
        handle.placement = c.placement;
        m_target.effects.clear();
        handle.Draw(100, 100, 7, 12345, 200, 0x200000, 0);
        ASSERT_EQ(m_target.effects.size(), 1u);
        EXPECT_EQ(m_target.effects[0].x, c.x);
        EXPECT_EQ(m_target.effects[0].y, c.y);
        EXPECT_EQ(m_target.effects[0].drawId, 0) << "the draw id is not used";
        EXPECT_EQ(m_target.effects[0].alpha, 200);
    }
    CAnimOrImageHandle missing;
    // Only 276 animations exist, so 5000 finds none. The slot stays -1 and a later Draw does
    // nothing.
    missing.Request(true, 5000, 2);
    EXPECT_EQ(missing.slot, -1);
    m_target.effects.clear();
    missing.Draw(0, 0, 0, 0, 255, 0, 0);
    EXPECT_TRUE(m_target.effects.empty());
}

} // namespace

// The freeze's crystals each pick one of ten frames of their animation; with
// an animation of three frames those beyond it are left out, not fatal.
TEST_F(ScriptedMembersTest, FreezeCrystalsBeyondAShortAnimationAreLeftOut)
{
    WriteTextFile("magic/freeze.mgc", MemberScripts("Freeze"));
    m_instance.targets[0].x = 100;
    // A fixed seed makes the crystals' choices repeatable. It has to be set before the visual
    // exists, because the frames are already chosen when the test reads them.
    SeedRand(5);
    auto* ice = Started(new CIceMagic);
    ASSERT_EQ(ice->CrystalCount(), 24);
    int32_t fitting = 0;
    // Counts the crystals whose frame is 0, 1 or 2, the only ones the short animation can show.
    for (int32_t frame : ice->crystalFrame)
        fitting += frame < kMemberFrames ? 1 : 0;
    ASSERT_LT(fitting, ice->CrystalCount()) << "some crystal picks a frame the animation lacks";
    TickTo(*ice, m_instance.cast);
    // A fatal error is caught and returned as a result, so the test can report its text instead of
    // ending the whole program.
    const FatalResult fatal = CatchFatal([&] { ExecuteOnce(*ice); });
    EXPECT_FALSE(fatal.raised) << fatal.text;
    int32_t crystals = 0;
    // The crystals use the 24 ids from the base + 2 onwards. The range leaves out whatever else
    // the same Execute draws.
    for (const TRecordedEffect& effect : m_target.effects)
        crystals += effect.drawId >= ice->spriteIdBase + 2 && effect.drawId < ice->spriteIdBase + 2 + 24 ? 1 : 0;
    EXPECT_EQ(crystals, fitting);
}

// A portal whose counters a saved game left negative still loops its
// animation over the frames it has.
TEST_F(ScriptedMembersTest, APortalAtANegativeCounterShowsAFrameOfItsLoop)
{
    // The fixture's portal.mgc names only the appearing and the disappearing passenger, so the
    // portal itself needs a file with its own objects.
    WriteTextFile("magic/portal.mgc", MemberScripts("Portal"));
    m_instance.cast = -100;
    m_instance.connect = -100;
    m_instance.execute = -1;
    auto* portal = Started(new CTeleportMagic);
    struct Case {
        int32_t counter;
    };
    // In C++ a remainder keeps the sign of its dividend, so -5 % 3 is -2 and names no frame.
    // Several negative counters are tried, and 4 stands for the ordinary case.
    for (const Case c : {Case{-5}, Case{-1}, Case{-189}, Case{4}}) {
        SCOPED_TRACE(c.counter);
        portal->phaseCounter = c.counter;
        const FatalResult fatal = CatchFatal([&] { ExecuteOnce(*portal); });
        EXPECT_FALSE(fatal.raised) << fatal.text;
        bool looped = false;
        // The flags value 0x200000 tells the looping animation apart from other effects drawn in
        // the same Execute.
        for (const TRecordedEffect& effect : m_target.effects)
            looped = looped || effect.flags == 0x200000;
        EXPECT_TRUE(looped) << "the animation is drawn";
    }
}
