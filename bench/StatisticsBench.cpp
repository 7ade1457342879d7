// Blows between a party of four and 50 monsters: every blow recomputes the
// attacker's and the target's statistics, each monster holding 64 boosts
// (half expired) and each hero six worn items and 16 boosts. Counts blows
// per second, party blows and monster blows alternating.
#include "core/RandomTable.h"
#include "core/TimeOfDay.h"
#include "objects/ItemStatistic.h"
#include "rules/PartyManager.h"
#include "rules/Statistics.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kHeroes = 4;
constexpr int kMonsters = 50;

void Blows(benchmark::State& state)
{
    CTimeOfDay time;
    g_TimeOfDay = &time;
    CPartyManager party;
    g_PartyManager = &party;
    SeedRand(1);
    std::vector<std::unique_ptr<CItemStatistic>> items;
    std::vector<std::unique_ptr<CCharacterStatistics>> heroes;
    for (int h = 0; h < kHeroes; ++h) {
        auto hero = std::make_unique<CCharacterStatistics>();
        hero->Backreference = h;
        hero->BaseStrength = hero->BaseDexterity = hero->BaseIntelligence = 20;
        hero->BaseMaxStamina = 1000;
        hero->Reset();
        for (int slot : {0, 2, 3, 5, 7, 9}) {
            items.push_back(std::make_unique<CItemStatistic>());
            CItemStatistic& item = *items.back();
            item.currentShape = 1000000;
            item.minStrength = 10;
            item.changeDexterity = 1;
            item.armorClass = 5;
            item.numDice = slot == 3 ? 2 : 0;
            item.diceType = slot == 3 ? 6 : 0;
            hero->Equipment[slot] = &item;
        }
        for (int b = 0; b < 16; ++b)
            hero->AddBoost(b % 16, 1, b % 2 ? kBoostPermanent : 0, nullptr);
        party.AddMember(h);
        heroes.push_back(std::move(hero));
    }
    time.m_pulseCount = 10;
    std::vector<std::unique_ptr<CMonsterStatistics>> monsters;
    for (int m = 0; m < kMonsters; ++m) {
        auto monster = std::make_unique<CMonsterStatistics>();
        monster->Backreference = kHeroes + m;
        monster->BaseHp = monster->BaseMaxHitpoints = 1 << 30;
        monster->BaseOffense = 20;
        monster->Armor = 10;
        monster->Reset();
        for (int b = 0; b < 64; ++b)
            monster->AddBoost(b % 10, 1, b % 2 ? kBoostPermanent : 5, nullptr);
        monsters.push_back(std::move(monster));
    }
    time.m_pulseCount = 20;
    int64_t blows = 0;
    int turn = 0;
    for (auto _ : state) {
        CCharacterStatistics& hero = *heroes[size_t(turn % kHeroes)];
        CMonsterStatistics& monster = *monsters[size_t(turn % kMonsters)];
        hero.Hp = 1 << 20;
        benchmark::DoNotOptimize(hero.MeleeHitMonster(monster, 0));
        benchmark::DoNotOptimize(monster.MeleeHitCharacter(hero, 30));
        blows += 2;
        ++turn;
    }
    state.SetItemsProcessed(blows);
    g_PartyManager = nullptr;
    g_TimeOfDay = nullptr;
}
BENCHMARK(Blows);

} // namespace

BENCHMARK_MAIN();
