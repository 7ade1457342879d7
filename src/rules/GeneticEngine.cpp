/*
 * Breeds populations of genomes towards a low cost and moves genomes between populations.
 * CreatePopulation fills one with random genomes; Breed picks two parents, crosses them, scores
 * both children and lets Replace store them through ReplaceGenome. sortedIndex, fitnessSum, best
 * and worst describe the genome array, so code that changes a genome must update them and end with
 * Sort. Run repeats Breed up to a target or a generation limit, groups add migration after each
 * round, and the manager breeds its slots against a clock.
 */
#include "rules/GeneticEngine.h"

#include "core/RandomTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr int32_t kGeneticDrawRange = 100000;
constexpr float kGeneticDrawStep = 0.00001f;
// rand() gives 15 bits: a wider bit gene takes the draw whole.
constexpr int32_t kGeneticRandBits = 15;

// An index in 0 .. n - 1. For n of zero or less it gives 0 without dividing, so the caller must
// still know that index 0 exists.
int32_t GeneticRandom(int32_t n)
{
    return n > 0 ? Rand() % n : 0;
}

// A random index other than `other`; needs two genomes at least.
int32_t RandomOtherThan(int32_t size, int32_t other)
{
    int32_t index = GeneticRandom(size);
    // With size 1 and `other` 0 this would spin forever; Breed's size test keeps its calls away
    // from that.
    while (index == other)
        index = GeneticRandom(size);
    return index;
}

// Compares the first `genes` entries alone: ids, parents, cost and unused tail entries play no
// part.
bool SameGenes(const TGenome& a, const TGenome& b, int32_t genes)
{
    return std::memcmp(a.genes, b.genes, size_t(genes) * sizeof(int32_t)) == 0;
}

float CriterionValue(const CPopulation& population)
{
    switch (population.criterion) {
    case kCriterionFitnessSum: return population.fitnessSum;
    case kCriterionMedian:
        // Rank size / 2: the third best of 5 genomes, and also of 4, where it is the upper of the
        // two middle ones. An empty population must be ruled out before this.
        return population.genomes[size_t(population.sortedIndex[size_t(population.size / 2)])].fitness;
    case kCriterionBest: return population.best;
    case kCriterionWorst: return population.worst;
    // No int32 target reaches infinity, so under an unknown criterion the generation limit alone
    // finishes the population.
    default: return std::numeric_limits<float>::infinity();
    }
}

} // namespace

float GeneticDraw()
{
    return float(Rand() % kGeneticDrawRange) * kGeneticDrawStep;
}

// Must follow a change of fitness or sortedIndex, as the median, sequential selection and
// worst-genome replacement read the ranks. Costs 10.2 and 10.9 both cut to 10 and tie, so `best`,
// the front genome's cost, can be 10.9 while 10.2 stands behind it.
void CPopulation::Sort()
{
    std::stable_sort(sortedIndex.begin(), sortedIndex.end(), [this](int32_t a, int32_t b) {
        return int64_t(genomes[size_t(a)].fitness) < int64_t(genomes[size_t(b)].fitness);
    });
    best = sortedIndex.empty() ? 0.0f : genomes[size_t(sortedIndex.front())].fitness;
    worst = sortedIndex.empty() ? 0.0f : genomes[size_t(sortedIndex.back())].fitness;
}

// ---- Populations

void CGeneticEngine::Evaluate(CPopulation& population, TGenome& genome)
{
    fitness(*this, genome, population.DescriptorBytes(), population);
}

