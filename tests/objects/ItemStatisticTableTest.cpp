/*
 * Tests the process-wide table of item kinds, the item statistics created from them, and the
 * binary image that stores both. The fixture reads one fixed text into the table, and the tests
 * then create statistics, change them and compare text dumps. A statistic is live until IndexOf
 * detaches it and leaves just its id; StatisticAt brings it back. WriteBinary stores the detached
 * statistics and leaves out live ones, so a test detaches what it wants to find again after
 * ReadBinary.
 */
#include "ItemStatisticTestSupport.h"

#include "objects/ItemCacheStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The tests use positions in these lists: Ward is charm 0 and Flame charm 1, Orc and Undead are
// enemies 0 and 1, and Sword, Bow and Lockpick are skills 0, 1 and 2. The Blade requires its
// skills in another order, so they are stored as 2, 0, 1.
const std::string kTable = std::string(kItemSections) +
                           "begin charm name \"Ward\" end charm begin charm name \"Flame\" \"Fire ball\" end charm\n"
                           "begin item name \"Blade\" numdice 2 charm \"Ward\" charmlevel 1 "
                           "begin handicap enemy \"Orc\" begin modifier diceadd 3 forbiddefense charm \"Flame\" "
                           "end modifier end handicap "
                           "begin handicap enemy \"Undead\" begin modifier speed 2 end modifier end handicap "
                           "begin skill skill \"Bow\" begin modifier sight 4 end modifier end skill "
                           "require skill \"Lockpick\" require skill \"Sword\" require skill \"Bow\" end item\n"
                           "begin item name \"Shield\" slot shield defense end item\n"
                           "begin item name \"Cap\" slot helmet end item\n"
                           "begin item name \"Helm\" slot helmet armorclass 3 end item\n";

class ItemStatisticTableTest : public ItemTableTest {
protected:
    // The base class empties the table first, as it still belongs to the whole process. If the
    // text cannot be read, the assertion fails here and googletest skips the test body.
    void SetUp() override
    {
        ItemTableTest::SetUp();
        ASSERT_TRUE(ReadItemText(kTable));
    }

    CItemStatisticTable& Table() { return GetItemStatisticTable(); }

    // The table's image written and read back.
    bool RoundTrip()
    {
        TItemCacheWriter out;
        Table().WriteBinary(out);
        // Kept in a member so that the bytes stay alive beyond this call.
        m_image = out.Bytes();
        TItemCacheReader in(m_image.data(), m_image.size());
        // Success also requires that no byte is left, which catches a field that is written but
        // not read back.
        return Table().ReadBinary(in) && in.Left() == 0;
    }

    // A generated kind whose charm came from the cache, with one item.
    CItemStatistic* GeneratedWithCacheCharm(const char* name)
    {
        // The prototype and the charm below are made with new and not deleted by the test: they
        // are handed to the table and the charm list, and releasing the last item of the kind
        // destroys both.
        auto* prototype = new CItemPrototype;
        // CopyFrom leaves out the Blade's charms, so the Glow charm added below is the kind's
        // single permanent charm.
        prototype->CopyFrom(*Table().Find("Blade"));
        prototype->name = name;
        prototype->displayText = "Burning blade";
        prototype->generated = 1;
        Table().AddPrototype(prototype);
        auto* charm = new CItemCharm;
        // The name includes the kind's name, so kinds made with different names get charms with
        // different names.
        charm->name = std::string("Glow of ") + name;
        charm->kind = kCharmCast;
        charm->spellNames.Add("Fire ball");
        charm->spellTypes.push_back(16);
        charm->allowedItems.Add(name);
        charm->fromCache = 1;
        CharmList().push_back(charm);
        prototype->statistic.permanentCharms.push_back({charm, 40, 0});
        // Has to come last, since a new statistic starts with the values and charms its prototype
        // has at that moment.
        return Table().CreateStatistic(name);
    }

    std::vector<uint8_t> m_image;
};

} // namespace

// Creating a statistic copies the prototype's values, so changing one copy reaches neither the
// other copy nor the prototype. Ids go up by one, and names are case-sensitive: "blade" finds
// nothing.
TEST_F(ItemStatisticTableTest, StatisticsOfOnePrototypeAreIndependent)
{
    CItemStatistic* first = Table().CreateStatistic("Blade");
    CItemStatistic* second = Table().CreateStatistic("Blade");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Table().IdOf(second), Table().IdOf(first) + 1);
    first->identified = 1;
    first->numDice = 9;
    EXPECT_EQ(second->identified, 0);
    EXPECT_EQ(second->numDice, 2);
    EXPECT_EQ(DumpRefs(second->permanentCharms), "(Ward 1 0)");
    EXPECT_EQ(Table().Find("Blade")->statistics.size(), 2u);
    EXPECT_EQ(Table().CreateStatistic("blade"), nullptr);
    EXPECT_EQ(Table().Find("Blade")->statistic.numDice, 2);
}

