/*
 * Keeps hostility as a sparse one-way table: a pair that was never set reads as neutral, and the
 * sorter's pick reaches the table through a function that looks up the global manager on each
 * call.
 */
#include "behaviour/AlignmentManager.h"

#include "graphics/SpriteSorter.h"

CAlignmentManager* g_AlignmentManager = nullptr;

void CAlignmentManager::SetRelation(int32_t a, int32_t b, int32_t relation)
{
    if (Known(a) && Known(b))
        m_relations[{a, b}] = relation;
}

int32_t CAlignmentManager::GetRelation(int32_t a, int32_t b) const
{
    auto found = m_relations.find({a, b});
    return found == m_relations.end() ? kNeutral : found->second;
}

// The order of the arguments counts, since a can be hostile to b while b stays neutral.
bool CAlignmentManager::IsHostile(int32_t a, int32_t b) const
{
    return Known(a) && Known(b) && a != b && GetRelation(a, b) < kHostileBelow;
}

namespace {

bool AskHostility(int32_t a, int32_t b)
{
    return g_AlignmentManager && g_AlignmentManager->IsHostile(a, b);
}

} // namespace

void InstallPickHostility()
{
    SorterWorld().isHostile = AskHostility;
}
