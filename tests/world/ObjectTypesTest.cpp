/*
 * Checks the store of object types from file to memory and back. Types lie in static/objects.000
 * as records of 148 bytes; starting the manager pads that file to the image count, repairs the
 * loaded types, takes in an edited text table if there is one and writes the table out again.
 * Tests therefore put their files in place before Start, then compare memory, file bytes and
 * message boxes. A successful import saves the types itself, while a change made through Parent
 * needs SaveParents. Images, animations, cubes and sounds supply limits and derived values.
 */
#include "support/HookSupport.h"
#include "objects/ObjectTestSupport.h"

#include "core/Config.h"
#include "core/Error.h"
#include "sound/SoundManager.h"
#include "world/ObjectSeams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using ObjectTypesTest = ObjectWorldTest;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // Text behind the last newline is dropped, so a file that ends in a newline gives no empty
    // last line; "a\nb\n" gives two entries.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// A type with every exported field set.
CParentObject RichParent(int32_t n)
{
    CParentObject parent = NewParentRecord(n);
    std::strcpy(parent.name, "Chest");
    parent.weight = 40;
    parent.animation = 2;
    parent.objectClass = 5;
    parent.breakForm = 1;
    std::strcpy(parent.clothingCode, "cl01");
    parent.floatingImage = 11;
    parent.floatingList = 3;
    parent.floatingHighlight = 12;
    parent.floatingPressed = 13;
    parent.floatingDisabled = 14;
    parent.weaponAnimation = -3;
    parent.tradePriority = 7;
    parent.floatingGroup = 8;
    parent.automapEntry = 1;
    parent.bridgePatchXOffset = -2;
    parent.bridgePatchYOffset = 4;
    parent.bridgePatchXSize = 16;
    parent.bridgePatchYSize = 32;
    // These are bits 0, 2, 16 and 24, so the export row shows both its first and its last flag
    // column set.
    parent.flags = kSbSleep | kSbShadow | kSbMakeFloating | kSbIgnoreObjectInCanReachCheck;
    SetObjectSemantic(parent.defaults, kSemChest, 300);
    SetObjectSemantic(parent.defaults, kSemMove, 0);
    SetObjectSemantic(parent.defaults, kSemValue, 1234);
    SetObjectSemantic(parent.defaults, kSemStrength, 9);
    // Closed has no column in the export. It is here to show that an import leaves a semantic
    // alone that the table does not know.
    SetObjectSemantic(parent.defaults, kSemClosed, 0);
    return parent;
}

} // namespace

// Leaves a pattern in the stack a following call may reuse.
[[gnu::noinline]] void DirtyTheStack()
{
    volatile char junk[256];
    for (char& c : const_cast<char(&)[256]>(junk))
        c = 'J';
}

// An appended type's name field is the same in every run: the bytes behind
// the name are zero, whatever the stack held.
TEST(ParentRecordTest, ADefaultNameLeavesOnlyZerosBehindIt)
{
    // The second number makes seventeen characters, two more than fit before the terminator, so
    // the cut to "Object 12345678" is tested as well.
    for (const int32_t n : {7, 1234567890}) {
        SCOPED_TRACE(n);
        CParentObject parent = NewParentRecord(0);
        std::memset(parent.name, 'x', kParentNameSize);
        DirtyTheStack();
        SetDefaultParentName(parent, n);
        char expected[kParentNameSize] = {};
        std::snprintf(expected, sizeof expected, "Object %d", n);
        EXPECT_EQ(std::memcmp(parent.name, expected, kParentNameSize), 0);
        EXPECT_EQ(parent.name[kParentNameSize - 1], 0);
    }
}

