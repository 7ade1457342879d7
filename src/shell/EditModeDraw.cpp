// What the edit mode draws: the world at its view, the picture column, the
// macro at the mouse, locations, regions and eggs, the status lines, the
// attach preview and the selection outline.
#include "shell/EditMode.h"

#include "agents/AgentClass.h"
#include "agents/AgentManager.h"
#include "agents/EggManager.h"
#include "core/Config.h"
#include "core/ShellState.h"
#include "graphics/DrawCommands.h"
#include "graphics/FloorRenderer.h"
#include "graphics/ImageListFormat.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "graphics/ScreenText.h"
#include "graphics/SpriteSorter.h"
#include "graphics/VorskedBinding.h"
#include "shell/Mouse.h"
#include "spells/MagicSemantic.h"
#include "world/LocationList.h"
#include "world/MapManager.h"
#include "world/RegionSet.h"
#include "world/World.h"
#include "world/WorldView.h"

#include <cstdio>
#include <iterator>
#include <string>

namespace {

// Draws one frame of the edit mode. DrawStatus gives back the pictures of the frame before, places
// the view, lets the world draw its floor and collect its visible objects, and then adds the
// picture column, the macro, the region and mode lines, the notes and the attach preview. Pictures
// from the image lists go through DrawPicture, which notes each slot it requests and each sprite
// it converts in m_frameSlots and m_frameSprites. These stay in use until ReleaseFramePictures
// runs, so that call has to come before the first drawing of a frame. DrawSelection is separate
// and is not called from DrawStatus.
constexpr int kStatusColour = 4;
// The meta check's answer, below the egg editor's lines.
constexpr int32_t kMetaCheckLineY = 80;
// The text lines are spaced so that they don't overlap: the mode line at 0, regions at 20 and 30,
// the egg editor from 40 to 70, the meta check at 80 and this note at 90.
constexpr int32_t kSaveNoteLineY = 90;
constexpr int kGroupEggColour = 14;
constexpr int kIndividualEggColour = 19;
// The three overlay depths are neighbours, which keeps their order among themselves fixed. Egg
// pictures share this one with the column, and the tile at the cursor shares the macro's.
constexpr int32_t kColumnDepth = -32000;
constexpr int32_t kMacroDepth = -31999;
constexpr int32_t kPreviewDepth = -31998;
// Scales an agent class's fightRange to the radius of its circle, so a range of 5 is drawn with
// radius 160.
constexpr int32_t kRangeUnits = 32;
constexpr uint16_t kFirstRangeColour = 0x001F;
constexpr uint16_t kSelectionColour = 0x7FFF;
// With this monsterGenerationLevel DrawEggs shows only the eggs that carry kGeneratedEggFlag.
constexpr int32_t kGeneratedOnlySetting = 4;
constexpr uint32_t kGeneratedEggFlag = 0x04;

// The position in the table is the behaviour number, from 0 for Stupid to 6 for Patrol, so the
// order must not change.
const char* const kGroupBehaviours[] = {"Stupid", "Surround", "Lockup", "Ambush", "War", "Talking", "Patrol"};
// Indexed by number like the group names, from 0 for Citizen to 13 for Market buyer.
const char* const kIndividualBehaviours[] = {"Citizen", "Monster",       "Crawler",      "Room crawler", "Mine dropper",
                                             "Guard",   "Strict guard",  "Animal",       "Rabbit",       "Soldier guard",
                                             "Tavern guest", "Imp",      "Rat",          "Market buyer"};

// Numbers outside the table, such as -1 or 7, give null. The callers test for it, because they
// print different words in that case.
const char* GroupBehaviourName(int32_t behaviour)
{
    return behaviour >= 0 && behaviour < int32_t(std::size(kGroupBehaviours)) ? kGroupBehaviours[behaviour] : nullptr;
}

const char* IndividualBehaviourName(int32_t behaviour)
{
    return behaviour >= 0 && behaviour < int32_t(std::size(kIndividualBehaviours)) ? kIndividualBehaviours[behaviour]
                                                                                     : nullptr;
}

// Falls back to an empty string, so the result can go straight to %s. Otherwise the pointer
// belongs to the class's own name and must not be kept beyond it.
const char* ClassName(int32_t index)
{
    const CAgentClass* agentClass = g_AgentManager ? g_AgentManager->GetClass(index) : nullptr;
    return agentClass ? agentClass->name.c_str() : "";
}

std::string NpcName(int32_t index)
{
    // The index is checked against Count() before GetAgent is asked, so -1 or a number past the
    // end ends up as "None".
    const CAgent* agent = g_AgentManager && index >= 0 && index < g_AgentManager->Count()
                              ? g_AgentManager->GetAgent(index)
                              : nullptr;
    return agent ? agent->GetDisplayName() : std::string("None");
}

// The region numbers of a set at a point: "-%d" for each.
std::string RegionsAt(const CRegionSet* set, int32_t x, int32_t y)
{
    std::string text;
    if (!set)
        return text;
    const int32_t map = g_MapManager.GetCurrentMap();
    // Each search starts one past the last hit and -1 ends the loop, so overlapping regions are
    // all listed: a point in regions 2 and 5 gives "-2-5".
    for (int32_t n = set->FindRegionAt(x, y, map, 0); n != -1; n = set->FindRegionAt(x, y, map, n + 1)) {
        char number[16];
        std::snprintf(number, sizeof number, "-%d", int(n));
        text.append(number);
    }
    return text;
}

// Null without the magic semantics. RegionsAt accepts that, and the drawing code tests for it.
CRegionSet* TeleportRegionSet()
{
    return g_MagicSemantic ? g_MagicSemantic->TeleportRegions() : nullptr;
}

} // namespace

