// The genetic library on a travelling salesman's tours of points: random
// populations, the crossovers, the replacement that keeps the best, the
// termination tests, genomes added and removed, and migration in groups.
#include "core/RandomTable.h"
#include "rules/GeneticEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// A point per gene: an unused word, then x and y.
struct TTourPoint {
    // Word 0 of a descriptor; the distance helpers here read only words 1 and 2.
    int32_t unused;
    int32_t x, y;
};
// The points go to the engine as raw bytes with a stride and come back as int32_t words. Twelve
// bytes means three words without padding, which is what puts x at word 1 and y at word 2.
static_assert(sizeof(TTourPoint) == 12);

// The differences are taken in int32_t and only then widened, so coordinates must be small enough
// not to overflow; the circle's values stay within 1000 either side of zero.
float PointDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    return float(std::hypot(double(x1 - x2), double(y1 - y2)));
}

// Descriptors as the engine hands them: the unused word, x, y.
float WordsDistance(const int32_t* a, const int32_t* b)
{
    return PointDistance(a[1], a[2], b[1], b[2]);
}

// Genes are indices into the population's descriptors, so the genome alone does not determine a
// length. The tour is closed and a shorter one counts as fitter.
float TourLength(const TGenome& genome, const CPopulation& population)
{
    float length = 0.0f;
    // The modulo closes the loop: with 8 genes, g = 7 pairs genes[7] with genes[0].
    for (int32_t g = 0; g < population.geneCount; ++g)
        length += WordsDistance(population.DescriptorWords(genome.genes[g]),
                                population.DescriptorWords(genome.genes[(g + 1) % population.geneCount]));
    return length;
}

// Writes the result into the genome instead of returning it. The raw descriptor pointer goes
// unused because TourLength reaches the points through the population.
void TourFitness(CGeneticEngine&, TGenome& genome, const uint8_t*, CPopulation& population)
{
    genome.fitness = TourLength(genome, population);
}

float TourDistance(CGeneticEngine&, const int32_t* a, const int32_t* b)
{
    return WordsDistance(a, b);
}

// Must share no factor with the number of points. With 8, 9, 10 or 12 points every angle is taken
// exactly once; with 14, genes 0 and 2 would both land on position 0 and Perimeter would meet
// positions that hold no point.
constexpr int32_t kAngleStep = 7;

// n points on a circle of radius 1000; gene i sits at angle step 7 i mod n.
std::vector<TTourPoint> CirclePoints(int32_t n)
{
    std::vector<TTourPoint> points;
    for (int32_t i = 0; i < n; ++i) {
        // For n = 12 the genes 0, 1, 2, 3 sit at positions 0, 7, 2, 9, so visiting the points in
        // gene order zigzags across the circle and is far from the shortest tour.
        const double angle = 2.0 * std::numbers::pi * double((i * kAngleStep) % n) / double(n);
        // Rounding to whole coordinates moves the points slightly off the circle, so expected
        // lengths are computed from these points and not from the formula for a regular polygon.
        points.push_back(
            {0, int32_t(std::lround(1000.0 * std::cos(angle))), int32_t(std::lround(1000.0 * std::sin(angle)))});
    }
    return points;
}

// The perimeter of the polygon the points make in angle order.
float Perimeter(const std::vector<TTourPoint>& points)
{
    const int32_t n = int32_t(points.size());
    std::vector<const TTourPoint*> byAngle(static_cast<size_t>(n));
    // Inverts the placement in CirclePoints: with n = 12, gene 1 goes to position 7. Each position
    // gets a pointer only while kAngleStep and n share no factor; a position left null would be
    // dereferenced below.
    for (int32_t i = 0; i < n; ++i)
        byAngle[size_t((i * kAngleStep) % n)] = &points[size_t(i)];
    float length = 0.0f;
    // Walks neighbouring angles and wraps from the last back to the first. As the points are
    // corners of a convex polygon, no closed tour through them is shorter.
    for (int32_t k = 0; k < n; ++k) {
        const TTourPoint& a = *byAngle[size_t(k)];
        const TTourPoint& b = *byAngle[size_t((k + 1) % n)];
        length += PointDistance(a.x, a.y, b.x, b.y);
    }
    return length;
}

