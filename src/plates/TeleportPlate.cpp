/*
 * Keeps the list of teleporters and shows it as a plate of buttons on the automap layout. The list
 * is filled from a text file in groups of five lines, and a separate binary file saves and
 * restores each entry's state by location. The plate reads the global list once, in its
 * constructor, so a state changed later does not alter the buttons of an open plate. Button
 * callbacks lead back into the plate, either to show a preview picture or to move the party's
 * current member and close.
 */
#include "plates/TeleportPlate.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "core/ByteOrder.h"
#include "core/Config.h"
#include "core/GlobalVars.h"
#include "graphics/Sprite.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMAnimationControl.h"
#include "gui/BMFormControl.h"
#include "gui/BMGui.h"
#include "gui/BMLookPictures.h"
#include "gui/BmgLayout.h"
#include "platform/win32/GamePath.h"
#include "plates/PlateManager.h"
#include "rules/PartyManager.h"
#include "world/LocationList.h"
#include "world/MapManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

CTeleporterList g_TeleporterList;

namespace {

constexpr char kTeleTeleportLayout[] = "automap.bmg";
constexpr int kTeleCloseCallback = 1;
constexpr int32_t kTelePictureList = 12;
constexpr int32_t kTeleKnownImage = 1360;
constexpr int32_t kTelePreviewBase = 1361;
constexpr int32_t kTelePreviewLast = 7;
constexpr int32_t kTeleUsableAnimation = 91;
constexpr int32_t kTeleUsableAnimationList = 6;
constexpr int kTeleLineSize = 4096;
// A saved count above this is damage, not a teleporter table.
constexpr int32_t kTeleMaxSavedTeleporters = 1 << 20;

// Strips the newline and accepts a last line that has none. At the end of the file it returns
// false and leaves the string as it was. One call takes at most 4095 characters, newline included.
bool TeleportReadLine(FILE* file, std::string* line)
{
    char buffer[kTeleLineSize];
    if (!std::fgets(buffer, sizeof buffer, file))
        return false;
    size_t length = std::strlen(buffer);
    if (length && buffer[length - 1] == '\n')
        buffer[--length] = '\0';
    *line = buffer;
    return true;
}

// Text that does not start with a number gives 0, and anything after the digits is ignored.
int32_t TeleportNumber(const std::string& text)
{
    return int32_t(std::strtol(text.c_str(), nullptr, 10));
}

// Reads the pairs the file holds, handing each to `apply`: as many as the
// count says, or to the file's end when the count is damaged. False when
// the file cannot be opened or is not whole (count, pairs and nothing more).
template <class Apply>
bool ReadTeleportStates(const char* path, Apply&& apply)
{
    FILE* file = GameFopen(path, "rb");
    if (!file)
        return false;
    int32_t count = 0;
    bool whole = ReadLE32(file, count) && count >= 0 && count <= kTeleMaxSavedTeleporters;
    const int32_t wanted = whole ? count : kTeleMaxSavedTeleporters;
    int32_t read = 0;
    for (; read < wanted; ++read) {
        int32_t location = 0;
        int32_t state = 0;
        if (!ReadLE32(file, location) || !ReadLE32(file, state))
            break;
        // Pairs take effect as they are read, so a false result does not mean nothing changed.
        // With a count of 3 and only two full pairs, both are applied and the function then
        // returns false.
        apply(location, state);
    }
    whole = whole && read == count && std::fgetc(file) == EOF;
    std::fclose(file);
    return whole;
}

void CloseTeleportPlate(void* plate, int32_t, intptr_t)
{
    static_cast<CTeleportPlate*>(plate)->Close();
}

void HoverTeleporter(void* plate, int entering, int32_t index)
{
    static_cast<CTeleportPlate*>(plate)->Hover(entering, index);
}

void TravelTo(void* plate, int32_t location, intptr_t)
{
    static_cast<CTeleportPlate*>(plate)->Travel(location);
}

} // namespace

TTeleporter* CTeleporterList::Item(int32_t index)
{
    return index >= 0 && index < Count() ? m_teleporters[size_t(index)].get() : nullptr;
}