// Clearing the genome zeroes its parents and the genes past geneCount. The id comes from nextId,
// which must equal the genome's array position, because sortedIndex is used to index the array.
void CGeneticEngine::RandomGenome(CPopulation& population, TGenome& genome)
{
    genome = TGenome{};
    genome.id = population.nextId++;
    const int32_t genes = population.geneCount;
    if (population.encoding == kGeneticBitGenes) {
        for (int32_t g = 0; g < genes; ++g)
            genome.genes[g] = genes < kGeneticRandBits ? Rand() % (1 << genes) : Rand();
    } else {
        // Draws again while a value is taken, so the genes form a permutation: with 3 genes, draws
        // 2, 2, 0, 1 give 2, 0, 1. A free value is left as long as a gene is unfilled, so the
        // redraw can end.
        bool taken[kGenomeMaxGenes] = {};
        for (int32_t g = 0; g < genes; ++g) {
            int32_t value = GeneticRandom(genes);
            while (taken[value])
                value = GeneticRandom(genes);
            taken[value] = true;
            genome.genes[g] = value;
        }
    }
    Evaluate(population, genome);
}

std::unique_ptr<CPopulation> CGeneticEngine::CreatePopulation(int32_t size, int32_t geneCount, int32_t encoding,
                                                              const void* descriptors, int32_t descriptorSize)
{
    if (!fitness || size < 0 || geneCount < 1 || geneCount > kGenomeMaxGenes || descriptorSize < 0 ||
        (descriptorSize > 0 && !descriptors))
        return nullptr;
    // maxGenerations and maxSize keep their default 0. Until the caller raises them, Run finds the
    // population finished and AddGenome finds it full.
    auto population = std::make_unique<CPopulation>();
    population->geneCount = geneCount;
    population->encoding = encoding;
    population->descriptorSize = descriptorSize;
    const size_t bytes = size_t(geneCount) * size_t(descriptorSize);
    // Rounds up to whole words: 10 bytes take (10 + 3) / 4 = 3 words.
    population->descriptors.resize((bytes + 3) / 4);
    if (bytes > 0)
        std::memcpy(population->descriptors.data(), descriptors, bytes);
    if (!ResizePopulation(*population, size))
        return nullptr;
    return population;
}

bool CGeneticEngine::ResizePopulation(CPopulation& population, int32_t newSize)
{
    if (newSize < population.size || !fitness)
        return false;
    // All places are made before the loop, so no reallocation moves the genome being filled. The
    // fitness callback runs while population.size still holds the old value.
    population.genomes.resize(size_t(newSize));
    for (int32_t i = population.size; i < newSize; ++i) {
        TGenome& genome = population.genomes[size_t(i)];
        RandomGenome(population, genome);
        population.sortedIndex.push_back(genome.id);
        population.fitnessSum += genome.fitness;
    }
    population.size = newSize;
    population.Sort();
    return true;
}

bool CGeneticEngine::IsPopulationFinished(const CPopulation& population)
{
    if (population.generation >= population.maxGenerations)
        return true;
    // An empty population counts as unfinished, yet Run stops on it because Breed refuses it.
    if (population.size == 0)
        return false;
    return float(population.target) >= CriterionValue(population);
}

int32_t CGeneticEngine::Run(CPopulation& population)
{
    int32_t bred = 0;
    // The finished test comes first, so a population already at its target is left alone. A failed
    // Breed ends the loop uncounted.
    while (!IsPopulationFinished(population) && Breed(population)) {
        ++population.generation;
        ++bred;
    }
    return bred;
}

bool CGeneticEngine::AddGenome(CPopulation& population, const TGenome& genome)
{
    if (population.size >= population.maxSize || !fitness)
        return false;
    // The caller's genome stays as it was. In the copy the old parent ids would name unrelated
    // genomes, so they are cleared, and the cost is computed anew against this population's
    // descriptors.
    TGenome copy = genome;
    copy.parents[0] = copy.parents[1] = 0;
    copy.id = population.nextId++;
    Evaluate(population, copy);
    population.genomes.push_back(copy);
    population.sortedIndex.push_back(copy.id);
    population.fitnessSum += copy.fitness;
    ++population.size;
    population.Sort();
    return true;
}

