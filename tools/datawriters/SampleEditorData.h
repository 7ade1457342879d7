// The world editor's own files in the sample tree: the rule file
// "editor\editor.dat" (terrains of the sample floor tiles, meta objects of
// the sample objects, an accessory and the edge rules of the wall piece)
// and the property templates "editor\prop_tmpl.dat"; the view properties
// "editor\view_prop.dat", the editor's scaled image lists, the template
// store and the treasure settings "editor\treasure_info.dat".
#pragma once

#include "editor/EditorMapView.h"

#include <cstdint>
#include <string>
#include <vector>

// The one treasure region the treasure settings name, and its frequency;
// its table is the sample's treasure table.
constexpr char kSampleTreasureRegion[] = "Hoard";
constexpr int32_t kSampleTreasureFrequency = 3;
// The object type the treasure settings list as a candidate: the barrel.
constexpr int32_t kSampleTreasureCandidate = 1;


std::string SampleEditorDataText();
// The view properties of "editor\view_prop.dat": the terrain, object and
// cell height modules' layers.
std::vector<ViewPropertyEntry> SampleViewProperties();
std::string SamplePropertyTemplatesText();

// The template store of "editor\templates.000" and "editor\templates.dat".
class CTemplateStore;
void FillSampleTemplates(CTemplateStore& store);

// The terrain sketch "editor\map_sketch.tga": 512 pixels wide, a small
// dungeon in the four sketch colours near the left end of its rows on black
// (black paints nothing). Blue, green, red, top row first.
constexpr int kSampleSketchRows = 10;
struct TSampleSketchRect {
    // The sketch colour (row of the colour table), the pixels' first column
    // and row and the size.
    int colour;
    int column;
    int row;
    int width;
    int height;
};
// Painted in this order, later ones over earlier ones.
std::vector<TSampleSketchRect> SampleSketchRects();
std::vector<uint8_t> SampleSketchPixels();

// Writes them under the root.
bool WriteSampleEditorData(const char* folder);