// An unknown or null name returns false. With two charms the valid positions are 0 and 1, so 2 and
// -1 are ignored without a result to check. The same charm may be in a list twice, as Flame is at
// levels 7 and 8.
TEST_F(ItemStatisticTableTest, CharmsAddedByNameOrPosition)
{
    CItemStatistic* blade = Table().CreateStatistic("Blade");
    EXPECT_FALSE(blade->AddCharmByName("Nothing", 5, 1));
    EXPECT_FALSE(blade->AddCharmByName(nullptr, 5, 1));
    blade->AddCharmByIndex(2, 5, 1);
    blade->AddPermanentCharm(-1, 5, 1);
    // Checked before the successful calls, so a failed one cannot hide behind later entries.
    EXPECT_EQ(DumpRefs(blade->removableCharms), "");
    EXPECT_EQ(DumpRefs(blade->permanentCharms), "(Ward 1 0)");
    EXPECT_TRUE(blade->AddCharmByName("Flame", 5, 1));
    blade->AddCharmByIndex(0, 6, 0);
    blade->AddNamedPermanentCharm("Flame", 7, 0);
    blade->AddPermanentCharm(1, 8, 1);
    EXPECT_EQ(DumpRefs(blade->removableCharms), "(Flame 5 1)(Ward 6 0)");
    EXPECT_EQ(DumpRefs(blade->permanentCharms), "(Ward 1 0)(Flame 7 0)(Flame 8 1)");
}

// Values of a modifier are added to the statistic and taken off again by the same amounts, so
// applying and removing must cancel exactly.
TEST_F(ItemStatisticTableTest, ModifiersAndHandicaps)
{
    CItemStatistic* shield = Table().CreateStatistic("Shield");
    CItemModifier forbid;
    forbid.values[kModDefense] = kModForbid;
    forbid.values[kModOffense] = kModAllow;
    forbid.values[kModArmorClass] = 2;
    forbid.values[kModSpeed] = -1;
    forbid.charms.push_back({CharmList()[0], 3, 0});
    shield->ApplyModifier(forbid);
    // Forbidding lowers the value rather than setting it: the Shield, whose text grants defense,
    // drops to 0, while the Blade further down, which has none, goes to -1. That is what lets a
    // removal restore either one.
    EXPECT_EQ(shield->defense, 0);
    EXPECT_EQ(shield->offense, 1);
    EXPECT_EQ(shield->armorClass, 2);
    EXPECT_EQ(shield->speed, -1);
    EXPECT_EQ(DumpRefs(shield->permanentCharms), "(Ward 3 0)");
    shield->RemoveModifier(forbid);
    // The untouched statistic inside the prototype is the reference. The dump includes the charm
    // lists, so a Ward left behind would show.
    EXPECT_EQ(DumpStatistic(*shield), DumpStatistic(Table().Find("Shield")->statistic));

    CItemStatistic* blade = Table().CreateStatistic("Blade");
    // Orc is enemy 0 and also the Blade's first handicap, so enemy number and handicap position
    // agree in this text. The Flame charm has no level in the text and gets 0.
    blade->SelectHandicap(0);
    EXPECT_EQ(blade->activeHandicap, 0);
    EXPECT_EQ(blade->diceAdd, 3);
    EXPECT_EQ(blade->defense, -1);
    EXPECT_EQ(DumpRefs(blade->permanentCharms), "(Ward 1 0)(Flame 0 0)");
    // The old handicap comes off before the new one goes on: diceAdd returns from 3 to 0, defense
    // from -1 to 0 and Flame leaves, then Undead adds speed 2.
    blade->SelectHandicap(1);
    EXPECT_EQ(blade->activeHandicap, 1);
    EXPECT_EQ(blade->diceAdd, 0);
    EXPECT_EQ(blade->defense, 0);
    EXPECT_EQ(blade->speed, 2);
    EXPECT_EQ(DumpRefs(blade->permanentCharms), "(Ward 1 0)");
    // The pointer leads into the prototype, so the active modifier is shared by the kind and not
    // copied into the statistic.
    EXPECT_EQ(blade->GetActiveHandicap(), &Table().Find("Blade")->handicaps[1]->modifier);
    // An enemy without a handicap takes the active one off.
    blade->SelectHandicap(7);
    EXPECT_EQ(blade->activeHandicap, -1);
    EXPECT_EQ(blade->speed, 0);
    EXPECT_EQ(blade->GetActiveHandicap(), nullptr);

    // The Blade requires Sword, skill 0, but has no bonus for it, so nothing changes. Bow, skill
    // 1, adds 4.
    blade->ApplySkillBonus(0);
    EXPECT_EQ(blade->sight, 0);
    blade->ApplySkillBonus(1);
    EXPECT_EQ(blade->sight, 4);
    // Bonuses add up: the Blade already has 4 from the call above and reaches 8. The Shield has no
    // bonus for Bow.
    Table().ApplySkillBonusToAll("Bow");
    EXPECT_EQ(blade->sight, 8);
    EXPECT_EQ(shield->sight, 0);
}