TEST(ParentRecordTest, EveryFieldHasItsPlaceInThe148Bytes)
{
    Bytes bytes(kParentRecordSize);
    // Multiplying by the odd number 7 makes the 148 bytes differ from one another, so a field read
    // from a wrong offset cannot match by chance.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7 + 3);
    const CParentObject parent = ReadParentRecord(bytes.data());
    struct Field {
        size_t offset;
        int32_t value;
        bool wide;
    };
    const Field fields[] = {
        {0, parent.defaults.mask, true},
        {20, parent.weight, true},
        {24, parent.animation, true},
        {28, parent.flags, true},
        {48, parent.id, true},
        {52, parent.objectClass, true},
        {56, parent.breakForm, true},
        {68, parent.transformation, true},
        {72, parent.soundSlot, true},
        {76, parent.floatingImage, true},
        {80, parent.floatingList, true},
        {84, parent.floatingHighlight, true},
        {88, parent.floatingPressed, true},
        {92, parent.floatingDisabled, true},
        {100, parent.anchorX, false},
        {102, parent.anchorY, false},
        {104, parent.weaponAnimation, true},
        {108, parent.tradePriority, true},
        {112, parent.floatingGroup, true},
        {124, parent.automapEntry, true},
        {128, parent.bridgePatchXOffset, false},
        {130, parent.bridgePatchYOffset, false},
        {132, parent.bridgePatchXSize, false},
        {134, parent.bridgePatchYSize, false},
        {136, parent.maxHeightDiff, false},
    };
    for (const Field& f : fields) {
        // The two-byte fields are signed and low byte first: offset 100 holds 0xBF, 0xC6 and so
        // has to read as -14657.
        const int32_t expected = f.wide ? Int32At(bytes, f.offset)
                                        : int16_t(uint16_t(bytes[f.offset] | bytes[f.offset + 1] << 8));
        EXPECT_EQ(f.value, expected) << "offset " << f.offset;
    }
    EXPECT_EQ(std::memcmp(parent.name, &bytes[32], 16), 0);
    EXPECT_EQ(std::memcmp(parent.clothingCode, &bytes[60], 8), 0);
    EXPECT_EQ(std::memcmp(parent.defaults.values, &bytes[4], 16), 0);
    // Writing back has to give the same 148 bytes, including those no field above covers, such as
    // the ones from 116 to 123.
    EXPECT_EQ(ParentBytes(parent), bytes);
}

TEST_F(ObjectTypesTest, TheFileIsPaddedToOneTypePerImage)
{
    CObjectManager& objects = Start(10);
    ASSERT_EQ(objects.ParentCount(), 10);
    const Bytes file = ReadBinaryFile("static/objects.000");
    ASSERT_EQ(file.size(), 10u * kParentRecordSize);
    for (int32_t n = 0; n < 10; ++n) {
        const CParentObject& parent = objects.Parent(n);
        EXPECT_EQ(std::string(parent.name), "Object " + std::to_string(n));
        EXPECT_EQ(parent.id, n);
        EXPECT_EQ(parent.animation, -1);
        EXPECT_EQ(parent.defaults.mask, 0);
        EXPECT_EQ(Bytes(file.begin() + n * kParentRecordSize, file.begin() + (n + 1) * kParentRecordSize),
                  ParentBytes(NewParentRecord(n)))
            << n;
    }
    EXPECT_TRUE(Boxes().shown.empty());

    // A file with types kept: only the missing ones are added.
    Stop();
    std::vector<CParentObject> two = {RichParent(0), RichParent(1)};
    WriteParents(two);
    Start(3);
    EXPECT_EQ(std::string(m_objects->Parent(1).name), "Chest");
    EXPECT_EQ(std::string(m_objects->Parent(2).name), "Object 2");
    EXPECT_EQ(ReadBinaryFile("static/objects.000").size(), 3u * kParentRecordSize);
}

// Saving replaces the file whole: a longer file loses its tail, and a
// write that cannot be done leaves the old file as it was.
TEST_F(ObjectTypesTest, SavingReplacesTheFileWholeOrKeepsTheOldOne)
{
    WriteParents(DefaultParents(3));
    Start(3);
    Bytes stale = ReadBinaryFile("static/objects.000");
    // The file is made longer behind the manager's back, by a record and nine bytes; a save that
    // merely wrote over the start would leave 601 - 444 = 157 bytes of old tail.
    stale.resize(stale.size() + kParentRecordSize + 9, 0x77);
    WriteBinaryFile("static/objects.000", stale);
    m_objects->Parent(2).weight = 41;
    ASSERT_TRUE(m_objects->SaveParents());
    const Bytes saved = ReadBinaryFile("static/objects.000");
    ASSERT_EQ(saved.size(), 3u * kParentRecordSize);
    EXPECT_EQ(ReadParentRecord(saved.data() + 2 * kParentRecordSize).weight, 41);

    // A directory that has the name of the temporary file keeps SaveParents from writing it. The
    // save then fails before the real file is touched, which is why the old bytes are still there
    // afterwards.
    std::filesystem::create_directories("static/objects.000.tmp");
    m_objects->Parent(2).weight = 42;
    EXPECT_FALSE(m_objects->SaveParents());
    EXPECT_EQ(ReadBinaryFile("static/objects.000"), saved);
}

