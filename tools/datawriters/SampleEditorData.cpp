#include "tools/datawriters/SampleEditorData.h"

#include "editor/CubeEditor.h"
#include "editor/EditorMapView.h"
#include "editor/TemplateStore.h"
#include "editor/TreasureInfo.h"
#include "editor/TerrainSketch.h"
#include "graphics/Targa.h"
#include "graphics/ImageListFormat.h"
#include "platform/win32/GamePath.h"
#include "tools/datawriters/ImageListWriter.h"
#include "tools/datawriters/FolderScope.h"
#include "tools/datawriters/SampleData.h"
#include "tools/datawriters/SampleCarriedItems.h"
#include "tools/datawriters/SampleInventories.h"
#include "tools/datawriters/SamplePictures.h"
#include "tools/datawriters/SampleWallPieces.h"
#include "graphics/Sprite.h"

#include <cstdio>

namespace {

// The rules below name the wall pieces' types by number.
static_assert(kSampleWindowType == 7 && kSampleShutterType == 8 && kSampleInnerWallType == 9 &&
              kSampleTorchType == 10 && kSampleKeyType == 15);

// Floor pictures 0 grass, 1 paving, 2 water, 3 sand, 4 to 17 the water
// tiles with sand at their sides or corners, 18 the error mark, 19 to 22 a
// pond in grass, 23 and 24 paving with a mosaic, 25 to 28 the floors of the
// dungeon that the terrain sketch paints; objects 0 tree, 1 barrel, 2 chest,
// 3 wall piece (SamplePictures.h), 4 the door (SampleDoor.h), 7 window, 8
// shuttered window, 9 inner wall, 10 torch (SampleWallPieces.h), 15 the key
// (SampleCarriedItems.h), the one key object the editor hands out.
// Terrain 0 is the terrain editor's "no terrain"; water shows sand at its
// shores. The stone walls are built of 64 and 128 long runs (a piece's cube
// is 63 long: each element is one longer) with a barrel as the post at each
// free end; a piece turns into a window (and its shuttered variation) or an
// inner wall, and carries a torch.
const char kSampleEditorRules[] = R"(// The world editor's rules of the sample tree.
startsection terrain
startdef terrain none
startdef terrain grass
system 0
tile base pind 0 cind -1 prob 1
startdef terrain paving
tile base pind 1 cind -1 prob 1
startdef terrain sand
system 0
tile base pind 3 cind -1 prob 1
startdef terrain water
system 0
transition sand
reflective
tile base pind 2 cind -1 prob 1
tile transition sys 1 pind 4 cind -1 prob 1
tile transition sys 2 pind 5 cind -1 prob 1
tile transition sys 3 pind 6 cind -1 prob 1
tile transition sys 4 pind 7 cind -1 prob 1
tile transition sys 5 pind 8 cind -1 prob 1
tile transition sys 6 pind 9 cind -1 prob 1
tile transition sys 7 pind 10 cind -1 prob 1
tile transition sys 8 pind 11 cind -1 prob 1
tile transition sys 9 pind 12 cind -1 prob 1
tile transition sys 10 pind 13 cind -1 prob 1
tile transition sys 11 pind 14 cind -1 prob 1
tile transition sys 12 pind 15 cind -1 prob 1
tile transition sys 14 pind 16 cind -1 prob 1
tile transition sys 15 pind 17 cind -1 prob 1
startdef terrain final_dungeon_a
system 0
tile base pind 25 cind -1 prob 1
startdef terrain final_dungeon_b
system 0
tile base pind 26 cind -1 prob 1
startdef terrain final_dungeon_outside
system 0
tile base pind 27 cind -1 prob 1
startdef terrain Final_dungeon_inside
system 0
tile base pind 28 cind -1 prob 1
set error cover 18
endsection terrain

startsection attachrules
// Read by nothing.
endsection attachrules

startsection metaobjects
location forest
group trees
startdef metaobject NATURE tree
object 0 0 0 0
enddef metaobject
group stores
startdef metaobject NATURE barrels
object 1 0 0 0
object 1 right X 0 0 on 1
enddef metaobject
startdef metaobject NATURE chest
object 2 0 0 0
enddef metaobject
group stone
startdef metaobject WALL stone_wall
walltype NORMAL outside
size 64 9
object 3 0 0 0
enddef metaobject
startdef metaobject WALL stone_wall_double
size 128 9
object 3 0 0 0
object 3 right X 0 0 on 1
enddef metaobject
startdef metaobject WALL stone_door
walltype DOOR outside
size 64 9
object 4 0 0 0
enddef metaobject
startdef metaobject WALL stone_post
walltype EDGE outside
size 24 16
object 1 0 0 0
enddef metaobject
startdef metaobject WALL stone_window
walltype WINDOW outside
size 64 9
object 7 0 0 0
enddef metaobject
startdef metaobject WALL stone_window_shutters
size 64 9
object 8 0 0 0
enddef metaobject
startdef metaobject WALL stone_wall_inner
walltype NORMAL inside
size 64 9
object 9 0 0 0
enddef metaobject
startdef metaobject ATTACH barrel_on_wall
placement on 3
object 1 front 0 Y 0 on 0
enddef metaobject
startdef metaobject ATTACH torch
placement on 3
object 10 0 0 0
enddef metaobject
group stores
startdef metaobject NATURE key
object 15 0 0 0
type key
enddef metaobject
endsection metaobjects

startsection accessories
startdef accessory pond
group water
tile 19 0 0 1
tile 20 1 0 1
tile 21 0 1 1
tile 22 1 1 1
object 64 64 1
enddef accessory
startdef accessory square
group paving
removeoffset
tile 23 2 1 2
tile 24 3 1 2
enddef accessory
endsection accessories

startsection edgerules
startdef edgerules stone
case 0a
edge left outside stone_wall
edge right outside stone_wall
case 05
edge up outside stone_wall
edge down outside stone_wall
case 02
edge left outside stone_post
case 08
edge right outside stone_post
endsection edgerules
)";

