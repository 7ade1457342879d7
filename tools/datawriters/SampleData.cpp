#include "tools/datawriters/SampleData.h"

#include "core/Config.h"
#include "core/Translator.h"
#include "effects/Weather.h"
#include "graphics/ImageListFormat.h"
#include "graphics/Sprite.h"
#include "objects/ObjectManager.h"
#include "platform/win32/GamePath.h"
#include "tools/datawriters/AnimationListWriter.h"
#include "tools/datawriters/SampleImpacts.h"
#include "tools/datawriters/SampleAutomap.h"
#include "tools/datawriters/SampleBed.h"
#include "tools/datawriters/SampleCarriedItems.h"
#include "tools/datawriters/SampleExplosions.h"
#include "tools/datawriters/SampleGameTexts.h"
#include "tools/datawriters/SampleInfoTexts.h"
#include "tools/datawriters/SampleTooltips.h"
#include "tools/datawriters/SampleMenuScreens.h"
#include "tools/datawriters/SampleTeleporters.h"
#include "tools/datawriters/ImageListWriter.h"
#include "tools/datawriters/SampleClueBook.h"
#include "tools/datawriters/SampleSaveSlots.h"
#include "tools/datawriters/SampleDiary.h"
#include "tools/datawriters/PropertyListWriter.h"
#include "tools/datawriters/SampleAgents.h"
#include "tools/datawriters/SampleBirds.h"
#include "tools/datawriters/SampleCredits.h"
#include "tools/datawriters/SampleDoor.h"
#include "tools/datawriters/SampleEditorBars.h"
#include "tools/datawriters/SampleEditorData.h"
#include "tools/datawriters/SampleEggs.h"
#include "tools/datawriters/SampleHeroes.h"
#include "tools/datawriters/SampleInventories.h"
#include "tools/datawriters/SampleItems.h"
#include "tools/datawriters/SampleLayouts.h"
#include "tools/datawriters/SamplePlateLayouts.h"
#include "tools/datawriters/SamplePanels.h"
#include "tools/datawriters/SampleMap.h"
#include "tools/datawriters/SampleMapSwitch.h"
#include "tools/datawriters/SampleMergeFolder.h"
#include "tools/datawriters/SampleMonster.h"
#include "tools/datawriters/SamplePictures.h"
#include "tools/datawriters/SampleScreens.h"
#include "tools/datawriters/SampleSounds.h"
#include "tools/datawriters/SampleSkills.h"
#include "tools/datawriters/SampleSpells.h"
#include "tools/datawriters/SampleStory.h"
#include "tools/datawriters/SampleDialogs.h"
#include "tools/datawriters/SampleTraps.h"
#include "tools/datawriters/SampleUseRules.h"
#include "tools/datawriters/SampleWorld.h"
#include "tools/datawriters/SampleWallPieces.h"
#include "tools/datawriters/SampleWorldEffects.h"
#include "tools/datawriters/SampleWorldView.h"
#include "world/CubeList.h"
#include "world/ParentObject.h"
#include "world/PropertyLists.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string Join(const char* folder, const char* gamePath)
{
    return std::string(folder) + "\\" + gamePath;
}

// The sprite of the picture, written and freed.
bool AddPicture(CImageListWriter& writer, const CPicture& picture, const int16_t* points = nullptr)
{
    TSprite* sprite = picture.ToSprite();
    const bool ok = writer.AddSprite(sprite, points) >= 0;
    FreeSprite(&sprite);
    return ok;
}

// The mouse cursor: an arrow, its tip at the top left; later frames are
// darker.
CPicture DrawSampleCursor(int frame)
{
    CPicture picture(kSampleCursorWidth, kSampleCursorHeight);
    const uint16_t edge = Rgb565(20, 20, 20);
    const uint16_t fill = Rgb565(250, 240 - 30 * frame, 200 - 80 * frame);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x <= y * 10 / 16; ++x)
            picture.Set(x, y, x == 0 || x == y * 10 / 16 || y == 15 ? edge : fill);
    }
    picture.FillRect(4, 14, 4, 9, edge);
    picture.FillRect(5, 14, 2, 8, fill);
    return picture;
}

