// The registry of image effects: keys with wildcards, chains run oldest
// first, removal of nodes with two children, lifetimes and the deletion
// pass's limit per tick.
#include "effects/EffectProcessor.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Appends its name to the log of every image it passes on; the "image" is
// the log itself.
struct Log {
    // One entry per run, in the order of the runs; a star marks a run told that its source was
    // new.
    std::vector<std::string> applied;
    // Raised by each effect's destructor, so a log must outlive the processor that owns the
    // effects.
    int deleted = 0;
};

class FakeEffect : public CEffect {
public:
    FakeEffect(Log* log, std::string name, int32_t lifetime = -1) : m_log(log), m_name(std::move(name))
    {
        // Set straight into the base class's field, since Init does nothing here. The default of
        // -1 means no end, as LifetimesEndOnTheirTick shows.
        m_lifetime = lifetime;
    }
    ~FakeEffect() override { ++m_log->deleted; }
    void Init(const TSprite*, int32_t, int32_t, int32_t, int32_t, const void*) override {}
    TSprite* Apply(TSprite* image, int32_t* changed) override
    {
        m_log->applied.push_back(m_name + (*changed ? "*" : ""));
        // AnEffectDrawnSinceTheLastTickIsRemovedAtOnce depends on this mark: it asks for removal
        // between a draw and the next tick.
        m_applied = 1;
        return image;
    }

private:
    Log* m_log;
    std::string m_name;
};

// Gives distinct, repeatable addresses that serve as image identities; the fake effects do not
// read through them. n must be 0 to 3.
TSprite* Image(int n)
{
    static char images[4];
    return reinterpret_cast<TSprite*>(&images[n]);
}

class EffectProcessorTest : public testing::Test {
protected:
    ~EffectProcessorTest() override { Boxes().shown.clear(); }

    // Declared before the processor: members are destroyed in reverse order, and effects deleted
    // along with the processor still count themselves here.
    Log m_log;
    CEffectProcessor m_processor;
};

TEST_F(EffectProcessorTest, WildcardKeysMatchAnyQueryValue)
{
    m_processor.AddEffect(new FakeEffect(&m_log, "a"), 100, 8, -1, -1);
    EXPECT_EQ(m_processor.Apply(Image(0), 100, 8, 0, 0), Image(0));
    // The second key is exact, so 9 misses the node of 8 and the answer is null rather than the
    // image.
    EXPECT_EQ(m_processor.Apply(Image(0), 100, 9, 0, 0), nullptr);
    // A second effect under a key the wildcard node matches joins its chain.
    m_processor.AddEffect(new FakeEffect(&m_log, "b"), 100, 8, 3, 4);
    EXPECT_EQ(m_processor.NodeCount(), 1);
}

TEST_F(EffectProcessorTest, AChainRunsOldestFirstAndMarksANewSource)
{
    m_processor.AddEffect(new FakeEffect(&m_log, "old"), 101, 1000, -1, -1);
    m_processor.AddEffect(new FakeEffect(&m_log, "new"), 101, 1000, -1, -1);
    m_processor.Apply(Image(0), 101, 1000, -1, -1);
    m_processor.Apply(Image(0), 101, 1000, -1, -1);
    m_processor.Apply(Image(1), 101, 1000, -1, -1);
    // Image 0 is new on the first call and known on the second; image 1 is new again, so the stars
    // return for the whole chain.
    EXPECT_EQ(m_log.applied, (std::vector<std::string>{"old*", "new*", "old", "new", "old*", "new*"}));
}

TEST_F(EffectProcessorTest, RemovingANodeWithTwoChildrenKeepsBothFindable)
{
    FakeEffect* first = new FakeEffect(&m_log, "first");
    // The keys 50, 100 and 10 put one child on each side of the root, the case where removal has
    // to fill the root from below.
    m_processor.AddEffect(first, 50, 0, -1, -1);
    m_processor.AddEffect(new FakeEffect(&m_log, "left"), 100, 1, -1, -1);
    m_processor.AddEffect(new FakeEffect(&m_log, "right"), 10, 0, -1, -1);
    ASSERT_EQ(m_processor.NodeCount(), 3);
    int32_t keys[4] = {};
    ASSERT_TRUE(m_processor.RootKeys(keys));
    EXPECT_EQ(std::vector<int32_t>(keys, keys + 4), (std::vector<int32_t>{50, 0, -1, -1}));
    // Another effect object is not the node's: nothing found.
    FakeEffect stranger(&m_log, "stranger");
    // The effect pointer is part of the match: the keys alone are right here and still remove
    // nothing.
    EXPECT_EQ(m_processor.RemoveEffect(50, 0, -1, -1, &stranger), 0);
    EXPECT_EQ(m_processor.RemoveEffect(50, 0, -1, -1, first), 1);
    EXPECT_EQ(m_processor.NodeCount(), 2);
    // The third node's keys moved into the first node.
    ASSERT_TRUE(m_processor.RootKeys(keys));
    EXPECT_EQ(std::vector<int32_t>(keys, keys + 4), (std::vector<int32_t>{10, 0, -1, -1}));
    EXPECT_EQ(m_processor.Apply(Image(0), 50, 0, 0, 0), nullptr);
    EXPECT_NE(m_processor.Apply(Image(0), 100, 1, 0, 0), nullptr);
    EXPECT_NE(m_processor.Apply(Image(0), 10, 0, 0, 0), nullptr);
    EXPECT_EQ(m_log.applied, (std::vector<std::string>{"left*", "right*"}));
}

