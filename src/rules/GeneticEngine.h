// A self-contained genetic-algorithm library, prepared for a travelling
// salesman's search: a population of genomes (bit genes or a permutation of
// points), bred two parents to two children at a time and judged by a
// fitness that is a cost (lower is better everywhere), and groups of
// populations that swap genomes now and then. Its user supplies the fitness
// and, for nearest-neighbour crossover, the distance of two genes; nothing
// runs without them.
#pragma once

#include "platform/win32/Win32.h"

#include <cstdint>
#include <memory>
#include <vector>

constexpr int32_t kGenomeMaxGenes = 128;

struct TGenome {
    // The genome's index in its population's genome array.
    int32_t id = 0;
    // 0 for a genome made at random.
    int32_t parents[2] = {};
    float fitness = 0.0f;
    int32_t genes[kGenomeMaxGenes] = {};
};
static_assert(sizeof(TGenome) == 528);

enum : int32_t {
    kGeneticBitGenes = 0,
    kGeneticPermutation = 1,
};

enum : int32_t {
    kCriterionFitnessSum = 0,
    kCriterionMedian = 1,
    kCriterionBest = 2,
    kCriterionWorst = 3,
};

enum : int32_t {
    kSelectRoulette = 0,
    kSelectRandom = 1,
    kSelectSequential = 2,
};

enum : int32_t {
    kReplaceBetterChildren = 0,
    kReplaceParents = 1,
    kReplaceWorst = 2,
    kReplaceRandom = 3,
};

enum : int32_t {
    kCrossoverBits = 0,
    kCrossoverBitsToo = 1,
    kCrossoverPartiallyMapped = 2,
    kCrossoverNearestNeighbour = 3,
    kCrossoverEdgeRecombination = 4,
};

class CGeneticEngine;

class CPopulation {
public:
    int32_t size = 0;
    // Limit for genomes added by migration.
    int32_t maxSize = 0;
    int32_t nextId = 0;
    int32_t geneCount = 0;
    // The caller's per-gene data, geneCount × descriptorSize bytes kept in
    // int32 words; for bit genes each descriptor starts with the bit count
    // and the crossover style (int32 each).
    std::vector<int32_t> descriptors;
    int32_t descriptorSize = 0;
    std::vector<TGenome> genomes;
    // Genome ids, best first.
    std::vector<int32_t> sortedIndex;
    int32_t generation = 0;
    int32_t maxGenerations = 0;
    int32_t criterion = kCriterionFitnessSum;
    int32_t target = 0;
    int32_t selection = kSelectRoulette;
    int32_t replacement = kReplaceBetterChildren;
    int32_t crossover = kCrossoverBits;
    int32_t cursor = 0;
    int32_t encoding = kGeneticBitGenes;
    int32_t rejectDuplicates = 0;
    float mutationRate = 0.0f;
    float worst = 0.0f;
    float best = 0.0f;
    float fitnessSum = 0.0f;
    int32_t migrationInterval = 0;
    int32_t migrationCountdown = 0;

    // The descriptor of gene value or position `n`.
    const uint8_t* DescriptorBytes() const { return reinterpret_cast<const uint8_t*>(descriptors.data()); }
    const uint8_t* Descriptor(int32_t n) const { return DescriptorBytes() + size_t(n) * size_t(descriptorSize); }
    // The same for descriptors of whole int32 words.
    const int32_t* DescriptorWords(int32_t n) const
    {
        return descriptors.data() + size_t(n) * size_t(descriptorSize / 4);
    }
    // Sorts the index by fitness cut to an integer, ties left in their
    // order; best and worst follow.
    void Sort();
};

// Populations bred together, swapping an emigrant every migration interval.
class CPopulationGroup {
public:
    int32_t count = 0;
    std::vector<CPopulation*> populations;
    // 0: the emigrant leaves its population.
    int32_t keepEmigrant = 0;
    // 0 a random genome, 1 the best, other genome 0.
    int32_t emigrantChoice = 0;
    // 0 a random population, 1 the other one with the largest fitness sum,
    // other population 0.
    int32_t destinationChoice = 0;
    // 0 replaces a random genome, 1 adds the emigrant, 2 replaces the worst.
    int32_t insertion = 0;
    // The populations the group made itself.
    std::vector<std::unique_ptr<CPopulation>> owned;
};

class CGeneticEngine {
public:
    // Writes the genome's fitness.
    using Fitness = void (*)(CGeneticEngine& engine, TGenome& genome, const uint8_t* descriptors,
                             CPopulation& population);
    // The distance of the genes whose descriptors are given.
    using Distance = float (*)(CGeneticEngine& engine, const int32_t* a, const int32_t* b);

    Fitness fitness = nullptr;
    Distance distance = nullptr;