// The new-hero screen's buttons (image list 8): start and cancel 64 × 24,
// the difficulty and portrait arrows 16 × 16, the name field's ground; each
// in four looks, lighter when lit and grey when disabled. The numbers
// between stand as single pixels.
static_assert(kSamplePlateList == 8 && kSampleDiaryList == 8 && kSamplePanelList == 8,
              "the windows, the new-hero screen, the diary and the panels share list 8");
constexpr int kSampleHeroScreenImages = 501;

CPicture DrawSampleHeroScreenPicture(int image)
{
    // The two bottom buttons name what they do; the close button's pictures
    // are also the monologue's next-line button.
    struct Button {
        int first;
        int width;
        int height;
        uint16_t colour;
        const char* caption;
    };
    static const Button kButtons[] = {
        {472, 64, 24, Rgb565(40, 150, 60), "Start"},  {241, 64, 24, Rgb565(150, 50, 40), "Close"},
        {201, 16, 16, Rgb565(60, 90, 160), nullptr},  {205, 16, 16, Rgb565(60, 90, 160), nullptr},
        {492, 16, 16, Rgb565(150, 130, 40), nullptr}, {496, 16, 16, Rgb565(150, 130, 40), nullptr},
        {500, 105, 20, Rgb565(30, 30, 40), nullptr},
    };
    for (const Button& button : kButtons) {
        if (image < button.first || image >= button.first + 4 || (button.first == 500 && image != 500))
            continue;
        const int look = image - button.first;
        CPicture picture(button.width, button.height);
        const uint16_t fill = look == 3 ? Rgb565(90, 90, 90) : look == 1 ? Rgb565(220, 220, 120) : button.colour;
        picture.FillRect(0, 0, button.width, button.height, Rgb565(10, 10, 10));
        picture.FillRect(1, 1, button.width - 2, button.height - 2, fill);
        if (button.caption)
            DrawSampleCaption(picture, button.caption, look == 1 ? Rgb565(20, 20, 20) : kSampleCaptionColour);
        return picture;
    }
    CPicture dot(1, 1);
    dot.Set(0, 0, Rgb565(0, 0, 0));
    return dot;
}

} // namespace

std::vector<CPicture> SampleObjectPictures()
{
    std::vector<CPicture> pictures;
    for (int kind = 0; kind < kSampleObjectCount; ++kind)
        pictures.push_back(DrawSampleObject(kind));
    for (int frame = 0; frame < kSampleDoorFrames; ++frame)
        pictures.push_back(DrawSampleDoor(frame));
    for (int piece = 0; piece < kSampleWallPieceCount; ++piece)
        pictures.push_back(DrawSampleWallPiece(piece));
    pictures.push_back(DrawSampleBed());
    for (int type = kSampleBookType; type < kSampleTypedPictures; ++type)
        pictures.push_back(DrawSampleCarriedItem(type));
    for (CPicture& picture : DrawSampleHiddenScreenPictures(kSampleTypedPictures))
        pictures.push_back(std::move(picture));
    return pictures;
}