void CEditMode::ReleaseFramePictures()
{
    // The list holds one entry per successful request, so a picture requested twice in a frame is
    // also released twice.
    if (g_ImageManager)
        for (const auto& [list, slot] : m_frameSlots)
            g_ImageManager->ReleaseImage(slot, list);
    m_frameSlots.clear();
    // Taken by reference because FreeSprite wants the address of the pointer.
    for (TSprite*& sprite : m_frameSprites)
        FreeSprite(&sprite);
    m_frameSprites.clear();
}

void CEditMode::DrawPicture(int32_t list, int32_t image, int32_t x, int32_t y, int32_t depth, int32_t* height,
                            bool column)
{
    *height = 0;
    if (!g_ImageManager || !g_VorskedRenderer || image < 0 || image >= g_ImageManager->GetImageCount(list))
        return;
    const int32_t slot = g_ImageManager->RequestImage(image, list);
    if (slot < 0)
        return;
    // Noted before the record is looked at, so a slot whose record turns out to be unusable is
    // still released.
    m_frameSlots.emplace_back(list, slot);
    const TImageRecord* record = g_ImageManager->GetImage(slot, list);
    if (!record || !record->data)
        return;
    *height = record->height;
    const TSprite* sprite = record->Sprite();
    // A plain tile picture is drawn as a sprite made of it.
    if (!(record->flags & kImageIsSprite)) {
        // Only pictures of exactly one tile are converted, and never for the column. The height is
        // already set here, so the column still leaves room for a picture it skips.
        if (column || record->width != kTileUnits || record->height != kTileUnits)
            return;
        // The frame list owns the converted sprite, so the pointer given to DrawSprite stays valid
        // after this method returns.
        m_frameSprites.push_back(
            ConvertBitmapToSprite16(static_cast<const uint16_t*>(record->data), kTileUnits, kTileUnits));
        sprite = m_frameSprites.back();
    }
    // In the column x is the right edge: a picture 40 wide at x 640 starts at 600.
    if (sprite)
        g_VorskedRenderer->DrawSprite(sprite, x - (column ? record->width : 0), y, depth, 0, 0, 0, 0);
}

void CEditMode::DrawStatus()
{
    ReleaseFramePictures();
    if (g_VorskedRenderer)
        g_VorskedRenderer->SetViewPosition(m_viewX, m_viewY);
    if (g_World) {
        // The world is told how far the edit view lies from its own view origin, not the absolute
        // position: a view at 1000 with the origin at 960 gives 40.
        const int32_t dx = m_viewX - g_World->ViewOriginX();
        const int32_t dy = m_viewY - g_World->ViewOriginY();
        // A reference to the shared view settings. They are filled in before DrawFloor, so a
        // changed screen size takes effect in the same frame.
        TWorldViewSettings& settings = WorldViewSettings();
        settings.screenWidth = g_ScreenWidth;
        settings.screenHeight = g_ScreenHeight;
        settings.editorMode = true;
        settings.pixelFormat = g_Config ? g_Config->rgb565 : 1;
        g_World->DrawFloor(dx, dy, *m_floor);
        if (g_Mouse)
            g_Mouse->Draw();
        if (g_SpriteSorter)
            g_World->BuildVisibleObjects(dx, dy, *g_SpriteSorter, nullptr);
    }
    // m_mode is also the number of the image list that the column shows, and a negative mode has
    // no list.
    if (m_mode >= 0)
        DrawPictureColumn();
    // Dividing and multiplying by the tile side drops the remainder, so the macro jumps from tile
    // to tile: a mouse two and a half tiles in puts it at two.
    if (m_macroPicture && g_VorskedRenderer && g_Mouse)
        g_VorskedRenderer->DrawSprite(m_macroPicture, g_Mouse->m_x / kTileUnits * kTileUnits,
                                      g_Mouse->m_y / kTileUnits * kTileUnits, kMacroDepth, 0, 0, 0, 0);
    DrawRegionLines();
    DrawModeLine();
    // The text goes in through %s, so a percent sign in it isn't taken as a format. The character
    // after \r carries the colour number.
    if (!m_metaCheck.empty())
        ScreenPrintfAt(0, kMetaCheckLineY, 0, "\r%c%s", kStatusColour, m_metaCheck.c_str());
    if (!m_saveNote.empty())
        ScreenPrintfAt(0, kSaveNoteLineY, 0, "\r%c%s", kStatusColour, m_saveNote.c_str());
    DrawAttachPreview();
}