TEST_F(ObjectTypesTest, MoreTypesThanImagesOrNoFileAtAllStopTheProgram)
{
    WriteParents(DefaultParents(5));
    // Fewer types than images are filled up, but more types than images are fatal. The numbers in
    // the text are types first, then images.
    FatalResult result = CatchFatal([&] { Start(3); });
    EXPECT_TRUE(result.raised);
    EXPECT_EQ(result.text, "Imagelist is larger than objects.000. This means you have an objects.000 file edited by "
                           "someone else who has more recent imagery. Get the most recent imagelists now !!! (5 vs 3)");
    Stop();
    std::filesystem::remove("static/objects.000");
    m_images = ImagesWithCounts({3});
    // The manager is built directly here, without Start. A missing type file is fatal and is not
    // made anew, unlike the external info file.
    result = CatchFatal([&] { CObjectManager objects(kParentsFile, m_images.get(), nullptr, nullptr); });
    EXPECT_TRUE(result.raised);
    EXPECT_EQ(result.text, "Can't open objects.000");
}

TEST_F(ObjectTypesTest, LoadingRepairsTheTypesInMemoryOnly)
{
    std::vector<CParentObject> parents = DefaultParents(6);
    // Type 0 carries what loading throws away: two semantics that are dropped, an id that must
    // equal the position, and a transformation that is reset to -1. The value 5 is packed with
    // them and has to be found again after they are gone.
    SetObjectSemantic(parents[0].defaults, kSemGenerated, 0);
    SetObjectSemantic(parents[0].defaults, kSemItemStatistic, 77);
    SetObjectSemantic(parents[0].defaults, kSemValue, 5);
    parents[0].id = 99;
    parents[0].transformation = 12;
    parents[0].soundSlot = 0x12345678;
    parents[1].name[0] = 0;
    // With four animations the valid numbers are 0 to 3, and -1 stands for none, so 4 and -2 are
    // both out of bounds.
    parents[2].animation = 4;
    parents[3].animation = -2;
    SetObjectSemantic(parents[4].defaults, kSemUseOn, 0);
    parents[5].flags = kSbMakeFloating;
    parents[5].floatingList = 2;
    // A name without its terminator inside the field.
    std::memset(parents[5].name, 'x', sizeof parents[5].name);
    WriteParents(parents);
    const Bytes stored = ReadBinaryFile("static/objects.000");

    CObjectManager& objects = Start(6, 4);
    const CParentObject& first = objects.Parent(0);
    EXPECT_EQ(first.defaults.mask, 1 << kSemValue);
    EXPECT_EQ(GetObjectSemantic(first.defaults, kSemValue), 5);
    EXPECT_EQ(first.id, 0);
    EXPECT_EQ(first.transformation, -1);
    EXPECT_EQ(std::string(objects.Parent(1).name), "Object 1");
    EXPECT_EQ(objects.Parent(2).animation, -1);
    EXPECT_EQ(objects.Parent(3).animation, -1);
    // The last byte of the field becomes the terminator, which leaves 15 of the 16 characters.
    EXPECT_EQ(std::string(objects.Parent(5).name), std::string(15, 'x'));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                              "Object parent 2 has out of bounds animation 4\nProceed ?",
                              "Object parent 3 has out of bounds animation -2\nProceed ?",
                              "Not good !!! Parent object 4 has the use on flag on\nProceed ?",
                              "Suspicious floating object 5\nProceed ?",
                          }));
    EXPECT_EQ(ReadBinaryFile("static/objects.000"), stored) << "the file keeps them until saved";

    ASSERT_TRUE(objects.SaveParents());
    const Bytes saved = ReadBinaryFile("static/objects.000");
    EXPECT_EQ(Int32At(saved, 0), 1 << kSemValue);
    EXPECT_EQ(Int32At(saved, 48), 0);
    EXPECT_EQ(Int32At(saved, 68), -1);
    EXPECT_EQ(Int32At(saved, 72), 0x12345678) << "the sound slot is written as the file had it";
}