// GoogleTest builds a new fixture for each test, so the seed and both callbacks are set afresh
// every time, and a test may replace a callback without touching the others.
class GeneticEngineTest : public ::testing::Test {
protected:
    GeneticEngineTest()
    {
        SeedRand(7);
        m_engine.fitness = TourFitness;
        m_engine.distance = TourDistance;
    }
    // Overwrites m_points, so a caller that needs the points of a certain population, as for
    // Perimeter, must read them before calling this again.
    std::unique_ptr<CPopulation> Tours(int32_t size, int32_t points = 8)
    {
        m_points = CirclePoints(points);
        return m_engine.CreatePopulation(size, points, kGeneticPermutation, m_points.data(), sizeof(TTourPoint));
    }
    // Holds only for populations whose fitness came from TourFitness, since every fitness is
    // recomputed as a tour length. Call it after any operation that adds, removes or replaces
    // genomes.
    static void ExpectConsistent(const CPopulation& population)
    {
        // The sizes are asserted first because the loops below index both vectors up to size. A
        // fatal failure returns from this helper only; the calling test carries on.
        ASSERT_EQ(int32_t(population.genomes.size()), population.size);
        ASSERT_EQ(int32_t(population.sortedIndex.size()), population.size);
        float sum = 0.0f;
        for (int32_t i = 0; i < population.size; ++i) {
            const TGenome& genome = population.genomes[size_t(i)];
            EXPECT_EQ(genome.id, i) << "ids are positions";
            if (population.encoding == kGeneticPermutation) {
                EXPECT_TRUE(IsPermutation(genome, population.geneCount)) << i;
            }
            EXPECT_FLOAT_EQ(genome.fitness, TourLength(genome, population)) << i;
            sum += genome.fitness;
        }
        // Float addition depends on order, so a sum kept up to date by adding and subtracting may
        // differ a little from one taken afresh.
        EXPECT_NEAR(population.fitnessSum, sum, 0.5f);
        // Sorting a copy shows that the index is a permutation: {4, 2, 0, 5, 1, 3} becomes 0 to 5,
        // while a repeated or lost id leaves some position unequal to its number.
        std::vector<int32_t> ids = population.sortedIndex;
        std::sort(ids.begin(), ids.end());
        for (int32_t i = 0; i < population.size; ++i)
            EXPECT_EQ(ids[size_t(i)], i) << "every id once in the index";
        // The order is checked on whole parts only: 300.7 ahead of 300.4 is accepted, 301 ahead of
        // 300 is not.
        for (int32_t i = 1; i < population.size; ++i)
            EXPECT_LE(int64_t(population.genomes[size_t(population.sortedIndex[size_t(i - 1)])].fitness),
                      int64_t(population.genomes[size_t(population.sortedIndex[size_t(i)])].fitness));
        // The guard keeps front() and back() off an empty index. best and worst are the fitnesses
        // at the two ends of the index, so best may exceed the true minimum by a fraction below
        // one.
        if (population.size > 0) {
            EXPECT_EQ(population.best, population.genomes[size_t(population.sortedIndex.front())].fitness);
            EXPECT_EQ(population.worst, population.genomes[size_t(population.sortedIndex.back())].fitness);
        }
    }

    CGeneticEngine m_engine;
    // Points of the latest Tours call, or those a test put there itself.
    std::vector<TTourPoint> m_points;
};

TEST_F(GeneticEngineTest, ARandomPopulationHoldsSortedPermutationsNumberedByPosition)
{
    std::unique_ptr<CPopulation> population = Tours(20);
    ASSERT_NE(population, nullptr);
    EXPECT_EQ(population->size, 20);
    // Ids are positions, so twenty genomes use 0 to 19 and the next free id equals the size.
    EXPECT_EQ(population->nextId, 20);
    for (const TGenome& genome : population->genomes)
        EXPECT_EQ(genome.parents[0] + genome.parents[1], 0);
    ExpectConsistent(*population);
}