namespace {

bool WriteImageList(const char* folder, int list, bool compressed)
{
    const std::string dataBase =
        Join(folder, compressed ? kCompressedImageListDataBase : kImageListDataBase);
    const std::string indexBase =
        Join(folder, compressed ? kCompressedImageListIndexBase : kImageListIndexBase);
    CImageListWriter writer(dataBase.c_str(), indexBase.c_str(), list, compressed);
    bool ok = writer.IsOpen();
    switch (list) {
    case 0:
        for (const CPicture& picture : SampleObjectPictures())
            ok = ok && AddPicture(writer, picture);
        break;
    case 1:
        for (int frame = 0; frame < kSampleFigureFrames && ok; ++frame) {
            // Point 0: where the feet stand.
            int16_t points[2 * kImagePointCount];
            std::fill(std::begin(points), std::end(points), int16_t(-1));
            points[0] = 16;
            points[1] = 62;
            ok = AddPicture(writer, DrawSampleFigure(frame), points);
        }
        for (int32_t image = 0; image < kSampleBirdImages && ok; ++image)
            ok = AddPicture(writer, DrawSampleBird(image / kSampleBirdFrames, image % kSampleBirdFrames));
        for (int32_t frame = 0; frame < kSampleWolfFrames && ok; ++frame) {
            int16_t points[2 * kImagePointCount];
            std::fill(std::begin(points), std::end(points), int16_t(-1));
            points[0] = kSampleWolfFootX;
            points[1] = kSampleWolfFootY;
            ok = AddPicture(writer, DrawSampleWolf(frame), points);
        }
        break;
    case 2:
        for (int kind = 0; kind < kSampleTileCount && ok; ++kind)
            ok = writer.AddTile(DrawSampleTile(kind).Pixels()) >= 0;
        break;
    case 3: {
        ok = ok && AddPicture(writer, DrawSamplePortrait()) && AddPicture(writer, DrawSampleRoof());
        // The panels' icons follow from index 2.
        const std::vector<CPicture> icons = DrawSampleIconPictures();
        // The heroes' portraits stand among them at their numbers.
        for (size_t i = 2; i < icons.size() && ok; ++i)
            ok = AddPicture(writer, IsSampleHeroPortrait(int(i)) ? DrawSampleHeroPortrait(int(i)) : icons[i]);
        break;
    }
    case kSampleCursorList:
        for (int frame = 0; frame < kSampleCursorFrames && ok; ++frame)
            ok = AddPicture(writer, DrawSampleCursor(frame));
        // Blank pictures up to the rain drop's number.
        for (int image = kSampleCursorFrames; image < kRainImage && ok; ++image)
            ok = AddPicture(writer, CPicture(1, 1));
        ok = ok && AddPicture(writer, DrawSampleRainDrop());
        {
            const std::vector<CPicture> blasts = DrawSampleExplosionPictures();
            for (size_t i = 0; i < blasts.size() && ok; ++i) {
                int16_t points[2 * kImagePointCount];
                std::fill(std::begin(points), std::end(points), int16_t(-1));
                points[0] = 32;
                points[1] = 40;
                ok = AddPicture(writer, blasts[i], SampleExplosionBlastPicture(int(i)) ? points : nullptr);
            }
        }
        // Blood and hit flashes after them.
        {
            const std::vector<CPicture> impacts = DrawSampleImpactPictures();
            ok = ok && !impacts.empty();
            for (size_t i = 0; i < impacts.size() && ok; ++i)
                ok = AddPicture(writer, impacts[i]);
        }
        break;
    // The monster log's thumbnails.
    case kSampleThumbnailList:
        ok = ok && AddPicture(writer, DrawSampleThumbnail());
        break;
    // The editor's state bar.
    case kSampleEditorImageList:
        for (const CPicture& picture : DrawSampleEditorPictures())
            ok = ok && AddPicture(writer, picture);
        break;
    // The pictures of the layouts' buttons.
    case kSampleGuiList: {
        // Then the main menu's backgrounds and the new-hero screen's figures.
        std::vector<CPicture> pictures = DrawSampleGuiPictures();
        ok = ok && AppendSampleMenuPictures(pictures) && AppendSampleTeleporterPictures(pictures);
        for (const CPicture& picture : pictures)
            ok = ok && AddPicture(writer, picture);
        break;
    }
    // One list for the windows: the inventory, trade and equipment windows'
    // pictures first, the new-hero screen's buttons and the diary's looks at
    // their numbers, the panels' pictures in between.
    case kSamplePlateList: {
        const std::vector<CPicture> plates = DrawSamplePlateListPictures();
        const std::vector<CPicture> panels = DrawSamplePanelPictures();
        const int count = std::max(int(panels.size()), int(kDiaryPictureCount));
        for (int image = 0; image < count && ok; ++image) {
            if (image < int(plates.size())) {
                ok = AddPicture(writer, plates[size_t(image)]);
                continue;
            }
            const CPicture hero = DrawSampleHeroScreenPicture(image);
            const CPicture diary = DrawSampleDiaryPicture(image);
            if (hero.Width() > 1)
                ok = AddPicture(writer, hero);
            else if (image >= kDiaryFilterFirst && image < kDiaryPictureCount)
                ok = AddPicture(writer, diary);
            else if (image < int(panels.size()))
                ok = AddPicture(writer, panels[size_t(image)]);
            else
                ok = AddPicture(writer, diary);
        }
        break;
    }
    default:
        break;
    }
    writer.Close();
    return ok;
}

bool WriteAnimationList(const char* folder, int list)
{
    const std::string dataBase = Join(folder, kAnimationListDataBase);
    const std::string indexBase = Join(folder, kAnimationListIndexBase);
    CAnimationListWriter writer(dataBase.c_str(), indexBase.c_str(), list);
    bool ok = writer.IsOpen();
    if (list == 0 && ok) {
        // The figure's feet (16, 62) stand on the agent's position; drawn
        // mirrored the picture keeps them there.
        ok = writer.AddAnimation(1, {MakeAnimationFrame(0, 32, 64, -16, -62, -16)}) == kSampleStandAnimation;
        std::vector<TAnimationFrame> walk;
        for (int frame = 1; frame < kSampleFigureFrames; ++frame)
            walk.push_back(MakeAnimationFrame(frame, 32, 64, -16, -62, -16));
        ok = ok && writer.AddAnimation(1, walk) == kSampleWalkAnimation;
        ok = ok && AddSampleBirdAnimations(writer);
        ok = ok && AddSampleWolfAnimations(writer);
    } else if (list == 1 && ok) {
        ok = AddSampleDoorAnimation(writer);
        ok = ok && AddSampleBloodAnimations(writer);
    } else if (list == 2 && ok) {
        ok = AddSampleImpactAnimations(writer);
    } else if (list == kSampleExplosionAnimationList && ok) {
        ok = AddSampleExplosionAnimations(writer);
    } else if (list == kSampleHeroAnimationList && ok) {
        ok = AddSampleHeroAnimations(writer) && AddSampleTeleporterAnimation(writer);
    } else if (list == kSampleCursorList && ok) {
        // The mouse's animations 0 to 4 of the list: every state the same arrow.
        std::vector<TAnimationFrame> arrow;
        for (int frame = 0; frame < kSampleCursorFrames; ++frame)
            arrow.push_back(MakeAnimationFrame(frame, kSampleCursorWidth, kSampleCursorHeight));
        for (int animation = 0; animation < kSampleCursorAnimations && ok; ++animation)
            ok = writer.AddAnimation(kSampleCursorList, arrow) == animation;
    }
    writer.Close();
    return ok;
}

// The boxes of the objects' feet and of the figure; the image lists without
// pictures get empty cube lists. Lists 2, 3, 11 and 13 to 15 have none on disk.
bool WriteCubeLists(const char* folder)
{
    bool ok = true;
    for (int list = 0; list < kSampleImageLists && ok; ++list) {
        if (list == 2 || list == 3 || list == 11)
            continue;
        std::vector<TCubeRecord> cubes;
        if (list == 0) {
            cubes = {MakeCubeRecord(20, 95, 24, 24, 90), MakeCubeRecord(4, 38, 24, 16, 36),
                     MakeCubeRecord(2, 27, 36, 16, 24), SampleWallCube()};
            cubes.insert(cubes.end(), kSampleDoorFrames, SampleDoorCube());
            const std::vector<TCubeRecord> pieces = SampleWallPieceCubes();
            cubes.insert(cubes.end(), pieces.begin(), pieces.end());
            cubes.push_back(SampleBedCube());
            for (int type = kSampleBookType; type < kSampleTypedPictures; ++type)
                cubes.push_back(SampleCarriedItemCube(type));
        } else if (list == 1) {
            cubes.assign(kSampleFigureFrames, MakeCubeRecord(8, 62, 16, 16, 60));
            const std::vector<TCubeRecord> birds = SampleBirdCubes();
            cubes.insert(cubes.end(), birds.begin(), birds.end());
            cubes.insert(cubes.end(), size_t(kSampleWolfFrames), SampleWolfCube());
        }
        const std::string name = Join(folder, "static\\imagelists\\collide.") + std::to_string(list);
        ok = WriteCubeListFile(name.c_str(), cubes);
    }
    return ok;
}

// One type per object picture: a tree, a barrel that can be moved, a closed
// chest that a click opens, a wall; then the door, the wall pieces, the bed
// and the carried items.
bool WriteObjectTypes(const char* folder)
{
    std::vector<CParentObject> types;
    for (int kind = 0; kind < kSampleObjectCount; ++kind)
        types.push_back(NewParentRecord(kind));
    std::snprintf(types[0].name, sizeof types[0].name, "Tree");
    std::snprintf(types[1].name, sizeof types[1].name, "Barrel");
    types[1].weight = 30;
    SetObjectSemantic(types[1].defaults, kSemMove, 0);
    std::snprintf(types[2].name, sizeof types[2].name, "Chest");
    types[2].weight = 50;
    SetObjectSemantic(types[2].defaults, kSemChest, 0);
    SetObjectSemantic(types[2].defaults, kSemClosed, 0);
    SetObjectSemantic(types[2].defaults, kSemWithUse, 0);
    // The house's walls carry the inside mark of their own (they show while
    // the roof is faded out); a wall built of the type stands in the open.
    std::snprintf(types[kSampleWallPieceType].name, sizeof types[kSampleWallPieceType].name, "Wall");
    for (const CParentObject& type : SampleDoorTypes())
        types.push_back(type);
    for (const CParentObject& type : SampleWallPieceTypes())
        types.push_back(type);
    types.push_back(SampleBedType());
    for (int type = kSampleBookType; type < kSampleTypedPictures; ++type)
        types.push_back(SampleCarriedItemType(type));
    const std::string name = Join(folder, kParentsFile);
    FILE* file = GameFopen(name.c_str(), "wb");
    bool ok = file && WriteParentRecords(file, types.data(), types.size());
    if (file)
        ok = std::fclose(file) == 0 && ok;
    return ok;
}

// Tuning values of the potions, and those of the spells in a file of their
// own.
bool WritePropertyLists(const char* folder)
{
    const bool ok = WriteSampleSpellTables(folder);

    const std::string props = Join(folder, kPropertyListsFile);
    CPropertyListWriter lists(props.c_str());
    lists.Comment("Potions, by level / 20");
    lists.SkillList("HealthPotion", {20, 40, 60, 80, 100});
    lists.SkillList("MagicPotion", {10, 20, 30, 40, 50});
    lists.SkillList("StrengthPotion", {2, 3, 4, 5, 6});
    lists.SkillList("StrengthBoostDuration", {600, 900, 1200, 1500, 1800});
    lists.SkillList("RestorationPotion", {20, 30, 40, 50, 60});
    lists.SkillList("StaminaPotion", {25, 40, 55, 70, 85});
    lists.List("InvisibilityPotion", {1});
    lists.Comment("Skills, by level / 20");
    lists.SkillList("MonsterIdentificationLevel", {3, 6, 9, 12, 15});
    lists.SkillList("RangersightBoost", {2, 1, 1, 1, 1});
    AddSampleExplosionLists(lists);
    lists.Include("dat\\spellprops.dat");
    return lists.Close() && ok;
}

// The configuration files as the options screen writes them: the screen size
// and the further lines given.
bool WriteConfiguration(const std::filesystem::path& path, std::initializer_list<const char*> lines = {})
{
    CConfig config;
    config.ParseLine("width 800");
    config.ParseLine("height 600");
    // A click on an item lying on the ground takes it.
    config.ParseLine("direct move 1");
    for (const char* line : lines)
        config.ParseLine(line);
    // The program starts at the main menu.
    return config.Write(path.c_str()) == 1;
}

// The light library: one light of each kind, and the editor's name list.
bool WriteLightFiles(const std::filesystem::path& root)
{
    const std::string lights =
        "{ Sample lights, one of each kind. }\n"
        "begin normal name \"Torch\" color ( 1.0 , 0.7 , 0.3 ) radius ( 20 , 160 ) end normal\n"
        "begin shockwave name \"Blast\" color ( 1 , 1 , 1 ) width 16 radius 200 fadestart 100 fadelength 100 "
        "end shockwave\n"
        "begin noise name \"Flicker\" color ( 0.8 , 0.4 , 0.1 ) radius 120 scale ( 16 , 16 , 16 ) "
        "shift ( 1 , 0 , 0 ) end noise\n"
        "begin periodic shockwave name \"Pulse\" color ( 0.2 , 0.4 , 1 ) width 32 amplitude 0.5 phase 0 "
        "radius 150 end periodic shockwave\n"
        "begin polar name \"Star\" color ( 1 , 1 , 0.5 ) arms 5 armwidth 8 twist 1.5 offset 0 amplitude 0.8 "
        "radius 140 end polar\n"
        "begin cylinder name \"Beam\" color ( 0.5 , 1 , 0.5 ) position2 ( 200 , 0 , 0 ) radius ( 8 , 40 ) "
        "end cylinder\n";
    const std::string names = "\"Torch\"\n\"Blast\"\n\"Flicker\"\n\"Pulse\"\n\"Star\"\n\"Beam\"\n";
    bool ok = true;
    for (const auto& [name, text] : {std::pair{"light.lib", &lights}, std::pair{"light.str", &names}}) {
        FILE* file = GameFopen((root / "static" / name).c_str(), "wb");
        ok = ok && file && std::fwrite(text->data(), 1, text->size(), file) == text->size();
        if (file)
            ok = std::fclose(file) == 0 && ok;
    }
    return ok;
}

// The text table of the default language, with the pause caption.
bool WriteTextTable(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    TTranslator table;
    auto group = std::make_unique<TTextGroup>();
    group->id = 10000;
    group->AddEntry(483, "Pause", nullptr);
    // The names of the key-bound events, written into "keylist.txt", and
    // the refusal of a fixed event's key.
    const char* const eventNames[20] = {"Chat line", "Key bindings", "Reserved (does nothing)",
                                        "Reserved (does nothing)", "Event 4",
                                        "Event 5", "Event 6", "Event 7", "Event 8", "Character status",
                                        "Inventory", "Event 11", "Event 12", "Pause", "Event 14",
                                        "Minimap", "Event 16", "Event 17", "Event 18", "Fight mode"};
    for (int event = 0; event < 20; ++event)
        group->AddEntry(700 + event, eventNames[event], nullptr);
    group->AddEntry(650, "This key cannot be changed", nullptr);
    // The main menu, its option pages and the new-hero screen.
    static const std::pair<int32_t, const char*> kMenuTexts[] = {
        {312, "Resume"}, {313, "New game"}, {314, "Load game"}, {315, "Save game"}, {316, "Options"},
        {317, "View intro"}, {318, "Credits"}, {319, "Quit"}, {320, "Video"}, {321, "Sound"}, {322, "Game"},
        {323, "Back"}, {324, "Visual"}, {325, "Performance"}, {326, "Low level"}, {327, "Gamma"},
        {328, "Contrast"}, {329, "Darkness"}, {330, "Cancel"}, {331, "Apply"}, {333, "Texture upload"},
        {334, "Mask"}, {336, "Effects"}, {337, "Music"}, {338, "Explanations"}, {339, "Difficulty"},
        {340, "Leave this game for a new one?"}, {341, "Quit the game?"}, {374, "Ambience"}, {375, "Quality"},
        {376, "Z tunnel"}, {377, "3D shadows"}, {378, "Fog"}, {685, "Easy"}, {686, "Normal"}, {687, "Hard"},
        {688, "Best"}, {689, "Good"}, {690, "Medium"}, {691, "Fast"}, {692, "Fastest"}, {693, "On"}, {694, "Off"},
        {720, "Keys"}, {752, "Voices"}, {753, "Comments"}, {198, "Warrior"}, {199, "Wizard"}, {200, "Survivor"},
        {201, "Warrior"}, {202, "Wizard"}, {203, "Survivor"}, {210, "Strong in arms."}, {211, "Learned in spells."},
        {212, "Quick and cunning."}, {213, "Strong in arms."}, {214, "Learned in spells."},
        {215, "Quick and cunning."}, {216, "Hit points"}, {217, "Mana"}, {218, "Strength"}, {219, "Dexterity"},
        {220, "Intelligence"}, {221, "Stamina"}, {304, "Easy"}, {305, "Normal"}, {306, "Hard"},
        // The load/save window's titles and questions.
        {648, "Load game"}, {649, "Save game"}, {168, "Delete the savegame %s?"},
        {342, "Load this game? The running game is lost."}, {343, "Overwrite this savegame?"},
    };
    for (const auto& [id, text] : kMenuTexts)
        group->AddEntry(id, text, nullptr);
    AddSampleDiaryTexts(*group);
    AddSamplePanelTexts(*group);
    AddSampleInfoTexts(*group);
    AddSampleGameTexts(*group);
    AddSampleTooltipTexts(*group);
    table.groups.push_back(std::move(group));
    return !error && table.WriteCompiled((folder / "text.cmp").c_str()) == 1;
}

} // namespace

