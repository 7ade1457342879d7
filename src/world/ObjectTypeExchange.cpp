// The object-type text files: the CSV export and import of the parents and
// the world editor's item lists.
#include "world/ObjectStore.h"

#include "core/Error.h"
#include "core/ParseSentence.h"
#include "core/TextLines.h"
#include "graphics/AnimationManager.h"
#include "platform/win32/GamePath.h"
#include "world/ObjectSeams.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// Column titles for a person reading the file: ImportParents skips the first line unread, and
// columns are found by position alone. Moving a column therefore means changing the tables that
// give the order, not just this text.
const char kParentsExportHeader[] =
    "Id,Name,Weight,AnimationIndex,Class,BreakAnimationIndex,ClothingCode,FloatingImageIndex,FloatingListIndex,"
    "FloatingHighlightIndex,FloatingPressedIndex,FloatingDisabledIndex,WeaponAnimation,TradePriority,"
    "FloatingGroup,AutomapEntry,BridgePatchXOffset,BridgePatchYOffset,BridgePatchXSize,BridgePatchYSize,"
    "sb_sleep,sb_transparent,sb_shadow,sb_use_class,sb_real_black,sb_force_backwall,sb_force_leftwall,"
    "sb_force_floor,sb_no_look_through,sb_twinkle,sb_bow,sb_direct_move,sb_ambient_sound,sb_light_blocker,"
    "sb_light_bridge,sb_dont_loop_animation,sb_make_floating,sb_walk_on,sb_additive,sb_need_perfect_match,"
    "sb_show_in_object_box,sb_put_on,s_slot,slot_value,s_key,key_value,s_door,door_value,s_lever,lever_value,"
    "s_disappears,disappears_value,s_chest,chest_value,s_light,light_value,s_transforms,transform_value,s_wt_use,"
    "use_value,s_value,value,s_function,function_value,s_function_parameter,s_function_parameter_value,s_move,"
    "move_value,s_item_class,item_class_value,s_can_carry,can_carry_value,s_walk_through,walk_through_value,"
    "s_inventory,inventory_value,s_strength,strength_value\n";