// Ctrl + key in the property dialog.
const char kSamplePropertyTemplates[] = R"(// Property templates: Ctrl + key in the property dialog.
set key L checkbox sb_light 1 value sb_light_value 200
set key D checkbox sb_light 0
set key W value Weight 50
set key C clear
set key H clear
set key H value Weight 5
)";

bool WriteSampleEditorText(const char* path, const std::string& text)
{
    FILE* file = GameFopen(path, "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && ok;
}

} // namespace

std::string SampleEditorDataText()
{
    return kSampleEditorRules;
}

std::string SamplePropertyTemplatesText()
{
    return kSamplePropertyTemplates;
}

std::vector<ViewPropertyEntry> SampleViewProperties()
{
    ViewPropertyEntry tiles;
    tiles.key = "TILE_BRUSH";
    tiles.show_tile_grid = true;
    tiles.show_tile_scheme = true;
    ViewPropertyEntry objects;
    objects.key = "OBJECT_EDIT";
    objects.show_object_cubes = true;
    objects.show_roofs = true;
    ViewPropertyEntry heights;
    heights.key = "HEIGHT_EDIT";
    heights.show_cell_height = true;
    return {tiles, objects, heights};
}

namespace {

// The scaled image lists, empty but for the object pictures of list 0 at
// half their size (the property dialog's picture of a type) and the floor
// tiles of list 2 (the terrain editor's pictures): the editor opens lists 0
// to 12 (13 lives in its memory), the image browser all 14.
constexpr int32_t kSampleScaledImageLists = 14;
constexpr int32_t kSampleScaledObjectList = 0;
constexpr int32_t kSampleScaledTileList = 2;

bool AddScaledSprite(CImageListWriter& writer, const CPicture& picture)
{
    TSprite* sprite = picture.ToSprite();
    const bool ok = writer.AddSprite(sprite) >= 0;
    FreeSprite(&sprite);
    return ok;
}

bool WriteSampleTemplates()
{
    CTemplateStore store;
    FillSampleTemplates(store);
    return store.Save(kTemplateStoreFile) && store.ExportText(kTemplateTextFile);
}

bool WriteSampleScaledImageLists()
{
    if (!GameMakeFolder("static") || !GameMakeFolder("static\\imagelists"))
        return false;
    bool ok = true;
    for (int32_t list = 0; list < kSampleScaledImageLists && ok; ++list) {
        CImageListWriter writer(kScaledImageListDataBase, kScaledImageListIndexBase, list, false);
        ok = writer.IsOpen();
        if (ok && list == kSampleScaledObjectList)
            for (const CPicture& picture : SampleObjectPictures())
                ok = ok && AddScaledSprite(writer, picture.HalfSize());
        for (int kind = 0; ok && list == kSampleScaledTileList && kind < kSampleTileCount; ++kind)
            ok = AddScaledSprite(writer, DrawSampleTile(kind));
        writer.Close();
    }
    return ok;
}

} // namespace