// The copied statistic must point to its new owner, not to the source prototype, and the charms
// are left out on purpose of the copy rule.
TEST_F(ItemStatisticTableTest, CopyFromKeepsNameTextAndCharms)
{
    CItemPrototype copy;
    copy.name = "Copy";
    copy.CopyFrom(*Table().Find("Blade"));
    EXPECT_EQ(copy.name, "Copy");
    EXPECT_EQ(copy.statistic.numDice, 2);
    EXPECT_EQ(copy.statistic.prototype, &copy);
    EXPECT_EQ(copy.handicaps.size(), 2u);
    EXPECT_EQ(copy.requiredSkills, (std::vector<int32_t>{2, 0, 1}));
    EXPECT_TRUE(copy.statistic.permanentCharms.empty());

    // A prototype with statistics of its own ignores a copy.
    CItemStatistic* own = copy.NewStatistic();
    copy.CopyFrom(*Table().Find("Helm"));
    EXPECT_EQ(copy.statistic.armorClass, 0);
    EXPECT_EQ(copy.handicaps.size(), 2u);
    // Takes the pointer by reference and sets it to null. After that the prototype has no
    // statistics and accepts a copy again.
    copy.DeleteStatistic(own);
    EXPECT_EQ(own, nullptr);
    copy.CopyFrom(*Table().Find("Helm"));
    EXPECT_EQ(copy.statistic.armorClass, 3);
    EXPECT_EQ(copy.slot, kSlotHelmet);
    // The Helm has no handicaps, so an empty list proves that a copy replaces the old entries
    // instead of adding to them.
    EXPECT_TRUE(copy.handicaps.empty());
}

// The position counts items of the given slot in text order: Cap is helmet 0 and Helm is helmet 1.
// Positions outside that range, and slots without an item, give null.
TEST_F(ItemStatisticTableTest, SlotsCountFromZero)
{
    EXPECT_EQ(Table().CreateStatisticOfSlot(0, kSlotHelmet)->prototype->name, "Cap");
    EXPECT_EQ(Table().CreateStatisticOfSlot(1, kSlotHelmet)->prototype->name, "Helm");
    EXPECT_EQ(Table().CreateStatisticOfSlot(2, kSlotHelmet), nullptr);
    EXPECT_EQ(Table().CreateStatisticOfSlot(-1, kSlotHelmet), nullptr);
    EXPECT_EQ(Table().CreateStatisticOfSlot(0, kSlotRing), nullptr);
}

// IdOf just reads the id, while IndexOf also takes the statistic out of its prototype's list and
// sets the caller's pointer to null. StatisticAt restores it, and a second call returns the same
// live object.
TEST_F(ItemStatisticTableTest, DetachingKeepsTheIdAndEveryField)
{
    CItemStatistic* blade = Table().CreateStatistic("Blade");
    blade->identified = 1;
    blade->currentShape = 17;
    blade->AddCharmByName("Flame", 2, 1);
    blade->SelectHandicap(1);
    const int32_t id = Table().IdOf(blade);
    // The dump has to be taken first, because blade is not used again once IndexOf has detached
    // the statistic.
    const std::string before = DumpStatistic(*blade);

    // IndexOf clears the variable passed to it, so a second variable shows that effect while blade
    // itself stays unchanged.
    CItemStatistic* handle = blade;
    EXPECT_EQ(Table().IndexOf(handle), id);
    EXPECT_EQ(handle, nullptr);
    EXPECT_TRUE(Table().Find("Blade")->statistics.empty());
    CItemStatistic* again = Table().StatisticAt(id);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(DumpStatistic(*again), before);
    EXPECT_EQ(Table().StatisticAt(id), again);
    EXPECT_EQ(Table().Find("Blade")->statistics, std::vector<CItemStatistic*>{again});
    CItemStatistic* unknown = nullptr;
    // A null statistic has id 0, which no item uses: numbering starts at 1 after a clear.
    EXPECT_EQ(Table().IndexOf(unknown), 0);
    EXPECT_EQ(Table().StatisticAt(id + 1), nullptr);

    // Forgetting cuts the link from the id to the statistic. The object itself stays in the
    // prototype's list.
    Table().ForgetStatistic(id);
    EXPECT_EQ(Table().StatisticAt(id), nullptr);
    EXPECT_EQ(Table().Find("Blade")->statistics.size(), 1u);
}