namespace {

constexpr int kImportLineSize = 2048;
constexpr int kListLineSize = 1024;
// Stands in the file for an empty clothing code; ApplyRow turns it back into an empty one.
constexpr char kNoClothing[] = "none";

// The columns 1 to 19 of a row, after the index.
enum class Column { kName, kClothing, kInt32, kInt16 };
// How one column maps to a member of CParentObject. Name and clothing columns leave both pointers
// null and are handled by their kind in each switch; the others set the one pointer that fits the
// kind.
struct ColumnField {
    Column kind;
    int32_t CParentObject::*int32Field;
    int16_t CParentObject::*int16Field;
};

constexpr ColumnField Int32Column(int32_t CParentObject::*field)
{
    return {Column::kInt32, field, nullptr};
}

constexpr ColumnField Int16Column(int16_t CParentObject::*field)
{
    return {Column::kInt16, nullptr, field};
}

// The one order of the plain columns for export, check and import. Entry i is column i + 1,
// because column 0 holds the index: weight is entry 1 and so column 2. A new entry moves the flag
// and semantic columns through the constants below, but the header text has to be changed by hand.
constexpr ColumnField kFieldColumns[] = {
    {Column::kName, nullptr, nullptr},
    Int32Column(&CParentObject::weight),
    Int32Column(&CParentObject::animation),
    Int32Column(&CParentObject::objectClass),
    Int32Column(&CParentObject::breakForm),
    {Column::kClothing, nullptr, nullptr},
    Int32Column(&CParentObject::floatingImage),
    Int32Column(&CParentObject::floatingList),
    Int32Column(&CParentObject::floatingHighlight),
    Int32Column(&CParentObject::floatingPressed),
    Int32Column(&CParentObject::floatingDisabled),
    Int32Column(&CParentObject::weaponAnimation),
    Int32Column(&CParentObject::tradePriority),
    Int32Column(&CParentObject::floatingGroup),
    Int32Column(&CParentObject::automapEntry),
    Int16Column(&CParentObject::bridgePatchXOffset),
    Int16Column(&CParentObject::bridgePatchYOffset),
    Int16Column(&CParentObject::bridgePatchXSize),
    Int16Column(&CParentObject::bridgePatchYSize),
};

// With the 19 entries above, the flags start at column 20.
constexpr int kFlagColumn = 1 + int(std::size(kFieldColumns));
// 20 + 25 flags puts the first semantic at column 45. From there the columns come in pairs,
// presence before value.
constexpr int kSemanticColumn = kFlagColumn + kParentFlagCount;

// Counts up to the negative entry that ends kSemanticExportOrder; without that end mark this loop
// and the one in ExportParents would run off the array.
int ExportedSemanticCount()
{
    int count = 0;
    while (kSemanticExportOrder[count] >= 0)
        ++count;
    return count;
}

// Fields between commas and tabs; empty fields are kept.
std::vector<std::string> SplitRow(const char* line)
{
    // Starts with one field, so fields[0] exists even for an empty line. "5,,x" gives three
    // fields, and a trailing comma adds an empty last one.
    std::vector<std::string> fields(1);
    for (const char* c = line; *c; ++c) {
        if (*c == ',' || *c == '\t')
            fields.emplace_back();
        else
            fields.back() += *c;
    }
    return fields;
}

// Accepts a whole field as a decimal number from low to high and leaves *value alone on failure.
// An empty field fails, and so does "12a", since the parse has to end at the terminator.
bool ParseInteger(const std::string& text, long low, long high, int32_t* value)
{
    if (text.empty())
        return false;
    // strtol sets errno on overflow but does not clear it, so an older error would refuse a good
    // number.
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    // strtol skips leading blanks by itself, so the first character is tested to refuse " 5". The
    // range is checked before the value is narrowed to 32 bits.
    if (errno != 0 || *end != 0 || parsed < low || parsed > high || std::strchr(" \t\n", text[0]))
        return false;
    *value = int32_t(parsed);
    return true;
}

// Copies the text with its terminator; bytes behind it stay as they were.
void CopyText(char* field, const std::string& text)
{
    // Has no length test of its own: CheckRow must have refused longer text first.
    std::memcpy(field, text.c_str(), text.size() + 1);
}

// A parsed line, held back until the whole file has passed the check.
struct ImportRow {
    int32_t index;
    std::vector<std::string> fields;
};

// Why the row cannot be applied, or null. Animations are checked against
// `animationCount` unless it is negative.
const char* CheckRow(const std::vector<std::string>& fields, int32_t parentCount, int32_t animationCount,
                     int32_t* index)
{
    // Each exported semantic takes two columns. There is no lower limit: a row that stops early,
    // such as "12,Crate", changes just the columns it has.
    const size_t maxColumns = size_t(kSemanticColumn + 2 * ExportedSemanticCount());
    if (fields.size() > maxColumns)
        return "too many columns";
    // ApplyRow acts on a pair when it reaches the value, so a lone presence column at the end
    // would be dropped without notice. A row of 47 columns passes here, one of 46 does not.
    if (fields.size() > size_t(kSemanticColumn) && (fields.size() - size_t(kSemanticColumn)) % 2 != 0)
        return "a semantic column without its value";
    // With no parents the upper bound is -1 and no index passes.
    if (!ParseInteger(fields[0], 0, long(parentCount) - 1, index))
        return "no object type of that index";
    int32_t value = 0;
    for (size_t column = 1; column < fields.size(); ++column) {
        const std::string& text = fields[column];
        if (column < size_t(kFlagColumn)) {
            const ColumnField& field = kFieldColumns[column - 1];
            // The terminator needs the last byte of the field, so 16 characters are already too
            // many.
            if (field.kind == Column::kName && text.size() >= size_t(kParentNameSize))
                return "name longer than 15 characters";
            if (field.kind == Column::kClothing && text.size() >= size_t(kClothingCodeSize))
                return "clothing code longer than 7 characters";
            // Leaves the number in value, which the animation test below relies on.
            if (field.kind == Column::kInt32 && !ParseInteger(text, INT32_MIN, INT32_MAX, &value))
                return "not a number";
            // Loading repairs a bad animation before the import: the import
            // must not bring one in.
            if (field.int32Field == &CParentObject::animation && animationCount >= 0 &&
                (value < -1 || value >= animationCount))
                return "no object animation of that index";
            if (field.kind == Column::kInt16 && !ParseInteger(text, INT16_MIN, INT16_MAX, &value))
                return "not a 16-bit number";
        } else if (!ParseInteger(text, INT32_MIN, INT32_MAX, &value)) {
            return "not a number";
        }
    }
    return nullptr;
}

// Writes the row into the parent column by column. The results of ParseInteger are ignored, which
// works because CheckRow has accepted the same fields with the same ranges.
void ApplyRow(CParentObject& parent, const std::vector<std::string>& fields)
{
    int32_t value = 0;
    for (size_t column = 1; column < fields.size(); ++column) {
        const std::string& text = fields[column];
        if (column < size_t(kFlagColumn)) {
            const ColumnField& field = kFieldColumns[column - 1];
            switch (field.kind) {
            case Column::kName:
                CopyText(parent.name, text);
                break;
            case Column::kClothing:
                CopyText(parent.clothingCode, text == kNoClothing ? std::string() : text);
                break;
            case Column::kInt32:
                ParseInteger(text, INT32_MIN, INT32_MAX, &(parent.*field.int32Field));
                break;
            case Column::kInt16:
                ParseInteger(text, INT16_MIN, INT16_MAX, &value);
                parent.*field.int16Field = int16_t(value);
                break;
            }
        } else if (column < size_t(kSemanticColumn)) {
            ParseInteger(text, INT32_MIN, INT32_MAX, &value);
            // Column 20 is bit 0, so column 22 gives 1 << 2, the shadow flag.
            const int32_t bit = int32_t(1u << (column - size_t(kFlagColumn)));
            // Exactly 1 sets the flag; 0 and other numbers clear it. Bits without a column in the
            // row keep their value.
            parent.flags = value == 1 ? parent.flags | bit : parent.flags & ~bit;
        } else if ((column - size_t(kSemanticColumn)) % 2 == 1) {
            // Runs on the value column and looks back at the presence column. Columns 45 and 46
            // are pair 0, as (46 - 45) / 2 is 0; columns 47 and 48 are pair 1.
            int32_t present = 0;
            ParseInteger(fields[column - 1], INT32_MIN, INT32_MAX, &present);
            ParseInteger(text, INT32_MIN, INT32_MAX, &value);
            const int semantic = kSemanticExportOrder[(column - size_t(kSemanticColumn)) / 2];
            // A presence of 0 takes the semantic out, and the value beside it has no effect.
            if (present)
                SetObjectSemantic(parent.defaults, semantic, value);
            else
                RemoveObjectSemantic(parent.defaults, semantic);
        }
    }
}

} // namespace

