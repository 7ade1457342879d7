/*
 * Dresses an agent by composing its animations from parts of a shared key image, chosen by the
 * items it can use. SetupFromClass fills the action records from the class, then ComposeOrClone
 * either clones fixed animations or has BuildAction turn part codes into new ones, and cubes are
 * placed last, since they need the finished frames. Render first calls UpdateEquipment; when the
 * usable slots have changed, Refresh releases all actions, marks them dirty and rebuilds only the
 * current one. The others wait until Render meets them as the current action. The class record is
 * kept by pointer and read again at each rebuild, so it must outlive its use here.
 */
#include "agents/ClothingVisualizer.h"

#include "agents/ActionSequence.h"
#include "agents/Agent.h"
#include "agents/AgentActions.h"
#include "agents/AgentClass.h"
#include "agents/AgentComponents.h"
#include "agents/Directions.h"
#include "core/Config.h"
#include "core/Error.h"
#include "graphics/AnimationManager.h"
#include "graphics/ImageManager.h"
#include "graphics/SpriteCombiner.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "objects/ItemLinkManager.h"
#include "objects/ItemStatistic.h"
#include "objects/ObjectManager.h"
#include "core/GameClock.h"
#include "sound/SoundManager.h"
#include "world/CubeManager.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>
#include <utility>
#include <vector>

TClothingSeams g_ClothingSeams;

namespace {

// The key image's number is added to both bases: number 3 uses animation list 11 and image list
// 17.
constexpr int32_t kClothAnimationBase = 8;
constexpr int32_t kClothImageBase = 14;
constexpr int16_t kClothCubeAgentKind = 2;
constexpr uint32_t kClothStatisticFlag = 0x80000;

bool ClothIn(char letter, const char* set)
{
    // The test for 0 is needed because strchr finds the string's own end when asked for 0, and a
    // missing letter would then count as a member of every set.
    return letter != 0 && std::strchr(set, letter) != nullptr;
}

char ClothVariant(const char* code)
{
    // An empty slot is drawn with variant '0', so the body layers have a code even with nothing
    // worn.
    return code[0] ? code[0] : '0';
}

// Writes four letters and the end mark, so `out` needs five bytes. Action 'B', layer 'A' and
// variant '0' give MBA0.
void ClothCode(char* out, char action, char layer, char variant)
{
    out[0] = 'M';
    out[1] = action;
    out[2] = layer;
    out[3] = variant;
    out[4] = 0;
}

// Layer B's and the male layer D's letter for the fightwalk with a weapon.
char ClothFightWalk(char w3)
{
    if (ClothIn(w3, "EHL"))
        return '1';
    if (w3 == 'N')
        return '2';
    if (w3 == 'O')
        return '3';
    if (ClothIn(w3, "IJK"))
        return 'L';
    return 'G';
}

// Layer D's letter for the special action of a hero not of class 2.
char ClothSpecialD(char w3, int32_t heroClass)
{
    if (ClothIn(w3, "EHL"))
        return heroClass == 1 ? 'J' : 'P';
    if (ClothIn(w3, "IJK"))
        return heroClass == 1 ? 'J' : 'R';
    return 'J';
}


bool ClothHasKey(const CSpriteCombiner& keyImage, const char* code)
{
    for (int32_t i = 0; i < keyImage.KeyCount(); ++i)
        if (strcasecmp(keyImage.Key(i).name.c_str(), code) == 0)
            return true;
    return false;
}

// Copies at most seven letters and the end mark, so `out` needs eight bytes; a null code gives an
// empty string.
void ClothUpper(char* out, const char* code)
{
    size_t n = 0;
    for (; code && code[n] && n < 7; ++n)
        out[n] = char(std::toupper(static_cast<unsigned char>(code[n])));
    out[n] = 0;
}

} // namespace

