// The sprite animations through the program's steps: the loading step makes
// the empty list, the ground maker's five-tick animation is drawn blended
// at the screen centre by the frame's world-centre and world-effects steps,
// and the pulse's step deletes it at its sixth tick.
#include "effects/SpriteAnimList.h"
#include "graphics/AnimationManager.h"
#include "graphics/ImageManager.h"
#include "graphics/VorskedBinding.h"
#include "shell/EffectWiring.h"
#include "shell/FrameFunctions.h"
#include "shell/GamePulse.h"
#include "shell/GameWiring.h"
#include "shell/LoadingOrder.h"
#include "shell/Player.h"
#include "shell/ShellTestSupport.h"
#include "support/ManagerTestSupport.h"
#include "support/NullRenderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace {

// One recorded draw, cut down to the screen position, blend mode and sort key that the test
// compares.
struct TSpriteAnimSubmission {
    int32_t x, y, blend, key;
};

// Stands in for the real renderer and keeps the draws whose sort key is at least
// kSpriteAnimSortBase. Sprites sorted below that base are dropped, so they do not upset the count
// of submissions.
class SpriteAnimRecordingRenderer : public NullRenderer {
public:
    void DrawSortedSprite(const TSprite*, int32_t x, int32_t y, int32_t, int32_t blend, int32_t, int32_t, int32_t,
                          int32_t, int32_t key, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                          int32_t, int32_t, int32_t, int32_t) override
    {
        if (key >= kSpriteAnimSortBase)
            submissions.push_back({x, y, blend, key});
    }
    std::vector<TSpriteAnimSubmission> submissions;
};

// Searches the three step lists in turn and runs the first step of that name. A failed assertion
// here leaves just this helper, not the calling test, which is why the test checks
// g_SpriteAnimList itself afterwards.
void RunSpriteAnimLoadingStep(const char* name)
{
    for (std::span<TLoadingStep> steps : {ManagerLoadingSteps(), GameDataLoadingSteps(), StartGameSteps()})
        for (TLoadingStep& step : steps)
            if (std::strcmp(step.name, name) == 0) {
                ASSERT_NE(step.run, nullptr) << name << " waits for " << (step.waitsFor ? step.waitsFor : "nothing");
                step.run();
                return;
            }
    FAIL() << "no loading step " << name;
}

class SpriteAnimWiringTest : public ShellTest {
protected:
    // The initializers copy the three global pointers before the body points them at the fixture's
    // own objects, so the destructor can put them back.
    SpriteAnimWiringTest()
        : m_keptPlayer(g_Player), m_keptRenderer(g_VorskedRenderer), m_keptAnimations(g_AnimationManager)
    {
        InstallGameWiring();
        g_Player = &m_player;
        // Moves the view to world position (1000, 800), which the test adds to its own coordinates
        // to hit the screen centre.
        m_player.SetView(1000, 800);
        g_VorskedRenderer = &m_renderer;
        m_images = ImagesWithCounts({});
        m_animations = std::make_unique<CAnimationManager>("", "", m_images.get(), kTestAnimationLists, 0x3FFu);
        g_AnimationManager = m_animations.get();
    }
    ~SpriteAnimWiringTest() override
    {
        // The effects go first, while the fixture's renderer and animation manager are still
        // installed. The members die after this body in reverse order, so the animation manager
        // goes before the image manager it was given.
        FreeWorldEffects();
        g_AnimationManager = m_keptAnimations;
        g_VorskedRenderer = m_keptRenderer;
        g_Player = m_keptPlayer;
    }

    // Animations 0 to 32 of animation list 1, of three 8 × 4 frames.
    void AddGroundAnimations()
    {
        std::vector<uint16_t> pixels(8 * 4, 0x1234);
        // The bound is inclusive, which makes 33 animations. The test frees the three sprites it
        // created for each one after handing them over.
        for (int n = 0; n <= 32; ++n) {
            std::vector<TSprite*> sprites;
            for (int i = 0; i < 3; ++i)
                sprites.push_back(CreateSprite16(pixels.data(), 8, 4));
            m_animations->AddGeneratedAnimation(sprites.data(), 3, nullptr, nullptr, 1, 1, nullptr, nullptr, nullptr);
            for (TSprite*& sprite : sprites)
                FreeSprite(&sprite);
        }
    }

    CPlayer m_player;
    SpriteAnimRecordingRenderer m_renderer;
    std::unique_ptr<CImageManager> m_images;
    std::unique_ptr<CAnimationManager> m_animations;
    CPlayer* m_keptPlayer;
    VorskedRenderer* m_keptRenderer;
    CAnimationManager* m_keptAnimations;
};

TEST_F(SpriteAnimWiringTest, TheGroundAnimationShowsAtTheScreenCentreForFiveTicks)
{
    AddGroundAnimations();
    RunSpriteAnimLoadingStep("Loading spranim");
    ASSERT_NE(g_SpriteAnimList, nullptr);
    EXPECT_EQ(g_SpriteAnimList->Count(), 0) << "the list starts empty";
    const int32_t slot = AddGroundSpriteAnim(1000 + g_ScreenWidth / 2, 800 + g_ScreenHeight / 2);
    ASSERT_EQ(slot, 0);

    int ticks = 0;
    // Each pass draws before it ticks, so the pass whose tick deletes the animation has already
    // drawn it: six ticks and six submissions. The limit of 20 turns an animation that stays into
    // a failed count instead of an endless loop.
    while (g_SpriteAnimList->Get(slot) && ticks < 20) {
        FindGameFrameStep("World centre")->run();
        FindGameFrameStep("World effects")->run();
        RunPulseTickStep("Sprite animations");
        ++ticks;
    }
    EXPECT_EQ(ticks, 6) << "updated five times, deleted at the sixth";
    ASSERT_EQ(m_renderer.submissions.size(), 6u);
    for (const TSpriteAnimSubmission& s : m_renderer.submissions) {
        EXPECT_EQ(s.x, g_ScreenWidth / 2);
        EXPECT_EQ(s.y, g_ScreenHeight / 2);
        EXPECT_EQ(s.blend, 6);
        EXPECT_EQ(s.key, kSpriteAnimSortBase);
    }

    // Making the list again (a game of the quick-start folder) empties it.
    AddGroundSpriteAnim(0, 0);
    // The animation added just before makes the zero count below prove that the old content is
    // gone.
    CreateSpriteAnimList();
    EXPECT_EQ(g_SpriteAnimList->Count(), 0);
}

} // namespace