void CObjectStore::ExportParents(FILE* file, int32_t index) const
{
    const CParentObject& parent = Parent(index);
    std::string row = std::to_string(index);
    for (const ColumnField& field : kFieldColumns) {
        row += ',';
        switch (field.kind) {
        case Column::kName:
            row += parent.name;
            break;
        case Column::kClothing:
            row += parent.clothingCode[0] ? parent.clothingCode : kNoClothing;
            break;
        case Column::kInt32:
            row += std::to_string(parent.*field.int32Field);
            break;
        case Column::kInt16:
            row += std::to_string(parent.*field.int16Field);
            break;
        }
    }
    // From bit 0 upwards, the order in which ApplyRow turns columns back into bits.
    for (int bit = 0; bit < kParentFlagCount; ++bit)
        row += (parent.flags >> bit) & 1 ? ",1" : ",0";
    for (const int* semantic = kSemanticExportOrder; *semantic >= 0; ++semantic) {
        // An absent semantic gets a value column too, so that later pairs keep their positions.
        row += HasSemantic(parent.defaults, *semantic) ? ",1," : ",0,";
        row += std::to_string(GetObjectSemantic(parent.defaults, *semantic));
    }
    row += '\n';
    std::fputs(row.c_str(), file);
}

bool CObjectStore::ExportParentsFile(const char* fileName) const
{
    FILE* file = GameFopen(fileName, "wt");
    if (!file)
        return false;
    std::fputs(kParentsExportHeader, file);
    for (int32_t n = 0; n < ParentCount(); ++n)
        ExportParents(file, n);
    // Buffered output may fail only when it is flushed, so the close has a part in the result.
    return std::fclose(file) == 0;
}

