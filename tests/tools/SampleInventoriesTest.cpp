/*
 * Writes the sample inventories, then reads back what the game would: item lists through the
 * global inventory managers, treasure tables through g_TreasureManager and books through
 * g_BookContent. The three parts run one after the other, and each empties its global before the
 * next begins. Inventories taken from a manager are released before the managers are destroyed.
 */
#include "support/TestSupport.h"

#include "objects/BookContent.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "objects/TreasureManager.h"
#include "tools/datawriters/SampleCarriedItems.h"
#include "tools/datawriters/SampleInventories.h"
#include "tools/datawriters/SampleItems.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(SampleInventoriesTest, ListsTreasureAndBooksLoadFromTheTree)
{
    TempDir folder;
    ASSERT_TRUE(WriteSampleInventories("."));
    // Kept from before the save at the end, so that the last comparison is made with the file as
    // it was first written.
    const Bytes books = ReadBinaryFile("dynamic/books.000");

    CreateInventoryManagers(nullptr);
    // List 0 holds the hero's inventory: the amulet worn in its slot.
    EXPECT_EQ(g_InventoryManagers[0]->GetCount(), kSampleHeroInventory + 1);
    TInventory* hero = g_InventoryManagers[0]->GetInventory(kSampleHeroInventory);
    // The checks below reach for items 0 and 1 directly, so a shorter inventory must end the test
    // here.
    ASSERT_EQ(hero->EntryCount(), 2);
    EXPECT_EQ(hero->Item(0).slot, kSampleHeroAmuletSlot);
    EXPECT_EQ(hero->Item(1).slot, -1) << "the book lies loose";
    // Each is drawn and named as what it is.
    EXPECT_EQ(hero->Item(0).objectType, kSampleAmuletType);
    EXPECT_EQ(hero->Item(1).objectType, kSampleBookType);
    EXPECT_EQ(GetObjectSemantic(hero->Item(1).semantics, kSemFunction), kSampleReadBookFunction);
    EXPECT_EQ(GetObjectSemantic(hero->Item(1).semantics, kSemFunctionParameter), kSampleHeroBook);
    EXPECT_EQ(GetObjectSemantic(hero->Item(0).semantics, kSemItemStatistic), kSampleAmuletStatistic);
    EXPECT_EQ(GetObjectSemantic(hero->Item(0).semantics, kSemSlot), kSampleHeroAmuletSlot);
    ReleaseInventory(hero, false);
    TInventory* chest = g_InventoryManagers[kContainerList]->GetInventory(kSampleChestContents);
    ASSERT_EQ(chest->EntryCount(), 1);
    // One entry but two items: the count adds up the amount within an entry and does not count
    // entries.
    EXPECT_EQ(chest->CountItemsOfType(1), 2);
    EXPECT_EQ(chest->Name(), "Unnamed 1");
    ReleaseInventory(chest, false);
    // The sword's statistic is the first of the statistics cache.
    TInventory* spare = g_InventoryManagers[kContainerList]->GetInventory(kSampleSwordContents);
    ASSERT_EQ(spare->EntryCount(), 1);
    const ObjectSemantics& sword = spare->Item(0).semantics;
    EXPECT_EQ(GetObjectSemantic(sword, kSemItemClass), kSampleSwordClass);
    EXPECT_EQ(GetObjectSemantic(sword, kSemItemStatistic), kSampleSwordStatistic);
    ReleaseInventory(spare, false);
    DestroyInventoryManagers();

    // Boxes shown by earlier steps are forgotten, so that the check after the load speaks for the
    // treasure tables alone.
    Boxes().shown.clear();
    ASSERT_TRUE(LoadTreasureTables());
    EXPECT_TRUE(Boxes().shown.empty());
    const int32_t table = g_TreasureManager.FindTable(kSampleTreasureTable);
    // A negative result means the name was not found, and the next line uses the number as an
    // index.
    ASSERT_GE(table, 0);
    EXPECT_EQ(g_TreasureManager.GetTable(table)->maxCount, 2);
    // A second, empty manager reads the cache file on its own, so nothing already loaded in the
    // global one can make the check pass.
    CTreasureManager cached;
    ASSERT_TRUE(cached.LoadCache(kTreasureCacheFile));
    EXPECT_EQ(cached.FindTable(kSampleTreasureTable), 0);
    g_TreasureManager.Clear();

    ASSERT_TRUE(LoadBookContent());
    EXPECT_EQ(g_BookContent.GetCount(), kSampleBookCount);
    EXPECT_EQ(g_BookContent.GetValue(1), 0);
    EXPECT_EQ(g_BookContent.GetValue(0), -1);
    // Saving what was read gives the same data file.
    EXPECT_TRUE(g_BookContent.Save(kBooksDataFile));
    EXPECT_EQ(ReadBinaryFile("dynamic/books.000"), books);
    g_BookContent.Clear();
}