const char* ClothingItemCode(int32_t parent, const ObjectSemantics&)
{
    if (!g_ObjectManager || parent < 0 || parent >= g_ObjectManager->ParentCount())
        return "";
    return g_ObjectManager->Parent(parent).clothingCode;
}

bool ClothingIsLauncher(int32_t parent, ObjectSemantics& semantics)
{
    // The flag is tested before the statistic is fetched, so objects without it are never looked
    // up. The index check comes first because Parent is called with it.
    if (!g_ObjectManager || parent < 0 || parent >= g_ObjectManager->ParentCount() ||
        !(uint32_t(g_ObjectManager->Parent(parent).flags) & kClothStatisticFlag))
        return false;
    const CItemStatistic* statistic = g_ItemLinkManager.GetStatistic(semantics, false);
    return statistic && statistic->prototype && statistic->prototype->bow;
}

// Picks one action letter, then lets each layer replace it where that layer uses another. Returns
// 0 with no codes when the action has no look of its own; the flags are written back even then. A
// male with weapon code HOE, no shield and nothing else worn gets MAA0, M1B0, MGCE and M1D0 for
// action 11. Bare-handed, action 0 gives MBA0, MBB0 and MBD0. There are at most five codes, one
// per layer.
int32_t ComposeClothingCodes(const TClothingLook& look, int32_t action, TClothingCodes codes, int32_t* count,
                             uint32_t* extraFlags)
{
    *count = 0;
    const bool weapon = look.hasWeapon;
    // Each letter is read only if the one before it exists, so a short code leaves zeros that
    // match no set.
    const char w1 = weapon ? look.weapon[0] : 0;
    const char w2 = weapon && w1 ? look.weapon[1] : 0;
    const char w3 = weapon && w2 ? look.weapon[2] : 0;
    uint32_t flags = *extraFlags;
    if (weapon && ClothIn(w3, "BCDFGM"))
        flags |= XF_SecondFight;
    else
        flags &= ~uint32_t(XF_SecondFight);
    // These first letters rule out a shield, even if one is worn and usable.
    const bool noShield = weapon && ClothIn(w1, "NORSVWXY");
    bool weaponLayer = weapon;
    bool shieldLayer = look.hasShield && look.shield[0] && !noShield;
    char letter = 'A';
    int32_t result = 1;
    switch (action) {
    case 0: letter = 'B'; break;
    case 1: letter = 'A'; break;
    case 2:
        // The weapon's first letter is itself the action letter here; bare hands use 'Q'. A second
        // letter of V or X means the weapon has no such action.
        if (weapon) {
            letter = w1;
            if (ClothIn(w2, "VX"))
                result = 0;
        } else {
            letter = 'Q';
            flags &= ~uint32_t(XF_SecondFight);
        }
        break;
    case 3: letter = 'D'; break;
    case 4:
        letter = 'E';
        weaponLayer = shieldLayer = false;
        break;
    case 5:
        letter = 'F';
        shieldLayer = false;
        break;
    case 6:
        // Here the weapon's second letter names the action, where action 2 takes the first.
        letter = weapon ? w2 : 'H';
        if (weapon && ClothIn(w2, "VX"))
            result = 0;
        break;
    case 7:
        letter = 'P';
        if (look.heroClass != 2)
            result = 0;
        break;
    case 8:
    case 9:
        // Only weapons starting with W or Y have these two actions. For code WHE, action 8 takes
        // 'H' and action 9 takes 'W'. Without a weapon the first letter is 0, which fails the same
        // test.
        letter = action == 8 ? w2 : w1;
        shieldLayer = false;
        if (w1 != 'W' && w1 != 'Y')
            result = 0;
        break;
    case 10: result = 0; break;
    case 11: letter = 'G'; break;
    case 12: letter = 'C'; break;
    case 13: letter = 'Z'; break;
    case 14:
    case 15: letter = 'A'; break;
    case 16:
        letter = 'J';
        if (look.heroClass != 2 && weapon && ClothIn(w3, "ANO"))
            result = 0;
        break;
    case 17:
        // The weapon's third letter decides: B, C or D gives 'M', F, G or M gives 'K', and
        // anything else, bare hands included, has no such action.
        if (weapon && ClothIn(w3, "BCD")) {
            letter = 'M';
        } else if (weapon && ClothIn(w3, "FGM")) {
            letter = 'K';
            flags |= XF_SecondFight;
        } else {
            flags &= ~uint32_t(XF_SecondFight);
            result = 0;
        }
        break;
    case 18:
        letter = 'U';
        weaponLayer = false;
        break;
    default: letter = 'A'; break;
    }
    *extraFlags = flags;
    // The letter is 0 when it should come from a weapon whose code is too short, so that case ends
    // here as well.
    if (!result || !letter)
        return 0;

    // Matters only for letter 'J', where layers B and D follow the weapon's third letter.
    const bool classSpecial = look.heroClass != 2 && weapon;
    // Layer A.
    char a = letter;
    // Layer A has fewer letters of its own, so several actions share one: 'Z' uses 'C', 'G' uses
    // 'A', and 'X' and 'V' use 'H'.
    if (a == 'Z')
        a = 'C';
    else if (a == 'G')
        a = 'A';
    else if (a == 'X' || a == 'V')
        a = 'H';
    else if (look.female && a == 'Y')
        a = 'W';
    ClothCode(codes[(*count)++], a, 'A', ClothVariant(look.slot7));
    // Layer B.
    char b = letter;
    if (letter == 'Z')
        b = 'C';
    else if (letter == 'G' && weapon)
        b = ClothFightWalk(w3);
    else if (letter == 'H' && weapon)
        b = w1 == 'O' ? '4' : ClothIn(w3, "IJK") ? 'N' : w3 == 'N' ? 'V' : w3 == 'O' ? 'X' : 'H';
    else if (letter == 'J' && classSpecial)
        b = ClothIn(w3, "EHL") ? 'P' : ClothIn(w3, "IJK") ? 'R' : 'J';
    ClothCode(codes[(*count)++], b, 'B', ClothVariant(look.slot2));
    // Layer C, the weapon.
    if (weaponLayer && w3) {
        char c = letter;
        if (action == 13)
            c = w3 == 'E' ? 'C' : 'Z';
        else if (letter == 'V' || letter == 'X')
            c = 'H';
        ClothCode(codes[(*count)++], c, 'C', w3);
    }
    // Layer D.
    char d = letter;
    // The order of the tests matters: 'Z' and the class special come before the split by sex and
    // so apply to both. Only after that do a female's 'G' and 'Y' become 'A' and 'W', while a
    // male's 'G' and 'H' depend on the weapon.
    if (letter == 'Z')
        d = 'C';
    else if (letter == 'J' && classSpecial)
        d = ClothSpecialD(w3, look.heroClass);
    else if (look.female) {
        if (letter == 'G')
            d = 'A';
        else if (letter == 'Y')
            d = 'W';
    } else if (letter == 'G' && weapon)
        d = ClothFightWalk(w3);
    else if (letter == 'H')
        d = w1 == 'O' ? '4' : 'H';
    ClothCode(codes[(*count)++], d, 'D', ClothVariant(look.slot0));
    // Layer E, the shield.
    if (shieldLayer)
        ClothCode(codes[(*count)++], action == 13 ? 'Z' : letter, 'E', look.shield[0]);
    return 1;
}