// The pictures from the current one down the right edge of the screen.
void CEditMode::DrawPictureColumn()
{
    int32_t y = 0;
    for (int32_t n = m_currentPicture; n < PictureCount() && y < g_ScreenHeight; ++n) {
        int32_t height = 0;
        DrawPicture(m_mode, PictureAt(n), g_ScreenWidth, y, kColumnDepth, &height, true);
        // The gap of 16 is added even when the height came back as 0, so a picture that can't be
        // drawn doesn't stop the column. Heights of 48 and 0 put the first three pictures at 0, 64
        // and 80.
        y += height + 16;
    }
}

void CEditMode::DrawRegionLines()
{
    if (m_locations)
        m_locations->DrawNames(m_viewX, m_viewY);
    if (CRegionSet* regions = g_RegionSets[kRegionStory]) {
        regions->DrawPoints(m_viewX, m_viewY);
        regions->DrawDebug(m_viewX, m_viewY);
    }
    if (m_eggEditing)
        DrawEggs();
    if (CRegionSet* teleports = TeleportRegionSet())
        teleports->DrawDebug(m_viewX, m_viewY);
    const int32_t x = MouseWorldX();
    const int32_t y = MouseWorldY();
    const std::string story = "In region :" + RegionsAt(g_RegionSets[kRegionStory], x, y);
    ScreenPrintfAt(0, 20, 0, "\r%c%s", kStatusColour, story.c_str());
    const std::string teleport = "In teleport region :" + RegionsAt(TeleportRegionSet(), x, y);
    ScreenPrintfAt(0, 30, 0, "\r%c%s", kStatusColour, teleport.c_str());
    // The lines below belong to the egg editor; the region lines above are shown in either case.
    if (!m_eggEditing)
        return;
    ScreenPrintfAt(0, 40, 0, "\r%cEgg editor - Class %s - Group %d (%d eggs in it) - Behaviour %d", kStatusColour,
                   ClassName(m_eggClass), m_eggGroup, g_EggManager ? g_EggManager->CountEggsWithId(m_eggGroup) : 0,
                   m_egg.behaviour);
    ScreenPrintfAt(0, 50, 0, "\r%cIndividual behavior parameter is set to %d", kStatusColour, m_egg.parameter);
    if (const char* name = IndividualBehaviourName(m_egg.override))
        ScreenPrintfAt(0, 60, 0, "\r%cIndividual behavior override is set to %s", kStatusColour, name);
    else
        ScreenPrintfAt(0, 60, 0, "\r%cIndividual behavior override is set to class or group behavior", kStatusColour);
    // Three cases: a number in the table prints its name, -1 prints None, and another number, such
    // as 7, counts as the default behaviour.
    if (const char* name = GroupBehaviourName(m_egg.behaviour))
        ScreenPrintfAt(0, 70, 0, "\r%cCurrent behavior set to %s", kStatusColour, name);
    else if (m_egg.behaviour == -1)
        ScreenPrintfAt(0, 70, 0, "\r%cCurrent behavior set to None", kStatusColour);
    else
        ScreenPrintfAt(0, 70, 0, "\r%cCurrent behavior set to default behavior", kStatusColour);
}

