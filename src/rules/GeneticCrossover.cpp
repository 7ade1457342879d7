// The five crossovers of the genetic library: bit genes cut in one or two
// places, and for permutations partially mapped, nearest neighbour and edge
// recombination.
#include "rules/GeneticEngine.h"

#include "core/RandomTable.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Two 32-bit words: the number of bits in the gene, then its cut style.
constexpr int32_t kBitDescriptorBytes = 8;
// Leaves the sign bit unused, so the shifts in CrossBits stay in range and a child's gene is never
// negative.
constexpr int32_t kLongestBitGene = 31;
// Enough for two neighbours from each of two parents.
constexpr int32_t kEdgeNeighbours = 4;

int32_t CrossRandom(int32_t n)
{
    return n > 0 ? Rand() % n : 0;
}

// Copied by memcpy, so the descriptor bytes need no particular alignment.
int32_t DescriptorWord(const CPopulation& population, int32_t gene, int32_t word)
{
    int32_t value = 0;
    std::memcpy(&value, population.Descriptor(gene) + 4 * word, sizeof value);
    return value;
}

// Two cut points, ordered.
std::pair<int32_t, int32_t> CutPoints(int32_t genes)
{
    // Equal points are allowed; the permutation crossovers count both ends in, so they still have
    // a segment of one gene.
    int32_t c1 = CrossRandom(genes);
    int32_t c2 = CrossRandom(genes);
    if (c1 > c2)
        std::swap(c1, c2);
    return {c1, c2};
}

// With the mutation rate's chance, two random genes change places.
void MutateBySwap(TGenome& child, int32_t genes, float rate)
{
    if (GeneticDraw() >= rate)
        return;
    // A swap keeps a permutation a permutation. Both draws may hit the same place, which changes
    // nothing.
    const int32_t a = CrossRandom(genes);
    const int32_t b = CrossRandom(genes);
    std::swap(child.genes[a], child.genes[b]);
}

// Indexed by gene value, not by place: for each value, the values that stand beside it in either
// parent and are not yet used in the child.
struct TEdgeTable {
    int32_t neighbours[kGenomeMaxGenes][kEdgeNeighbours];
    int32_t counts[kGenomeMaxGenes];
};

// The second parent's edges are compared with the first two entries, which came from the first
// parent, so a shared edge is listed once. Neighbours 3 and 5 in one parent and 5 and 8 in the
// other give 3, 5, 8.
void AddEdge(TEdgeTable& table, int32_t value, int32_t neighbour, bool second)
{
    int32_t& count = table.counts[value];
    int32_t* list = table.neighbours[value];
    if (second && ((count > 0 && list[0] == neighbour) || (count > 1 && list[1] == neighbour)))
        return;
    if (count < kEdgeNeighbours)
        list[count++] = neighbour;
}

// Takes a used value out of every list, so the lists offer only unused values and the counts tell
// how many choices each value has left.
void StrikeEdges(TEdgeTable& table, int32_t value, int32_t genes)
{
    for (int32_t v = 0; v < genes; ++v) {
        int32_t* list = table.neighbours[v];
        int32_t& count = table.counts[v];
        count = int32_t(std::remove(list, list + count, value) - list);
    }
}

} // namespace

// True when the first genes entries hold each value from 0 to genes - 1 once. The crossovers rely
// on this before they use gene values as indices; genes must not exceed kGenomeMaxGenes.
bool IsPermutation(const TGenome& genome, int32_t genes)
{
    bool seen[kGenomeMaxGenes] = {};
    for (int32_t g = 0; g < genes; ++g) {
        const int32_t value = genome.genes[g];
        if (value < 0 || value >= genes || seen[value])
            return false;
        seen[value] = true;
    }
    return true;
}

// Replaces each gene outside the segment that also occurs inside it, following the mapping from
// the child's segment to outer. With outer 0 1 2 3 4 and child 0 4 1 3 4, cut at 1 and 2, the last
// 4 is found at place 1 and becomes 1, which is found at place 2 and becomes 2. The child ends as
// 0 4 1 3 2.
bool RepairOutside(TGenome& child, const TGenome& outer, int32_t genes, int32_t c1, int32_t c2)
{
    for (int32_t g = 0; g < genes; ++g) {
        if (g >= c1 && g <= c2)
            continue;
        // Each step lands on a different place of the segment.
        int32_t steps = 0;
        for (int32_t at = CGeneticEngine::FindGeneInRange(child.genes[g], child, c1, c2); at >= 0;
             at = CGeneticEngine::FindGeneInRange(child.genes[g], child, c1, c2)) {
            // A chain longer than the gene count is going round in circles, so the repair gives up
            // instead of looping for ever.
            if (++steps > genes)
                return false;
            child.genes[g] = outer.genes[at];
        }
    }
    return true;
}

