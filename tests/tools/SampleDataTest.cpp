#include "support/TestSupport.h"
#include "Contrast.h"

#include "core/Config.h"
#include "core/IndMemMan.h"
#include "core/Memory.h"
#include "core/Translator.h"
#include "graphics/AnimationManager.h"
#include "graphics/ImageManager.h"
#include "graphics/LightLibrary.h"
#include "graphics/Sprite.h"
#include "graphics/Targa.h"
#include "objects/ItemLinkManager.h"
#include "objects/ItemStatisticTable.h"
#include "objects/ObjectManager.h"
#include "objects/ParseMessageLog.h"
#include "rules/Skill.h"
#include "tools/datawriters/SampleBed.h"
#include "tools/datawriters/SampleBirds.h"
#include "tools/datawriters/SampleCarriedItems.h"
#include "tools/datawriters/SampleAgents.h"
#include "agents/CharIndex.h"
#include "tools/datawriters/SampleCredits.h"
#include "tools/datawriters/SampleData.h"
#include "tools/datawriters/SampleDoor.h"
#include "tools/datawriters/SampleInventories.h"
#include "tools/datawriters/SampleItems.h"
#include "tools/datawriters/SampleLayouts.h"
#include "tools/datawriters/SampleMapSwitch.h"
#include "tools/datawriters/SampleMenuScreens.h"
#include "tools/datawriters/SampleMonster.h"
#include "menus/CharacterSelection.h"
#include "tools/datawriters/SampleDiary.h"
#include "tools/datawriters/SamplePlateLayouts.h"
#include "tools/datawriters/SamplePanels.h"
#include "tools/datawriters/SamplePictures.h"
#include "tools/datawriters/SampleTeleporters.h"
#include "tools/datawriters/SampleWorld.h"
#include "tools/datawriters/SampleWorldView.h"
#include "effects/CameraList.h"
#include "world/CellManager.h"
#include "world/CubeManager.h"
#include "world/MapManager.h"
#include "world/PropertyLists.h"
#include "world/QuickObjectGrid.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

std::vector<uint16_t> Pixels(const TSprite* sprite)
{
    std::vector<uint16_t> picture(size_t(sprite->width) * size_t(sprite->height), 0);
    const uint8_t* base = SpritePixelBase(sprite);
    const uint8_t* row = SpriteFirstRow(sprite);
    for (int y = 0; y < sprite->height; ++y, row = NextSpriteRow(row)) {
        const uint8_t* source = RowPixels(base, row);
        for (int i = 0; i < RowSpanCount(row); ++i)
            for (int k = 0; k < RowSpanLength(row, i); ++k, source += 2)
                std::memcpy(&picture[size_t(y * sprite->width + RowSpanStart(row, i) + k)], source, 2);
    }
    return picture;
}

std::vector<uint16_t> Pixels(const CPicture& picture)
{
    return std::vector<uint16_t>(picture.Pixels(), picture.Pixels() + picture.Width() * picture.Height());
}

} // namespace