CClothingVisualizer::CClothingVisualizer(std::shared_ptr<CSpriteCombiner> keyImage) : m_keyImage(std::move(keyImage)) {}

CClothingVisualizer::~CClothingVisualizer()
{
    // The actions must let go of their animations first, because the flush passes over lists that
    // are still held.
    ReleaseAll();
    FreeKeyImageLists();
}

void CClothingVisualizer::FreeKeyImageLists()
{
    if (!m_keyImage)
        return;
    // Only lists no longer held are emptied.
    if (g_AnimationManager) {
        g_AnimationManager->FlushList(animationList);
        if (CImageManager* images = g_AnimationManager->Images())
            images->FlushList(kClothImageBase + m_keyImage->Number());
    }
}

// Starts from an empty look and fills in what it can find, so a missing agent or inventory gives a
// bare figure instead of an error.
TClothingLook CClothingVisualizer::Look() const
{
    TClothingLook look;
    if (!agent)
        return look;
    if (const auto* member = dynamic_cast<const CPartyMember*>(agent)) {
        const int32_t type = member->m_special ? member->m_special->type : -1;
        // Types 0 to 2 are male and 3 to 5 female, with the class as the remainder: type 4 is a
        // female of class 1. Without a special record the look is male and of class 0.
        look.heroClass = type >= 0 ? type % 3 : 0;
        look.female = type > 2;
    }
    if (agent->Inventory < 0 || agent->InventoryList < 0 || agent->InventoryList >= kInventoryListCount ||
        !g_InventoryManagers[agent->InventoryList])
        return look;
    // Negative handles were turned away above; the mask then strips bit 30 to leave the plain
    // inventory number.
    TInventory* inventory = g_InventoryManagers[agent->InventoryList]->GetInventory(agent->Inventory & 0x3FFFFFFF);
    if (!inventory)
        return look;
    // This call takes and releases the inventory by itself, inside the hold taken above.
    const uint32_t usable = UsableEquipment(nullptr, nullptr);
    const auto codeOf = [&](int32_t slot, char* out) {
        for (int32_t n = 0; n < inventory->EntryCount(); ++n) {
            TInventoryItem& item = inventory->Item(n);
            if (item.slot != slot)
                continue;
            ClothUpper(out, ClothingItemCode(item.objectType, item.semantics));
            return;
        }
    };
    if (usable & kClothSlot7)
        codeOf(7, look.slot7);
    if (usable & kClothSlot2)
        codeOf(2, look.slot2);
    if (usable & kClothSlot0)
        codeOf(0, look.slot0);
    // hasWeapon is set even if the item has no code. That keeps it apart from bare hands: action 2
    // then has no look, instead of using 'Q'.
    if (usable & kClothWeapon) {
        codeOf(3, look.weapon);
        look.hasWeapon = true;
    }
    if (usable & kClothShield) {
        codeOf(4, look.shield);
        look.hasShield = true;
    }
    // Pairs with GetInventory above; a return added between the two would have to release as well.
    ReleaseInventory(inventory, false);
    return look;
}