// A linear search that returns the first match, so of several entries with one location only the
// earliest is found.
TTeleporter* CTeleporterList::FindByLocation(int32_t location)
{
    for (auto& teleporter : m_teleporters)
        if (teleporter->location == location)
            return teleporter.get();
    return nullptr;
}

void CTeleporterList::Append(std::unique_ptr<TTeleporter> teleporter)
{
    m_teleporters.push_back(std::move(teleporter));
}

// The language matters only while a pack is open; unlisted languages share the plain path.
const char* TeleporterFilePath(bool packOpen, int32_t language)
{
    if (!packOpen)
        return "dat\\teleporter.txt";
    switch (language) {
    case 1: return "dat\\english\\teleporter.txt";
    case 2: return "dat\\german\\teleporter.txt";
    case 3: return "dat\\french\\teleporter.txt";
    default: return "dat\\teleporter.txt";
    }
}

bool ReadTeleporterFile(const char* path)
{
    // Clearing comes before the open, so a missing file leaves an empty list. Entries are built
    // anew, so saved states have to be loaded after this call.
    g_TeleporterList.Clear();
    FILE* file = GameFopen(path, "rt");
    if (!file)
        return false;
    const CLocationList* locations = g_LocationLists[kLocationStory];
    std::string lines[5];
    for (;;) {
        bool whole = true;
        for (std::string& line : lines)
            whole = whole && TeleportReadLine(file, &line);
        // A group cut short by the end of the file is dropped whole.
        if (!whole)
            break;
        auto teleporter = std::make_unique<TTeleporter>();
        // The story locations must be loaded by now; without them every entry gets -1, which
        // Travel refuses.
        teleporter->location = locations ? locations->Find(lines[0].c_str()) : -1;
        teleporter->x = TeleportNumber(lines[1]);
        teleporter->y = TeleportNumber(lines[2]);
        teleporter->text = lines[3];
        teleporter->preview = TeleportNumber(lines[4]);
        g_TeleporterList.Append(std::move(teleporter));
    }
    std::fclose(file);
    return true;
}

bool SetTeleporterState(int32_t location, int32_t state)
{
    TTeleporter* teleporter = g_TeleporterList.FindByLocation(location);
    if (teleporter)
        teleporter->state = state;
    // Loading ignores this result, so a saved location that is no longer in the list is skipped.
    return teleporter != nullptr;
}

bool SaveTeleporterStates(const char* path)
{
    FILE* file = GameFopen(path, "wb");
    if (!file)
        return false;
    bool ok = WriteLE32(file, g_TeleporterList.Count());
    for (int32_t i = 0; ok && i < g_TeleporterList.Count(); ++i) {
        const TTeleporter* teleporter = g_TeleporterList.Item(i);
        ok = WriteLE32(file, teleporter->location) && WriteLE32(file, teleporter->state);
    }
    // The file is closed even after a failed write, and a failing close also counts as failure
    // because buffered data may only be written then.
    return std::fclose(file) == 0 && ok;
}

bool LoadTeleporterStates(const char* path)
{
    return ReadTeleportStates(path, SetTeleporterState);
}

bool CTeleportPlate::LoadTeleporters()
{
    return ReadTeleporterFile(TeleporterFilePath(g_GlobalPack != nullptr, g_Config ? g_Config->language : 0));
}