TEST(SampleDataTest, TheGameManagersStartOnTheTree)
{
    TempDir folder;
    ASSERT_TRUE(WriteSampleDataTree("."));
    for (int compressed : {0, 1}) {
        std::unique_ptr<CImageManager> images(MakeGameImageManager(compressed));
        std::unique_ptr<CAnimationManager> animations(MakeGameAnimationManager(images.get()));
        EXPECT_EQ(images->IsCompressed(), compressed != 0);

        const int32_t walk = animations->RequestAnimation(kSampleWalkAnimation, 0, 1);
        const TAnimationRecord* record = animations->GetAnimation(walk, 0);
        ASSERT_EQ(record->frameCount, kSampleFigureFrames - 1);
        for (int f = 0; f < record->frameCount; ++f) {
            const TImageRecord* frame = animations->GetFrame(walk, f, 0);
            EXPECT_EQ(Pixels(frame->Sprite()), Pixels(DrawSampleFigure(f + 1))) << compressed << "," << f;
            EXPECT_EQ(frame->points[0], 16);
            EXPECT_EQ(frame->points[1], 62);
        }
        animations->ReleaseAnimationImages(animations->GetAnimation(walk, 0), 0);
        animations->ReleaseAnimation(walk, 0, 0);
        // The door swings open over its pictures in object animation list 1.
        const int32_t swing = animations->RequestAnimation(0, 1, 1);
        ASSERT_EQ(animations->GetAnimation(swing, 1)->frameCount, kSampleDoorFrames);
        for (int f = 0; f < kSampleDoorFrames; ++f)
            EXPECT_EQ(Pixels(animations->GetFrame(swing, f, 1)->Sprite()), Pixels(DrawSampleDoor(f))) << f;
        animations->ReleaseAnimationImages(animations->GetAnimation(swing, 1), 1);
        animations->ReleaseAnimation(swing, 1, 0);

        for (int kind = 0; kind < kSampleTileCount; ++kind) {
            const int32_t slot = images->RequestImage(kind, 2);
            const TImageRecord* tile = images->GetImage(slot, 2);
            EXPECT_EQ(tile->flags, 0);
            EXPECT_EQ(std::memcmp(tile->data, DrawSampleTile(kind).Pixels(), kRawTileBytes), 0) << kind;
            images->ReleaseImage(slot, 2);
        }
        for (int kind = 0; kind < kSampleObjectCount; ++kind) {
            const int32_t slot = images->RequestImage(kind, 0);
            EXPECT_EQ(Pixels(images->GetImage(slot, 0)->Sprite()), Pixels(DrawSampleObject(kind))) << kind;
            images->ReleaseImage(slot, 0);
        }
        // The portrait and the roof picture, then the panels' icons.
        EXPECT_EQ(images->GetImageCount(3), int32_t(DrawSampleIconPictures().size()));
        // List 8: the windows', the new-hero screen's, the panels' and the
        // diary's pictures, up to the diary's page paper.
        static_assert(kSamplePlateList == 8 && kSamplePanelList == 8 && kSamplePlateListCount < 501);
        EXPECT_EQ(images->GetImageCount(8),
                  std::max(int32_t(DrawSamplePanelPictures().size()), int32_t(kDiaryPictureCount)));
        EXPECT_EQ(images->GetImageCount(11), 0);
        // The pictures of the layouts' buttons, then the main menu's
        // backgrounds and the new-hero screen's figures at their numbers,
        // then the teleporter stones and their previews.
        static_assert(kSampleHeroFiguresFirst + 3 * kHeroTypeCount <= kSampleTeleporterKnownImage);
        EXPECT_EQ(images->GetImageCount(kSampleGuiList), kSampleTeleporterGlowFirst + kSampleTeleporterGlowFrames);
        const int32_t stone = images->RequestImage(kSampleTeleporterKnownImage, kSampleGuiList);
        EXPECT_EQ(int(images->GetImage(stone, kSampleGuiList)->Sprite()->width), kSampleTeleporterStoneSize);
        images->ReleaseImage(stone, kSampleGuiList);
        const int32_t background = images->RequestImage(kSampleMenuBackgroundFirst + 1, kSampleGuiList);
        const TSprite* screen = images->GetImage(background, kSampleGuiList)->Sprite();
        EXPECT_EQ(std::pair(int(screen->width), int(screen->height)), std::pair(800, 600));
        images->ReleaseImage(background, kSampleGuiList);
        // The diary's and the new-hero screen's backgrounds fill the screen
        // they are for; the layouts' buttons follow them.
        const std::pair<int, int> kScreens[kSampleScreenBackgroundCount] = {
            {1024, 768}, {800, 600}, {640, 480}, {1024, 768}, {800, 600},
            {640, 480},  {1024, 768}, {800, 600}, {640, 480}};
        for (int index = 0; index < kSampleScreenBackgroundCount; ++index) {
            const int32_t slot = images->RequestImage(index, kSampleGuiList);
            const TSprite* sprite = images->GetImage(slot, kSampleGuiList)->Sprite();
            EXPECT_EQ(std::pair(int(sprite->width), int(sprite->height)), kScreens[index]) << index;
            images->ReleaseImage(slot, kSampleGuiList);
        }
        // The new-hero screen's start and close buttons carry their captions.
        for (const int32_t image : {472, 241}) {
            const int32_t slot = images->RequestImage(image, kSamplePlateList);
            const std::vector<uint16_t> pixels = Pixels(images->GetImage(slot, kSamplePlateList)->Sprite());
            EXPECT_GT(std::count(pixels.begin(), pixels.end(), kSampleCaptionColour), 20) << image;
            images->ReleaseImage(slot, kSamplePlateList);
        }
        const int32_t close = images->RequestImage(kGuiCloseNormal, kSampleGuiList);
        EXPECT_EQ(Pixels(images->GetImage(close, kSampleGuiList)->Sprite()),
                  Pixels(DrawSampleGuiPictures()[size_t(kGuiCloseNormal)]));
        images->ReleaseImage(close, kSampleGuiList);
        const int32_t portrait = images->RequestImage(kSampleHeroPortraitFirst, 3);
        EXPECT_EQ(Pixels(images->GetImage(portrait, 3)->Sprite()), Pixels(DrawSampleHeroPortrait(kSampleHeroPortraitFirst)));
        images->ReleaseImage(portrait, 3);
        // The type buttons' animations: the first type's still figure at 800.
        // The usable teleporter's glowing stone right after them.
        static_assert(kSampleHeroAnimationCount == kSampleTeleporterAnimation);
        EXPECT_EQ(animations->GetAnimationCount(kSampleHeroAnimationList), kSampleTeleporterAnimation + 1);
        const int32_t glow = animations->RequestAnimation(kSampleTeleporterAnimation, kSampleHeroAnimationList, 1);
        const TImageRecord* glowFrame = animations->GetFrame(glow, 1, kSampleHeroAnimationList);
        ASSERT_NE(glowFrame, nullptr);
        EXPECT_EQ(int(glowFrame->Sprite()->width), kSampleTeleporterStoneSize);
        animations->ReleaseAnimationImages(animations->GetAnimation(glow, kSampleHeroAnimationList),
                                           kSampleHeroAnimationList);
        const THeroButtonLayout& button = HeroButtonLayout(0, 800);
        const int32_t still = animations->RequestAnimation(button.normal, kSampleHeroAnimationList, 1);
        const TImageRecord* figure = animations->GetFrame(still, 0, kSampleHeroAnimationList);
        ASSERT_NE(figure, nullptr);
        EXPECT_EQ(int(figure->Sprite()->width), kSampleHeroFigureWidth);
        animations->ReleaseAnimationImages(animations->GetAnimation(still, kSampleHeroAnimationList),
                                           kSampleHeroAnimationList);
    }
}

TEST(SampleDataTest, TheConfigurationNamesTheWindowAndTheScreenSize)
{
    TempDir folder;
    ASSERT_TRUE(WriteSampleDataTree("sample"));
    CConfig config;
    ASSERT_EQ(config.Read("sample\\config.lcl"), 1);
    EXPECT_EQ(config.width, 800);
    EXPECT_EQ(config.height, 600);
    CConfig patch;
    ASSERT_EQ(patch.Read("sample\\config.kel"), 1);
    EXPECT_EQ(patch.width, 800);
    EXPECT_EQ(patch.height, 600);
    // The program starts at the main menu, not through a hero.
    EXPECT_EQ(config.startThrough, -1);
    EXPECT_EQ(patch.startThrough, -1);
    // A click on an item lying on the ground takes it.
    EXPECT_EQ(patch.directMove, 1);
    EXPECT_EQ(ReadBinaryFile("sample/vorsked.cfg"), (std::vector<unsigned char>{0, 0, 0, 0}));
}