// Returns one bit for each slot that holds a usable item. The weapon outputs are written only if
// both pointers are given and a usable weapon is found, so callers must set them beforehand.
uint32_t CClothingVisualizer::UsableEquipment(int32_t* weaponParent, ObjectSemantics* weapon) const
{
    if (!agent || agent->Inventory < 0 || agent->InventoryList < 0 || agent->InventoryList >= kInventoryListCount ||
        !g_InventoryManagers[agent->InventoryList])
        return 0;
    TInventory* inventory = g_InventoryManagers[agent->InventoryList]->GetInventory(agent->Inventory & 0x3FFFFFFF);
    if (!inventory)
        return 0;
    static const struct {
        int32_t slot;
        uint32_t bit;
    } kSlots[] = {{0, kClothSlot0}, {2, kClothSlot2}, {3, kClothWeapon}, {4, kClothShield}, {7, kClothSlot7}};
    uint32_t bits = 0;
    for (int32_t n = 0; n < inventory->EntryCount(); ++n) {
        TInventoryItem& item = inventory->Item(n);
        for (const auto& s : kSlots) {
            // Once a slot's bit is set, further items in that slot are skipped, so the first
            // usable one counts.
            if (item.slot != s.slot || (bits & s.bit))
                continue;
            if (!agent->CanEquip(item.semantics) || (s.slot == 4 && !agent->CanUseShield()))
                continue;
            const CItemStatistic* statistic = HasSemantic(item.semantics, kSemItemStatistic)
                                                  ? g_ItemLinkManager.GetStatistic(item.semantics, false)
                                                  : nullptr;
            // An item with a statistic counts only while its currentShape is above 0; an item
            // without one has nothing to wear down and passes.
            if (statistic && statistic->currentShape <= 0)
                continue;
            bits |= s.bit;
            if (s.slot == 3 && weaponParent && weapon) {
                *weaponParent = item.objectType;
                *weapon = item.semantics;
            }
        }
    }
    ReleaseInventory(inventory, false);
    return bits;
}