void CGeneticEngine::RemoveGenome(CPopulation& population, int32_t index)
{
    if (index < 0 || index >= population.size)
        return;
    // Subtracted before the erase; afterwards this index names the next genome or none.
    population.fitnessSum -= population.genomes[size_t(index)].fitness;
    population.genomes.erase(population.genomes.begin() + index);
    --population.size;
    // Ids stay positions: the index drops the removed id and renumbers the
    // rest in their sorted order.
    const auto removed = std::find(population.sortedIndex.begin(), population.sortedIndex.end(), index);
    if (removed != population.sortedIndex.end())
        population.sortedIndex.erase(removed);
    // Removing 2 from the order 4, 2, 0, 3, 1 leaves 3, 0, 2, 1.
    for (int32_t& id : population.sortedIndex)
        id -= id > index ? 1 : 0;
    for (TGenome& genome : population.genomes) {
        genome.id -= genome.id > index ? 1 : 0;
        for (int32_t& parent : genome.parents)
            parent -= parent > index ? 1 : 0;
    }
    // The next genome is appended at position `size`, so the counter must step back too.
    population.nextId = population.size;
    if (population.cursor >= population.size)
        population.cursor = 0;
    population.Sort();
}

// `target` must be an element of population.genomes. It keeps its id, so sortedIndex still names
// the right place, and it takes over the cost in `genome` without a new evaluation.
bool CGeneticEngine::ReplaceGenome(TGenome& target, const TGenome& genome, CPopulation& population)
{
    if (population.rejectDuplicates)
        for (const TGenome& other : population.genomes)
            if (other.fitness == genome.fitness && SameGenes(other, genome, population.geneCount))
                return false;
    population.fitnessSum += genome.fitness - target.fitness;
    const int32_t id = target.id;
    target = genome;
    target.id = id;
    population.Sort();
    return true;
}

// ---- Selection

int32_t CGeneticEngine::SelectRoulette(CPopulation& population)
{
    // Walks on from the cursor adding fitnessSum / fitness, so a cheap genome adds more and is
    // likelier to end the walk. Costs 10, 20, 30 sum to 60; with the cursor at 0 and a draw of
    // 0.25 the threshold is 4. Genome 1 adds 3, genome 2 adds 2, and 5 exceeds 4, so genome 2 is
    // chosen.
    const float u = GeneticDraw();
    // A draw of 0 gives an infinite threshold instead of a division by zero; the walk then ends
    // after one round, back at the cursor, unless a cost of zero or less stops it.
    const float threshold = u > 0.0f ? 1.0f / u : std::numeric_limits<float>::infinity();
    int32_t i = population.cursor;
    float total = 0.0f;
    do {
        i = (i + 1) % population.size;
        const float fitness = population.genomes[size_t(i)].fitness;
        // A genome of no cost takes the turn at once.
        if (fitness <= 0.0f)
            break;
        total += population.fitnessSum / fitness;
    } while (total <= threshold && i != population.cursor);
    // After a full round this is the old cursor again, so both parents of one Breed can be the
    // same genome.
    population.cursor = i;
    return i;
}

int32_t CGeneticEngine::SelectRandom(CPopulation& population)
{
    // The cursor is the genome chosen last, so two calls in a row give two different parents.
    population.cursor = RandomOtherThan(population.size, population.cursor);
    return population.cursor;
}

int32_t CGeneticEngine::SelectSequential(CPopulation& population)
{
    // Here the cursor is a rank in sortedIndex, not an array position as in the other selections.
    // From rank 0 the pick is the second best, and after the last rank it wraps to the best.
    population.cursor = (population.cursor + 1) % population.size;
    return population.sortedIndex[size_t(population.cursor)];
}

int32_t CGeneticEngine::FindGeneInRange(int32_t value, const TGenome& genome, int32_t from, int32_t to)
{
    // Both ends count. The range is clipped to the gene array, and `from` beyond `to` gives -1.
    for (int32_t i = std::max(from, 0); i <= to && i < kGenomeMaxGenes; ++i)
        if (genome.genes[i] == value)
            return i;
    return -1;
}

int32_t CGeneticEngine::FindUnusedGene(const TGenome& a, const TGenome& b, int32_t from, int32_t to, int32_t count,
                                       int32_t* start)
{
    const int32_t first = GeneticRandom(count);
    if (start)
        *start = first;
    // With count 5 and a start of 3 the positions tried are 3, 4, 0, 1, 2.
    for (int32_t k = 0; k < count; ++k) {
        const int32_t position = (first + k) % count;
        if (FindGeneInRange(a.genes[position], b, from, to) < 0)
            return position;
    }
    return -1;
}