TEST_F(GeneticEngineTest, NoPopulationWithoutAFitnessOrWithAGeneCountOutsideOneTo128)
{
    m_points = CirclePoints(8);
    CGeneticEngine blind;
    EXPECT_EQ(blind.CreatePopulation(4, 8, kGeneticPermutation, m_points.data(), sizeof(TTourPoint)), nullptr);
    EXPECT_EQ(m_engine.CreatePopulation(4, 0, kGeneticPermutation, m_points.data(), sizeof(TTourPoint)), nullptr);
    // The buffer holds only 8 points, so a gene count of 129 has to be turned down before any
    // descriptor beyond them is read.
    EXPECT_EQ(m_engine.CreatePopulation(4, 129, kGeneticPermutation, m_points.data(), sizeof(TTourPoint)), nullptr);
    EXPECT_EQ(m_engine.CreatePopulation(-1, 8, kGeneticPermutation, m_points.data(), sizeof(TTourPoint)), nullptr);
    std::unique_ptr<CPopulation> population = Tours(4);
    EXPECT_FALSE(m_engine.ResizePopulation(*population, 3)) << "shrinking is not growth";
    EXPECT_TRUE(m_engine.ResizePopulation(*population, 9));
    // After growing from 4 to 9 the five new genomes must be valid tours, carry a fitness and
    // appear in the index and the sum like the old ones.
    ExpectConsistent(*population);
}

TEST_F(GeneticEngineTest, GenomesOfEqualFitnessKeepTheIndexInTheOrderItHad)
{
    std::unique_ptr<CPopulation> population = Tours(6);
    for (TGenome& genome : population->genomes)
        genome.fitness = 300.4f;
    // Neither ascending nor descending, so a sort that broke ties by id or reshuffled equal
    // genomes would show.
    population->sortedIndex = {4, 2, 0, 5, 1, 3};
    population->Sort();
    EXPECT_EQ(population->sortedIndex, (std::vector<int32_t>{4, 2, 0, 5, 1, 3}));
}

TEST_F(GeneticEngineTest, ThePermutationCrossoversBreedToursThatKeepEveryPointAndTheBestNeverWorsens)
{
    for (int32_t crossover : {kCrossoverPartiallyMapped, kCrossoverNearestNeighbour, kCrossoverEdgeRecombination}) {
        for (int32_t selection : {kSelectRoulette, kSelectRandom, kSelectSequential}) {
            SCOPED_TRACE(testing::Message() << "crossover " << crossover << ", selection " << selection);
            // Each of the nine combinations starts from a new population, so none inherits tours
            // already improved by another.
            std::unique_ptr<CPopulation> population = Tours(16, 10);
            population->crossover = crossover;
            population->selection = selection;
            // Only the worst genomes give way under this setting, which is why the best may be
            // required never to get worse.
            population->replacement = kReplaceWorst;
            population->mutationRate = 0.03f;
            // Compared by whole part, as the index is ordered: among tours of 300.2 and 300.9
            // either may stand in front, so the exact value could rise without a real loss.
            int64_t best = int64_t(population->best);
            for (int32_t generation = 0; generation < 300; ++generation) {
                ASSERT_TRUE(m_engine.Breed(*population));
                EXPECT_LE(int64_t(population->best), best);
                best = int64_t(population->best);
            }
            ExpectConsistent(*population);
        }
    }
}

TEST_F(GeneticEngineTest, EveryReplacementKeepsThePopulationWhole)
{
    // These settings are held only to a sound structure; unlike the test above, nothing is asked
    // of the best fitness from one generation to the next.
    for (int32_t replacement : {kReplaceBetterChildren, kReplaceParents, kReplaceRandom}) {
        SCOPED_TRACE(replacement);
        std::unique_ptr<CPopulation> population = Tours(12, 9);
        population->crossover = kCrossoverNearestNeighbour;
        population->replacement = replacement;
        population->mutationRate = 0.2f;
        for (int32_t generation = 0; generation < 200; ++generation)
            ASSERT_TRUE(m_engine.Breed(*population));
        ExpectConsistent(*population);
    }
}