// The second game beside the first: its merged file of two maps, and the
// configuration a world builder passes to pick it, egg editing on. The
// first game's configuration stays without either.
TEST(SampleDataTest, TheTreeHoldsTheTwoMapGameAndItsConfiguration)
{
    TempDir folder;
    ASSERT_TRUE(WriteSampleDataTree("sample"));
    CConfig two;
    ASSERT_EQ(two.Read((std::string("sample\\") + kSampleMapSwitchConfiguration).c_str()), 1);
    EXPECT_STREQ(two.gameName, kSampleMapSwitchGame);
    EXPECT_EQ(two.eggEditing, 1);
    EXPECT_EQ(two.width, 800);
    EXPECT_EQ(two.height, 600);
    EXPECT_EQ(two.startThrough, -1);
    CConfig one;
    ASSERT_EQ(one.Read("sample\\config.lcl"), 1);
    EXPECT_STREQ(one.gameName, "sav");
    EXPECT_EQ(one.eggEditing, 0);

    // A merged game file: the shared group and one group per map.
    const std::vector<unsigned char> merged =
        ReadBinaryFile(std::string("sample/local/Anybody/game.") + kSampleMapSwitchGame);
    ASSERT_GT(merged.size(), 33u);
    EXPECT_EQ(Int32At(merged, 0), kMergedMapTagSize);
    EXPECT_EQ(std::memcmp(&merged[4], kMergedMapTag, kMergedMapTagSize), 0);
    EXPECT_EQ(Int32At(merged, 29), 3);
}

TEST(SampleDataTest, TheLightLibraryHoldsOneLightOfEachKind)
{
    TempDir folder;
    ASSERT_TRUE(WriteSampleDataTree("sample"));
    CLightLibrary lights;
    lights.Read("sample\\static\\light.lib");
    lights.ReadNames("sample\\static\\light.str");
    ASSERT_EQ(lights.EntryCount(), kLightKindCount);
    for (int32_t kind = 0; kind < kLightKindCount; ++kind)
        EXPECT_EQ(lights.Kind(kind), kind);
    ASSERT_EQ(lights.NameCount(), kLightKindCount);
    for (int32_t i = 0; i < kLightKindCount; ++i)
        EXPECT_EQ(lights.FindLight(lights.NameListEntry(i).c_str()), i);
}

TEST(SampleDataTest, PicturesLookLikeWhatTheyAre)
{
    // The figure stands on its feet: boots at the bottom, hair at the top.
    const CPicture figure = DrawSampleFigure(0);
    EXPECT_EQ(figure.At(12, 61), Rgb565(60, 40, 20));
    EXPECT_EQ(figure.At(16, 4), Rgb565(90, 50, 20));
    EXPECT_EQ(figure.At(0, 0), 0);
    // Walking moves the legs.
    EXPECT_NE(Pixels(DrawSampleFigure(1)), Pixels(DrawSampleFigure(3)));
    // Tiles cover their square; objects have transparent surroundings.
    for (int kind = 0; kind < kSampleTileCount; ++kind) {
        const std::vector<uint16_t> tile = Pixels(DrawSampleTile(kind));
        EXPECT_EQ(std::count(tile.begin(), tile.end(), 0), 0) << kind;
    }
    EXPECT_EQ(DrawSampleObject(0).At(0, 0), 0);
    EXPECT_EQ(Rgb565(255, 255, 255), 0xFFFF);
    EXPECT_EQ(Rgb565(255, 0, 0), 0xF800);
}

TEST(SampleDataTest, TheNewHeroPanelsValuesStandOutOfTheBackground)
{
    // The panel's hit points and name are drawn pure red, its mana and
    // description pure blue, and its attribute lines below white, on the
    // screen's background: the field behind each lets it read.
    std::vector<CPicture> pictures(size_t(kSampleScreenBackgroundCount), CPicture(1, 1));
    ASSERT_TRUE(AppendSampleMenuPictures(pictures));
    struct Case {
        int index;
        int x, y, width, height;
        int colouredLinesEnd, firstAttributeLine;
    };
    for (const Case& c : {Case{3, 14, 534, 996, 175, 70, 84}, Case{4, 17, 398, 766, 145, 56, 69},
                          Case{5, 8, 300, 622, 135, 45, 60}}) {
        const CPicture& screen = pictures[size_t(c.index)];
        ASSERT_GE(screen.Width(), c.x + c.width) << c.index;
        ASSERT_GE(screen.Height(), c.y + c.height) << c.index;
        double coloured = 100, white = 100;
        for (int y = c.y; y < c.y + c.height; ++y)
            for (int x = c.x; x < c.x + c.width; ++x) {
                const uint16_t pixel = screen.At(x, y);
                if (y < c.y + c.colouredLinesEnd)
                    coloured = std::min({coloured, Contrast(pixel, Rgb565(0, 0, 255)), Contrast(pixel, Rgb565(255, 0, 0))});
                else if (y >= c.y + c.firstAttributeLine)
                    white = std::min(white, Contrast(pixel, Rgb565(255, 255, 255)));
            }
        EXPECT_GE(coloured, 3.0) << "background " << c.index;
        EXPECT_GE(white, 3.0) << "background " << c.index;
    }
}