// Works in two passes: read and check the rows, then apply them. One refused row therefore leaves
// the parents and the saved file as they were.
bool CObjectStore::ImportParents(const char* fileName)
{
    std::vector<ImportRow> rows;
    // Without an animation manager, -1 turns off the range test in CheckRow.
    const int32_t animations = m_animations ? m_animations->GetAnimationCount(1) : -1;
    int lineNumber = 0;
    const char* refusal = nullptr;
    const bool opened = ReadTextLines(fileName, kImportLineSize, [&](char* line) {
        // The count goes up before the tests, so the title line and blank lines are included in
        // the number that the warning shows.
        if (++lineNumber == 1 || line[0] == 0)
            return true;
        ImportRow row{0, SplitRow(line)};
        refusal = CheckRow(row.fields, ParentCount(), animations, &row.index);
        rows.push_back(std::move(row));
        // False ends the reading, which keeps lineNumber at the refused line. The refused row is
        // in the list as well, but the list is not used after a refusal.
        return refusal == nullptr;
    });
    if (!opened) {
        DebugPrint("%s not available - no importing of object properties will be done", fileName);
        return false;
    }
    if (refusal) {
        Warning("%s line %d not imported (%s): nothing was changed", fileName, lineNumber, refusal);
        return false;
    }
    // Rows are applied in file order, so of two rows for the same index the later one wins in the
    // columns it has.
    for (const ImportRow& row : rows)
        ApplyRow(m_parents[size_t(row.index)], row.fields);
    return SaveParents();
}

// Reads keyword lines that apply to the object named last. Unlike ImportParents it changes the
// parents while it reads, so an unknown name skips work but undoes nothing.
bool CObjectStore::ImportList(const char* fileName)
{
    int32_t current = -1;
    const TObjectSeams& seams = g_ObjectSeams;
    const bool read = ReadTextLines(fileName, kListLineSize, [&](char* line) {
        auto words = std::make_unique<TParseSentence>(line, nullptr, false);
        // Tokens are numbered from 0, so the value is token 1 after one keyword and token 2 after
        // two.
        const auto number = [&](int token) { return int32_t(std::atoi(words->tokens[token])); };
        if (words->Match("Item #") || words->Match("Object #")) {
            current = number(1);
            if (current < 0 || current >= ParentCount()) {
                Warning("Unknown object %s in %s", words->tokens[1], line);
                // Drops the selection, so that the lines that follow do not land on the previous
                // object.
                current = -1;
                return true;
            }
            CParentObject& parent = Parent(current);
            if (words->Match("Object #")) {
                parent.floatingList = 3;
                return true;
            }
            // The resets below are for items alone. An item floats again only if an Icon Normal
            // line follows.
            parent.flags &= ~kSbMakeFloating;
            SetObjectSemantic(parent.defaults, kSemMove, 0);
            SetObjectSemantic(parent.defaults, kSemWithUse, 0);
            parent.flags |= kSbDirectMove;
            SetObjectSemantic(parent.defaults, kSemWalkThrough, 0);
            return true;
        }
        // Lines before the first object have nothing to apply to.
        if (current < 0)
            return true;
        CParentObject& parent = Parent(current);
        if (words->Match("ItemStat $")) {
            // The lookup may be unset; each ItemStat line then gives the warning and changes
            // nothing.
            const int32_t itemClass = seams.itemClassByName ? seams.itemClassByName(words->tokens[1]) : -1;
            if (itemClass < 0)
                Warning("Unknown itemlink %s in %s", words->tokens[1], line);
            else
                SetObjectSemantic(parent.defaults, kSemItemClass, itemClass);
        } else if (words->Match("Inventory Image #")) {
            SetObjectSemantic(parent.defaults, kSemCanCarry, number(2));
        } else if (words->Match("Icon Normal #")) {
            parent.floatingImage = number(2);
            parent.flags |= kSbMakeFloating;
            parent.floatingList = 3;
        } else if (words->Match("Icon Pressed #")) {
            parent.floatingPressed = number(2);
        } else if (words->Match("Icon Highlighted #")) {
            parent.floatingHighlight = number(2);
        } else if (words->Match("Icon Disabled #")) {
            parent.floatingDisabled = number(2);
        } else if (words->Match("Weight #")) {
            parent.weight = number(1);
        } else if (words->Match("Clothing Code $")) {
            // Cut to 5 characters, fewer than the 7 the CSV import takes: "ABCDEFG" is stored as
            // "ABCDE".
            const size_t length = std::min<size_t>(std::strlen(words->tokens[2]), 5);
            std::memcpy(parent.clothingCode, words->tokens[2], length);
            parent.clothingCode[length] = 0;
        } else if (words->Match("Slot #")) {
            SetObjectSemantic(parent.defaults, kSemSlot, number(1));
        } else if (words->Match("Value #")) {
            SetObjectSemantic(parent.defaults, kSemValue, number(1));
        } else if (words->Match("Class #")) {
            parent.objectClass = number(1);
        }
        return true;
    });
    // The save stands first so that it runs even after a failed read; the result needs both.
    return SaveParents() && read;
}
