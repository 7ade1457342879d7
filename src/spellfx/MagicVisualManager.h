// The one list of live visual spells: ticked once per pulse (a finished one
// tells its instance and is deleted), executed and drawn once per rendered
// game frame. It owns the spell timing table and the one-pixel placeholder
// picture that marks a target without a picture of its own.
#pragma once

#include "spellfx/MagicVisual.h"

#include <cstdint>
#include <string>
#include <vector>

class TSaveStream;
struct TSprite;

// One record of the timing table, also the 28-byte record of "dat\magic.cmp".
struct CSpellTiming {
    int32_t type;
    int32_t levelMinimum;
    // The first level no longer covered.
    int32_t levelMaximum;
    int32_t cast;
    int32_t connect;
    int32_t execute;
    int32_t after;
};
constexpr int32_t kSpellTimingBytes = 28;
static_assert(sizeof(CSpellTiming) == kSpellTimingBytes);

constexpr char kSpellTimingText[] = "dat\\magic.dat";
constexpr char kSpellTimingFile[] = "dat\\magic.cmp";
// The phases of a type and level the table does not hold.
constexpr int32_t kDefaultSpellTiming[4] = {16, 16, 64, 16};

class CMagicVisualManager {
public:
    // Loads the timing table and makes the placeholder.
    CMagicVisualManager();
    ~CMagicVisualManager();
    CMagicVisualManager(const CMagicVisualManager&) = delete;
    CMagicVisualManager& operator=(const CMagicVisualManager&) = delete;

    // Takes the visual into the first free slot; with `start` it is started,
    // else it is bound to the instance being loaded. 1.
    int32_t AddSpell(CMagicVisual* spell, int32_t argument, bool start);
    // Deletes the visual if the list holds it.
    void RemoveSpell(const CMagicVisual* spell);
    // Deletes every visual bound to the instance: an instance let go leaves
    // none reading its slot.
    void RemoveSpellsOf(const CSpellInstance* instance);
    bool Holds(const CMagicVisual* spell) const { return IndexOf(spell) >= 0; }
    int32_t IndexOf(const CMagicVisual* spell) const;
    void Update();
    // The camera centre of the frame, from the view's scroll position.
    void SetView(int32_t scrollX, int32_t scrollY, int32_t width, int32_t height);
    void ExecuteAll();
    void DrawAll();
    void ClearAll();
    // Adds the visual bound to the instance without starting it, then lets
    // it read its own state.
    void LoadSpell(TSaveStream& stream, CMagicVisual* spell, CSpellInstance* instance);
    int32_t Capacity() const { return int32_t(m_spells.size()); }
    CMagicVisual* At(int32_t slot) const { return m_spells[size_t(slot)]; }
    const TSprite* Placeholder() const { return m_placeholder; }
    const int32_t* CameraCentre() const { return m_camera; }

    // --- The timing table ---
    void LoadTimingTable();
    // Reads "dat\magic.dat", keeps it and writes "dat\magic.cmp".
    void CompileTimingTable();
    void WriteTimingTable() const;
    void GetSpellTiming(int32_t type, int32_t level, int32_t& cast, int32_t& connect, int32_t& execute,
                        int32_t& after) const;
    const std::vector<CSpellTiming>& Timings() const { return m_timings; }
    // Reads the compiled table from its bytes: the count (-1 when the bytes
    // hold none, or a negative one) and the records it announces that the
    // bytes hold whole; bytes after them are ignored. False when the count
    // is missing or more records are announced than held.
    static bool ReadTimingBytes(const std::vector<uint8_t>& bytes, std::vector<CSpellTiming>& out, int32_t* count);
    static std::vector<uint8_t> TimingBytes(const std::vector<CSpellTiming>& timings);
    // Reads the text form: a record cut short by the end or by a "#" keeps
    // its numbers (levels 0, default durations for the rest) with a
    // warning; a word that is not a number stops the table there with a
    // warning naming the file and the line.
    static std::vector<CSpellTiming> ParseTimingText(const char* text, const char* fileName);
    // The text form: a comment line, then one record of seven numbers a line.
    static std::string TimingText(const std::vector<CSpellTiming>& timings, const char* comment);

private:
    TSprite* m_placeholder = nullptr;
    std::vector<CMagicVisual*> m_spells;
    std::vector<CSpellTiming> m_timings;
    CSpellInstance* m_loading = nullptr;
    int32_t m_camera[3] = {0, 0, 0};
};

// Made by the loading order; null before.
extern CMagicVisualManager* g_MagicVisualManager;