TEST_F(ObjectTypesTest, TheAnchorComesFromTheTypesCube)
{
    struct Case {
        int16_t offsetX, offsetY, length, width;
        int16_t anchorX, anchorY;
    };
    // The second and third cubes differ in length alone: 40 against 10 moves anchorX from 34 to 20
    // and leaves anchorY at 45. The small and odd sizes pin down the rounding, and the results may
    // be negative.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},    {10, 50, 40, 20, 34, 45}, {10, 50, 10, 20, 20, 45}, {-5, 30, 7, 9, 0, 28},
        {3, 8, 21, 2, 13, 7}, {0, 0, 1, 3, 1, -1},     {-10, 0, 4, 4, -8, -1},
    };
    std::vector<TCubeRecord> cubes;
    for (const Case& c : cases) {
        TCubeRecord cube{};
        cube.offsetX = c.offsetX;
        cube.offsetY = c.offsetY;
        cube.length = c.length;
        cube.width = c.width;
        cubes.push_back(cube);
    }
    ASSERT_TRUE(WriteCubeListFile("static\\imagelists\\collide.0", cubes));
    CObjectManager& objects = Start(int32_t(std::size(cases)));
    for (size_t n = 0; n < std::size(cases); ++n) {
        EXPECT_EQ(objects.Parent(int32_t(n)).anchorX, cases[n].anchorX) << n;
        EXPECT_EQ(objects.Parent(int32_t(n)).anchorY, cases[n].anchorY) << n;
    }
}

TEST_F(ObjectTypesTest, EachTypeAsksForItsSound)
{
    CObjectManager& objects = Start(3);
    EXPECT_EQ(objects.ParentSound(2), nullptr) << "no sound manager, no sounds";
    Stop();
    // Type 1 has no sound definition.
    KelSoundManager sounds;
    sounds.StartSilent();
    // The middle number is the object type, as the key {0, 2, 0} checked below shows.
    sounds.DefineSound(0, 0, 0);
    sounds.DefineSound(0, 2, 0);
    // Set before Start, so that the types find a sound manager whenever they ask for one.
    g_SoundManager = &sounds;
    // Takes the global pointer back on the way out, even when a failed ASSERT leaves the test
    // early. Declared after the sound manager, it is destroyed first, so the pointer does not
    // outlive what it points to.
    struct Unset {
        ~Unset() { g_SoundManager = nullptr; }
    } unset;
    Start(3);
    const auto* second = reinterpret_cast<const KelSoundInstance*>(m_objects->ParentSound(2));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(std::vector<int32_t>(second->key, second->key + 3), (std::vector<int32_t>{0, 2, 0}));
    EXPECT_NE(m_objects->ParentSound(0), nullptr);
    EXPECT_EQ(m_objects->ParentSound(1), nullptr);
    EXPECT_EQ(sounds.LiveInstances(), 2);
    // The store goes first here, because its sounds belong to a manager local to this test.
    Stop();
    EXPECT_EQ(sounds.LiveInstances(), 0) << "the store's end releases its sounds";
}

TEST_F(ObjectTypesTest, ExportWritesTheHeaderAndARowPerType)
{
    std::vector<CParentObject> parents = DefaultParents(2);
    parents[1] = RichParent(1);
    WriteParents(parents);
    // Four animations, so that the rich type's animation 2 is within bounds and loading does not
    // reset it.
    CObjectManager& objects = Start(2, 4);
    ASSERT_TRUE(objects.ExportParentsFile("export\\export.txt"));
    const std::vector<std::string> lines = Lines(ReadWholeFile("export/export.txt"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0] + "\n", kParentsExportHeader);
    // A row is 20 plain columns, 25 flags and 18 semantics with two columns each, presence and
    // value: 20 + 25 + 36 = 81. An empty clothing code is written as none. A semantic may be
    // present with value 0, as move is in the second row, where it shows as 1,0.
    EXPECT_EQ(lines[1], "0,Object 0,0,-1,0,0,none,0,0,0,0,0,0,0,0,0,0,0,0,0,"
                        "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"
                        "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
    // Flags 0, 2, 16 and 24; semantics in export order: slot, key, door,
    // lever, disappears, chest, light, transforms, with-use, value, function,
    // function parameter, move, item class, can carry, walk-through,
    // inventory, strength.
    EXPECT_EQ(lines[2], "1,Chest,40,2,5,1,cl01,11,3,12,13,14,-3,7,8,1,-2,4,16,32,"
                        "1,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,1,0,0,0,0,0,0,0,1,"
                        "0,0,0,0,0,0,0,0,0,0,1,300,0,0,0,0,0,0,1,1234,0,0,0,0,1,0,0,0,0,0,0,0,0,0,1,9");
    // The header names 78 columns, a row holds 81: the last three flags have no name.
    EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), ',') + 1, 78);
    EXPECT_EQ(std::count(lines[2].begin(), lines[2].end(), ',') + 1, 81);
}