// Seven items get different shapes (0, 3, up to 18) and charm levels (0 to 6), so two records
// swapped in the image would show in the dumps.
TEST_F(ItemStatisticTableTest, TheCacheImageKeepsIdsValuesAndCharms)
{
    std::vector<int32_t> ids;
    std::vector<std::string> dumps;
    for (const char* name : {"Blade", "Shield", "Blade", "Helm", "Blade", "Blade", "Cap"}) {
        CItemStatistic* statistic = Table().CreateStatistic(name);
        statistic->identified = ids.size() % 2;
        statistic->currentShape = int32_t(ids.size()) * 3;
        statistic->AddCharmByName("Flame", int32_t(ids.size()), 1);
        ids.push_back(Table().IdOf(statistic));
    }
    // Id 7 is the Cap's; one statistic stays live and is not stored.
    CItemStatistic* live = Table().CreateStatistic("Helm");
    const int32_t liveId = Table().IdOf(live);
    // Dump and detach go together: the dump needs the live object, and the image holds just what
    // has been detached.
    for (int32_t id : ids) {
        CItemStatistic* statistic = Table().StatisticAt(id);
        dumps.push_back(DumpStatistic(*statistic));
        EXPECT_EQ(Table().IndexOf(statistic), id);
    }
    ASSERT_TRUE(RoundTrip());
    // The live Helm took id 8. The image keeps that number although the Helm itself is not stored,
    // so the next item gets 9 and an id is not given out twice.
    EXPECT_EQ(Table().LastId(), liveId);
    EXPECT_EQ(Table().StatisticAt(liveId), nullptr);
    for (size_t i = 0; i < ids.size(); ++i) {
        CItemStatistic* statistic = Table().StatisticAt(ids[i]);
        ASSERT_NE(statistic, nullptr) << ids[i];
        EXPECT_EQ(DumpStatistic(*statistic), dumps[i]) << ids[i];
    }
    EXPECT_EQ(Table().StatisticAt(7)->prototype->name, "Cap");
    // New ids go on after the stored ones.
    EXPECT_EQ(Table().IdOf(Table().CreateStatistic("Cap")), liveId + 1);
}

// Writes single records without the table's image around them, which shows that reader and writer
// agree on the length of a record.
TEST_F(ItemStatisticTableTest, PrototypeAndModifierRecords)
{
    const CItemPrototype& blade = *Table().Find("Blade");
    TItemCacheWriter out;
    blade.WriteBinary(out);
    TItemCacheReader in(out.Bytes().data(), out.Bytes().size());
    CItemPrototype read;
    read.ReadBinary(in);
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(in.Left(), 0u);
    EXPECT_EQ(DumpPrototype(read), DumpPrototype(blade));
    EXPECT_EQ(read.requiredSkills, (std::vector<int32_t>{2, 0, 1}));

    CItemModifier modifier;
    // A negative number shows that the sign survives.
    modifier.values[5] = -4;
    // The charms are in the reverse of their list order and differ in level and flag, so the
    // result shows that each reference finds its own charm and that the order is kept.
    modifier.charms = {{CharmList()[1], 3, 1}, {CharmList()[0], 0, 0}};
    modifier.visualEffect = 1;
    TItemCacheWriter modifierOut;
    modifier.WriteBinary(modifierOut);
    TItemCacheReader modifierIn(modifierOut.Bytes().data(), modifierOut.Bytes().size());
    CItemModifier modifierRead;
    modifierRead.ReadBinary(modifierIn);
    EXPECT_EQ(DumpModifier(modifierRead), DumpModifier(modifier));
    EXPECT_EQ(DumpRefs(modifierRead.charms), "(Flame 3 1)(Ward 0 0)");
}