namespace {

// The cube editor's table: a few boxes of the sample's object sizes.
bool WriteSampleCubeList()
{
    return GameMakeFolder("static") && GameMakeFolder("static\\imagelists") &&
           WriteCubeList(CubeListPath(), {{32, 48, 0, 0, 32}, {64, 20, -8, 4, 16}, {16, 90, 2, 2, 16}});
}

} // namespace

void FillSampleTemplates(CTemplateStore& store)
{
    // Trees (type 0) and a barrel (type 1) on grass (terrain 1) and sand
    // (terrain 3); no base terrain, as the terrain names need the editor's
    // terrain table.
    store.AddType("oak copse");
    store.AddTemplate(CEditorPolygon({{0, 0}, {128, 0}, {128, 128}, {0, 128}}), -1);
    store.AddObject(24, 40, 0, 0, -1);
    store.AddObject(84, 60, 0, 0, -1);
    store.AddObject(48, 112, 0, 0, -1);
    store.AddTerrainCell(0, 0, 1, -1);
    store.AddTerrainCell(1, 1, 1, -1);
    store.AddTemplate(CEditorPolygon({{0, 0}, {96, 0}, {96, 96}}), -1);
    store.AddObject(60, 30, 0, 0, -1);
    store.AddObject(80, 80, 0, 1, -1);
    store.AddTerrainCell(1, 0, 3, -1);
    store.AddType("stores");
    store.AddTemplate(CEditorPolygon({{0, 0}, {64, 0}, {64, 64}, {0, 64}}), -1);
    store.AddObject(16, 40, 0, 1, -1);
    store.AddObject(40, 40, 0, 1, -1);
}

// One treasure region with its frequency and table, and the barrels as
// candidates.
bool WriteSampleTreasureInfo()
{
    CTreasureInfo info;
    info.Regions().push_back({kSampleTreasureRegion, kSampleTreasureFrequency, kSampleTreasureTable});
    info.ToggleCandidate(kSampleTreasureCandidate);
    return info.Save(kTreasureInfoFile);
}

std::vector<TSampleSketchRect> SampleSketchRects()
{
    // The rock around the dungeon, its hall, a flagstone corridor leading
    // east from the hall and a slate room at its end.
    return {{2, 1, 1, 9, 6}, {3, 2, 2, 3, 3}, {0, 5, 3, 2, 1}, {1, 7, 2, 2, 3}};
}

std::vector<uint8_t> SampleSketchPixels()
{
    std::vector<uint8_t> pixels(size_t(kSketchWidth) * kSampleSketchRows * 3, 0);
    for (const TSampleSketchRect& rect : SampleSketchRects()) {
        const TSketchColour& colour = kSketchColourTable[rect.colour];
        for (int row = rect.row; row < rect.row + rect.height; ++row)
            for (int column = rect.column; column < rect.column + rect.width; ++column) {
                uint8_t* pixel = &pixels[(size_t(row) * kSketchWidth + size_t(column)) * 3];
                pixel[0] = colour.blue;
                pixel[1] = colour.green;
                pixel[2] = colour.red;
            }
    }
    return pixels;
}

bool WriteSampleEditorData(const char* folder)
{
    CFolderScope scope(folder);
    if (!scope.Entered() || !GameMakeFolder("editor"))
        return false;
    const std::vector<ViewPropertyEntry> view = SampleViewProperties();
    std::vector<const ViewPropertyEntry*> entries;
    for (const ViewPropertyEntry& entry : view)
        entries.push_back(&entry);
    return WriteSampleEditorText("editor\\editor.dat", SampleEditorDataText()) &&
           WriteSampleEditorText("editor\\prop_tmpl.dat", SamplePropertyTemplatesText()) &&
           WriteViewProperties(kViewPropertyFile, entries) && WriteSampleScaledImageLists() &&
           WriteSampleCubeList() &&
           WriteSampleTemplates() &&
           WriteSampleTreasureInfo() &&
           WriteTarga(SampleSketchPixels().data(), kSketchWidth, kSampleSketchRows, kSketchFile) == 1;
}