TEST_F(ObjectTypesTest, ImportingTheExportGivesTheSameFile)
{
    std::vector<CParentObject> parents = DefaultParents(4);
    parents[1] = RichParent(1);
    parents[2] = RichParent(2);
    parents[2].clothingCode[0] = 0;
    // Neither the reserved bytes nor maxHeightDiff have a column, so the import must leave them as
    // they stand in memory.
    parents[2].reserved116[3] = 0x5A;
    parents[3].maxHeightDiff = 12;
    WriteParents(parents);
    CObjectManager& objects = Start(4, 4);
    // Saving first puts the repaired types on disk; without it the comparison below could trip
    // over repairs that loading makes in memory only.
    ASSERT_TRUE(objects.SaveParents());
    const Bytes saved = ReadBinaryFile("static/objects.000");
    ASSERT_TRUE(objects.ExportParentsFile("export\\export.txt"));
    ASSERT_TRUE(objects.ImportParents("export\\export.txt"));
    EXPECT_EQ(ReadBinaryFile("static/objects.000"), saved);
    EXPECT_EQ(objects.Parent(2).clothingCode[0], 0) << "\"none\" reads back as no clothing code";

    // Into types that start empty, the export carries every exported field
    // (kept aside: loading writes the export anew).
    const std::string exported = ReadWholeFile("export/export.txt");
    WriteTextFile("export/kept.txt", exported);
    Stop();
    WriteParents(DefaultParents(4));
    Start(4, 4);
    ASSERT_TRUE(m_objects->ImportParents("export\\kept.txt"));
    ASSERT_TRUE(m_objects->ExportParentsFile("export\\again.txt"));
    // Texts are compared this time, not type files: fields without a column, such as the closed
    // semantic, are lost on the way into empty types.
    EXPECT_EQ(ReadWholeFile("export/again.txt"), exported);
    EXPECT_TRUE(Boxes().shown.empty());
}

TEST_F(ObjectTypesTest, ImportChangesOnlyTheColumnsARowHas)
{
    std::vector<CParentObject> parents = DefaultParents(3);
    parents[1] = RichParent(1);
    WriteParents(parents);
    CObjectManager& objects = Start(3, 4);
    // The first row ends after nine columns and uses commas and a carriage return; the second runs
    // through the flags into the semantics and uses tabs. The blank line between them is skipped.
    WriteTextFile("export/import.txt", std::string(kParentsExportHeader) +
                                           "1,Crate,7,3,0,0,none,1,3\r\n"
                                           "\n"
                                           "2\tBox\t9\t-1\t0\t0\tcl\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t"
                                           "1\t2\t1\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t2\t"
                                           "1\t4\t0\t99\n");
    ASSERT_TRUE(objects.ImportParents("export\\import.txt"));
    const CParentObject& crate = objects.Parent(1);
    EXPECT_EQ(std::string(crate.name), "Crate");
    EXPECT_EQ(crate.weight, 7);
    EXPECT_EQ(crate.animation, 3);
    EXPECT_EQ(crate.objectClass, 0);
    // The type had cl01 before; none in the table clears it.
    EXPECT_EQ(crate.clothingCode[0], 0);
    EXPECT_EQ(crate.floatingImage, 1);
    EXPECT_EQ(crate.floatingList, 3);
    EXPECT_EQ(crate.floatingHighlight, 12) << "past the row's last column";
    EXPECT_EQ(crate.flags, RichParent(1).flags);
    EXPECT_EQ(crate.defaults.mask, RichParent(1).defaults.mask);

    const CParentObject& box = objects.Parent(2);
    EXPECT_EQ(std::string(box.name), "Box");
    EXPECT_EQ(std::string(box.clothingCode), "cl");
    EXPECT_EQ(box.flags, kSbSleep | kSbShadow) << "only 1 sets a flag; 2 clears it";
    EXPECT_EQ(GetObjectSemantic(box.defaults, kSemSlot), 4);
    // Its presence column is 0, so the 99 behind it is ignored.
    EXPECT_FALSE(HasSemantic(box.defaults, kSemKey));
    EXPECT_EQ(box.defaults.mask, 1 << kSemSlot);
    // The import saved the types.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&ReadBinaryFile("static/objects.000")[148 + 32])), "Crate");
}

