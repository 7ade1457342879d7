// The game's teleporters, read at start-up from "teleporter.txt", each with
// a story state (hidden, known or usable), and the teleport plate that shows
// the known ones as buttons on a map picture; opened for travelling, a click
// on a usable one moves the current party member there. The states go with
// a save in "telpstates.000".
#pragma once

#include "plates/ControlPlate.h"
#include "plates/Plate.h"
#include "plates/PlateImage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum : int32_t {
    kTeleporterHidden = 0,
    kTeleporterKnown = 1,
    kTeleporterUsable = 2,
};

struct TTeleporter {
    // The story location of the teleporter's name, -1 none.
    int32_t location = -1;
    std::string text;
    int32_t x = 0;
    int32_t y = 0;
    int32_t state = kTeleporterHidden;
    // At most 7: image 1361 + preview of list 12 while hovered.
    int32_t preview = 0;
};

class CTeleporterList {
public:
    int32_t Count() const { return int32_t(m_teleporters.size()); }
    TTeleporter* Item(int32_t index);
    // The first teleporter of the location, null when none.
    TTeleporter* FindByLocation(int32_t location);
    void Append(std::unique_ptr<TTeleporter> teleporter);
    void Clear() { m_teleporters.clear(); }

private:
    std::vector<std::unique_ptr<TTeleporter>> m_teleporters;
};

extern CTeleporterList g_TeleporterList;

constexpr char kTeleportPlateName[] = "TeleportPlate";
constexpr int kTeleportPlateLayer = 1;
constexpr int kTeleportWidth = 509;
constexpr int kTeleportHeight = 370;

// The file that "teleporter.txt" is read from for the language setting.
const char* TeleporterFilePath(bool packOpen, int32_t language);
// Reads records of five lines (location name, x, y, tooltip, preview)
// into the list, every state 0; false when the file cannot be opened.
bool ReadTeleporterFile(const char* path);

// The first teleporter of the location takes the state; false when none.
bool SetTeleporterState(int32_t location, int32_t state);
// "telpstates.000": int32 count, then {location, state} pairs in list order.
bool SaveTeleporterStates(const char* path);
// States of locations not in the list are read and dropped. A file that is
// cut or damaged gives the pairs it holds. False when the file cannot be
// opened or is not whole.
bool LoadTeleporterStates(const char* path);

class CBMAnimationControl;

class CTeleportPlate : public CControlPlate {
public:
    explicit CTeleportPlate(int canTravel);
    ~CTeleportPlate() override;

    // Empties the list and reads the teleporter file.
    static bool LoadTeleporters();

    void Draw(VorskedRenderer* renderer, int x, int y, int* depth) override;

    // The hover action: entering releases the old preview and shows the
    // teleporter's; leaving the previewed one releases it.
    void Hover(int entering, int32_t index);
    // Moves the current party member to the location's teleporter and
    // closes the plate.
    void Travel(int32_t location);

    int32_t Hovered() const { return m_hovered; }
    const CPlateImage& Preview() const { return m_preview; }
    // The button of teleporter `index` in list order, null when none.
    CBMAnimationControl* Button(int32_t index) const;

private:
    std::vector<std::pair<int32_t, CBMAnimationControl*>> m_buttons;
    int32_t m_hovered = -1;
    CPlateImage m_preview;
};

// Unless a teleport plate is open, adds one on layer 1, centred.
void OpenTeleportPlate(int canTravel);
