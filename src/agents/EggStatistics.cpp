// Balancing statistics: what the eggs of the monster regions give in
// experience and treasure, region by region as a party would meet them.
#include "agents/AgentClass.h"
#include "agents/AgentManager.h"
#include "agents/EggManager.h"
#include "core/Translator.h"
#include "objects/InventoryItem.h"
#include "objects/ItemLinkManager.h"
#include "objects/ItemStatistic.h"
#include "objects/ObjectManager.h"
#include "objects/TreasureManager.h"
#include "platform/win32/GamePath.h"
#include "rules/Statistics.h"
#include "world/RegionSet.h"
#include "world/WorldPass.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <complex>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

namespace {

// The editors' message line (these run only from the editors).
void StatsTell(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text beyond 1023 characters is cut off by vsnprintf, which still ends it with a zero.
void StatsTell(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    ShowEditorMessage(text);
}

const CRegionSet* StatsMonsterRegions()
{
    return g_RegionSets[kRegionMonster];
}

// The range is tested before At is called. Deleted regions still take up a number below Count, so
// loops over the set must ask here for each one.
bool StatsRegionPresent(const CRegionSet& set, int32_t n)
{
    return n >= 0 && n < set.Count() && !set.At(n).deleted;
}

// The numbers are printed with "%d".
int StatsInt(int64_t value)
{
    // Clamping keeps the sign and size of a large sum readable: 3000000000 prints as 2147483647,
    // where a plain cast could turn it negative.
    return int(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

// Null when the class has no statistics or they are of another kind; the cast of a null pointer is
// null as well.
const CMonsterStatistics* StatsClassMonster(const CAgentClass& agentClass)
{
    return dynamic_cast<const CMonsterStatistics*>(agentClass.statistics.get());
}

int32_t StatsClassLevel(const CAgentClass& agentClass)
{
    return agentClass.statistics ? agentClass.statistics->Level : 0;
}

// The gain percentage the class was given ("set gain").
int32_t StatsClassGain(const CAgentClass& agentClass)
{
    const CMonsterStatistics* monster = StatsClassMonster(agentClass);
    return monster ? monster->InternalGain : 0;
}

// The name of a treasure item: its object type's text, else its statistic's.
std::string StatsItemName(TTreasureItem& item)
{
    // An entry without text does not end the search; the item's statistic is tried next, and an
    // item with neither gets an empty name.
    const TTextEntry* entry = g_Translator.FindEntry(kTextGroupObjectClasses, item.objectType);
    if (entry && entry->text)
        return entry->text;
    if (HasSemantic(item.semantics, kSemItemClass) || HasSemantic(item.semantics, kSemItemStatistic))
        if (const CItemStatistic* statistic = g_ItemLinkManager.GetStatistic(item.semantics, false))
            if (statistic->prototype)
                return statistic->prototype->name;
    return {};
}

int64_t StatsItemValue(const TTreasureItem& item)
{
    // The value of one piece, from the object manager when there is one and else from the item's
    // own value semantic. It is multiplied by the stack's count below, so 5 pieces worth 20 give
    // 100.
    const int64_t value =
        g_ObjectManager ? g_ObjectManager->GetItemValue(item.semantics) : GetObjectSemantic(item.semantics, kSemValue);
    return value * ItemCount(item.semantics);
}

// A region's file name: its name with the characters that would leave the
// folder replaced; an unnamed region goes by its number.
std::string StatsRegionFile(const CRegion& region, int32_t n)
{
    // "Cave: East/2" becomes "Cave_ East_2". The test for control characters casts to unsigned
    // char, because where char is signed, letters above 127 would be negative and count as below
    // 32.
    std::string name = region.name;
    for (char& c : name)
        if (c == '\\' || c == '/' || c == ':' || static_cast<unsigned char>(c) < 32)
            c = '_';
    if (name.empty())
        name = "region" + std::to_string(n);
    return std::string(kStatsFolder) + "\\" + name + ".txt";
}

void StatsWriteBlock(FILE* file, const TRegionStatistics& stats)
{
    std::fprintf(file, "Amount of generated eggs: %d\n", stats.generatedCount);
    std::fprintf(file, "Amount of manual eggs: %d\n", stats.manualCount);
    std::fprintf(file, "Total amount of eggs %d\n", stats.generatedCount + stats.manualCount);
    std::fprintf(file, "Total experience generated eggs: %d\n", StatsInt(stats.generatedExperience));
    std::fprintf(file, "Total experience manual eggs: %d\n", StatsInt(stats.manualExperience));
    std::fprintf(file, "Total experience points: %d\n",
                 StatsInt(stats.generatedExperience + stats.manualExperience));
    std::fprintf(file, "Total gold value: %d\n", StatsInt(stats.gold));
}

// Writes the region's own file; false (told) when it cannot be created.
bool StatsWriteRegionFile(const CRegion& region, int32_t n, const TRegionStatistics& stats)
{
    // Opening a file for writing does not create its folder, so the folder has to be made first.
    GameMakeFolder(kStatsFolder);
    const std::string path = StatsRegionFile(region, n);
    FILE* file = GameFopen(path.c_str(), "w");
    if (!file) {
        StatsTell("Couldn't open %s for writing", path.c_str());
        return false;
    }
    std::fprintf(file, "Region : %s\n", region.name.c_str());
    std::fprintf(file, "Map : %d\n", region.map);
    StatsWriteBlock(file, stats);
    for (const TEggTreasureLine& line : stats.treasure)
        std::fprintf(file, "%s - value %d\n", line.name.c_str(), StatsInt(line.value));
    // Buffered text may reach the disk only at closing, so a full disk can show up here; the
    // result is part of the answer.
    return std::fclose(file) == 0;
}

// The region names of the region list, in order; false without the file.
bool StatsReadRegionList(std::vector<std::string>& names)
{
    FILE* file = GameFopen(kStatsRegionList, "r");
    if (!file)
        return false;
    std::string line;
    // The character is held in an int so that EOF differs from every byte. EOF also ends a line,
    // which keeps a last name that has no line break after it.
    for (int c = std::fgetc(file);; c = std::fgetc(file)) {
        if (c == EOF || c == '\n') {
            // Trailing blanks and the carriage return would make the lookup by name fail. Leading
            // blanks stay part of the name, and lines left empty are skipped.
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
                line.pop_back();
            if (!line.empty())
                names.push_back(line);
            line.clear();
            if (c == EOF)
                break;
        } else {
            line += char(c);
        }
    }
    std::fclose(file);
    return true;
}

// Tallies by name in the order first met; sorted by rising frequency later.
struct TStatsTally {
    std::string name;
    int32_t frequency = 0;
    int64_t value = 0;
};

// Adds to the tally of that name or appends a new one. The append order is what the stable sort
// later keeps among equal frequencies.
void StatsCount(std::vector<TStatsTally>& tallies, const std::string& name, int32_t frequency, int64_t value)
{
    for (TStatsTally& tally : tallies)
        if (tally.name == name) {
            tally.frequency += frequency;
            tally.value += value;
            return;
        }
    tallies.push_back({name, frequency, value});
}

void StatsSortByFrequency(std::vector<TStatsTally>& tallies)
{
    // Rarest first. With frequencies 3, 1, 3 the middle one moves to the front and the two threes
    // keep their order.
    std::stable_sort(tallies.begin(), tallies.end(),
                     [](const TStatsTally& a, const TStatsTally& b) { return a.frequency < b.frequency; });
}

} // namespace

// Example: experience 10000 gives b = 30, and A is about 3.21 since 3.21^3 - 3.21 is close to 30,
// so the level is 3.
int32_t EquivalentPartyLevel(int64_t experience)
{
    // Cardano: u^3 = (b + sqrt(b^2 - 4/27)) / 2, A = u + 1/(3u). Below
    // b^2 = 4/27 the root is taken in complex numbers, where the sum is
    // still the largest real root (1 for no experience).
    const double b = 0.003 * double(experience);
    const std::complex<double> root = std::sqrt(std::complex<double>(b * b - 4.0 / 27.0, 0.0));
    // The complex power takes the cube root with the angle nearest zero, which leads to the
    // largest root. Below the limit u has length 1/sqrt(3), so 1/(3u) is its conjugate and the
    // imaginary parts cancel in the sum.
    const std::complex<double> u = std::pow((b + root) / 2.0, 1.0 / 3.0);
    // Guards the division. u becomes 0 only for a strongly negative experience, where b and the
    // root cancel completely in double precision.
    if (std::abs(u) == 0.0)
        return 0;
    const double a = (u + 1.0 / (3.0 * u)).real();
    // Converting a double outside the int32 range is undefined, so the clamp has to come before
    // the cast.
    return int32_t(std::clamp(a, double(INT32_MIN), double(INT32_MAX)));
}

// For 800 experience and a gap of 6 the adjustment is 36 * 800 / 288 = 100: a level 10 monster
// gives a level 4 party 900, a level 4 monster gives a level 10 party 700. From 17 levels above,
// the party gets 0, as 289 / 288 takes off the whole amount.
int64_t BalancedExperience(int32_t classLevel, int32_t partyLevel, int64_t experience)
{
    // The gap is taken in 64 bits so that neither the subtraction nor the square overflows 32
    // bits. The division by 288 comes last, since dividing earlier would round small gaps to
    // nothing.
    const int64_t gap = int64_t(classLevel) - partyLevel;
    int64_t adjustment = gap * gap * experience / 288;
    if (partyLevel > classLevel)
        adjustment = -adjustment;
    return std::max<int64_t>(experience + adjustment, 0);
}

// Level 1 gives 101 * 0 + 50 = 50. Level 5 gives 105 * 4 + 50 = 470, and a gain of 20 adds 94 for
// 564.
int64_t EggExperience(int32_t classLevel, int32_t gain)
{
    const int64_t e = (int64_t(classLevel) + 100) * (int64_t(classLevel) - 1) + 50;
    return e + e * gain / 100;
}

// Walks the eggs in table order, which matters with a running experience: each egg raises it and
// so can change what the following ones are worth. A missing or deleted region returns all zeros
// and leaves the running experience untouched.
TRegionStatistics CEggManager::ComputeRegionStatistics(int32_t monsterRegion, int64_t* runningExperience) const
{
    TRegionStatistics stats;
    const CRegionSet* set = StatsMonsterRegions();
    if (!set || !StatsRegionPresent(*set, monsterRegion))
        return stats;
    for (const TEgg& egg : m_eggs) {
        if (!set->Contains(monsterRegion, egg.x, egg.y, egg.map))
            continue;
        // An egg whose class can't be found counts nowhere, neither in the egg counts nor in the
        // experience.
        const CAgentClass* agentClass = g_AgentManager ? g_AgentManager->GetClass(egg.classIndex) : nullptr;
        if (!agentClass)
            continue;
        const int32_t level = StatsClassLevel(*agentClass);
        int64_t e = EggExperience(level, StatsClassGain(*agentClass));
        if (runningExperience) {
            // The party level is taken before this egg is added. With 10000 running (level 3), a
            // level 5 egg of 470 gets 4 * 470 / 288 = 6 more, and the running experience becomes
            // 10476.
            e = BalancedExperience(level, EquivalentPartyLevel(*runningExperience), e);
            *runningExperience += e;
        }
        if (egg.flags & kEggGenerated) {
            ++stats.generatedCount;
            stats.generatedExperience += e;
        } else {
            ++stats.manualCount;
            stats.manualExperience += e;
        }
        auto tally = std::find_if(stats.classes.begin(), stats.classes.end(),
                                  [&](const TEggClassTally& t) { return t.classIndex == egg.classIndex; });
        // Insertion can move the vector's storage, so the iterator is taken from insert and not
        // kept from the search.
        if (tally == stats.classes.end())
            tally = stats.classes.insert(stats.classes.end(), TEggClassTally{egg.classIndex, 0, 0});
        ++tally->frequency;
        tally->experience += e;
        // A negative table means no treasure. The egg's counts and experience are already in by
        // now, so only the treasure part is skipped.
        const int32_t table = agentClass->agentTemplate.TreasureType;
        if (table < 0)
            continue;
        std::vector<TTreasureItem> items;
        // The items are made for the monster's own level and serve only to be named and valued;
        // the list is dropped after each egg.
        g_TreasureManager.GenerateFromList(table, level, false, items);
        for (TTreasureItem& item : items) {
            const int64_t value = StatsItemValue(item);
            stats.gold += value;
            stats.treasure.push_back({StatsItemName(item), value});
        }
    }
    return stats;
}

// Passes no running experience, so this file shows the plain class experience. WriteAllStatistics
// writes the same file name with balanced values.
bool CEggManager::WriteRegionStatistics(int32_t monsterRegion) const
{
    const CRegionSet* set = StatsMonsterRegions();
    if (!set || !StatsRegionPresent(*set, monsterRegion))
        return false;
    return StatsWriteRegionFile(set->At(monsterRegion), monsterRegion,
                                ComputeRegionStatistics(monsterRegion, nullptr));
}

// Settles the order of the regions, writes each region's file while carrying one running
// experience through them, then writes the totals from the kept results. A region file that fails
// ends the run before the totals file is opened.
bool CEggManager::WriteAllStatistics() const
{
    const CRegionSet* set = StatsMonsterRegions();
    if (!set)
        return false;
    std::vector<int32_t> order;
    std::vector<std::string> names;
    // The list's order is the order the party is taken to travel in: experience from earlier
    // regions sets the party level for later ones, so reordering it changes their figures.
    if (StatsReadRegionList(names)) {
        for (const std::string& name : names) {
            // An unknown name is reported and left out, and the rest of the list still counts.
            const int32_t n = set->FindByName(name.c_str());
            if (n < 0)
                StatsTell("Can't find region %s from regionlist in monsterregions", name.c_str());
            else
                order.push_back(n);
        }
        // One present region absent from the list is enough for the warning, so the loop stops
        // there and the message appears once.
        for (int32_t n = 0; n < set->Count(); ++n)
            if (StatsRegionPresent(*set, n) && std::find(order.begin(), order.end(), n) == order.end()) {
                StatsTell("Warning : Regionlist in stats folder does not contain all monster regions\n"
                        "Stats will only be generated for regions in regionlist");
                break;
            }
    } else {
        // Without a list the regions go by number, leaving out the deleted ones.
        for (int32_t n = 0; n < set->Count(); ++n)
            if (StatsRegionPresent(*set, n))
                order.push_back(n);
    }

    // Keeps each region's results with the running experience and party level reached after it,
    // because the totals file prints sums over all regions before it returns to the single ones.
    struct TRegionDone {
        int32_t region;
        TRegionStatistics stats;
        int64_t accumulated;
        int32_t level;
    };
    std::vector<TRegionDone> done;
    TRegionStatistics total;
    int64_t running = 0;
    for (const int32_t n : order) {
        // A marked region gets no file, adds nothing to the totals and leaves the running
        // experience as it was.
        if (set->IsMarked(n))
            continue;
        TRegionStatistics stats = ComputeRegionStatistics(n, &running);
        if (!StatsWriteRegionFile(set->At(n), n, stats))
            return false;
        // Only counts and sums are gathered in the total; its class and treasure lists stay empty,
        // as the overviews are tallied by name from the kept regions.
        total.generatedCount += stats.generatedCount;
        total.manualCount += stats.manualCount;
        total.generatedExperience += stats.generatedExperience;
        total.manualExperience += stats.manualExperience;
        total.gold += stats.gold;
        // The statistics are moved away here, so the sums above must be taken first. The level is
        // worked out after the region's eggs were added.
        done.push_back({n, std::move(stats), running, EquivalentPartyLevel(running)});
    }

    GameMakeFolder(kStatsFolder);
    FILE* file = GameFopen(kStatsTotals, "w");
    if (!file) {
        StatsTell("Couldn't open %s for writing", kStatsTotals);
        return false;
    }
    const int64_t experience = total.generatedExperience + total.manualExperience;
    // The story counts as a third of the egg experience, which makes it a quarter of the whole:
    // 3000 from eggs gives 1000 from the story and 4000 together.
    const int64_t story = experience * 25 / 75;
    std::fprintf(file, "Amount of generated eggs: %d\n", total.generatedCount);
    std::fprintf(file, "Amount of manual eggs: %d\n", total.manualCount);
    std::fprintf(file, "Total amount of eggs %d\n", total.generatedCount + total.manualCount);
    std::fprintf(file, "Total experience generated eggs: %d\n", StatsInt(total.generatedExperience));
    std::fprintf(file, "Total experience manual eggs: %d\n", StatsInt(total.manualExperience));
    std::fprintf(file, "Total experience story: %d\n", StatsInt(story));
    std::fprintf(file, "Total experience points: %d\n", StatsInt(experience + story));
    std::fprintf(file, "Total gold : %d\n", StatsInt(total.gold));

    // Merged by name across regions, so classes sharing a name become one line and a class that
    // can't be found counts under an empty name.
    std::vector<TStatsTally> classes;
    std::vector<TStatsTally> objects;
    for (const TRegionDone& region : done) {
        for (const TEggClassTally& tally : region.stats.classes) {
            const CAgentClass* agentClass = g_AgentManager ? g_AgentManager->GetClass(tally.classIndex) : nullptr;
            StatsCount(classes, agentClass ? agentClass->name : std::string(), tally.frequency, 0);
        }
        // Each treasure line counts once whatever its stack size; the value is that of the whole
        // stack.
        for (const TEggTreasureLine& line : region.stats.treasure)
            StatsCount(objects, line.name, 1, line.value);
    }
    StatsSortByFrequency(classes);
    StatsSortByFrequency(objects);
    std::fprintf(file, "\nClass overview\nName,Frequency\n");
    for (const TStatsTally& tally : classes)
        std::fprintf(file, "%s,%d\n", tally.name.c_str(), tally.frequency);
    std::fprintf(file, "\nObject overview\nName,Frequency,TotalValue\n");
    for (const TStatsTally& tally : objects)
        std::fprintf(file, "%s,%d,%d\n", tally.name.c_str(), tally.frequency, StatsInt(tally.value));

    std::fprintf(file, "\nRegion overview\n");
    int64_t potionsSoFar = 0;
    int64_t goldSoFar = 0;
    for (const TRegionDone& region : done) {
        const TRegionStatistics& stats = region.stats;
        const int32_t eggs = stats.generatedCount + stats.manualCount;
        std::fprintf(file, "\nRegion : %s\n", set->At(region.region).name.c_str());
        StatsWriteBlock(file, stats);
        std::fprintf(file, "Accumulated experience: %d\n", StatsInt(region.accumulated));
        std::fprintf(file, "Equivalent level: %d\n", region.level);
        // Gathers frequency * clicks / hits over the classes: 6 monsters with 10 clicks and 20
        // hits add 3.0. The product is a double before the division, so fractions survive.
        double potionSum = 0.0;
        for (const TEggClassTally& tally : stats.classes) {
            const CAgentClass* agentClass = g_AgentManager ? g_AgentManager->GetClass(tally.classIndex) : nullptr;
            // Both stay 0 when the class can't be found, which also keeps it out of the potion
            // sum.
            int32_t clicks = 0, hits = 0;
            if (agentClass)
                agentClass->EstimateFightLength(region.level, &clicks, &hits);
            // A monster that never hurts the party costs no potion.
            if (hits > 0)
                potionSum += double(tally.frequency) * clicks / hits;
            std::fprintf(file,
                         "Monster %s - Frequency %d (%f %%)- Total xp =%d - Level=%d - Player clicks=%d - Hits on "
                         "player=%d\n",
                         agentClass ? agentClass->name.c_str() : "", tally.frequency,
                         eggs > 0 ? tally.frequency * 100.0 / eggs : 0.0, StatsInt(tally.experience),
                         agentClass ? StatsClassLevel(*agentClass) : 0, clicks, hits);
        }
        // Halved and cut to whole potions per region, so a sum of 7.0 gives 3 and the lost half is
        // not carried into the next region.
        const int64_t potions = int64_t(potionSum / 2.0);
        potionsSoFar += potions;
        goldSoFar += stats.gold;
        // Each potion so far asks for 450 gold: 4 potions want 1800, and 900 gold found up to here
        // prints a ratio of 0.50. While no potion is wanted the ratio prints as 0, which avoids
        // dividing by zero.
        const int64_t wanted = potionsSoFar * 450;
        std::fprintf(file, "Average necessary full health potions:%d\n", StatsInt(potions));
        std::fprintf(file, "Accumulated full health potions:%d\n", StatsInt(potionsSoFar));
        std::fprintf(file, "Total gold value: %d\n", StatsInt(stats.gold));
        std::fprintf(file, "Accumulated gold: %d\n", StatsInt(goldSoFar));
        std::fprintf(file, "Total accumulated gold we would have wanted at this point:%d\n", StatsInt(wanted));
        std::fprintf(file, "Actual Gold/Expected gold ratio:%6.2f\n",
                     wanted > 0 ? double(goldSoFar) / double(wanted) : 0.0);
    }
    return std::fclose(file) == 0;
}