TEST_F(ObjectTypesTest, ABadLineIsRefusedWithItsNumberAndNothingChanges)
{
    WriteParents(DefaultParents(3));
    CObjectManager& objects = Start(3, 4);
    const std::string good = "0,Good,5\n";
    struct Case {
        std::string line;
        std::string reason;
    };
    std::string columns81 = "1";
    // Builds a complete row: the index, the name n, none as the seventh column for the clothing
    // code, and zeros elsewhere.
    for (int i = 1; i < 81; ++i)
        columns81 += i == 1 ? ",n" : i == 6 ? ",none" : ",0";
    // Some of these sit right at a limit: clothing has 8 letters where 7 fit, 40000 passes the
    // 16-bit maximum of 32767, and 4 is one beyond the last of four animations. The last two rows
    // have 82 columns, one too many, and 80, which cuts off a value.
    const Case cases[] = {
        {"3,Beyond", "no object type of that index"},
        {"-1,Before", "no object type of that index"},
        {"x,Word", "no object type of that index"},
        {"1,A name of sixteen", "name longer than 15 characters"},
        {"1,n,5,0,0,0,clothing", "clothing code longer than 7 characters"},
        {"1,n,heavy", "not a number"},
        {"1,n,", "not a number"},
        {"1,n,5 ", "not a number"},
        {"1,n,5,0,0,0,none,0,0,0,0,0,0,0,0,0,40000", "not a 16-bit number"},
        {"1,n,5,4", "no object animation of that index"},
        {"1,n,5,-2", "no object animation of that index"},
        {columns81 + ",0", "too many columns"},
        {columns81.substr(0, columns81.size() - 2), "a semantic column without its value"},
    };
    const Bytes before = ReadBinaryFile("static/objects.000");
    for (const Case& c : cases) {
        // Cleared per case, because the whole list of boxes is compared below.
        Boxes().shown.clear();
        WriteTextFile("export/import.txt", std::string(kParentsExportHeader) + good + c.line + "\n" + good);
        EXPECT_FALSE(objects.ImportParents("export\\import.txt")) << c.line;
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"export\\import.txt line 3 not imported (" + c.reason +
                                                       "): nothing was changed\nProceed ?"})
            << c.line;
        EXPECT_EQ(std::string(objects.Parent(0).name), "Object 0") << c.line;
        EXPECT_EQ(ReadBinaryFile("static/objects.000"), before) << c.line;
    }
    // The whole 81 columns are fine.
    WriteTextFile("export/import.txt", std::string(kParentsExportHeader) + columns81 + "\n");
    EXPECT_TRUE(objects.ImportParents("export\\import.txt"));
    EXPECT_EQ(std::string(objects.Parent(1).name), "n");
    // The first and the last of the 4 animations, and none.
    WriteTextFile("export/import.txt", std::string(kParentsExportHeader) + "0,a,0,0\n1,b,0,3\n2,c,0,-1\n");
    EXPECT_TRUE(objects.ImportParents("export\\import.txt"));
    EXPECT_EQ(objects.Parent(1).animation, 3);
    EXPECT_EQ(objects.Parent(2).animation, -1);
    // A missing file is no error and changes nothing.
    EXPECT_FALSE(objects.ImportParents("export\\nothing.txt"));
}

namespace {

std::vector<std::string>& LoadDebugLines()
{
    // KeepLoadDebugLine is a plain function with no place of its own to keep the lines, so they go
    // to a static list; it outlives a test and has to be cleared before use.
    static std::vector<std::string> lines;
    return lines;
}

void KeepLoadDebugLine(const char* text)
{
    LoadDebugLines().push_back(text);
}

} // namespace