TEST(SampleDataTest, MessageButtonsCarryTheirCaptionsAndTheArmedSkillButtonHasLooks)
{
    // The message plate draws no labels: list 8's button pictures carry
    // them, centred, in light letters 7 pixels high.
    const std::vector<CPicture> panels = DrawSamplePanelPictures();
    const uint16_t letter = Rgb565(240, 240, 230);
    struct Case {
        int image;
        const char* caption;
    };
    for (const Case& c : {Case{300, kSampleOkCaption}, Case{301, kSampleOkCaption}, Case{302, kSampleOkCaption},
                          Case{197, kSampleCancelCaption}, Case{198, kSampleCancelCaption},
                          Case{199, kSampleCancelCaption}}) {
        const CPicture& button = panels[size_t(c.image)];
        ASSERT_EQ(button.Width(), 56) << c.image;
        const std::vector<uint16_t> pixels = Pixels(button);
        EXPECT_GT(std::count(pixels.begin(), pixels.end(), letter), 20) << c.image;
        // The first letter's left column, and nothing left of the caption.
        const int left = (56 - int(std::strlen(c.caption)) * 6 + 1) / 2;
        EXPECT_EQ(button.At(left, 8 + 3), letter) << c.image;
        for (int y = 0; y < 24; ++y)
            EXPECT_NE(button.At(left - 1, y), letter) << c.image << " " << y;
    }
    // The layouts' own buttons are the same boxes without a caption.
    for (int image = kSamplePlainGreenButton; image < kSamplePanelListEnd; ++image) {
        const std::vector<uint16_t> pixels = Pixels(panels[size_t(image)]);
        EXPECT_EQ(panels[size_t(image)].Width(), 56) << image;
        EXPECT_EQ(std::count(pixels.begin(), pixels.end(), letter), 0) << image;
    }
    EXPECT_NE(Pixels(panels[300]), Pixels(panels[197])) << "Ok and Cancel differ";
    EXPECT_NE(Pixels(panels[300]), Pixels(panels[302])) << "the looks differ";

    const std::vector<CPicture> icons = DrawSampleIconPictures();
    for (int image = kSampleArmedSkillPictureFirst; image < kSampleArmedSkillPictureFirst + 4; ++image) {
        EXPECT_EQ(icons[size_t(image)].Width(), 32) << image;
        EXPECT_EQ(icons[size_t(image)].Height(), 32) << image;
    }
}

TEST(SampleDataTest, ObjectTypesCubesAndTuningValuesLoadAsTheyAre)
{
    TempDir folder;
    ASSERT_TRUE(WriteSampleDataTree("."));
    const Bytes types = ReadBinaryFile("static/objects.000");
    std::vector<Bytes> cubeLists;
    for (int list = 0; list < 16; ++list)
        cubeLists.push_back(ReadBinaryFile("static/imagelists/collide." + std::to_string(list)));
    std::filesystem::create_directory("dynamic");

    std::unique_ptr<CImageManager> images(MakeGameImageManager(0));
    std::unique_ptr<CAnimationManager> animations(MakeGameAnimationManager(images.get()));
    std::unique_ptr<CCubeManager> cubes(MakeGameCubeManager(images.get()));
    auto objects = std::make_unique<CObjectManager>(kParentsFile, images.get(), cubes.get(), animations.get());
    // The hidden screens' pictures follow the objects' in list 0 and get
    // blank types.
    ASSERT_EQ(objects->ParentCount(), kSampleCreditsEmblem + 1);
    EXPECT_EQ(std::string(objects->Parent(0).name), "Tree");
    EXPECT_EQ(std::string(objects->Parent(2).name), "Chest");
    EXPECT_TRUE(HasSemantic(objects->Parent(1).defaults, kSemMove));
    EXPECT_TRUE(HasSemantic(objects->Parent(2).defaults, kSemClosed));
    EXPECT_TRUE(HasSemantic(objects->Parent(2).defaults, kSemWithUse)) << "a click opens the chest";
    // The carried things are items of their own: on the ground a click
    // takes them (they move directly and may be moved), ALT names them
    // (the item flag) and walkers pass them.
    const struct {
        int type;
        const char* name;
    } items[] = {{kSampleBookType, "Book"}, {kSampleAmuletType, "Amulet"}, {kSampleSmallChestType, "Small chest"},
                   {kSampleKeyType, "Key"}};
    for (const auto& item : items) {
        const CParentObject& type = objects->Parent(item.type);
        EXPECT_EQ(std::string(type.name), item.name);
        EXPECT_NE(type.flags & kSbDirectMove, 0) << item.name;
        for (int semantic : {kSemMove, kSemWithUse, kSemWalkThrough})
            EXPECT_TRUE(HasSemantic(type.defaults, semantic)) << item.name << " " << semantic;
        EXPECT_GT(type.weight, 0) << item.name;
        EXPECT_GT(cubes->ListCube(0, item.type)->extent, 0) << item.name;
        const int32_t slot = images->RequestImage(item.type, 0);
        EXPECT_EQ(Pixels(images->GetImage(slot, 0)->Sprite()), Pixels(DrawSampleCarriedItem(item.type)))
            << item.name;
        images->ReleaseImage(slot, 0);
    }
    EXPECT_EQ(GetObjectSemantic(objects->Parent(kSampleSmallChestType).defaults, kSemValue), kSampleSmallChestValue);
    EXPECT_EQ(kSampleWandererWare, kSampleSmallChestType) << "the wanderer trades the small chest";
    EXPECT_TRUE(HasSemantic(objects->Parent(kSampleKeyType).defaults, kSemKey)) << "the key is a key";
    // The tree stands on a box at its foot.
    EXPECT_EQ(cubes->ListSize(0), kSampleCreditsEmblem + 1);
    // The door: closed, with the key value and its animation.
    const CParentObject& door = objects->Parent(kSampleDoorType);
    EXPECT_EQ(std::string(door.name), "Door");
    EXPECT_EQ(GetObjectSemantic(door.defaults, kSemDoor), kSampleDoorKey);
    EXPECT_TRUE(HasSemantic(door.defaults, kSemClosed));
    EXPECT_EQ(door.animation, 0);
    // The bed: used by a click, it rests; shown while the roof is faded.
    const CParentObject& bed = objects->Parent(kSampleBedType);
    EXPECT_EQ(std::string(bed.name), "Bed");
    EXPECT_NE(bed.flags & kSbSleep, 0);
    EXPECT_TRUE(HasSemantic(bed.defaults, kSemWithUse));
    EXPECT_TRUE(HasSemantic(bed.defaults, kSemInside));
    EXPECT_GT(cubes->ListCube(0, kSampleBedType)->extent, 0);
    EXPECT_EQ(cubes->ListSize(1), kSampleFigureFrames + kSampleBirdImages + kSampleWolfFrames);
    EXPECT_GT(cubes->ListCube(0, 0)->extent, 0);
    EXPECT_EQ(objects->Parent(0).anchorX, 37);
    EXPECT_EQ(objects->Parent(0).anchorY, 89);
    objects.reset();
    // The start changed no file of the tree (the working files aside).
    EXPECT_EQ(ReadBinaryFile("static/objects.000"), types);
    for (int list = 0; list < 16; ++list)
        EXPECT_EQ(ReadBinaryFile("static/imagelists/collide." + std::to_string(list)), cubeLists[size_t(list)]) << list;
    for (int list : {2, 3, 11, 13, 14, 15})
        EXPECT_FALSE(std::filesystem::exists("static/imagelists/collide." + std::to_string(list))) << list;

    CPropertyLists lists;
    int32_t count = 0;
    const int32_t* health = lists.GetPropertyList("HealthPotion", &count);
    ASSERT_EQ(count, 5);
    EXPECT_EQ(health[60 / 20], 80);
    EXPECT_NE(lists.FindList("PoisonCloudDamage"), nullptr) << "from the included file";
    EXPECT_EQ(lists.FindList("InvisibilityPotion")->values, std::vector<int32_t>{1});
}