CTeleportPlate::CTeleportPlate(int canTravel)
{
    // The callback is registered just for the layout load and cleared right after, so the
    // registration does not keep a pointer to this plate.
    if (g_BMGui)
        g_BMGui->RegisterCallback(kTeleCloseCallback, CloseTeleportPlate, this, 0);
    CBMControl* form = LoadBmgObject(kTeleTeleportLayout, kTeleportPlateName, 0);
    if (g_BMGui)
        g_BMGui->RegisterCallback(kTeleCloseCallback, nullptr, nullptr, 0);
    auto* buttons = dynamic_cast<CBMFormControl*>(form);
    for (int32_t i = 0; buttons && i < g_TeleporterList.Count(); ++i) {
        const TTeleporter& teleporter = *g_TeleporterList.Item(i);
        CBMAnimationControl* button = nullptr;
        if (teleporter.state == kTeleporterKnown) {
            button = new CBMAnimationControl(kLookImage, kTeleKnownImage, kTelePictureList, -1, -1, -1, -1, -1, -1, -1, -1,
                                             -1);
        } else if (teleporter.state == kTeleporterUsable) {
            button = new CBMAnimationControl(kLookAnimation, kTeleUsableAnimation, kTeleUsableAnimationList, -1, -1, -1, -1,
                                             -1, -1, -1, -1, -1);
            // Hovering passes the list index, while the click below passes the location. Without
            // canTravel the button still previews but does not travel.
            button->SetHoverCallback(HoverTeleporter, this, i);
            if (canTravel) {
                button->SetCallback(TravelTo, this, teleporter.location, 0);
                button->SetClickSound(2, 9, 0, 25);
            }
        }
        if (!button)
            continue;
        button->SetTooltipText(teleporter.text.c_str());
        buttons->AddChild(button, teleporter.x, teleporter.y);
        // Entries in other states get no button, so the list index is stored with the pointer. If
        // only entries 1 and 2 of three qualify, the pairs hold 1 and 2, not 0 and 1.
        m_buttons.emplace_back(i, button);
    }
    Init(form, kTeleportWidth, kTeleportHeight);
    m_wholeDrag = 1;
    SetName(kTeleportPlateName);
}

CTeleportPlate::~CTeleportPlate() = default;

CBMAnimationControl* CTeleportPlate::Button(int32_t index) const
{
    for (const auto& [teleporter, button] : m_buttons)
        if (teleporter == index)
            return button;
    return nullptr;
}

void CTeleportPlate::Hover(int entering, int32_t index)
{
    if (entering) {
        m_preview.Release();
        m_hovered = index;
        const TTeleporter* teleporter = g_TeleporterList.Item(index);
        // Preview 3 selects image 1364 and 7 selects 1368; a higher number shows no picture.
        if (teleporter && teleporter->preview <= kTelePreviewLast)
            m_preview.Set(kTelePreviewBase + teleporter->preview, kTelePictureList);
    } else if (index == m_hovered) {
        m_preview.Release();
        m_hovered = -1;
    }
}

void CTeleportPlate::Travel(int32_t location)
{
    const CLocationList* locations = g_LocationLists[kLocationStory];
    const TTeleporter* teleporter = location == -1 ? nullptr : g_TeleporterList.FindByLocation(location);
    if (teleporter && locations && location < locations->Count()) {
        const TLocation& place = locations->At(location);
        CAgent* member = g_PartyManager ? AgentAt(g_PartyManager->CurrentAgent()) : nullptr;
        if (place.map != -1 && member) {
            // The switch comes first because the position below is set on whatever map is then
            // current.
            if (g_MapManager.GetCurrentMap() != place.map)
                g_MapManager.SwitchMap(place.map);
            // Converts the location's coordinates to the agent's: x 640 and y 320 become 30 and
            // 10.
            member->SetPosition((place.x + place.y) / 32, place.y / 32, g_MapManager.GetCurrentMap());
        }
    }
    // Reached on every path, so the plate closes even when nobody was moved.
    Close();
}

void CTeleportPlate::Draw(VorskedRenderer* renderer, int x, int y, int* depth)
{
    CControlPlate::Draw(renderer, x, y, depth);
    // Drawn after the controls, at the depth they left, which is then lowered by one for the
    // caller.
    if (const TSprite* preview = m_preview.Sprite())
        renderer->DrawSprite(preview, x + 360, y + 225, (*depth)--, 0, 0, 0, 0);
}

void OpenTeleportPlate(int canTravel)
{
    // The name set in the constructor is what this looks up, so a second plate is not opened over
    // the first.
    if (!g_PlateManager || g_PlateManager->FindPlate(kTeleportPlateName, nullptr))
        return;
    // Centres a 500 by 364 area: a 1024 by 768 screen gives 262 and 202.
    g_PlateManager->AddPlate(kTeleportPlateLayer, new CTeleportPlate(canTravel), (g_ScreenWidth - 500) / 2,
                             (g_ScreenHeight - 364) / 2, 1);
}