TEST_F(ObjectTypesTest, LoadingTakesTheEditedTableFirstThenWritesTheTable)
{
    WriteParents(DefaultParents(3));
    const Bytes written = ReadBinaryFile("static/objects.000");
    const std::string header(kParentsExportHeader);
    // The hook is in place for the first Start alone and is put back at once, so the later starts
    // are not recorded.
    const DebugPrintHook previous = SetDebugPrintHook(KeepLoadDebugLine);
    LoadDebugLines().clear();
    Start(3, 4);
    SetDebugPrintHook(previous);
    // A missing table is no error: it gives a debug line and no message box.
    EXPECT_EQ(LoadDebugLines(), std::vector<std::string>{"export\\import.txt not available - no importing of "
                                                         "object properties will be done"});
    EXPECT_EQ(ReadBinaryFile("static/objects.000"), written) << "without a table the types stay as they were";
    const std::vector<std::string> plain = Lines(ReadWholeFile("export/export.txt"));
    ASSERT_EQ(plain.size(), 4u);
    EXPECT_EQ(plain[0] + "\n", header);
    EXPECT_EQ(plain[2].substr(0, 11), "1,Object 1,");

    // An edited table is applied, saved and removed; the export shows it.
    WriteTextFile("export/import.txt", header + "1,Lamp,9\n");
    CObjectManager& edited = Start(3, 4);
    // The table is removed once applied, so the next start does not import it a second time.
    EXPECT_FALSE(std::filesystem::exists("export/import.txt"));
    EXPECT_EQ(std::string(edited.Parent(1).name), "Lamp");
    EXPECT_EQ(edited.Parent(1).weight, 9);
    const Bytes saved = ReadBinaryFile("static/objects.000");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&saved[kParentRecordSize + 32])), "Lamp");
    std::vector<std::string> expected = plain;
    // Entry 2 is type 1, behind the header. Its row keeps everything after the weight; just
    // "1,Object 1,0" at the front becomes "1,Lamp,9".
    expected[2] = "1,Lamp,9" + plain[2].substr(std::string("1,Object 1,0").size());
    EXPECT_EQ(Lines(ReadWholeFile("export/export.txt")), expected);
    EXPECT_TRUE(Boxes().shown.empty());

    // A refused table stays to be mended and changes nothing; the export
    // is written all the same.
    WriteTextFile("export/import.txt", header + "0,Stone\n7,Nothing\n");
    // Removing the old export proves that the file found below was written by this start.
    std::filesystem::remove("export/export.txt");
    CObjectManager& refused = Start(3, 4);
    EXPECT_TRUE(std::filesystem::exists("export/import.txt"));
    // The row for type 0 was good, but index 7 on the next line does not exist with three types,
    // and that refuses both.
    EXPECT_EQ(std::string(refused.Parent(0).name), "Object 0");
    EXPECT_EQ(ReadBinaryFile("static/objects.000"), saved);
    EXPECT_EQ(Lines(ReadWholeFile("export/export.txt")), expected);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"export\\import.txt line 3 not imported (no object type of "
                                                   "that index): nothing was changed\nProceed ?"});

    // Without the export folder nothing is written and nothing is said.
    Stop();
    std::filesystem::remove_all("export");
    Boxes().shown.clear();
    Start(3, 4);
    EXPECT_FALSE(std::filesystem::exists("export"));
    EXPECT_TRUE(Boxes().shown.empty());
}

namespace {

// Answers the item class lookup: 17 for Sword, and -1 for an unknown name, which the import
// reports as an unknown itemlink.
int32_t ItemClassOf(const char* name)
{
    return std::string(name) == "Sword" ? 17 : -1;
}

} // namespace

