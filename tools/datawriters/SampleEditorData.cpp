#include "tools/datawriters/SampleEditorData.h"

#include "editor/EditorMapView.h"
#include "graphics/ImageListFormat.h"
#include "platform/win32/GamePath.h"
#include "tools/datawriters/ImageListWriter.h"
#include "tools/datawriters/FolderScope.h"

#include <cstdio>

namespace {

// Floor pictures 0 grass, 1 paving, 2 water, 3 sand; objects 0 tree,
// 1 barrel, 2 chest, 3 wall piece (SamplePictures.h). Terrain 0 is the
// terrain editor's "no terrain".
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
transition sand
reflective
tile base pind 2 cind -1 prob 1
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
type key
enddef metaobject
group stone
startdef metaobject WALL stone_wall
walltype NORMAL outside
size 64 8
object 3 0 0 0
enddef metaobject
startdef metaobject ATTACH barrel_on_wall
placement on 3
object 1 front 0 Y 0 on 0
enddef metaobject
endsection metaobjects

startsection accessories
startdef accessory pond
group water
tile 2 0 0 4
tile 2 1 0 4
tile 2 0 1 4
tile 2 1 1 4
object 64 64 1
enddef accessory
startdef accessory square
group paving
removeoffset
tile 1 2 1 2
tile 1 3 1 2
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

// The scaled image lists, empty: the editor opens lists 0 to 12 (13 lives in
// its memory), the image browser all 14.
constexpr int32_t kSampleScaledImageLists = 14;

bool WriteSampleScaledImageLists()
{
    if (!GameMakeFolder("static") || !GameMakeFolder("static\\imagelists"))
        return false;
    bool ok = true;
    for (int32_t list = 0; list < kSampleScaledImageLists && ok; ++list) {
        CImageListWriter writer(kScaledImageListDataBase, kScaledImageListIndexBase, list, false);
        ok = writer.IsOpen();
        writer.Close();
    }
    return ok;
}

} // namespace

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
           WriteViewProperties(kViewPropertyFile, entries) && WriteSampleScaledImageLists();
}