// Forces the sex whatever Look found. The agent's flags go in and come back out because composing
// sets or clears XF_SecondFight, even when it yields no codes.
int32_t CClothingVisualizer::ComposeMale(int32_t action, TClothingCodes codes, int32_t* count)
{
    TClothingLook look = Look();
    look.female = false;
    uint32_t flags = agent ? agent->ExtraFlags : 0;
    const int32_t result = ComposeClothingCodes(look, action, codes, count, &flags);
    if (agent)
        agent->ExtraFlags = flags;
    return result;
}

// Works as ComposeMale does, with the sex forced the other way.
int32_t CClothingVisualizer::ComposeFemale(int32_t action, TClothingCodes codes, int32_t* count)
{
    TClothingLook look = Look();
    look.female = true;
    uint32_t flags = agent ? agent->ExtraFlags : 0;
    const int32_t result = ComposeClothingCodes(look, action, codes, count, &flags);
    if (agent)
        agent->ExtraFlags = flags;
    return result;
}

void CClothingVisualizer::SetupFromClass(const CAgentClass& agentClass)
{
    m_class = &agentClass;
    animationList = kClothAnimationBase + (m_keyImage ? m_keyImage->Number() : 0);
    CAnimationManager* animations = g_AnimationManager;
    const bool batch = animations && animations->GetCache(animationList) && animations->BeginBatchLoad(animationList, 0);
    // Starting from no equipment makes the first UpdateEquipment with a usable item see a change
    // and refresh.
    equipment = 0;
    for (int32_t slot = 0; slot < kVisualActionCount; ++slot) {
        TVisualAction& record = actions[slot];
        record = TVisualAction{};
        const TActionRecord& source = agentClass.actions[slot];
        record.directionCount = uint8_t(source.directionCount);
        // The low byte is read as a signed number and widened, so 0xFF becomes 0xFFFFFFFF and not
        // 255.
        record.parameter = uint32_t(int32_t(int8_t(source.actionParameter & 0xFF)));
        record.startFrame = source.startFrame;
        record.looping = record.looping2 = source.looping;
        const size_t count = source.hasList ? source.animations.size() : 0;
        AssignDirectionLists(record, count);
        // An entry above 0 names a fixed animation, any other asks for a composed one.
        // ComposeOrClone reads the two flags: only kVisualHasAnimations means compose, both mean
        // clone, and without it the action is left alone.
        for (size_t d = 0; d < count; ++d)
            record.flags |= source.animations[d] > 0 ? kVisualFixedEntries : kVisualHasAnimations;
    }
    if (batch)
        animations->EndBatchLoad(animationList);
    for (int32_t slot = 0; slot < kVisualActionCount; ++slot)
        ComposeOrClone(slot);
    PlaceCubes();
    if (agent && g_Config && g_Config->sound && g_SoundManager)
        sound = g_SoundManager->CreateSoundInstance(1, agentClass.classIndex, 0);
}