// Edge recombination has no mutation: its population soon holds one tour.
TEST_F(GeneticEngineTest, PartiallyMappedToursWithSwapsFindTheShortestTourAroundACircle)
{
    std::unique_ptr<CPopulation> population = Tours(30, 12);
    // Read after Tours, which fills m_points.
    const float shortest = Perimeter(m_points);
    population->crossover = kCrossoverPartiallyMapped;
    population->mutationRate = 0.3f;
    population->replacement = kReplaceWorst;
    population->criterion = kCriterionBest;
    // The shortest tour is about 6211.6, so the target becomes 6212: the next whole number, which
    // the optimum can reach despite the truncation.
    population->target = int32_t(shortest) + 1;
    population->maxGenerations = 5000;
    const int32_t bred = m_engine.Run(*population);
    // Fewer than 5000 generations means that the target ended the run and not the generation
    // limit.
    EXPECT_LT(bred, 5000);
    EXPECT_EQ(population->generation, bred);
    EXPECT_LE(population->best, float(population->target));
    EXPECT_NEAR(population->best, shortest, 1.0f);
}

TEST_F(GeneticEngineTest, TheTerminationFollowsItsCriterion)
{
    std::unique_ptr<CPopulation> population = Tours(5);
    // Fitnesses in index order, best first; with five genomes the median is element 2.
    const std::vector<float> sorted = [&] {
        std::vector<float> values;
        for (int32_t id : population->sortedIndex)
            values.push_back(population->genomes[size_t(id)].fitness);
        return values;
    }();
    // The generation is still 0, so this limit cannot finish the population and only the criterion
    // decides in the cases below.
    population->maxGenerations = 100;
    struct TCase {
        int32_t criterion;
        float value;
    } const cases[] = {
        {kCriterionFitnessSum, population->fitnessSum},
        {kCriterionMedian, sorted[2]},
        {kCriterionBest, sorted.front()},
        {kCriterionWorst, sorted.back()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.criterion);
        population->criterion = c.criterion;
        // Rounding up puts the target at or above the value, and the floor less one puts it at
        // least one whole below. For 300.4 the targets are 301 and 299, so the outcome is the same
        // whether the fitness is compared exactly or by its whole part 300.
        population->target = int32_t(std::ceil(c.value));
        EXPECT_TRUE(CGeneticEngine::IsPopulationFinished(*population));
        population->target = int32_t(std::floor(c.value)) - 1;
        EXPECT_FALSE(CGeneticEngine::IsPopulationFinished(*population));
    }
    population->criterion = 7;
    // A target this high would satisfy any of the four known criteria, so only the unknown
    // criterion can explain the refusal.
    population->target = 1 << 30;
    EXPECT_FALSE(CGeneticEngine::IsPopulationFinished(*population)) << "an unknown criterion never finishes";
    // Reaching maxGenerations finishes the population whatever its criterion.
    population->generation = 100;
    EXPECT_TRUE(CGeneticEngine::IsPopulationFinished(*population));
}

TEST_F(GeneticEngineTest, WithDuplicatesRefusedTwoIdenticalParentsBreedNoChange)
{
    std::unique_ptr<CPopulation> population = Tours(2);
    population->genomes[1] = population->genomes[0];
    // The copy brought id 0 along; ids must match positions, so it is put right by hand. The sum
    // and the index are then brought into line with the new content before breeding.
    population->genomes[1].id = 1;
    population->fitnessSum = 2 * population->genomes[0].fitness;
    population->Sort();
    population->crossover = kCrossoverPartiallyMapped;
    population->replacement = kReplaceParents;
    // Crossing two equal tours by partial mapping gives that same tour again, so both children
    // duplicate genomes already present. Breed still reports success, though nothing is replaced.
    population->rejectDuplicates = 1;
    const std::vector<TGenome> before = population->genomes;
    ASSERT_TRUE(m_engine.Breed(*population));
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(population->genomes[i].parents[0], before[i].parents[0]) << "not replaced";
        EXPECT_TRUE(std::equal(before[i].genes, before[i].genes + 8, population->genomes[i].genes));
    }
    // Exact equality is fair here because a refused child leaves the sum untouched.
    EXPECT_EQ(population->fitnessSum, 2 * before[0].fitness);
}