// Each child takes the segment c1 to c2, both ends included, from one parent and the rest from the
// other; RepairOutside then removes the duplicates. The children must not be the parents' own
// objects, since the parents are still read after the children are written.
bool PartiallyMappedCrossover(const TGenome& first, const TGenome& second, int32_t genes, int32_t c1, int32_t c2,
                              TGenome& child1, TGenome& child2)
{
    if (!IsPermutation(first, genes) || !IsPermutation(second, genes))
        return false;
    for (int32_t g = 0; g < genes; ++g) {
        const bool inside = g >= c1 && g <= c2;
        child1.genes[g] = inside ? second.genes[g] : first.genes[g];
        child2.genes[g] = inside ? first.genes[g] : second.genes[g];
    }
    return RepairOutside(child1, first, genes, c1, c2) && RepairOutside(child2, second, genes, c1, c2);
}

// Builds the child by stepping from value to value along edges of the parents, going to the
// neighbour with the fewest choices left so that it isn't stranded later. It starts at the first
// parent's first gene, so swapping the parents can give a different child.
bool EdgeRecombination(const TGenome& first, const TGenome& second, int32_t genes, TGenome& child)
{
    if (!IsPermutation(first, genes) || !IsPermutation(second, genes))
        return false;
    TEdgeTable table{};
    for (int32_t pass = 0; pass < 2; ++pass) {
        const TGenome& parent = pass == 0 ? first : second;
        for (int32_t g = 0; g < genes; ++g) {
            const int32_t value = parent.genes[g];
            // The genes form a ring, so the first and last are neighbours. Adding genes before the
            // modulo keeps the index from going negative at place 0.
            AddEdge(table, value, parent.genes[(g + genes - 1) % genes], pass == 1);
            AddEdge(table, value, parent.genes[(g + 1) % genes], pass == 1);
        }
    }
    bool taken[kGenomeMaxGenes] = {};
    int32_t current = first.genes[0];
    for (int32_t g = 0; g < genes; ++g) {
        child.genes[g] = current;
        taken[current] = true;
        // Must come before the choice below, so that the counts compared there no longer include
        // the value just placed.
        StrikeEdges(table, current, genes);
        if (g + 1 == genes)
            break;
        const int32_t* list = table.neighbours[current];
        const int32_t count = table.counts[current];
        // A dead end: every neighbour is used. The search starts at a random value and wraps
        // round, and it must succeed because at least one place is still to be filled. With 6
        // genes, start 4 and values 4, 5 and 0 taken, it picks 1.
        if (count == 0) {
            const int32_t start = CrossRandom(genes);
            for (int32_t k = 0; k < genes; ++k)
                if (!taken[(start + k) % genes]) {
                    current = (start + k) % genes;
                    break;
                }
            continue;
        }
        // Starts one above the longest possible list, so the first neighbour always replaces it.
        int32_t fewest = kEdgeNeighbours + 1, ties = 0;
        for (int32_t n = 0; n < count; ++n) {
            const int32_t remaining = table.counts[list[n]];
            if (remaining < fewest) {
                fewest = remaining;
                ties = 1;
            } else if (remaining == fewest) {
                ++ties;
            }
        }
        // The k-th of the tied neighbours, k from 1.
        const int32_t k = ties > 1 ? std::max(1, CrossRandom(ties)) : 1;
        for (int32_t n = 0, seen = 0; n < count; ++n)
            if (table.counts[list[n]] == fewest && ++seen == k) {
                current = list[n];
                break;
            }
    }
    return true;
}

// Returns false when the population's settings or the parents don't suit the chosen crossover; the
// children may be partly written by then. Edge recombination is the one kind that applies no
// mutation.
bool CGeneticEngine::Crossover(CPopulation& population, const TGenome& first, const TGenome& second,
                               TGenome& child1, TGenome& child2)
{
    const int32_t genes = population.geneCount;
    switch (population.crossover) {
    case kCrossoverBits:
    case kCrossoverBitsToo: return CrossBits(population, first, second, child1, child2);
    case kCrossoverPartiallyMapped: {
        const auto [c1, c2] = CutPoints(genes);
        if (!PartiallyMappedCrossover(first, second, genes, c1, c2, child1, child2))
            return false;
        MutateBySwap(child1, genes, population.mutationRate);
        MutateBySwap(child2, genes, population.mutationRate);
        return true;
    }
    case kCrossoverNearestNeighbour: return CrossNearest(population, first, second, child1, child2);
    case kCrossoverEdgeRecombination:
        return EdgeRecombination(first, second, genes, child1) && EdgeRecombination(second, first, genes, child2);
    default: return false;
    }
}