// Makes one animation per direction from the part codes. Each way of failing clears
// kVisualHasAnimations, so later steps such as placing cubes pass the action by.
void CClothingVisualizer::BuildAction(int32_t action)
{
    TVisualAction* record = Action(action);
    if (!record)
        return;
    TClothingCodes codes = {};
    int32_t count = 0;
    const char clothing = m_class ? m_class->clothingChar : 0;
    bool composed = false;
    if (clothing == 'M') {
        const auto* member = dynamic_cast<const CPartyMember*>(agent);
        const bool female = member && member->m_special && member->m_special->type > 2;
        composed = (female ? ComposeFemale(action, codes, &count) : ComposeMale(action, codes, &count)) != 0;
    }
    if (!composed || !m_keyImage || !g_AnimationManager || record->directionCount <= 0) {
        record->flags &= uint8_t(~kVisualHasAnimations);
        return;
    }
    const char* names[kClothingCodeCount];
    for (int32_t i = 0; i < count; ++i) {
        names[i] = codes[i];
        // A key image without one of the parts cannot compose the action.
        if (!ClothHasKey(*m_keyImage, codes[i])) {
            DebugPrint("Key image has no part %s; action %d shows nothing of its own", codes[i], int(action));
            record->flags &= uint8_t(~kVisualHasAnimations);
            return;
        }
    }
    const int32_t directions = record->directionCount;
    // Starts at -1 so that a direction for which no animation was made can be told apart and
    // skipped below.
    std::vector<int32_t> made(size_t(directions), -1);
    // The call takes the opposite of the 565 setting; without a configuration 565 is assumed.
    const bool rgb565 = g_Config ? g_Config->rgb565 != 0 : true;
    m_keyImage->MakeAnimationDirectionsFromKeys(names, count, made.data(), g_AnimationManager, !rgb565, directions,
                                                action, agent ? agent->Index : 0);
    // The four lists are indexed by the same direction and must keep the same length.
    record->handles.assign(size_t(directions), -1);
    record->cubes.assign(size_t(directions), -1);
    record->offsetsX.assign(size_t(directions), 0);
    record->offsetsY.assign(size_t(directions), 0);
    bool any = false;
    for (int32_t d = 0; d < directions; ++d) {
        if (made[size_t(d)] < 0)
            continue;
        record->handles[size_t(d)] = g_AnimationManager->RequestAnimation(made[size_t(d)], animationList, 0);
        any = any || record->handles[size_t(d)] >= 0;
    }
    // One usable direction is enough to keep the action; the others stay at -1.
    if (!any) {
        record->flags &= uint8_t(~kVisualHasAnimations);
        return;
    }
    RequestActionImages(*record);
    // The old frame number counted in another animation, so the action on show starts over.
    if (agent && agent->CurrentAction == action)
        frame = 0;
}

void CClothingVisualizer::ReleaseAction(TVisualAction& record)
{
    ReleaseActionRecord(record);
}

// Releases one action and builds it again from the class record and the present equipment, then
// places its cubes.
void CClothingVisualizer::RebuildAction(int32_t action)
{
    TVisualAction* record = Action(action);
    if (!record || !m_class)
        return;
    ReleaseAction(*record);
    // The image on show belonged to the action just released.
    if (agent && action == agent->CurrentAction)
        image = -1;
    // Also clears kVisualDirty, without which Render would rebuild the action on every call.
    record->flags = 0;
    const TActionRecord& source = m_class->actions[action];
    record->parameter = uint32_t(int32_t(int8_t(source.actionParameter & 0xFF)));
    record->directionCount = uint8_t(source.directionCount);
    const size_t count = source.hasList ? source.animations.size() : 0;
    for (size_t d = 0; d < count; ++d)
        record->flags |= source.animations[d] > 0 ? kVisualFixedEntries : kVisualHasAnimations;
    ComposeOrClone(action);
    // Asked only now because composing may have cleared the flag.
    if (record->HasAnimations()) {
        const int32_t direction = agent ? DirectionIndex(*agent, nullptr) : 0;
        PlaceActionCubes(action, direction);
    }
    SetCubePosition(0, 0);
}

