/*
 * Fills a sample tree with carried items, container contents, a treasure table and books, using
 * the game's own managers for the lists, the treasure cache and the books. WriteSampleInventories
 * enters the tree's folder first, since the later steps use relative paths, and FolderScope
 * returns to the previous folder on every way out. The sword and the amulet name their statistics
 * by number, so those numbers must agree with the statistics cache of the same tree.
 */
#include "tools/datawriters/SampleInventories.h"

#include "objects/BookContent.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "objects/TreasureManager.h"
#include "platform/win32/GamePath.h"
#include "tools/datawriters/SampleCarriedItems.h"
#include "tools/datawriters/SampleItems.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

constexpr int32_t kBarrel = 1;

// The tree's folder is the working folder while its files are written.
class FolderScope {
public:
    explicit FolderScope(const char* folder)
    {
        std::error_code error;
        m_previous = std::filesystem::current_path(error);
        std::filesystem::current_path(folder, error);
        // `error` holds the result of the change of folder here, so m_entered tells whether the
        // relative paths below lead into the tree.
        m_entered = !error;
    }
    ~FolderScope()
    {
        // The error code overload keeps the destructor from throwing; a failure to go back is
        // ignored.
        std::error_code error;
        std::filesystem::current_path(m_previous, error);
    }
    // A copy would change the working folder a second time when it is destroyed.
    FolderScope(const FolderScope&) = delete;
    FolderScope& operator=(const FolderScope&) = delete;
    bool Entered() const { return m_entered; }

private:
    std::filesystem::path m_previous;
    bool m_entered = false;
};

void AddBarrels(TInventory& inventory, int32_t count)
{
    // The barrels are one item with a count, not one item per barrel: the chest's two take a
    // single place.
    ObjectSemantics barrels{};
    SetObjectSemantic(barrels, kSemCount, count);
    int32_t x = 16;
    int32_t y = 16;
    // The search starts from (16, 16), and the item is added at x and y afterwards.
    inventory.FindFreePlace(x, y, kBarrel);
    inventory.AddItem(x, y, kBarrel, barrels, -1, 0, false);
}

// The short sword of the statistics cache.
void AddSword(TInventory& inventory)
{
    ObjectSemantics sword{};
    SetObjectSemantic(sword, kSemItemClass, kSampleSwordClass);
    SetObjectSemantic(sword, kSemItemStatistic, kSampleSwordStatistic);
    int32_t x = 16;
    int32_t y = 16;
    inventory.FindFreePlace(x, y, kBarrel);
    inventory.AddItem(x, y, kBarrel, sword, -1, 0, true);
}

// The amulet of the statistics cache, worn.
void AddWornAmulet(TInventory& inventory)
{
    ObjectSemantics amulet{};
    SetObjectSemantic(amulet, kSemItemClass, kSampleAmuletClass);
    SetObjectSemantic(amulet, kSemItemStatistic, kSampleAmuletStatistic);
    // The slot is given twice, as a semantic of the object and as an argument of AddItem; both
    // must name the same slot. Items that are only carried pass -1 there.
    SetObjectSemantic(amulet, kSemSlot, kSampleHeroAmuletSlot);
    SetObjectSemantic(amulet, kSemValue, kSampleAmuletValue);
    inventory.AddItem(16, 16, kSampleAmuletType, amulet, kSampleHeroAmuletSlot, 0, true);
}

// A book the hero can read: a click in the inventory uses it, and its
// function opens the first of the books.
void AddBook(TInventory& inventory)
{
    ObjectSemantics book{};
    // Used by a click, like the door.
    SetObjectSemantic(book, kSemWithUse, 0);
    // The function and its parameter work as a pair: function 10 with parameter 0 opens book entry
    // 0.
    SetObjectSemantic(book, kSemFunction, kSampleReadBookFunction);
    SetObjectSemantic(book, kSemFunctionParameter, kSampleHeroBook);
    inventory.AddItem(kSampleHeroBookX, kSampleHeroBookY, kSampleBookType, book, -1, 0, true);
}

bool WriteLists()
{
    for (int32_t list = 0; list < kInventoryListCount; ++list) {
        // A manager is made for each list, also for one that gets no items here.
        TInventoryManager manager(nullptr, kInventoryListNames[list], list);
        if (list == 0) {
            TInventory* hero = manager.GetInventory(kSampleHeroInventory);
            AddWornAmulet(*hero);
            AddBook(*hero);
            // Each inventory taken from the manager is released again before the manager goes out
            // of scope at the end of the pass.
            ReleaseInventory(hero, true);
        }
        if (list == kContainerList) {
            TInventory* chest = manager.GetInventory(kSampleChestContents);
            AddBarrels(*chest, 2);
            ReleaseInventory(chest, true);
            TInventory* spare = manager.GetInventory(kSampleSwordContents);
            AddSword(*spare);
            ReleaseInventory(spare, true);
        }
    }
    return true;
}

bool WriteText(const char* path, const char* text)
{
    FILE* file = GameFopen(path, "w");
    if (!file)
        return false;
    const bool written = std::fputs(text, file) >= 0;
    // The file is closed even when the text could not be written, and a failed close counts as a
    // failed write.
    return std::fclose(file) == 0 && written;
}

bool WriteTreasure()
{
    if (!GameMakeFolder("dat\\treasure"))
        return false;
    // The table file comes first, then the list that names it, and last the cache made from that
    // list. A failure skips the steps after it.
    bool ok = WriteText("dat\\treasure\\barrels.txt", "range 1,2\n"
                                                      "table common,10\n"
                                                      "sub few,0,min 1,max 2\n"
                                                      "image 1\n"
                                                      "sub many,15,min 3,max 5\n"
                                                      "image 1\n");
    char list[128];
    std::snprintf(list, sizeof list, "treasure id %s file dat\\treasure\\barrels.txt\n", kSampleTreasureTable);
    ok = ok && WriteText(kTreasureListFile, list);
    CTreasureManager treasure;
    // The cache is saved from what the manager has just loaded, so a list it cannot load makes the
    // whole step fail.
    return ok && treasure.LoadList(kTreasureListFile) && treasure.SaveCache(kTreasureCacheFile);
}

bool WriteBooks()
{
    CBookContent books;
    // The order counts: the hero's book opens entry 0, so the welcome text must stay first.
    books.AddEntry("Welcome to the sample world.\nThe chest by the trees holds two barrels.\n", -1);
    books.AddEntry("A note: barrels can be moved.\n", 0);
    // Save is given only the data file's path; the second test makes sure that the text file is
    // there too.
    return books.Save(kBooksDataFile) && GameFileExists(kBooksTextFile);
}

} // namespace

bool WriteSampleInventories(const char* folder)
{
    FolderScope scope(folder);
    if (!scope.Entered() || !GameMakeFolder("dynamic") || !GameMakeFolder("dat"))
        return false;
    return WriteLists() && WriteTreasure() && WriteBooks();
}