bool WriteSampleDataTree(const char* folder)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(folder) / "static" / "imagelists", error);
    std::filesystem::create_directories(std::filesystem::path(folder) / "dat", error);
    std::filesystem::create_directories(std::filesystem::path(folder) / "itemstat", error);
    // Where the object types are written as a table at every start.
    std::filesystem::create_directories(std::filesystem::path(folder) / "export", error);
    if (error)
        return false;
    bool ok = true;
    for (int list = 0; list < kSampleImageLists && ok; ++list)
        ok = WriteImageList(folder, list, false) && WriteImageList(folder, list, true);
    for (int list = 0; list < kSampleAnimationLists && ok; ++list)
        ok = WriteAnimationList(folder, list);
    ok = ok && WriteCubeLists(folder) && WriteObjectTypes(folder) && WritePropertyLists(folder) &&
         WriteSampleItems(folder);
    ok = ok && WriteSampleWorld(folder) && WriteSampleAgents(folder) && WriteSampleMonster(folder) &&
         WriteSampleInventories(folder) &&
         WriteSampleMap(folder);
    ok = ok && WriteSampleUseRules(folder);
    // The merge folder of the map merger's tool modes.
    ok = ok && WriteSampleMergeFolder(folder);
    ok = ok && WriteSampleTraps(folder);
    // The hero types' key images.
    ok = ok && WriteSampleHeroes(folder);
    ok = ok && WriteSampleMonsterGeneration(folder);
    // The eggs of the sample patrol.
    ok = ok && WriteSampleEggs(folder);
    // The spell timing table the program compiles at start.
    ok = ok && WriteSampleSpells(folder);
    // The blessing's effect scripts.
    ok = ok && WriteSampleEffectScripts(folder);
    ok = ok && WriteSampleSkills(folder);
    ok = ok && WriteSampleStory(folder);
    ok = ok && WriteSampleDialogs(folder);
    // Footsteps, ambience, music and the hero's voice lines.
    ok = ok && WriteSampleSounds(folder);
    // The diary's layout and quests.
    ok = ok && WriteSampleDiary(folder);
    ok = ok && WriteSampleAutomap(folder);
    // The clue book's layout, quests, spells and text page.
    ok = ok && WriteSampleClueBook(folder);
    // The save-slot screen's layout.
    ok = ok && WriteSampleSaveSlots(folder);
    // The day and night gradient and the cameras.
    ok = ok && WriteSampleWorldEffects(folder);
    // The animals of the day.
    ok = ok && WriteSampleBirds(folder);
    // The credits script and its background.
    ok = ok && WriteSampleCredits(folder);
    // The world editor's rule file and property templates.
    ok = ok && WriteSampleEditorData(folder);

    const std::filesystem::path root(folder);
    ok = ok && WriteConfiguration(root / "config.lcl") && WriteConfiguration(root / "config.kel");
    ok = ok && WriteLightFiles(root);
    // The render configuration: implementation 0, the window library.
    const unsigned char implementation[4] = {0, 0, 0, 0};
    FILE* file = ok ? GameFopen((root / "vorsked.cfg").c_str(), "wb") : nullptr;
    ok = file && std::fwrite(implementation, 1, sizeof implementation, file) == sizeof implementation;
    if (file)
        ok = std::fclose(file) == 0 && ok;
    ok = ok && WriteLoadingScreenPictures((root / "static").string()) &&
         WriteFarewellPictures((root / "static").string()) && WriteTextTable(root / "localizations");
    // The layout files of the GUI.
    ok = ok && WriteSampleLayouts(folder);
    ok = ok && WriteSamplePanels(folder);
    // The second game, two maps, and the configuration that picks it with
    // egg editing on, for the editor's egg, roof and bird modules.
    ok = ok && WriteSampleMapSwitch(folder);
    ok = ok && WriteConfiguration(root / kSampleMapSwitchConfiguration,
                                  {(std::string("game ") + kSampleMapSwitchGame).c_str(), "egg editing"});
    // Without ffmpeg the tree has no videos, and start-up skips them.
    if (ok && !WriteStartupVideos((root / "static").string()))
        std::fprintf(stderr, "ffmpeg not found: the sample data has no start-up videos\n");
    return ok;
}