TEST_F(ObjectTypesTest, AnItemListFillsTheTypesItNames)
{
    WriteParents(DefaultParents(4));
    CObjectManager& objects = Start(4, 4);
    TObjectSeams seams;
    seams.itemClassByName = ItemClassOf;
    // The hooks are global, so the former ones are kept and put back right after the import; other
    // tests must not see these.
    const TObjectSeams previous = ReplaceHooks(g_ObjectSeams, seams);
    // An Item or Object line chooses the type that the lines behind it fill. After the unknown
    // Item 9 no type is chosen, so the last Weight does not fall back on type 3, which keeps its
    // 9.
    WriteTextFile("items.txt", "Weight 3\n"
                               "Item 2\n"
                               "Name \"Long sword\"\n"
                               "ItemStat Sword\n"
                               "ItemStat Axe\n"
                               "Inventory Image 40\n"
                               "Icon Normal 5\n"
                               "Icon Pressed 6\n"
                               "Icon Highlighted 7\n"
                               "Icon Disabled 8\n"
                               "Weight 12\n"
                               "Clothing Code abcdefgh\n"
                               "Slot 3\n"
                               "Value 250\n"
                               "Class 4\n"
                               "Object 3\n"
                               "Weight 9\n"
                               "Item 9\n"
                               "Weight 1\n");
    objects.ImportList("items.txt");
    ReplaceHooks(g_ObjectSeams, previous);
    const CParentObject& sword = objects.Parent(2);
    // No line of the list asks for these flags, nor for move, with-use and walk-through in the
    // mask below; the import adds them by itself.
    EXPECT_EQ(sword.flags, kSbDirectMove | kSbMakeFloating);
    EXPECT_EQ(sword.defaults.mask, 1 << kSemMove | 1 << kSemWithUse | 1 << kSemWalkThrough | 1 << kSemItemClass |
                                       1 << kSemCanCarry | 1 << kSemSlot | 1 << kSemValue);
    // Sword gives 17; Axe is unknown and leaves that value standing.
    EXPECT_EQ(GetObjectSemantic(sword.defaults, kSemItemClass), 17);
    EXPECT_EQ(GetObjectSemantic(sword.defaults, kSemCanCarry), 40);
    EXPECT_EQ(GetObjectSemantic(sword.defaults, kSemSlot), 3);
    EXPECT_EQ(GetObjectSemantic(sword.defaults, kSemValue), 250);
    EXPECT_EQ(sword.floatingImage, 5);
    EXPECT_EQ(sword.floatingPressed, 6);
    EXPECT_EQ(sword.floatingHighlight, 7);
    EXPECT_EQ(sword.floatingDisabled, 8);
    EXPECT_EQ(sword.floatingList, 3);
    EXPECT_EQ(sword.weight, 12);
    // The eight letters are cut to five, where the table import would refuse them as too long.
    EXPECT_EQ(std::string(sword.clothingCode), "abcde");
    EXPECT_EQ(sword.objectClass, 4);
    EXPECT_EQ(objects.Parent(3).weight, 9);
    EXPECT_EQ(objects.Parent(3).floatingList, 3);
    EXPECT_EQ(objects.Parent(0).weight, 0) << "a line before the first object applies to none";
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Unknown itemlink Axe in ItemStat Axe\nProceed ?",
                                                    "Unknown object 9 in Item 9\nProceed ?"}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&ReadBinaryFile("static/objects.000")[2 * 148 + 60])),
              "abcde");
}

TEST_F(ObjectTypesTest, TheExternalInfoFileIsMadeWhenMissing)
{
    std::filesystem::remove("dynamic/objects.000");
    Start(1);
    EXPECT_TRUE(std::filesystem::exists("dynamic/objects.000"));
    EXPECT_TRUE(std::filesystem::exists("dynamic/extfree.000"));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Generated objects.000\nProceed ?"});

    // Quietly with a quick start.
    Stop();
    Boxes().shown.clear();
    std::filesystem::remove("dynamic/objects.000");
    CConfig config;
    config.ParseLine("quickstart hero");
    CConfig* previous = g_Config;
    // The configuration is reached through a global pointer, so it is swapped for this one start
    // and put back while config is still alive.
    g_Config = &config;
    Start(1);
    g_Config = previous;
    EXPECT_TRUE(std::filesystem::exists("dynamic/objects.000"));
    EXPECT_TRUE(Boxes().shown.empty());

    Stop();
    // Without its folder the file cannot be created, and that is fatal: the program does not go on
    // without external info.
    std::filesystem::remove_all("dynamic");
    FatalResult result = CatchFatal([&] { Start(1); });
    EXPECT_TRUE(result.raised);
    EXPECT_EQ(result.text, "Can't generate objects.000");
}