TEST_F(GeneticEngineTest, PartiallyMappedChildrenTakeTheOtherSegmentAndMapTheirOwnGenesAroundIt)
{
    TGenome first, second, child1, child2;
    const int32_t a[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    const int32_t b[8] = {2, 6, 4, 0, 7, 5, 1, 3};
    std::copy(a, a + 8, first.genes);
    std::copy(b, b + 8, second.genes);
    // The cuts 2 and 4 are both inclusive, so three genes change sides.
    ASSERT_TRUE(PartiallyMappedCrossover(first, second, 8, 2, 4, child1, child2));
    // Child 1 takes 4 0 7 inside: its own 0 maps to 3, its 7 through 4 to 2.
    const int32_t expected1[8] = {3, 1, 4, 0, 7, 5, 6, 2};
    // Child 2 takes 2 3 4 inside. Its own 2 maps to 4 and on to 7, its 3 maps to 0, and 6, 5 and 1
    // stay as they do not clash with the segment.
    const int32_t expected2[8] = {7, 6, 2, 3, 4, 5, 1, 0};
    EXPECT_TRUE(std::equal(expected1, expected1 + 8, child1.genes));
    EXPECT_TRUE(std::equal(expected2, expected2 + 8, child2.genes));
    // The first parent now holds 1 twice and lacks 3, so the mapping no longer has one partner for
    // each point.
    first.genes[3] = 1;
    EXPECT_FALSE(PartiallyMappedCrossover(first, second, 8, 2, 4, child1, child2)) << "a parent with a point twice";
}

TEST_F(GeneticEngineTest, EdgeRecombinationOfATourWithItselfGivesTheSameTour)
{
    std::unique_ptr<CPopulation> population = Tours(1, 10);
    const TGenome& tour = population->genomes[0];
    TGenome child;
    // With one tour as both parents, each point's only neighbours are those it has in that tour,
    // so the child can follow it in either direction. Hence the checks on the first gene and the
    // length, and not gene by gene.
    ASSERT_TRUE(EdgeRecombination(tour, tour, 10, child));
    EXPECT_TRUE(IsPermutation(child, 10));
    EXPECT_EQ(child.genes[0], tour.genes[0]);
    EXPECT_FLOAT_EQ(TourLength(child, *population), tour.fitness);
}

TEST_F(GeneticEngineTest, BitGenesCrossAtTheirCutsAndRefuseMissingDescriptors)
{
    // Four genes of 12 bits cut once (style 0).
    const int32_t descriptors[4][2] = {{12, 0}, {12, 0}, {12, 0}, {12, 0}};
    // A fitness of its own is needed because tour length would read word 2, and these descriptors
    // have only two words. Gene 0 alone decides it.
    m_engine.fitness = [](CGeneticEngine&, TGenome& genome, const uint8_t*, CPopulation&) {
        genome.fitness = float(genome.genes[0] % 1000);
    };
    std::unique_ptr<CPopulation> population =
        m_engine.CreatePopulation(2, 4, kGeneticBitGenes, descriptors, sizeof descriptors[0]);
    ASSERT_NE(population, nullptr);
    for (const TGenome& genome : population->genomes)
        for (int32_t g = 0; g < 4; ++g)
            EXPECT_LT(genome.genes[g], 1 << 4) << "below 2 to the gene count";
    // The starting genes are below 16 and so leave the upper eight of the 12 bits clear. All zeros
    // against all ones makes the origin of every bit visible after the crossover.
    for (int32_t g = 0; g < 4; ++g) {
        population->genomes[0].genes[g] = 0;
        population->genomes[1].genes[g] = 0xFFF;
    }
    population->crossover = kCrossoverBits;
    population->selection = kSelectRandom;
    // With just two genomes both are parents, so the two children end up in positions 0 and 1.
    population->replacement = kReplaceParents;
    ASSERT_TRUE(m_engine.Breed(*population));
    for (int32_t g = 0; g < 4; ++g) {
        const int32_t one = population->genomes[0].genes[g], two = population->genomes[1].genes[g];
        // The parents are complements of each other, so children that share out the bits between
        // them must be complements too.
        EXPECT_EQ(one ^ two, 0xFFF) << "every bit from one parent or the other";
        const int32_t high = std::max(one, two);
        // Adding the lowest set bit carries through an unbroken run of ones and leaves nothing in
        // common. 0xFE0 + 0x20 is 0x1000, and the AND is 0; 0xF0F + 1 is 0xF10, and the AND is
        // 0xF00. The larger child holds bit 11, so its run starts at the top.
        EXPECT_EQ(high & (high + (high & -high)), 0) << "one cut: the top bits from one parent";
    }
    // Creation succeeds without descriptors; only the bit crossover needs them.
    std::unique_ptr<CPopulation> bare = m_engine.CreatePopulation(2, 4, kGeneticBitGenes, nullptr, 0);
    ASSERT_NE(bare, nullptr);
    EXPECT_FALSE(m_engine.Breed(*bare)) << "no bit counts";
}

TEST_F(GeneticEngineTest, NearestNeighbourWithoutADistanceOrAnUnknownCrossoverBreedsNothing)
{
    std::unique_ptr<CPopulation> population = Tours(6);
    population->crossover = kCrossoverNearestNeighbour;
    m_engine.distance = nullptr;
    const std::vector<TGenome> before = population->genomes;
    EXPECT_FALSE(m_engine.Breed(*population));
    population->crossover = 5;
    // The distance is restored so that the next refusal can come only from the crossover number.
    m_engine.distance = TourDistance;
    EXPECT_FALSE(m_engine.Breed(*population));
    population->maxGenerations = 10;
    population->criterion = kCriterionBest;
    // Run returns the generations bred; a failing Breed ends it at once instead of being retried
    // up to the limit of 10.
    EXPECT_EQ(m_engine.Run(*population), 0) << "a run that cannot breed stops";
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(std::equal(before[i].genes, before[i].genes + 8, population->genomes[i].genes));
    std::unique_ptr<CPopulation> single = Tours(1);
    EXPECT_FALSE(m_engine.Breed(*single)) << "two parents are needed";
}

TEST_F(GeneticEngineTest, TheTourCrossoversRefuseParentsThatAreNoPermutationsAndTheProgramGoesOn)
{
    for (int32_t crossover : {kCrossoverPartiallyMapped, kCrossoverNearestNeighbour, kCrossoverEdgeRecombination}) {
        SCOPED_TRACE(crossover);
        std::unique_ptr<CPopulation> population = Tours(4);
        population->crossover = crossover;
        // Each genome now holds one point twice and lacks another, so whichever two are selected,
        // neither is a permutation.
        for (TGenome& genome : population->genomes)
            genome.genes[5] = genome.genes[6];
        EXPECT_FALSE(m_engine.Breed(*population));
        // A failed Breed does not count as a generation.
        EXPECT_EQ(population->generation, 0);
    }
}

TEST_F(GeneticEngineTest, RemovedAndAddedGenomesKeepIdsAtTheirPositions)
{
    std::unique_ptr<CPopulation> population = Tours(6);
    // Parent 5 lies above the id to be removed and parent 1 below it. Removing genome 2 moves this
    // genome from position 4 to 3 and lowers parent 5 to 4, while 1 stays.
    population->genomes[4].parents[0] = 5;
    population->genomes[4].parents[1] = 1;
    CGeneticEngine::RemoveGenome(*population, 2);
    EXPECT_EQ(population->size, 5);
    EXPECT_EQ(population->genomes[3].parents[0], 4) << "parent ids above the removed one drop";
    EXPECT_EQ(population->genomes[3].parents[1], 1);
    ExpectConsistent(*population);
    // Taken as a copy and not a reference, because adding a genome may move the vector's storage.
    const TGenome stranger = population->genomes[0];
    EXPECT_FALSE(m_engine.AddGenome(*population, stranger)) << "max size 0: full";
    // Room for exactly one more: the first AddGenome fills position 5 and the last one below is
    // refused.
    population->maxSize = 6;
    ASSERT_TRUE(m_engine.AddGenome(*population, stranger));
    EXPECT_EQ(population->genomes[5].id, 5);
    EXPECT_EQ(population->genomes[5].parents[0], 0);
    ExpectConsistent(*population);
    EXPECT_FALSE(m_engine.AddGenome(*population, stranger));
}

TEST_F(GeneticEngineTest, AGroupCopiesItsFirstPopulationsSettingsAndMovesTheBestToTheRichest)
{
    std::unique_ptr<CPopulation> first = Tours(6);
    first->crossover = kCrossoverEdgeRecombination;
    first->replacement = kReplaceWorst;
    first->mutationRate = 0.5f;
    first->migrationInterval = 3;
    first->migrationCountdown = 0;
    first->maxGenerations = 77;
    EXPECT_EQ(m_engine.CreateGroup(3, *first, 4), nullptr) << "descriptors of another size";
    // The group works on first itself and not on a copy: Migrate below changes first->size. The
    // unique_ptr still owns it, and being declared earlier it outlives the group.
    std::unique_ptr<CPopulationGroup> group = m_engine.CreateGroup(3, *first, sizeof(TTourPoint));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->count, 3);
    for (const CPopulation* population : group->populations) {
        EXPECT_EQ(population->size, 6);
        EXPECT_EQ(population->crossover, kCrossoverEdgeRecombination);
        EXPECT_EQ(population->mutationRate, 0.5f);
        EXPECT_EQ(population->maxGenerations, 77);
        EXPECT_EQ(population->migrationInterval, 3);
    }
    // With these three settings the checks below expect the best genome to leave, the population
    // with the largest fitness sum to receive it, and the newcomer to be appended at the end.
    group->emigrantChoice = 1;
    group->destinationChoice = 1;
    group->insertion = 1;
    for (CPopulation* population : group->populations) {
        // A countdown of 5 keeps the populations from being due, and a maximum of 7 leaves each of
        // the six-genome populations one free place.
        population->migrationCountdown = 5;
        population->maxSize = 7;
    }
    // Has to follow the loop, which set this countdown to 5 as well. Now first alone is due to
    // send a genome.
    first->migrationCountdown = 0;
    // Raised by hand so that population 1 is the richest whatever the random tours came to.
    group->populations[1]->fitnessSum += 100000.0f;
    // Copied before Migrate, since the genome is removed from first.
    const TGenome best = first->genomes[size_t(first->sortedIndex.front())];
    m_engine.Migrate(*group);
    EXPECT_EQ(first->size, 5) << "the emigrant left";
    // Having sent its emigrant, the population starts again from its interval of 3, while one that
    // was not due merely counts down, from 5 to 4.
    EXPECT_EQ(first->migrationCountdown, 3);
    CPopulation& richest = *group->populations[1];
    ASSERT_EQ(richest.size, 7);
    EXPECT_TRUE(std::equal(best.genes, best.genes + 8, richest.genomes[6].genes));
    EXPECT_EQ(group->populations[2]->migrationCountdown, 4);
    // A full destination keeps the emigrant at home.
    first->migrationCountdown = 0;
    m_engine.Migrate(*group);
    EXPECT_EQ(first->size, 5);
    EXPECT_EQ(richest.size, 7);
    m_engine.RunGeneration(*group);
    for (const CPopulation* population : group->populations)
        EXPECT_EQ(population->generation, 1);
}