// ---- Breeding

bool CGeneticEngine::Breed(CPopulation& population)
{
    if (!fitness || population.size < 2)
        return false;
    int32_t first = 0, second = 0;
    switch (population.selection) {
    case kSelectRandom:
        first = SelectRandom(population);
        second = SelectRandom(population);
        break;
    case kSelectSequential:
        first = SelectSequential(population);
        second = SelectSequential(population);
        break;
    default:
        first = SelectRoulette(population);
        second = SelectRoulette(population);
        break;
    }
    const TGenome& parent1 = population.genomes[size_t(first)];
    const TGenome& parent2 = population.genomes[size_t(second)];
    // The children are built outside the population, so the parents stay whole until both children
    // are scored. Their final id comes from the genome they replace.
    TGenome child1, child2;
    for (TGenome* child : {&child1, &child2}) {
        child->parents[0] = parent1.id;
        child->parents[1] = parent2.id;
    }
    if (!Crossover(population, parent1, parent2, child1, child2))
        return false;
    Evaluate(population, child1);
    Evaluate(population, child2);
    Replace(population, first, second, child1, child2);
    return true;
}

void CGeneticEngine::Replace(CPopulation& population, int32_t first, int32_t second, const TGenome& child1,
                             const TGenome& child2)
{
    std::vector<TGenome>& genomes = population.genomes;
    // The costs are read before the first write, so later comparisons still use the old parents'
    // values.
    const float p1 = genomes[size_t(first)].fitness, p2 = genomes[size_t(second)].fitness;
    const float c1 = child1.fitness, c2 = child2.fitness;
    // The result is ignored: a child refused as a duplicate leaves the old genome in place, and
    // the step still counts as bred.
    auto replace = [&](int32_t index, const TGenome& child) { ReplaceGenome(genomes[size_t(index)], child, population); };
    switch (population.replacement) {
    case kReplaceBetterChildren:
        if (p1 > p2) {
            if (c1 < c2 && c1 < p1) {
                replace(first, child1);
                if (c2 < p2)
                    replace(second, child2);
            } else if (c2 < p1) {
                replace(second, child2);
            }
        } else {
            if (c1 > c2 && c1 < p2) {
                replace(second, child1);
                if (c2 < p1)
                    replace(first, child2);
            } else if (c2 < p1) {
                replace(first, child2);
            }
        }
        break;
    case kReplaceParents:
        replace(first, child1);
        replace(second, child2);
        break;
    case kReplaceWorst:
        replace(population.sortedIndex.back(), child1);
        // back() is read again because the first replacement sorted the index. If the worst cost
        // was 50 and child1 came in with 60, child1 is last and child2 takes its place.
        replace(population.sortedIndex.back(), child2);
        break;
    case kReplaceRandom: {
        const int32_t one = GeneticRandom(population.size);
        replace(one, child1);
        replace(RandomOtherThan(population.size, one), child2);
        break;
    }
    default: break;
    }
}

// ---- Groups

std::unique_ptr<CPopulationGroup> CGeneticEngine::CreateGroup(int32_t count, CPopulation& first,
                                                              int32_t descriptorSize)
{
    // The new populations copy the first one's descriptors.
    if (count < 1 || descriptorSize != first.descriptorSize)
        return nullptr;
    auto group = std::make_unique<CPopulationGroup>();
    // `first` is borrowed and must outlive the group, while the populations made below belong to
    // it.
    group->populations.push_back(&first);
    for (int32_t i = 1; i < count; ++i) {
        std::unique_ptr<CPopulation> made =
            CreatePopulation(first.size, first.geneCount, first.encoding, first.DescriptorBytes(), descriptorSize);
        if (!made)
            return nullptr;
        // CreatePopulation leaves these settings at their defaults, so each is copied by hand; a
        // new setting the group should share needs its own line.
        made->maxGenerations = first.maxGenerations;
        made->criterion = first.criterion;
        made->target = first.target;
        made->selection = first.selection;
        made->replacement = first.replacement;
        made->crossover = first.crossover;
        made->mutationRate = first.mutationRate;
        made->rejectDuplicates = first.rejectDuplicates;
        made->migrationInterval = first.migrationInterval;
        made->migrationCountdown = first.migrationCountdown;
        group->populations.push_back(made.get());
        group->owned.push_back(std::move(made));
    }
    group->count = count;
    return group;
}