// The hero's class gives the hero the stamina every hero type starts with,
// so that the hit points and stamina the new-hero screen shows are those
// the status page and the diary show; the villagers keep their own.
TEST(SampleDataTest, TheHerosClassHasTheStaminaTheHeroTypesStartWith)
{
    TempDir folder;
    ASSERT_TRUE(WriteSampleDataTree("."));
    const std::string list = ReadWholeFile("dat/npclist.dat");
    const std::string hero = std::string("new npc ") + kSampleAgentNames[0] + " from " +
                             kSampleClassNames[kSampleHeroClass] + "\r\n";
    EXPECT_NE(list.find(hero), std::string::npos) << list;
    const size_t classAt = list.find(std::string("new class ") + kSampleClassNames[kSampleHeroClass] + "\r\n");
    ASSERT_NE(classAt, std::string::npos);
    const std::string block = list.substr(classAt, list.find("end class", classAt) - classAt);
    for (int type = 0; type < kHeroTypeCount; ++type) {
        const std::string stamina = "set stamina " + std::to_string(HeroStartValues(type).stamina) + "\r\n";
        EXPECT_NE(block.find(stamina), std::string::npos) << type << ": " << block;
    }
}

// The wolf stands in the agent list itself (an agent first met in an
// included file is warned about), of the ghouls' side, and far enough from
// the hero's start not to be promoted, and so not to draw random numbers,
// before the hero comes near.
TEST(SampleDataTest, TheWolfIsListedHostileAndBeyondTheStartsPromotionReach)
{
    TempDir folder;
    ASSERT_TRUE(WriteSampleDataTree("."));
    const std::string list = ReadWholeFile("dat/npclist.dat");
    const std::string name = kSampleMonsterName;
    const size_t npc = list.find("new npc " + name + " from " + name + "\r\n");
    ASSERT_NE(npc, std::string::npos) << list;
    const size_t classAt = list.find("new class " + name + "\r\n");
    ASSERT_LT(classAt, npc);
    const std::string block = list.substr(classAt, list.find("end class", classAt) - classAt);
    EXPECT_NE(block.find("set alignment Ghouls\r\n"), std::string::npos) << block;
    EXPECT_NE(block.find(std::string("set animation name ") + kSampleWolfCharacter + "\r\n"), std::string::npos)
        << "the wolf has a figure of its own: " << block;
    // Its character row names its own animations, after the birds'.
    CCharIndex index;
    ASSERT_TRUE(index.Load("dat\\animidx.dat"));
    const int32_t row = index.FindCharacter(kSampleWolfCharacter);
    ASSERT_GE(row, 0);
    EXPECT_EQ(index.GetFirstAnimation(row, index.FindAnimation(row, "walk")), kSampleWolfWalkAnimation);
    EXPECT_EQ(index.GetFirstAnimation(row, index.FindAnimation(row, "still")), kSampleWolfStillAnimation);
    // The story makes it hostile to the hero at the start.
    const std::string story = ReadWholeFile("storyeditor/nostory.kel");
    EXPECT_NE(story.find("call SetAttitude(NPC_Wolf, -40)"), std::string::npos);
    EXPECT_NE(ReadWholeFile("storyeditor/symbols.txt").find("object {NPC_Wolf,4,(4," +
                                                             std::to_string(kSampleMonsterIndex) + ",0,0)}"),
              std::string::npos);
    EXPECT_NE(block.find("set hitpoints 1 0\r\n"), std::string::npos) << "no random hit points: " << block;
    const std::string place = "move to coords " + std::to_string(kSampleMonsterX) + "," +
                              std::to_string(kSampleMonsterY) + "\r\n";
    EXPECT_NE(list.find(place, npc), std::string::npos);
    // The hero starts at (1408, 1408), the view's middle 16 below.
    const int32_t dx = std::abs(kSampleMonsterX - 1408), dy = std::abs(kSampleMonsterY - 1424);
    const int32_t big = std::max(dx, dy), small = std::min(dx, dy);
    EXPECT_GT(big + big / 32 + big / 128 + small / 4 + small / 8 + small / 64 + small / 128, 1024 + 16);
}

