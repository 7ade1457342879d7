/*
 * Saves the object types and keeps a set of type numbers for export, which is stored as bare
 * 4-byte little-endian numbers and drives a comma-separated table of properties. The set holds no
 * negative number, since Load and Add both refuse them, and ExportProperties relies on that. Both
 * writers here that use a TReplacementFile end with Commit and return its result as their own.
 */
#include "editor/ObjectTypeFiles.h"

#include "editor/EditorServices.h"

#include "core/ByteOrder.h"
#include "core/ReplacementFile.h"
#include "platform/win32/GamePath.h"
#include "world/ObjectStore.h"
#include "world/ParentObject.h"

#include <cstdio>

// The pieces join into one line, so a piece that ends between two columns needs its closing comma,
// or two names would run together. The order has to match the fields ExportParents writes.
const char kPropertyExportHeader[] =
    "Id,Name,Weight,AnimationIndex,Class,BreakAnimationIndex,ClothingCode,FloatingImageIndex,FloatingListIndex,"
    "FloatingHighlightIndex,FloatingPressedIndex,FloatingDisabledIndex,WeaponAnimation,TradePriority,"
    "FloatingGroup,AutomapEntry,BridgePatchXOffset,BridgePatchYOffset,BridgePatchXSize,BridgePatchYSize,"
    "sb_sleep,sb_transparent,sb_shadow,sb_use_class,sb_real_black,sb_force_backwall,sb_force_leftwall,"
    "sb_force_floor,sb_no_look_through,sb_twinkle,sb_bow,sb_direct_move,sb_ambient_sound,sb_light_blocker,"
    "sb_light_bridge,sb_dont_loop_animation,sb_make_floating,sb_walk_on,sb_additive,sb_need_perfect_match,"
    "sb_show_in_object_box,sb_put_on,sb_repulsive,sb_shoot_through,sb_ignore_object_in_can_reach_check,"
    "s_slot,slot_value,s_key,key_value,s_door,door_value,s_lever,lever_value,"
    "s_disappears,disappears_value,s_chest,chest_value,s_light,light_value,s_transforms,transform_value,s_wt_use,"
    "use_value,s_value,value,s_function,function_value,s_function_parameter,s_function_parameter_value,s_move,"
    "move_value,s_item_class,item_class_value,s_can_carry,can_carry_value,s_walk_through,walk_through_value,"
    "s_inventory,inventory_value,s_strength,strength_value\n";

// On false the user has already been told.
bool SaveObjectTypes(const CObjectStore& store)
{
    if (store.WriteParents(kParentsFile))
        return true;
    ShowEditorMessage("%s", kObjectTypesNotSaved);
    return false;
}

bool CExportList::Load(const char* path)
{
    FILE* file = GameFopen(path, "rb");
    if (!file)
        return false;
    // Cleared only once the file is open, so a failed open keeps the present set.
    m_types.clear();
    uint8_t bytes[4];
    // Stops at the first incomplete number: a file of 10 bytes gives two types and its last 2
    // bytes are ignored.
    while (std::fread(bytes, 1, sizeof bytes, file) == sizeof bytes) {
        const int32_t type = GetLE32(bytes);
        if (type >= 0)
            m_types.insert(type);
    }
    std::fclose(file);
    return true;
}

bool CExportList::Save(const char* path) const
{
    TReplacementFile file;
    if (!file.Open(path))
        return false;
    for (const int32_t type : m_types) {
        uint8_t bytes[4];
        PutLE32(bytes, type);
        // A short write returns before Commit is reached.
        if (std::fwrite(bytes, 1, sizeof bytes, file.File()) != sizeof bytes)
            return false;
    }
    return file.Commit();
}

void CExportList::Add(int32_t type)
{
    if (type >= 0)
        m_types.insert(type);
}

void CExportList::Remove(int32_t type)
{
    m_types.erase(type);
}

bool ExportProperties(const CObjectStore& store, const CExportList& list, const char* path)
{
    TReplacementFile file;
    if (!file.Open(path)) {
        ShowEditorMessage("%s", kCouldNotOpenExport);
        return false;
    }
    std::fputs(kPropertyExportHeader, file.File());
    for (const int32_t type : list.Types())
        if (type < store.ParentCount())
            store.ExportParents(file.File(), type);
    return file.Commit();
}