// A generated kind is not in the text, so the image must carry the kind, its charm and the item.
// Here the table still holds the old charm when the image is read.
TEST_F(ItemStatisticTableTest, GeneratedPrototypesComeBackWithTheirCacheCharms)
{
    CItemStatistic* item = GeneratedWithCacheCharm("__G3");
    item->identified = 1;
    const int32_t id = Table().IdOf(item);
    const size_t charms = CharmList().size();
    // Detaches the item so that WriteBinary stores it.
    EXPECT_EQ(Table().IndexOf(item), id);
    ASSERT_TRUE(RoundTrip());

    CItemPrototype* generated = Table().Find("__G3");
    ASSERT_NE(generated, nullptr);
    EXPECT_EQ(generated->generated, 1);
    EXPECT_EQ(generated->displayText, "Burning blade");
    EXPECT_EQ(generated->statistic.numDice, 2);
    // The count stays at three, Ward, Flame and the Glow charm, so the read replaced the cached
    // charm and did not add a second one.
    EXPECT_EQ(CharmList().size(), charms);
    const CItemCharm* charm = CharmList().back();
    EXPECT_EQ(DumpCharm(*charm), "charm Glow of __G3 kind 1 when 0 picture -1 cache 1 spells [Fire ball] types 16 "
                                 "allow [__G3]\n");
    EXPECT_EQ(DumpRefs(generated->statistic.permanentCharms), "(Glow of __G3 40 0)");
    CItemStatistic* back = Table().StatisticAt(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->prototype, generated);
    EXPECT_EQ(back->identified, 1);
    EXPECT_EQ(DumpRefs(back->permanentCharms), "(Glow of __G3 40 0)");

    // Releasing the item destroys its kind with the kind's charms.
    Table().ReleaseStatistic(back);
    EXPECT_EQ(back, nullptr);
    EXPECT_EQ(Table().Find("__G3"), nullptr);
    EXPECT_EQ(CharmList().size(), charms - 1);
    EXPECT_EQ(Table().StatisticAt(id), nullptr);
}

// The image is read against a different text. An item whose kind is gone is dropped, a lost charm
// disappears from the item that had it, and the read still succeeds.
TEST_F(ItemStatisticTableTest, ReadingTheImageDropsWhatIsNoLongerThere)
{
    CItemStatistic* kept = Table().CreateStatistic("Blade");
    CItemStatistic* gone = Table().CreateStatistic("Cap");
    gone->AddCharmByName("Flame", 1, 1);
    kept->AddCharmByName("Flame", 1, 1);
    const int32_t keptId = Table().IndexOf(kept);
    const int32_t goneId = Table().IndexOf(gone);
    TItemCacheWriter out;
    Table().WriteBinary(out);
    // The text changed: no Cap any more and no Flame charm.
    Table().Clear();
    ASSERT_TRUE(ReadItemText(std::string(kItemSections) +
                             "begin charm name \"Ward\" end charm begin item name \"Blade\" end item\n"));
    TItemCacheReader in(out.Bytes().data(), out.Bytes().size());
    ASSERT_TRUE(Table().ReadBinary(in));
    EXPECT_EQ(Table().StatisticAt(goneId), nullptr);
    CItemStatistic* back = Table().StatisticAt(keptId);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(DumpRefs(back->permanentCharms), "(Ward 1 0)");
    EXPECT_EQ(DumpRefs(back->removableCharms), "");
}

// The generated item and the Blade put a kind, a cached charm and statistics into the image, so
// the cuts below fall inside different sorts of record.
TEST_F(ItemStatisticTableTest, DamagedImagesAreRefusedWithoutOverrun)
{
    CItemStatistic* item = GeneratedWithCacheCharm("__G1");
    CItemStatistic* blade = Table().CreateStatistic("Blade");
    blade->AddCharmByName("Flame", 3, 1);
    Table().IndexOf(item);
    Table().IndexOf(blade);
    TItemCacheWriter out;
    Table().WriteBinary(out);
    const std::vector<uint8_t> whole = out.Bytes();
    // Tries each length from 0 to one byte short of the whole image; none of them may pass as
    // complete.
    for (size_t size = 0; size < whole.size(); ++size) {
        TItemCacheReader in(whole.data(), size);
        EXPECT_FALSE(Table().ReadBinary(in)) << size;
    }
    // Huge counts and lengths fail at once.
    std::vector<uint8_t> huge = whole;
    // Bytes 4 to 7 become FF FF FF 7F, which is 2147483647 as a little-endian number and far more
    // than the image could hold.
    huge[4] = huge[5] = huge[6] = 0xFF;
    huge[7] = 0x7F;
    TItemCacheReader in(huge.data(), huge.size());
    EXPECT_FALSE(Table().ReadBinary(in));
    TItemCacheReader good(whole.data(), whole.size());
    // The whole image must still load, so the failed reads before it have not left the table
    // unusable.
    EXPECT_TRUE(Table().ReadBinary(good));
}