TEST(SampleDataTest, StartupScreensAreThere)
{
    TempDir folder;
    ASSERT_TRUE(WriteSampleDataTree("."));
    struct Case {
        const char* picture;
        int width, height;
    } cases[] = {
        {"static\\back.tga", 800, 600},          {"static\\backs.tga", 640, 480},
        {"static\\load_screen_a.tga", 400, 20},  {"static\\load_screen_b.tga", 400, 20},
        {"static\\slide1e.tga", 800, 600},       {"static\\slide2e.tga", 800, 600},
        {"static\\slide3.tga", 800, 600},
    };
    for (const Case& c : cases) {
        uint8_t* pixels = nullptr;
        int width = 0, height = 0;
        ASSERT_TRUE(LoadTarga(&pixels, &width, &height, c.picture)) << c.picture;
        EXPECT_EQ(width, c.width) << c.picture;
        EXPECT_EQ(height, c.height) << c.picture;
        MemFree(pixels);
    }
    // The bar frame is see-through inside, its border is not.
    uint8_t* frame = nullptr;
    int width = 0, height = 0;
    ASSERT_TRUE(LoadTarga(&frame, &width, &height, "static\\load_screen_a.tga"));
    EXPECT_NE(frame[0] | frame[1] | frame[2], 0);
    const size_t inside = (size_t(10) * size_t(width) + 200) * 3;
    EXPECT_EQ(frame[inside] | frame[inside + 1] | frame[inside + 2], 0);
    MemFree(frame);

    TTranslator table;
    ASSERT_EQ(table.LoadCompiled("localizations\\text.cmp"), 1);
    EXPECT_STREQ(table.GetText(10000, 483), "Pause");
    for (const char* video : {"static/vak.bik", "static/tovrin.bik", "static/qo.bik", "static/exitenglish.bik"})
        EXPECT_TRUE(std::filesystem::exists(video)) << video << " (made with ffmpeg)";
}

// What a player reads of items and skills comes from the text table: every
// text the sample's descriptions, tooltips and questions show is there,
// and no number is given twice.
TEST(SampleDataTest, TheTextTableHoldsTheTextsOfItemsSkillsAndWindowsOnce)
{
    TempDir folder;
    ASSERT_TRUE(WriteSampleDataTree("."));
    TTranslator table;
    ASSERT_EQ(table.LoadCompiled("localizations\\text.cmp"), 1);
    const TTextGroup* group = table.FindGroup(10000);
    ASSERT_NE(group, nullptr);
    std::vector<int32_t> ids;
    for (const auto& entry : group->entries)
        ids.push_back(entry->id);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "a text number given twice";
    const std::pair<int32_t, int32_t> shown[] = {
        {43, 49},    // an item's charms, poison and requirements
        {397, 440},  // its identification, durability, weight and values
        {748, 748},  // the hit chance of its slot
        {636, 645},  // the weapons a charm favours
        {664, 674},  // the damage kinds of charms
        {183, 190},  // a skill's steps, mana and level
        {192, 192},  // a skill it needs
        {194, 197},  // the skill bar's buttons
        {646, 647},  // the trade window's warnings
        {676, 679},  // its repair and identify questions
        {721, 731},  // the status page's line tooltips
        {737, 747},
        {655, 655},  // the conversation log's header
        {71, 76},    // why the class special is refused
    };
    for (const auto& [first, last] : shown)
        for (int32_t id = first; id <= last; ++id)
            EXPECT_NE(group->Find(id), nullptr) << id;
}

// Every button a player can click in the windows of the game names itself:
// its layout gives it a tooltip whose text the table holds. Only the
// buttons whose plates set their own text are left to them.
TEST(SampleDataTest, EveryClickableButtonOfTheWindowsHasATooltip)
{
    TempDir folder;
    ASSERT_TRUE(WriteSampleDataTree("."));
    TTranslator table;
    ASSERT_EQ(table.LoadCompiled("localizations\\text.cmp"), 1);
    const TTextGroup* group = table.FindGroup(10000);
    ASSERT_NE(group, nullptr);
    // The monologue's next-line button gets its caption and the research
    // plate's accept button its tooltip from their plates.
    const std::vector<std::string> ownText = {"name \"NextLine\"", "name \"accept\""};
    for (const char* file : {"keyplate.bmg", "dialogpl.bmg", "research.bmg", "statuspl.bmg", "diary.bmg",
                             "automap.bmg"}) {
        SCOPED_TRACE(file);
        const std::string text = ReadWholeFile(std::string("bmg/") + file);
        ASSERT_FALSE(text.empty());
        size_t clickable = 0;
        for (size_t at = text.find("begin button"); at != std::string::npos; at = text.find("begin button", at + 1)) {
            const size_t end = text.find("end button", at);
            ASSERT_NE(end, std::string::npos);
            const std::string button = text.substr(at, end - at);
            if (button.find("mouseclick") == std::string::npos)
                continue;
            ++clickable;
            if (std::any_of(ownText.begin(), ownText.end(),
                            [&](const std::string& name) { return button.find(name) != std::string::npos; }))
                continue;
            const size_t tip = button.find("tooltip ");
            EXPECT_NE(tip, std::string::npos) << button;
            if (tip != std::string::npos) {
                EXPECT_NE(group->Find(std::atoi(button.c_str() + tip + 8)), nullptr) << button;
            }
        }
        EXPECT_GT(clickable, 0u);
    }
}