void CGeneticEngine::AddToGroup(CPopulationGroup& group, CPopulation& population)
{
    // The caller keeps ownership. The count must grow with the vector, because Migrate loops and
    // draws by it.
    group.populations.push_back(&population);
    ++group.count;
}

void CGeneticEngine::RunGeneration(CPopulationGroup& group)
{
    // Breeds without asking IsPopulationFinished, so stopping is up to the caller.
    for (CPopulation* population : group.populations)
        if (Breed(*population))
            ++population->generation;
    Migrate(group);
}

void CGeneticEngine::Migrate(CPopulationGroup& group)
{
    for (int32_t p = 0; p < group.count; ++p) {
        CPopulation& from = *group.populations[size_t(p)];
        if (from.size == 0)
            continue;
        // The pass after the countdown reaches 0 migrates: with an interval of 2 a population
        // sends a genome on every third pass.
        if (from.migrationCountdown > 0) {
            --from.migrationCountdown;
            continue;
        }
        from.migrationCountdown = from.migrationInterval;
        int32_t emigrant = 0;
        if (group.emigrantChoice == 0)
            emigrant = GeneticRandom(from.size);
        else if (group.emigrantChoice == 1)
            emigrant = from.sortedIndex.front();
        int32_t destination = 0;
        if (group.destinationChoice == 0) {
            destination = GeneticRandom(group.count);
        } else if (group.destinationChoice == 1) {
            // The largest sum is the highest total cost. -1 remains when the group has no other
            // population; the turn is then skipped with the countdown already reset.
            destination = -1;
            for (int32_t q = 0; q < group.count; ++q)
                if (q != p && (destination < 0 || group.populations[size_t(q)]->fitnessSum >
                                                      group.populations[size_t(destination)]->fitnessSum))
                    destination = q;
            if (destination < 0)
                continue;
        }
        CPopulation& to = *group.populations[size_t(destination)];
        // A copy, because `to` may be `from`, and storing into its array could move or overwrite
        // the genome being read.
        const TGenome copy = from.genomes[size_t(emigrant)];
        bool moved = false;
        if (group.insertion == 1)
            moved = AddGenome(to, copy);
        else if (to.size > 0) {
            const int32_t place = group.insertion == 2 ? to.sortedIndex.back() : GeneticRandom(to.size);
            // The cost travels along here, whereas AddGenome computes it anew, so it is meaningful
            // only between populations with the same descriptors.
            moved = ReplaceGenome(to.genomes[size_t(place)], copy, to);
        }
        // An emigrant that found no place stays at home.
        if (moved && !group.keepEmigrant && (&to != &from || group.insertion == 1))
            RemoveGenome(from, emigrant);
    }
}

// ---- The manager

namespace {

constexpr int32_t kTourMaxGenerations = 100000;
constexpr float kTourTargetFactor = 1.2f;
constexpr float kTourMutationRate = 0.03f;
constexpr int32_t kTourMigrationInterval = 50;

float TourPointDistance(const TGeneticTourPoint& a, const TGeneticTourPoint& b)
{
    // Subtracting in double keeps far apart int32 coordinates from overflowing.
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
    return float(std::sqrt(dx * dx + dy * dy));
}

} // namespace