void CClothingVisualizer::ComposeOrClone(int32_t action)
{
    TVisualAction* record = Action(action);
    if (!record || !m_class || !(record->flags & kVisualHasAnimations))
        return;
    const TActionRecord& source = m_class->actions[action];
    const size_t count = source.hasList ? source.animations.size() : 0;
    if (!(record->flags & kVisualFixedEntries)) {
        BuildAction(action);
    } else if (g_AnimationManager) {
        // A mix of fixed and composed entries: every entry is cloned.
        record->handles.assign(count, -1);
        record->cubes.assign(count, -1);
        record->offsetsX.assign(count, 0);
        record->offsetsY.assign(count, 0);
        const int32_t sourceList = 0;
        for (size_t d = 0; d < count; ++d) {
            // An entry out of range leaves its direction at -1. An entry of 0 is in range here and
            // clones animation 0.
            const int32_t n = source.animations[d];
            if (n < 0 || n >= g_AnimationManager->GetAnimationCount(sourceList))
                continue;
            const int32_t clone = g_AnimationManager->CloneAnimation(n, sourceList, animationList);
            if (clone >= 0)
                record->handles[d] = g_AnimationManager->RequestAnimation(clone, animationList, 0);
        }
        RequestActionImages(*record);
    }
}

// Places one cube per direction that has frames, judged by the first frame alone, and copies the
// one for the current action and direction into the visualizer's own fields.
void CClothingVisualizer::PlaceActionCubes(int32_t slot, int32_t currentDirection)
{
    TVisualAction& record = actions[slot];
    CAnimationManager* animations = g_AnimationManager;
    if (!record.HasAnimations() || !animations)
        return;
    const bool composed = !(record.flags & kVisualFixedEntries);
    record.rightEdge = 0;
    for (size_t d = 0; d < record.handles.size(); ++d) {
        if (record.handles[d] < 0)
            continue;
        const TAnimationRecord* animation = animations->GetAnimation(record.handles[d], animationList);
        if (!animation || animation->frameCount <= 0)
            continue;
        const TAnimationFrame& first = animation->frames[0];
        if (g_CubeManager) {
            // The cube of an earlier placing is given back before its number is overwritten below.
            if (record.cubes[d] >= 0 && record.cubes[d] < g_CubeManager->LiveCount())
                g_CubeManager->FreeCube(record.cubes[d]);
            // Composed directions all share the key image's cube; a cloned one takes the image of
            // its first frame.
            const int32_t source = composed && m_keyImage ? m_keyImage->Cube() : first.image;
            const int32_t placed = g_CubeManager->AddCube(source, animation->imageList);
            TLiveCube& live = g_CubeManager->Cube(placed);
            live.wallKind = kClothCubeAgentKind;
            record.cubes[d] = placed;
            if (composed) {
                // The record must take the cube's offset before the cube is shifted. With a cube
                // offset of 10 and a frame offset of 3, a composed action records 10 and moves the
                // cube to 7; a cloned one records 13 and leaves the cube at 10.
                record.offsetsX[d] = live.offsetX;
                record.offsetsY[d] = live.offsetY;
                live.offsetX = int16_t(live.offsetX - first.offset1);
                live.offsetY = int16_t(live.offsetY - first.offset2);
            } else {
                record.offsetsX[d] = int16_t(first.offset1 + live.offsetX);
                record.offsetsY[d] = int16_t(live.offsetY + first.offset2);
            }
        } else {
            record.offsetsX[d] = composed ? 0 : int16_t(first.offset1);
            record.offsetsY[d] = composed ? 0 : int16_t(first.offset2);
        }
        if (agent && slot == agent->CurrentAction && int32_t(d) == currentDirection) {
            cube = record.cubes[d];
            cubeOffsetX = record.offsetsX[d];
            cubeOffsetY = record.offsetsY[d];
        }
        // The widest reach of the directions, never below 0: a width of 40 at offset -5 counts as
        // 35.
        record.rightEdge = int16_t(std::max<int32_t>(record.rightEdge, first.width + first.offset1));
    }
}