// The events the key bindings window shows are named by what they do,
// never by their number.
TEST(SampleDataTest, TheKeyBindingsEventsAreNamedInWords)
{
    TempDir folder;
    ASSERT_TRUE(WriteSampleDataTree("."));
    TTranslator table;
    ASSERT_EQ(table.LoadCompiled("localizations\\text.cmp"), 1);
    for (int32_t event : {0, 1, 2, 3, 9, 10, 13, 15, 19}) {
        const std::string name = table.GetText(10000, 700 + event);
        EXPECT_FALSE(name.empty()) << event;
        EXPECT_EQ(name.find("Event "), std::string::npos) << event << ": " << name;
    }
}

// The research plate shows skill ids 1-32, 33-64 and 65-96 on its three
// pages: each page's title names the family of the skills on it, and every
// block of eight has a title of its own.
TEST(SampleDataTest, TheResearchPagesAreTitledByTheSkillsOnThem)
{
    TempDir folder;
    ASSERT_TRUE(WriteSampleDataTree("."));
    TTranslator table;
    ASSERT_EQ(table.LoadCompiled("localizations\\text.cmp"), 1);
    const struct {
        const char* skill;
        const char* family;
    } skills[] = {{"Bless", "Magic"}, {"Rangersight", "Survival"}, {"Sword", "Warrior"}};
    for (const auto& s : skills) {
        const int32_t id = SkillIdOfName(s.skill);
        ASSERT_GE(id, 1) << s.skill;
        const std::string title = table.GetText(10000, 381 + (id - 1) / 32);
        EXPECT_EQ(title.find(s.family), 0u) << s.skill << " is on the page titled " << title;
    }
    std::vector<std::string> blocks;
    for (int32_t n = 384; n <= 395; ++n) {
        const std::string title = table.GetText(10000, n);
        EXPECT_EQ(title.find("Block"), std::string::npos) << n << ": " << title;
        blocks.push_back(title);
    }
    std::sort(blocks.begin(), blocks.end());
    EXPECT_EQ(std::adjacent_find(blocks.begin(), blocks.end()), blocks.end()) << "two blocks share a title";
}

TEST(SampleDataTest, ItemLinksAndStatisticsLoadWithoutComplaint)
{
    TempDir folder;
    ASSERT_TRUE(WriteSampleDataTree("."));
    ClearParseLog();
    CItemLinkManager links;
    ASSERT_TRUE(links.Load(kItemLinksFile, kItemStatisticsFile));
    EXPECT_TRUE(Boxes().shown.empty()) << "every link names a prototype";
    EXPECT_TRUE(ParseLogLines().empty());
    EXPECT_EQ(links.LinkCount(), kSampleItemCount);
    EXPECT_EQ(links.CharmLinkCount(), 2);
    for (int32_t item = 0; item < kSampleItemCount; ++item)
        EXPECT_EQ(links.FindLink(kSampleItemNames[item]), item);

    ObjectSemantics ring{};
    SetObjectSemantic(ring, kSemItemClass, 5);
    const CItemStatistic* statistic = links.GetStatistic(ring, true);
    ASSERT_NE(statistic, nullptr);
    EXPECT_EQ(statistic->resistFire, 10);
    EXPECT_EQ(statistic->prototype->slot, kSlotRing);
    ASSERT_EQ(statistic->removableCharms.size(), 1u);
    EXPECT_EQ(statistic->removableCharms[0].charm->name, "Flaming");
    ObjectSemantics bow{};
    SetObjectSemantic(bow, kSemItemClass, 2);
    EXPECT_EQ(GetItemKind(links.GetStatistic(bow, true)), 77);
    EXPECT_EQ(GetItemStatisticTable().Find("Battle axe")->handicaps.size(), 1u);
    EXPECT_EQ(GetItemStatisticTable().Find("Long bow")->skillBonuses.size(), 1u);
    // The hero's amulet: one bonus, naming the Monster lore skill, in the necklace slot.
    const CItemPrototype* amulet = GetItemStatisticTable().Find(kSampleItemNames[kSampleAmuletClass]);
    ASSERT_NE(amulet, nullptr);
    EXPECT_EQ(amulet->slot, kSlotNecklace);
    ASSERT_EQ(amulet->skillBonuses.size(), 1u);
    EXPECT_STREQ(SkillNames().GetEntry(amulet->skillBonuses[0]->skill), kSampleAmuletSkill);
    links.Clear();
    GetItemStatisticTable().Clear();
}