float GeneticTourBound(const TGeneticTourPoint* points, int32_t count)
{
    if (!points || count < 2)
        return 0.0f;
    float sum = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        // Both start at the distance to the first other point; a shorter one then replaces the
        // larger of the pair, so 10 and 5 become 7 and 5 when 7 comes. Two points 5 apart give 5 +
        // 5 at each end, and half of 20 is 10, the way there and back.
        float e = TourPointDistance(points[i], points[i == 0 ? 1 : 0]);
        float f = e;
        for (int32_t j = 0; j < count; ++j) {
            if (j == i)
                continue;
            const float l = TourPointDistance(points[i], points[j]);
            if (l < e && e > f)
                e = l;
            else if (l < f)
                f = l;
        }
        sum += e + f;
    }
    return sum * 0.5f;
}

int32_t CGeneticManager::AddPopulation(int32_t size, const TGeneticTourPoint* points, int32_t geneCount,
                                       int32_t encoding)
{
    std::unique_ptr<CPopulation> made =
        engine.CreatePopulation(size, geneCount, encoding, points, int32_t(sizeof(TGeneticTourPoint)));
    if (!made)
        return -1;
    // Reusing free slots leaves the numbers of the occupied ones unchanged.
    for (size_t slot = 0; slot < m_slots.size(); ++slot)
        if (!m_slots[slot]) {
            m_slots[slot] = std::move(made);
            return int32_t(slot);
        }
    m_slots.push_back(std::move(made));
    return int32_t(m_slots.size() - 1);
}

void CGeneticManager::SetTourDefaults(int32_t slot)
{
    CPopulation* population = GetSlot(slot);
    if (!population)
        return;
    population->maxGenerations = kTourMaxGenerations;
    population->criterion = kCriterionBest;
    // The manager's populations carry one point per gene.
    std::vector<TGeneticTourPoint> points(size_t(population->geneCount));
    // With another descriptor size there are no points to read, and the bound and target become 0.
    if (population->descriptorSize != int32_t(sizeof(TGeneticTourPoint)))
        points.clear();
    else
        std::memcpy(points.data(), population->DescriptorBytes(), points.size() * sizeof(TGeneticTourPoint));
    const float bound = GeneticTourBound(points.data(), int32_t(points.size()));
    const float target = kTourTargetFactor * bound;
    // A bound of 1000 gives 1200. From 2^31 up the float no longer fits an int32, so the target
    // stops at INT32_MAX.
    population->target = target < 2147483648.0f ? int32_t(target) : INT32_MAX;
    population->selection = kSelectRoulette;
    population->replacement = kReplaceBetterChildren;
    population->crossover = kCrossoverEdgeRecombination;
    population->mutationRate = kTourMutationRate;
    population->migrationInterval = population->migrationCountdown = kTourMigrationInterval;
}

bool CGeneticManager::IsSolved(int32_t slot) const
{
    const CPopulation* population = GetSlot(slot);
    // Looks at the best cost alone, not at the criterion or the generation limit. A free slot
    // gives false.
    return population && float(population->target) >= population->best;
}

void CGeneticManager::RunFor(uint32_t milliseconds)
{
    const DWORD start = clock();
    // The unsigned difference stays right when the clock wraps past zero. Time is tested between
    // passes, so the last pass can overrun it.
    while (DWORD(clock() - start) < milliseconds) {
        bool bred = false;
        for (size_t slot = 0; slot < m_slots.size(); ++slot)
            if (m_slots[slot] && !IsSolved(int32_t(slot)) && engine.Breed(*m_slots[slot])) {
                ++m_slots[slot]->generation;
                bred = true;
            }
        // Every slot is free, solved or unable to breed; without this exit the loop would spin
        // until the time is up.
        if (!bred)
            return;
    }
}

void CGeneticManager::RemovePopulation(int32_t slot)
{
    // The emptied slot stays in the vector, so later slots keep their numbers. Pointers that
    // GetSlot gave for it become invalid.
    if (slot >= 0 && size_t(slot) < m_slots.size())
        m_slots[size_t(slot)].reset();
}

CPopulation* CGeneticManager::GetSlot(int32_t slot) const
{
    return slot >= 0 && size_t(slot) < m_slots.size() ? m_slots[size_t(slot)].get() : nullptr;
}