void CClothingVisualizer::PlaceCubes()
{
    // Reset first, as the loop sets it only if the current action has a cube for this direction.
    cube = -1;
    const int32_t direction = agent ? DirectionIndex(*agent, nullptr) : 0;
    for (int32_t slot = 0; slot < kVisualActionCount; ++slot)
        PlaceActionCubes(slot, direction);
    TakeStandInCube(direction);
    SetCubePosition(0, 0);
}

void CClothingVisualizer::Refresh()
{
    if (!agent)
        return;
    // Every action is released before the key image's lists are emptied;
    // the dirty ones are composed again when next used.
    for (TVisualAction& record : actions) {
        ReleaseAction(record);
        record.flags |= kVisualDirty;
    }
    cube = -1;
    image = -1;
    FreeKeyImageLists();
    // Only the current action is composed now, which spreads the cost of a change of clothes.
    RebuildAction(agent->CurrentAction);
    TVisualAction* current = Action(agent->CurrentAction);
    // The new equipment may have no look for this action, for example a weapon action after the
    // weapon is gone. Action 0 takes over, with fight mode switched off during the change and on
    // again after it. The action current by then may still be dirty; Render rebuilds it right
    // after UpdateEquipment returns.
    if (!current || !current->HasAnimations()) {
        const bool fighting = (agent->StateFlags & SF_PartyMember) && (agent->StateFlags & SF_FightMode);
        if (fighting)
            agent->SetFightMode(0);
        agent->CurrentAction = 0;
        if (fighting)
            agent->SetFightMode(1);
    }
    if (agent->m_fight)
        AgentAct::StopFight(*agent);
    Update(1);
}

// Compares which slots are usable, not which items fill them. Exchanging one usable item for
// another in the same slot leaves the bits equal and causes no refresh.
void CClothingVisualizer::UpdateEquipment()
{
    if (!agent || agent->Inventory < 0)
        return;
    int32_t weaponParent = -1;
    ObjectSemantics weapon{};
    const uint32_t now = UsableEquipment(&weaponParent, &weapon);
    if (now == equipment)
        return;
    equipment = now;
    const auto endSequence = [this] {
        AgentAct::StopFight(*agent);
        if (auto* npc = dynamic_cast<CNpc*>(agent); npc && npc->m_actionSequence) {
            // Finish needs the sequence alive, so it runs before the reset destroys it.
            npc->m_actionSequence->Finish();
            npc->m_actionSequence.reset();
        }
    };
    if (!(now & kClothWeapon)) {
        if (agent->StateFlags & SF_HoldsItem) {
            agent->StateFlags &= ~uint32_t(SF_HoldsItem);
            endSequence();
            AgentAct::StandStill(*agent);
        }
    } else {
        // The flag makes this a one-time change: a launcher already in hand does not interrupt the
        // agent again.
        if (ClothingIsLauncher(weaponParent, weapon) && !(agent->StateFlags & SF_HoldsItem)) {
            agent->StateFlags |= SF_HoldsItem;
            endSequence();
            // The seam may be left unset, and the launcher kind is then -1.
            agent->ClassValues.LauncherKind = g_ClothingSeams.launcherKind ? g_ClothingSeams.launcherKind(weapon) : -1;
            AgentAct::StandStill(*agent);
        }
    }
    Refresh();
}

void CClothingVisualizer::Render(int32_t viewX, int32_t viewY)
{
    // Must come before the current action is looked up, since a refresh can change the action and
    // mark records dirty.
    UpdateEquipment();
    TVisualAction* current = agent ? Action(agent->CurrentAction) : nullptr;
    if (current && (current->flags & kVisualDirty)) {
        // The time spent composing is no game time.
        const uint32_t ticks = g_GameClock ? g_GameClock->Record().gameTicks : 0;
        RebuildAction(agent->CurrentAction);
        if (g_GameClock)
            g_GameClock->SetTicks(ticks);
        Update(1);
    }
    CVisualizer::Render(viewX, viewY);
}