// Reset to 0 before each RunFor, so that the number of looks at the clock is known.
DWORD s_geneticTicks = 0;

// A clock one millisecond further at every look.
DWORD GeneticTicks()
{
    // Returns the value before the step, so the first look after a reset gives 0.
    return s_geneticTicks++;
}

TEST_F(GeneticEngineTest, TheTourBoundHalvesEachPointsTwoNearestAsTheManagerReadsThem)
{
    const TGeneticTourPoint square[] = {{0, 0, 0}, {0, 100, 0}, {0, 100, 100}, {0, 0, 100}};
    // Each corner has its two nearest at 100, giving four times (100 + 100) / 2 = 400, here the
    // very length of the shortest tour.
    EXPECT_FLOAT_EQ(GeneticTourBound(square, 4), 400.0f);
    // The last point takes 20 as its second distance only: 30 stays, as the
    // first smaller distance always replaces the second.
    const TGeneticTourPoint line[] = {{0, 0, 0}, {0, 10, 0}, {0, 30, 0}};
    EXPECT_FLOAT_EQ(GeneticTourBound(line, 3), 45.0f);
    // A single point has no neighbour, so nothing is added up.
    EXPECT_FLOAT_EQ(GeneticTourBound(line, 1), 0.0f);
}

TEST_F(GeneticEngineTest, TheManagerKeepsToursInSlotsAndBreedsTheUnsolvedForItsTime)
{
    CGeneticManager manager;
    const std::vector<TTourPoint> circle = CirclePoints(12);
    std::vector<TGeneticTourPoint> points;
    for (const TTourPoint& p : circle)
        points.push_back({p.unused, p.x, p.y});
    EXPECT_EQ(manager.AddPopulation(16, points.data(), 12, kGeneticPermutation), -1) << "no fitness yet";
    // The manager has an engine of its own, so the callbacks set by the fixture do not reach it.
    manager.engine.fitness = TourFitness;
    manager.engine.distance = TourDistance;
    ASSERT_EQ(manager.AddPopulation(16, points.data(), 12, kGeneticPermutation), 0);
    ASSERT_EQ(manager.AddPopulation(16, points.data(), 12, kGeneticPermutation), 1);
    // Removal empties the slot without shifting the others: population 1 keeps its number, the
    // next one added takes slot 0, and the count stays at 2.
    manager.RemovePopulation(0);
    EXPECT_EQ(manager.GetSlot(0), nullptr);
    EXPECT_EQ(manager.AddPopulation(16, points.data(), 12, kGeneticPermutation), 0) << "the free slot again";
    EXPECT_EQ(manager.SlotCount(), 2);
    EXPECT_EQ(manager.GetSlot(2), nullptr);
    EXPECT_EQ(manager.GetSlot(-1), nullptr);
    EXPECT_FALSE(manager.IsSolved(2));

    manager.SetTourDefaults(0);
    // The reference remains valid to the end, as slot 0 is not removed again.
    const CPopulation& tours = *manager.GetSlot(0);
    EXPECT_EQ(tours.maxGenerations, 100000);
    EXPECT_EQ(tours.criterion, kCriterionBest);
    EXPECT_EQ(tours.target, int32_t(1.2f * GeneticTourBound(points.data(), 12)));
    EXPECT_EQ(tours.selection, kSelectRoulette);
    EXPECT_EQ(tours.replacement, kReplaceBetterChildren);
    EXPECT_EQ(tours.crossover, kCrossoverEdgeRecombination);
    EXPECT_FLOAT_EQ(tours.mutationRate, 0.03f);
    EXPECT_EQ(tours.migrationInterval, 50);
    EXPECT_EQ(tours.migrationCountdown, 50);
    // The polygon's perimeter is within 1.2 times the bound.
    EXPECT_GE(float(tours.target), Perimeter(circle) - 1.0f);

    // Ticks 1 to 39 fall within the 40 milliseconds: 39 passes.
    manager.SetTourDefaults(1);
    manager.clock = GeneticTicks;
    s_geneticTicks = 0;
    manager.RunFor(40);
    EXPECT_GT(tours.generation, 0);
    // A population that reaches its target stops breeding, so the full 39 generations are due only
    // if it is still unsolved.
    if (!manager.IsSolved(0)) {
        EXPECT_EQ(tours.generation, 39);
    }
    EXPECT_LE(manager.GetSlot(1)->generation, 39);
    ExpectConsistent(tours);

    // Once every population is solved a pass breeds nothing and the run ends.
    manager.GetSlot(0)->target = INT32_MAX;
    // Leaves slot 0, now solved by its huge target, as the only population.
    manager.RemovePopulation(1);
    ASSERT_TRUE(manager.IsSolved(0));
    const int32_t generation = tours.generation;
    s_geneticTicks = 0;
    manager.RunFor(1000000);
    EXPECT_EQ(tours.generation, generation);
    // A run that used up its time would look at the clock about a million times; fewer than five
    // looks show that it ended by itself.
    EXPECT_LT(s_geneticTicks, 5u);
}

} // namespace