    // Null without a fitness, for a gene count outside 1..128, a negative
    // size, or descriptors smaller than bit genes need.
    std::unique_ptr<CPopulation> CreatePopulation(int32_t size, int32_t geneCount, int32_t encoding,
                                                  const void* descriptors, int32_t descriptorSize);
    // Grows the population with random genomes; false for a smaller size.
    bool ResizePopulation(CPopulation& population, int32_t newSize);
    // One generation step: two parents, two children, the replacement.
    // False, and nothing changed, when it cannot breed: fewer than two
    // genomes, an unknown crossover, bit genes without their descriptors,
    // nearest neighbour without a distance, or parents that are no
    // permutations where the crossover needs them.
    bool Breed(CPopulation& population);
    // Breeds until finished; the generations bred. Stops early when a
    // step cannot breed.
    int32_t Run(CPopulation& population);
    static bool IsPopulationFinished(const CPopulation& population);
    // False when the population is full.
    bool AddGenome(CPopulation& population, const TGenome& genome);
    // The genomes after it move down a place; ids stay their positions.
    static void RemoveGenome(CPopulation& population, int32_t index);
    // False when duplicates are refused and the population holds one.
    static bool ReplaceGenome(TGenome& target, const TGenome& genome, CPopulation& population);

    // The given population first, then count - 1 new ones like it.
    std::unique_ptr<CPopulationGroup> CreateGroup(int32_t count, CPopulation& first, int32_t descriptorSize);
    static void AddToGroup(CPopulationGroup& group, CPopulation& population);
    void RunGeneration(CPopulationGroup& group);
    void Migrate(CPopulationGroup& group);

    // One parent by the population's selection, moving the cursor; an index
    // into the genome array.
    static int32_t SelectRoulette(CPopulation& population);
    static int32_t SelectRandom(CPopulation& population);
    static int32_t SelectSequential(CPopulation& population);
    // Position of the value among the genes from..to, or -1.
    static int32_t FindGeneInRange(int32_t value, const TGenome& genome, int32_t from, int32_t to);
    // From a random position of `a`, scanning forward with wrap, the first
    // position whose gene is not among b's genes from..to; -1 when every
    // gene is, with the start position in *start when given.
    static int32_t FindUnusedGene(const TGenome& a, const TGenome& b, int32_t from, int32_t to, int32_t count,
                                  int32_t* start = nullptr);

private:
    void RandomGenome(CPopulation& population, TGenome& genome);
    void Evaluate(CPopulation& population, TGenome& genome);
    bool Crossover(CPopulation& population, const TGenome& first, const TGenome& second, TGenome& child1,
                   TGenome& child2);
    bool CrossBits(CPopulation& population, const TGenome& first, const TGenome& second, TGenome& child1,
                   TGenome& child2);
    bool CrossNearest(CPopulation& population, const TGenome& first, const TGenome& second, TGenome& child1,
                      TGenome& child2);
    void Replace(CPopulation& population, int32_t first, int32_t second, const TGenome& child1,
                 const TGenome& child2);
};

// A probability draw: (rand() mod 100000) × 0.00001.
float GeneticDraw();
// Partially mapped crossover of two permutations with the cut points c1 <=
// c2; false when a parent is no permutation.
bool PartiallyMappedCrossover(const TGenome& first, const TGenome& second, int32_t genes, int32_t c1, int32_t c2,
                              TGenome& child1, TGenome& child2);
// Edge recombination: the child of `first` with `second`.
bool EdgeRecombination(const TGenome& first, const TGenome& second, int32_t genes, TGenome& child);
// Genes outside [c1, c2] that also occur inside take the outer parent's
// gene at the place where they occur, until unique; false if that fails.
bool RepairOutside(TGenome& child, const TGenome& outer, int32_t genes, int32_t c1, int32_t c2);
// Whether the genes are a permutation of 0 .. genes - 1.
bool IsPermutation(const TGenome& genome, int32_t genes);

// A point of a tour: the descriptor of one gene of the manager's
// populations.
struct TGeneticTourPoint {
    int32_t unused;
    int32_t x;
    int32_t y;
};
static_assert(sizeof(TGeneticTourPoint) == 12);

// Half the sum over the points of the distances to their two nearest
// neighbours: no closed tour is shorter.
float GeneticTourBound(const TGeneticTourPoint* points, int32_t count);

// Populations of tours in slots, bred for a given time.
class CGeneticManager {
public:
    using Clock = DWORD (*)();

    // A population of `size` random tours of the points in the first free
    // slot; -1 when the engine makes none (no fitness set, a gene count
    // outside 1..128).
    int32_t AddPopulation(int32_t size, const TGeneticTourPoint* points, int32_t geneCount, int32_t encoding);
    // The search's settings, its target 1.2 times the tour bound.
    void SetTourDefaults(int32_t slot);
    // Whether the best tour is at or below the target.
    bool IsSolved(int32_t slot) const;
    // Breeds every unsolved population once a pass until the time is up;
    // stops early after a pass that bred nothing.
    void RunFor(uint32_t milliseconds);
    void RemovePopulation(int32_t slot);
    // The population of the slot; null for a free or unknown slot.
    CPopulation* GetSlot(int32_t slot) const;
    int32_t SlotCount() const { return int32_t(m_slots.size()); }

    CGeneticEngine engine;
    Clock clock = timeGetTime;

private:
    // A null population is a free slot.
    std::vector<std::unique_ptr<CPopulation>> m_slots;
};
