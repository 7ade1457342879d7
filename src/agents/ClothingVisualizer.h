// The visualizer of a clothed figure: its actions are composed from the
// layered part animations of the agent's key image (body, legs, weapon,
// armour, shield), chosen by the action and by the codes of the items it
// wears, and rebuilt when the equipment changes.
#pragma once

#include "core/Hook.h"

#include "agents/Visualizer.h"

#include <cstdint>
#include <memory>

class CSpriteCombiner;
struct ObjectSemantics;

constexpr int32_t kClothingCodeCount = 5;
constexpr int32_t kClothingCodeBytes = 5;
using TClothingCodes = char[kClothingCodeCount][kClothingCodeBytes];

// What the composer reads of a figure: the codes of its usable items (empty
// when the slot holds none), its hero class and its extra flags.
struct TClothingLook {
    char weapon[8] = {};  // slot 3, upper case
    char slot7[8] = {};
    char slot2[8] = {};
    char slot0[8] = {};
    char shield[8] = {};  // slot 4
    bool hasWeapon = false;
    bool hasShield = false;
    int32_t heroClass = 0;
    bool female = false;
};

// Composes the part codes of one action: 1 with three to five codes in
// `codes` and their count, 0 when the action is not composed. The weapon
// decides `XF_SecondFight` in `extraFlags`.
int32_t ComposeClothingCodes(const TClothingLook& look, int32_t action, TClothingCodes codes, int32_t* count,
                             uint32_t* extraFlags);

// The clothing code of an item: its object type's; whether it is a
// launcher: a statistic-flagged type whose item statistic is a bow.
const char* ClothingItemCode(int32_t parent, const ObjectSemantics& semantics);
bool ClothingIsLauncher(int32_t parent, ObjectSemantics& semantics);

// What the equipment check reaches of the projectiles: the launcher kind of
// an item's projectile entry (-1 none; checked before use).
struct TClothingSeams {
    static constexpr char kHookTable[] = "clothing";
    KEL_HOOK(launcherKind, int32_t(ObjectSemantics& semantics));
};
extern TClothingSeams g_ClothingSeams;

// The bits of `equipment`: the usable items of the slots 0, 2, 3, 4 and 7.
enum : uint32_t {
    kClothSlot0 = 0x1,
    kClothSlot2 = 0x2,
    kClothWeapon = 0x4,
    kClothShield = 0x8,
    kClothSlot7 = 0x10,
};

class CClothingVisualizer : public CVisualizer {
public:
    explicit CClothingVisualizer(std::shared_ptr<CSpriteCombiner> keyImage);
    ~CClothingVisualizer() override;

    void SetupFromClass(const CAgentClass& agentClass) override;
    void PlaceCubes() override;
    void Render(int32_t viewX, int32_t viewY) override;
    void RebuildAction(int32_t action) override;

    void BuildAction(int32_t action);
    // After items moved: every action dirty, the current one rebuilt.
    void Refresh();
    // Recomputes `equipment`; a change of weapon stops the fight and a
    // change refreshes the figure.
    void UpdateEquipment();
    int32_t ComposeMale(int32_t action, TClothingCodes codes, int32_t* count);
    int32_t ComposeFemale(int32_t action, TClothingCodes codes, int32_t* count);
    // The look the composer reads: usable items, hero class and sex.
    TClothingLook Look() const;
    CSpriteCombiner* KeyImage() const { return m_keyImage.get(); }

    uint32_t equipment = 0;

private:
    void ReleaseAction(TVisualAction& record);
    void ComposeOrClone(int32_t action);
    void PlaceActionCubes(int32_t slot, int32_t currentDirection);
    void FreeKeyImageLists();
    uint32_t UsableEquipment(int32_t* weaponParent, ObjectSemantics* weapon) const;

    std::shared_ptr<CSpriteCombiner> m_keyImage;
    const CAgentClass* m_class = nullptr;
};