TEST_F(EffectProcessorTest, AnEffectDrawnSinceTheLastTickIsRemovedAtOnce)
{
    FakeEffect* effect = new FakeEffect(&m_log, "a");
    m_processor.AddEffect(effect, 101, 1005, -1, -1);
    m_processor.Apply(Image(0), 101, 1005, -1, -1);
    // Not left behind as a finished effect nobody deletes.
    EXPECT_EQ(m_processor.RemoveEffect(101, 1005, -1, -1, effect), 1);
    EXPECT_EQ(m_log.deleted, 1);
    EXPECT_EQ(m_processor.NodeCount(), 0);
    EXPECT_EQ(m_processor.Apply(Image(0), 101, 1005, -1, -1), nullptr);
}

TEST_F(EffectProcessorTest, LifetimesEndOnTheirTick)
{
    struct Case {
        int32_t lifetime;
        int ticksUntilDeleted; // 0: never
    } cases[] = {{3, 3}, {1, 1}, {-1, 0}, {0, 1}};
    for (const Case& c : cases) {
        Log log;
        CEffectProcessor processor;
        processor.AddEffect(new FakeEffect(&log, "a", c.lifetime), 100, 1, -1, -1);
        int tick = 0;
        // The first deletion stops the count. Lifetime 0 goes on the first tick just as lifetime 1
        // does, and -1 outlasts all ten, which is taken as never.
        while (log.deleted == 0 && tick < 10) {
            processor.Tick(1);
            ++tick;
        }
        EXPECT_EQ(log.deleted == 0 ? 0 : tick, c.ticksUntilDeleted) << c.lifetime;
    }
}

TEST_F(EffectProcessorTest, AtMostAHundredFinishedEffectsGoPerTick)
{
    // Distinct second keys give 150 nodes with one effect each, all due on the first tick. That
    // tick deletes 100 and raises one message box; the second deletes the other 50.
    for (int i = 0; i < 150; ++i)
        m_processor.AddEffect(new FakeEffect(&m_log, "a", 1), 100, i, -1, -1);
    m_processor.Tick(1);
    EXPECT_EQ(m_log.deleted, 100);
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_NE(Boxes().shown[0].text.find("PackTree is in an infinite loop"), std::string::npos);
    m_processor.Tick(1);
    EXPECT_EQ(m_log.deleted, 150);
    EXPECT_EQ(m_processor.NodeCount(), 0);
}

} // namespace

// A held effect turns null whichever way its processor deletes it, while an
// effect of another processor under the same key stays held.
TEST(HeldEffectTest, AHeldEffectTurnsNullWhenItsProcessorDeletesIt)
{
    enum class Way { finishedInATick, removed, destroyed, processorDeleted };
    for (Way way : {Way::finishedInATick, Way::removed, Way::destroyed, Way::processorDeleted}) {
        Log log;
        // On the heap so that one of the ways can delete it early while the holders live on.
        auto* processor = new CEffectProcessor;
        CEffectProcessor other;
        CHeldEffect held;
        CHeldEffect stays;
        CHeldEffect copy;
        // A lifetime of 1 makes a single tick enough for the first way.
        auto* effect = new FakeEffect(&log, "held", 1);
        held = effect;
        copy = held;
        processor->AddEffect(effect, 100, 1, -1, -1);
        auto* neighbour = new FakeEffect(&log, "other", 1);
        stays = neighbour;
        other.AddEffect(neighbour, 100, 1, -1, -1);
        // The holder named copy was assigned before the effect joined the processor, this one is
        // constructed after; both must learn of the deletion.
        const CHeldEffect copied(held);
        switch (way) {
        case Way::finishedInATick:
            processor->Tick(1);
            break;
        case Way::removed:
            EXPECT_EQ(processor->RemoveEffect(100, 1, -1, -1, effect), 1);
            break;
        case Way::destroyed:
            processor->Destroy();
            break;
        case Way::processorDeleted:
            delete processor;
            // Null turns the shared delete below into a no-op for this way.
            processor = nullptr;
            break;
        }
        // One deletion, not two: the neighbour is still alive in the other processor, which goes
        // at the end of the turn, before the log.
        EXPECT_EQ(log.deleted, 1) << int(way);
        EXPECT_EQ(held.Get(), nullptr) << int(way);
        EXPECT_EQ(copy.Get(), nullptr) << int(way);
        EXPECT_EQ(copied.Get(), nullptr) << int(way) << ": a copy is a holder of its own";
        EXPECT_EQ(stays.Get(), neighbour) << int(way);
        delete processor;
    }
}