void CEditMode::DrawEggs()
{
    if (!g_EggManager)
        return;
    const bool generatedOnly = g_Config && g_Config->monsterGenerationLevel == kGeneratedOnlySetting;
    for (int32_t i = 0; i < g_EggManager->Count(); ++i) {
        const TEgg& egg = g_EggManager->Egg(i);
        if (generatedOnly && !(egg.flags & kGeneratedEggFlag))
            continue;
        int32_t x = egg.x - m_viewX;
        int32_t y = egg.y - m_viewY;
        // The egg being moved follows the mouse on the screen only. Its record keeps the old place
        // until the second 'V' in EggKeys.
        if (i == m_egg.movingEgg && g_Mouse) {
            x = g_Mouse->m_x;
            y = g_Mouse->m_y;
        }
        int32_t height = 0;
        DrawPicture(kEditModeEggList, m_eggPicture, x, y, kColumnDepth, &height);
        // The group decides first: group 2 gives colour 14, no group but an individual behaviour
        // of 3 gives 19, and neither gives the status colour.
        const int colour = egg.group >= 0 ? kGroupEggColour : egg.behaviourAlt >= 0 ? kIndividualEggColour
                                                                                      : kStatusColour;
        const char* behaviour = GroupBehaviourName(egg.behaviour);
        const char* individual = IndividualBehaviourName(egg.behaviourAlt);
        ScreenPrintfAt(x, y, 0, "\r%c%s (Grp %d)\nBehave %s\nParam %d\nInd. beh. %s\nMap=%d", colour,
                       ClassName(egg.classIndex), egg.group, behaviour ? behaviour : "None", egg.behaviourParam,
                       individual ? individual : "None", egg.map);
        const CAgentClass* agentClass = g_AgentManager ? g_AgentManager->GetClass(egg.classIndex) : nullptr;
        if (agentClass)
            DrawCircle(x, y, kRangeUnits * agentClass->fightRange, kFirstRangeColour);
    }
}

void CEditMode::DrawModeLine()
{
    const std::string npc = NpcName(m_npcIndex);
    switch (m_mode) {
    case kEditModeObjects:
        ScreenPrintfAt(0, 0, 0, "\r%cEditor:Object mode CellAllign=%d Direction=%d Pic=%d (X=%d,Y=%d) Npc=%s",
                       kStatusColour, m_cellAlign ? 1 : 0, m_attachDirection, m_currentPicture, m_viewX, m_viewY,
                       npc.c_str());
        break;
    case kEditModeCharacters:
        ScreenPrintfAt(0, 0, 0, "\r%cEditor:Character mode Pic=%d (X=%d,Y=%d) Npc=%s", kStatusColour,
                       m_currentPicture, m_viewX, m_viewY, npc.c_str());
        break;
    case kEditModeTiles: {
        int32_t width = 0, height = 0;
        // Without a current picture the size stays 0 by 0 in the line and nothing is drawn at the
        // cursor.
        if (m_currentPicture < PictureCount()) {
            int32_t drawn = 0;
            // The cursor counts tiles on the screen, so the part of a tile the view has scrolled
            // is taken off: column 3 with the view 8 units into a tile lies at three tiles less 8.
            DrawPicture(kTileImageList, PictureAt(m_currentPicture),
                            m_cursorColumn * kTileUnits - m_viewX % kTileUnits,
                            m_cursorRow * kTileUnits - m_viewY % kTileUnits, kMacroDepth, &drawn);
            if (g_ImageManager)
                g_ImageManager->GetImageSize(PictureAt(m_currentPicture), kTileImageList, &width, &height);
        }
        ScreenPrintfAt(0, 0, 0, "\r%cEditor:Tile mode (%d,%d) Pic=%d (X=%d,Y=%d) Npc=%s", kStatusColour, width,
                       height, m_currentPicture, m_viewX, m_viewY, npc.c_str());
        break;
    }
    case kEditModeInventory:
        ScreenPrintfAt(0, 0, 0, "\r%cEditor:Inventory mode Pic=%d ", kStatusColour, m_currentPicture);
        break;
    default:
        break;
    }
}

void CEditMode::DrawAttachPreview()
{
    int32_t x = 0, y = 0, z = 0;
    // GetAttachPosition is asked only in the two modes that attach things, and its false result
    // means there is no place to preview.
    if ((m_mode != kEditModeObjects && m_mode != kEditModeInventory) || !GetAttachPosition(&x, &y, &z))
        return;
    int32_t height = 0;
    // Height is drawn as a shift up the screen: y 200 with z 24 puts the picture at 176.
    DrawPicture(m_mode, PictureAt(m_currentPicture), x, y - z, kPreviewDepth, &height);
}

void CEditMode::DrawSelection()
{
    // A negative start means that no selection has begun.
    if (m_selStartX < 0 || !g_Mouse)
        return;
    // The selection is kept in world coordinates, so the view is taken off before the corner is
    // snapped to its tile.
    auto corner = [](int32_t value, int32_t view) { return (value - view) / kTileUnits * kTileUnits; };
    const int32_t x0 = corner(m_selStartX, m_viewX);
    const int32_t y0 = corner(m_selStartY, m_viewY);
    int32_t x1 = g_Mouse->m_x / kTileUnits * kTileUnits;
    int32_t y1 = g_Mouse->m_y / kTileUnits * kTileUnits;
    // Until an end is set, the second corner follows the mouse; after that the outline stays with
    // the world when the view moves.
    if (m_selEndX >= 0) {
        x1 = corner(m_selEndX, m_viewX);
        y1 = corner(m_selEndY, m_viewY);
    }
    DrawRectClipped(x0, y0, x1, y1, kSelectionColour);
}