TEST(SampleDataTest, TheWorldHoldsFloorsAPlateauAndItsObjects)
{
    TempDir folder;
    ASSERT_TRUE(WriteSampleDataTree("."));
    // The objects lie in their tiles, 8 bytes each.
    EXPECT_EQ(int64_t(std::filesystem::file_size("dynamic/world.000")),
              kEmptyWorldSize + kTileEntrySize * kSampleWorldObjects);
    EXPECT_EQ(std::filesystem::file_size("dynamic/height.000"), size_t(kCellCount) * 3);
    EXPECT_EQ(std::filesystem::file_size("dynamic/objects.000"), size_t(kSampleWorldObjects) * 28);
    EXPECT_EQ(std::filesystem::file_size("dynamic/modify.000"), 4u) << "no object is left outside the file";

    std::unique_ptr<CImageManager> images(MakeGameImageManager(0));
    std::unique_ptr<CAnimationManager> animations(MakeGameAnimationManager(images.get()));
    std::unique_ptr<CCubeManager> cubes(MakeGameCubeManager(images.get()));
    auto objects = std::make_unique<CObjectManager>(kParentsFile, images.get(), cubes.get(), animations.get());
    auto cells = std::make_unique<CCellManager>(cubes.get(), objects.get());
    CQuickObjectGrid grid;
    grid.Init(64, 64);
    grid.SetSources(objects.get(), cells.get(), nullptr);
    TWorldManagers managers{cells.get(), objects.get(), images.get(), animations.get(), &grid};
    auto world = std::make_unique<CWorld>(kWorldFile, 64, 64, managers);
    grid.SetSources(objects.get(), cells.get(), world.get());

    TileRecord tile;
    // Paving, water with sand at its east and south sides, sand; grass
    // beyond the floor.
    world->ReadTile(kSampleFloorColumn, kSampleFloorRow, &tile);
    EXPECT_EQ(tile.floor, 1);
    world->ReadTile(kSampleFloorColumn + 1, kSampleFloorRow, &tile);
    EXPECT_EQ(tile.floor, kSampleShoreTileFirst + 3);
    EXPECT_EQ(SampleShoreSystem(tile.floor), 4);
    world->ReadTile(kSampleFloorColumn + 2, kSampleFloorRow, &tile);
    EXPECT_EQ(tile.floor, 3);
    world->ReadTile(kSampleFloorColumn + kSampleFloorSize, kSampleFloorRow, &tile);
    EXPECT_EQ(tile.floor, 0);
    // The plateau under the last two rows of floor tiles.
    const int32_t plateauY = (kSampleFloorRow + kSampleFloorSize - 1) * 64;
    const int32_t x = (kSampleFloorColumn + 1) * 64;
    EXPECT_EQ(cells->Cell(CellIndexAt(x, plateauY)).floorHeight, kSamplePlateauHeight / 4);
    EXPECT_EQ(cells->Cell(CellIndexAt(x, plateauY - 3 * 64)).floorHeight, 0);

    world->ReadModifyBlock(kModifyFile);
    EXPECT_EQ(world->GetOverflowCount(), 0);
    world->CenterOn(kSampleFloorColumn * 64, kSampleFloorRow * 64);
    ASSERT_EQ(objects->InstanceCount(), kSampleWorldObjects);
    int32_t lifted = 0;
    for (int32_t i = 0; i < objects->InstanceCount(); ++i) {
        const CObjectInstance* instance = objects->Instance(i);
        ExternalObjectInfo record;
        ASSERT_TRUE(objects->ReadExternalRecord(instance->externalIndex, &record));
        EXPECT_EQ(record.x, world->ViewOriginX() + instance->x);
        EXPECT_EQ(record.parent, instance->parent);
        EXPECT_NE(instance->imageBlock, -1);
        lifted += instance->height == kSamplePlateauHeight;
        // The chest holds the contents that the sample book speaks of.
        if (instance->parent == 2) {
            EXPECT_EQ(GetObjectSemantic(record.semantics, kSemInventory), kSampleChestContents);
        }
        // Each blocks the cell at the corner of its box; the closed door
        // marks it as a closed door instead.
        const TCubeRecord* box = cubes->ListCube(0, instance->parent);
        ASSERT_NE(box, nullptr);
        const uint16_t flags = cells->Cell(CellIndexAt(record.x + box->offsetX, record.y + box->offsetY)).flags;
        EXPECT_EQ(flags & (kCellBlocked | kCellClosedDoor),
                  instance->parent == kSampleDoorType ? kCellClosedDoor : kCellBlocked)
            << i;
    }
    EXPECT_EQ(lifted, 1) << "the chest stands on the plateau";
    // The house's walls are inside pieces, shown while its roof is faded;
    // the wall type itself is not, so that a wall built of it stands in the
    // open.
    int32_t houseWalls = 0;
    for (int32_t i = 0; i < objects->InstanceCount(); ++i)
        if (objects->Instance(i)->parent == kSampleWallPieceType) {
            ++houseWalls;
            EXPECT_TRUE(HasSemantic(objects->Instance(i)->semantics, kSemInside)) << i;
        }
    EXPECT_EQ(houseWalls, 4);
    EXPECT_FALSE(HasSemantic(objects->Parent(kSampleWallPieceType).defaults, kSemInside));
    EXPECT_GT(grid.ListLength(), 0);
    world.reset();
    cells.reset();
    objects.reset();
}

// The story's pan ends with the house in the middle of the sample's
// 800 x 600 view, where its caption names it.
TEST(SampleDataTest, TheHousePanEndsOverTheHouse)
{
    TempDir folder;
    ASSERT_TRUE(WriteSampleDataTree("sample"));
    CCameraList cameras("sample\\dat\\camera.dat");
    ASSERT_GE(cameras.Count(), 1);
    const TCameraMovement& pan = cameras.Movement(0);
    ASSERT_FALSE(pan.steps.empty());
    const TCameraStep& last = pan.steps.back();
    ASSERT_TRUE(last.text);
    EXPECT_EQ(*last.text, "The old house");
    const int32_t centreX = last.targetX + 400, centreY = last.targetY + 300;
    const int32_t left = kSampleHouseColumn * 64, top = kSampleHouseRow * 64;
    const int32_t size = kSampleHouseSize * 64;
    EXPECT_TRUE(centreX >= left && centreX < left + size && centreY >= top && centreY < top + size)
        << "the pan ends centred on " << centreX << "," << centreY;
}