bool CGeneticEngine::CrossBits(CPopulation& population, const TGenome& first, const TGenome& second,
                               TGenome& child1, TGenome& child2)
{
    if (population.descriptorSize < kBitDescriptorBytes)
        return false;
    // All descriptors are checked before any gene is written, so a refusal leaves the children
    // untouched. At least 2 bits are needed for bits - 1 to offer a place to cut.
    for (int32_t g = 0; g < population.geneCount; ++g) {
        const int32_t bits = DescriptorWord(population, g, 0);
        if (bits < 2 || bits > kLongestBitGene)
            return false;
    }
    for (int32_t g = 0; g < population.geneCount; ++g) {
        const int32_t bits = DescriptorWord(population, g, 0);
        const int32_t style = DescriptorWord(population, g, 1);
        int32_t c1 = CrossRandom(bits - 1);
        // Style 0 swaps from c1 to the top bit, style 1 swaps between two random cuts, and another
        // style swaps the bits below c1, once the points are ordered. With 8 bits and c1 = 3 these
        // are bits 3 to 7 for style 0 and bits 0 to 2 for the last case. Equal cuts swap nothing.
        int32_t c2 = style == 0 ? bits : style == 1 ? CrossRandom(bits - 1) : 0;
        if (c1 > c2)
            std::swap(c1, c2);
        int32_t a = 0, b = 0;
        for (int32_t bit = 0; bit < bits; ++bit) {
            const bool swapped = bit >= c1 && bit < c2;
            const int32_t from1 = swapped ? second.genes[g] : first.genes[g];
            const int32_t from2 = swapped ? first.genes[g] : second.genes[g];
            int32_t bit1 = (from1 >> bit) & 1, bit2 = (from2 >> bit) & 1;
            // Each bit of each child has its own draw, so several bits of one gene can flip.
            if (GeneticDraw() < population.mutationRate)
                bit1 ^= 1;
            if (GeneticDraw() < population.mutationRate)
                bit2 ^= 1;
            a |= bit1 << bit;
            b |= bit2 << bit;
        }
        child1.genes[g] = a;
        child2.genes[g] = b;
    }
    return true;
}

// Fills the segment with whichever parent's gene at that place lies nearer to the gene before it,
// by the engine's distance function. The rest of each child comes from its own parent.
bool CGeneticEngine::CrossNearest(CPopulation& population, const TGenome& first, const TGenome& second,
                                  TGenome& child1, TGenome& child2)
{
    const int32_t genes = population.geneCount;
    // The distance function is given descriptors as 32-bit words, so their size must be a whole
    // number of words.
    if (!distance || population.descriptorSize < 4 || population.descriptorSize % 4 != 0 ||
        !IsPermutation(first, genes) || !IsPermutation(second, genes))
        return false;
    const auto [c1, c2] = CutPoints(genes);
    auto descriptor = [&](int32_t value) { return population.DescriptorWords(value); };
    const TGenome* parents[2][2] = {{&first, &second}, {&second, &first}};
    TGenome* children[2] = {&child1, &child2};
    for (int32_t c = 0; c < 2; ++c) {
        TGenome& child = *children[c];
        const TGenome& own = *parents[c][0];
        const TGenome& other = *parents[c][1];
        // The full copy also gives the first place of the segment a predecessor; when c1 is 0 that
        // is the parent's last gene.
        std::memcpy(child.genes, own.genes, sizeof child.genes);
        for (int32_t g = c1; g <= c2; ++g) {
            const int32_t previous = child.genes[(g + genes - 1) % genes];
            const int32_t a = first.genes[g], b = second.genes[g];
            const float da = distance(*this, descriptor(previous), descriptor(a));
            const float db = distance(*this, descriptor(previous), descriptor(b));
            // Equal distances choose the first parent's gene, for both children.
            int32_t gene = db < da ? b : a;
            // Only the part of the segment already filled is searched, as the later places still
            // hold copied genes. A gene used there is replaced by an unused one, from the child's
            // own parent if possible, then from the other.
            if (FindGeneInRange(gene, child, c1, g - 1) >= 0) {
                int32_t position = FindUnusedGene(own, child, c1, g - 1, genes);
                const TGenome* source = &own;
                if (position < 0) {
                    position = FindUnusedGene(other, child, c1, g - 1, genes);
                    source = &other;
                }
                // A permutation always has a gene the unfinished segment
                // lacks; anything else cannot be bred.
                if (position < 0)
                    return false;
                gene = source->genes[position];
            }
            child.genes[g] = gene;
        }
        // The child's own parent is the outer one here, because the genes outside the segment were
        // copied from it.
        if (!RepairOutside(child, own, genes, c1, c2))
            return false;
        MutateBySwap(child, genes, population.mutationRate);
    }
    return true;
}
