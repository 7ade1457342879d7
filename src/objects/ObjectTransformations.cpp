/*
 * Reads the objects data file into use-with rules, small transform codes and per-type settings,
 * and runs those codes when one object is used on another. LoadTransformations passes each line to
 * ParseObjectsLine, which collects a code's instruction words in a buffer and files them in the
 * code table at the end line; the rules are tied to their codes once the whole file is read. At
 * use time RunTransformCode finds the rule for the pair of types and RunTransformWords steps
 * through its words. Loading has to come first, because the runner takes a rule's code as a table
 * index, not as a key.
 */
#include "objects/ObjectManager.h"

#include "core/Error.h"
#include "core/GlobalVars.h"
#include "core/ParseSentence.h"
#include "core/TextLines.h"
#include "core/Translator.h"
#include "objects/ObjectUseServices.h"
#include "world/CubeManager.h"
#include "world/ObjectSeams.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

// Indexed by opcode. The loader pads each instruction to this length and the runner steps by it,
// so a changed length affects both. Opcode 19 has length 3 though its line gives one operand: "set
// slot 4" is stored as 19, 4, 0.
const int32_t kTransformOpcodeLength[kTransformOpcodeCount] = {1, 1, 1, 3, 1, 2, 1, 2, 1, 1, 1, 2, 2, 1, 1, 4,
                                                               1, 3, 1, 3, 1, 2, 1, 2, 1, 1, 2, 1, 1, 1, 3, 1};

namespace {

constexpr int32_t kAlchemySkill = 42;
// The position handed to MoveToInventory for an object that a code creates in an inventory.
constexpr int32_t kCreatePlaceX = 20;
constexpr int32_t kCreatePlaceY = 20;

// Reads a token as a decimal number. A token that doesn't start with a number gives 0, and a value
// too large for 32 bits is held at the limit, so 99999999999 becomes 2147483647 instead of
// wrapping.
int32_t Number(const TParseSentence& words, int token)
{
    const long value = std::strtol(words.tokens[token], nullptr, 10);
    return int32_t(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

// An instruction line: the pattern, its opcode and the tokens that hold its
// operands (0 ends the list).
struct InstructionLine {
    const char* pattern;
    int32_t opcode;
    // Token indices count from 0, the first word of the line. That word is part of the pattern and
    // never an operand, which is why 0 can end the list.
    int operands[3];
};

// The loader tests a line against every row, so the order of rows doesn't matter. A row may list
// at most its opcode's length minus one operands, since the stored instruction is cut or padded to
// that length.
const InstructionLine kInstructionLines[] = {
    {"with using object do", kOpWithUsing, {}},
    {"with used object do", kOpWithUsed, {}},
    {"object disappears", kOpDisappears, {}},
    {"make treasure type #", kOpMakeTreasure, {3}},
    {"clear treasure", kOpClearTreasure, {}},
    {"set object count #", kOpSetCount, {3}},
    {"clear count", kOpClearCount, {}},
    {"make useable", kOpMakeUseable, {}},
    {"clear useable", kOpClearUseable, {}},
    {"set value #", kOpSetValue, {2}},
    {"set function #", kOpSetFunction, {2}},
    {"make moveable", kOpMakeMoveable, {}},
    {"clear moveable", kOpClearMoveable, {}},
    {"make weapon dice # damage # shape #", kOpMakeWeapon, {3, 5, 7}},
    {"clear weapon", kOpClearWeapon, {}},
    {"clear armor", kOpClearWeapon, {}},
    {"make armor class # shape #", kOpMakeArmor, {3, 5}},
    {"set slot #", kOpSetSlot, {2}},
    {"clear slot", kOpClearSlot, {}},
    {"set transforms #", kOpSetTransforms, {2}},
    {"clear transforms", kOpClearTransforms, {}},
    {"set light #", kOpSetLight, {2}},
    {"clear light", kOpClearLight, {}},
    {"use used object", kOpUseUsed, {}},
    {"create object #", kOpCreate, {2}},
    {"clear use on", kOpClearUseOn, {}},
    {"set use on", kOpSetUseOn, {}},
    {"use using object", kOpUseUsing, {}},
};

// The semantic edits of the opcodes: which semantic, and whether the
// opcode sets it from its operand (else it removes it, or sets it to 0 for
// the flags "make useable" and "make moveable").
struct SemanticEdit {
    int32_t opcode;
    int bit;
    enum { kSetOperand, kSetFlag, kRemove } action;
};

// Each opcode marked kSetOperand must have a length of at least 2, because the runner hands over 0
// as the operand of a one-word instruction.
const SemanticEdit kSemanticEdits[] = {
    {kOpMakeTreasure, kSemTreasure, SemanticEdit::kSetOperand},
    {kOpClearTreasure, kSemTreasure, SemanticEdit::kRemove},
    {kOpSetCount, kSemCount, SemanticEdit::kSetOperand},
    {kOpClearCount, kSemCount, SemanticEdit::kRemove},
    {kOpMakeUseable, kSemWithUse, SemanticEdit::kSetFlag},
    {kOpClearUseable, kSemWithUse, SemanticEdit::kRemove},
    {kOpSetValue, kSemValue, SemanticEdit::kSetOperand},
    {kOpSetFunction, kSemFunction, SemanticEdit::kSetOperand},
    {kOpMakeMoveable, kSemMove, SemanticEdit::kSetFlag},
    {kOpClearMoveable, kSemMove, SemanticEdit::kRemove},
    {kOpSetSlot, kSemSlot, SemanticEdit::kSetOperand},
    {kOpClearSlot, kSemSlot, SemanticEdit::kRemove},
    {kOpSetTransforms, kSemTransforms, SemanticEdit::kSetOperand},
    {kOpClearTransforms, kSemTransforms, SemanticEdit::kRemove},
    {kOpSetLight, kSemLight, SemanticEdit::kSetOperand},
    {kOpClearLight, kSemLight, SemanticEdit::kRemove},
    {kOpClearUseOn, kSemUseOn, SemanticEdit::kRemove},
};

// Returns null for an opcode without a row; the runner then changes no semantic and just steps
// over the instruction's words.
const SemanticEdit* FindEdit(int32_t opcode)
{
    for (const SemanticEdit& edit : kSemanticEdits)
        if (edit.opcode == opcode)
            return &edit;
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------- tables

int32_t CObjectManager::FindTransformationEntry(int32_t type) const
{
    // A linear search by type. AddTransformation looks here before it adds, so a type gets a
    // single entry that gathers all its rules.
    for (size_t n = 0; n < m_transformations.size(); ++n)
        if (m_transformations[n].type == type)
            return int32_t(n);
    return -1;
}

// Adds a rule to the type's entry, creating the entry on first use, and returns the entry's index.
// The type's parent object stores that index, so entries must keep their places in the table:
// removing or reordering them would point types at other types' rules.
int32_t CObjectManager::AddTransformation(int32_t type, const TTransformRule& rule)
{
    int32_t entry = FindTransformationEntry(type);
    if (entry < 0) {
        if (m_transformations.size() == m_transformations.capacity())
            m_transformations.reserve(m_transformations.size() + kTransformGrowth);
        m_transformations.push_back(TTransformEntry{type, {}});
        entry = int32_t(m_transformations.size() - 1);
    }
    m_transformations[size_t(entry)].rules.push_back(rule);
    // A type outside the parent table still gets its entry, but has no parent object to hold the
    // index.
    if (type >= 0 && type < ParentCount())
        Parent(type).transformation = entry;
    return entry;
}

// Copies the words into a new table slot and returns its index. Null words or a count of zero or
// less give an empty code, which runs without any effect. Keys aren't checked for duplicates here.
int32_t CObjectManager::AddTransformCode(int32_t wordCount, const int32_t* words, int32_t key)
{
    if (m_transformCodes.size() == m_transformCodes.capacity())
        m_transformCodes.reserve(m_transformCodes.size() + kTransformGrowth);
    TTransformCode code;
    if (words && wordCount > 0)
        code.words.assign(words, words + wordCount);
    code.key = key;
    m_transformCodes.push_back(std::move(code));
    return int32_t(m_transformCodes.size() - 1);
}

// Turns a code's key into its table index, or -1 if no code has it. When two codes share a key,
// the first one added is found.
int32_t CObjectManager::FindTransformCode(int32_t key) const
{
    for (size_t n = 0; n < m_transformCodes.size(); ++n)
        if (m_transformCodes[n].key == key)
            return int32_t(n);
    return -1;
}

// Tells whether a rule exists for the pair, without running it. The pair is ordered: a rule for
// using A on B says nothing about using B on A. Only the rule is looked for, not its code, so a
// true result doesn't promise that RunTransformCode will run something.
bool CObjectManager::FindTransformation(int32_t type, int32_t usedOnType) const
{
    if (type < 0 || type >= ParentCount())
        return false;
    const int32_t entry = Parent(type).transformation;
    if (entry < 0 || entry >= TransformationCount())
        return false;
    for (const TTransformRule& rule : m_transformations[size_t(entry)].rules)
        if (rule.usedOn == usedOnType)
            return true;
    return false;
}

// ---------------------------------------------------------------- the data file

void CObjectManager::LoadTransformations(const char* fileName)
{
    // A null name selects the default data file. The name is kept because the warnings raised
    // while parsing quote it.
    m_objectsFileName = fileName ? fileName : kObjectsDataFile;
    m_objectsLine = 0;
    m_codeBuffer.clear();
    m_codeOverflow = false;
    ReadTextLines(g_GlobalPack, m_objectsFileName.c_str(), kObjectsLineSize, [this](char* line) {
        // Counted before parsing, so that warnings give line numbers starting from 1.
        ++m_objectsLine;
        ParseObjectsLine(line);
        return true;
    });
    m_objectsLine = 0;
    // Rules are resolved only after the last line, so a rule may name a code that is defined
    // further down. Each rule's key is replaced by an index: if the code with key 300 was the
    // third one added, the rule's code changes from 300 to 2. A key with no code becomes -1 and is
    // reported.
    for (TTransformEntry& entry : m_transformations)
        for (TTransformRule& rule : entry.rules) {
            rule.code = FindTransformCode(rule.code);
            if (rule.code < 0)
                Warning("Faulty transformation code in %s", m_objectsFileName.c_str());
        }
}

// Adds one instruction to the code being collected. The buffer may hold exactly
// kTransformCodeWords words; the first instruction that would pass that limit sets m_codeOverflow,
// and later ones are dropped silently, so the warning comes once per code.
void CObjectManager::AppendCodeWords(const std::vector<int32_t>& words)
{
    if (m_codeOverflow)
        return;
    if (m_codeBuffer.size() + words.size() > size_t(kTransformCodeWords)) {
        Warning("Transform code %d is too long (line %d of %s)", m_codeKey, m_objectsLine,
                m_objectsFileName.c_str());
        m_codeOverflow = true;
        return;
    }
    m_codeBuffer.insert(m_codeBuffer.end(), words.begin(), words.end());
}

// Tests one line against each known pattern in turn and applies the ones that match; a line
// matching none changes nothing. Instruction lines only add words to the buffer, and it's the end
// line that turns them into a code, so the state in m_codeKey, m_codeBuffer and m_codeOverflow
// carries over from line to line. The result is always 1.
int CObjectManager::ParseObjectsLine(const char* line)
{
    auto words = std::make_unique<TParseSentence>(line ? line : "", nullptr, false);
    const TParseSentence& w = *words;
    const char* file = m_objectsFileName.empty() ? kObjectsDataFile : m_objectsFileName.c_str();
    // A line naming a type outside the table is refused.
    auto type = [&](int token) -> CParentObject* {
        const int32_t n = Number(w, token);
        if (n >= 0 && n < ParentCount())
            return &Parent(n);
        Warning("Object type %d out of range (line %d of %s)", n, m_objectsLine, file);
        return nullptr;
    };

    if (w.Match("use object # on object # with transform code # parameters #,#,#,#")) {
        // Both types are checked before the rule is added. If the first is out of range the second
        // isn't tested, so the line gives one warning.
        if (type(2) && type(5)) {
            TTransformRule rule{Number(w, 5), Number(w, 9), {Number(w, 11), Number(w, 12), Number(w, 13),
                                                             Number(w, 14)}};
            AddTransformation(Number(w, 2), rule);
        }
    }
    if (w.Match("set floating icon for object # to image # list # highlight image # pressed image # disabled # "
                "group #")) {
        if (CParentObject* parent = type(5)) {
            parent->floatingImage = Number(w, 8);
            parent->floatingList = Number(w, 10);
            parent->floatingHighlight = Number(w, 13);
            parent->floatingPressed = Number(w, 16);
            parent->floatingDisabled = Number(w, 18);
            parent->floatingGroup = Number(w, 20);
        }
    }
    if (w.Match("start transform code #")) {
        // Starting a code drops whatever words were collected before it, along with an earlier
        // overflow.
        m_codeKey = Number(w, 3);
        m_codeBuffer.clear();
        m_codeOverflow = false;
    }
    if (w.Match("end transform code")) {
        // An overflowing code is refused whole rather than stored cut, since a shortened program
        // would carry out only part of its changes. Rules that name its key then resolve to -1,
        // unless another code has the same key.
        if (m_codeOverflow)
            Warning("Transform code %d refused (line %d of %s)", m_codeKey, m_objectsLine, file);
        else
            AddTransformCode(int32_t(m_codeBuffer.size()), m_codeBuffer.data(), m_codeKey);
        m_codeBuffer.clear();
        m_codeOverflow = false;
    }
    for (const InstructionLine& instruction : kInstructionLines) {
        if (!w.Match(instruction.pattern))
            continue;
        // An instruction to create an unknown type is left out of the code after the warning from
        // type(); the instructions around it stay.
        if (instruction.opcode == kOpCreate && type(2) == nullptr)
            continue;
        std::vector<int32_t> code{instruction.opcode};
        for (int token : instruction.operands)
            if (token)
                code.push_back(Number(w, token));
        // Every instruction holds the words of its opcode's length, so that
        // the runner never takes the next instruction for an operand.
        code.resize(size_t(kTransformOpcodeLength[instruction.opcode]), 0);
        AppendCodeWords(code);
    }
    // Reports lines that begin with "set slot" but don't fit the full pattern, for instance
    // because the number is missing.
    if (w.count >= 2 && strcasecmp(w.tokens[0], "set") == 0 && strcasecmp(w.tokens[1], "slot") == 0 &&
        !w.Match("set slot #"))
        Warning("Faulty line %d of %s: %s", m_objectsLine, file, line ? line : "");
    if (w.Match("trade priority for object # is #")) {
        if (CParentObject* parent = type(4))
            parent->tradePriority = Number(w, 6);
    }
    if (w.Match("object # weight #")) {
        if (CParentObject* parent = type(1))
            parent->weight = Number(w, 3);
    }
    if (w.Match("object # value #")) {
        // Written to the type's defaults, which CreateFromCode hands on as the semantics of each
        // object it makes.
        if (CParentObject* parent = type(1))
            SetObjectSemantic(parent->defaults, kSemValue, Number(w, 3));
    }
    if (w.Match("object # has ambient")) {
        if (CParentObject* parent = type(1))
            parent->flags |= kSbAmbientSound;
    }
    if (w.Match("object # name $")) {
        if (CParentObject* parent = type(1)) {
            // At most kObjectNameCut characters are kept. The field is zeroed first, so a shorter
            // name leaves no tail of a longer one behind.
            const size_t length = strnlen(w.tokens[3], kObjectNameCut);
            std::memset(parent->name, 0, sizeof(parent->name));
            std::memcpy(parent->name, w.tokens[3], length);
        }
    }
    if (w.Match("object # additive")) {
        if (CParentObject* parent = type(1))
            parent->flags |= kSbAdditive;
    }
    if (w.Match("object # class #")) {
        if (CParentObject* parent = type(1))
            parent->objectClass = Number(w, 3);
    }
    if (w.Match("object # automap #")) {
        if (CParentObject* parent = type(1))
            parent->automapEntry = Number(w, 3);
    }
    if (w.Match("object # bridge #,#,#,#")) {
        if (CParentObject* parent = type(1)) {
            parent->bridgePatchXOffset = int16_t(Number(w, 3));
            parent->bridgePatchYOffset = int16_t(Number(w, 4));
            parent->bridgePatchXSize = int16_t(Number(w, 5));
            parent->bridgePatchYSize = int16_t(Number(w, 6));
        }
    }
    if (w.Match("object # item class $")) {
        const TObjectSeams& seams = g_ObjectSeams;
        // With no lookup function installed the class is -1, and the type's default stays as it
        // was.
        const int32_t itemClass = seams.itemClassByName ? seams.itemClassByName(w.tokens[4]) : -1;
        CParentObject* parent = type(1);
        if (parent && itemClass >= 0)
            SetObjectSemantic(parent->defaults, kSemItemClass, itemClass);
    }
    // Adds three words, the opcode, the type and the level, which is exactly this opcode's length,
    // so no padding is needed.
    if (w.Match("create object # alchemy level #")) {
        if (type(2))
            AppendCodeWords({kOpCreateAlchemy, Number(w, 2), Number(w, 5)});
    }
    return 1;
}

// ---------------------------------------------------------------- running a rule

int CObjectManager::RunTransformCode(CObjectInstance* user, CObjectInstance* used, TUseRecord* record, int32_t actor)
{
    // Runs the first rule that fits the pair and returns 1, or returns 0 if none can be run. On 0
    // the record is untouched and its kind still holds the mode; on 1 the kind holds outcome
    // flags. The caller has to check the result before reading the kind.
    if (!user || !used || !record || user->parent < 0 || user->parent >= ParentCount())
        return 0;
    const int32_t entry = Parent(user->parent).transformation;
    if (entry < 0 || entry >= TransformationCount())
        return 0;
    // The first rule for the used type decides. Later rules for the same pair are never reached,
    // even if the first one has no code.
    for (const TTransformRule& rule : m_transformations[size_t(entry)].rules) {
        if (rule.usedOn != used->parent)
            continue;
        // A rule whose code was never found is never run.
        if (rule.code < 0 || rule.code >= TransformCodeCount())
            return 0;
        RunTransformWords(m_transformCodes[size_t(rule.code)], user, used, record, actor);
        return 1;
    }
    return 0;
}

void CObjectManager::RunTransformWords(const TTransformCode& code, CObjectInstance* user, CObjectInstance* used,
                                       TUseRecord* record, int32_t actor)
{
    // The mode has to be read now, because the same field is overwritten with the outcome at the
    // end.
    const int32_t mode = record->kind;
    int32_t outcome = 0;
    // The object that edits apply to. It stays null until a "with using" or "with used"
    // instruction picks one, and can switch between the two during the run.
    CObjectInstance* subject = nullptr;
    const std::vector<int32_t>& words = code.words;
    size_t position = 0;
    while (position < words.size()) {
        const int32_t opcode = words[position];
        if (opcode < 0 || opcode >= kTransformOpcodeCount)
            break;
        // An instruction whose words would run past the end stops the program, as an unknown
        // opcode does. Changes made up to that point stay, and the flags gathered so far are still
        // returned. The check also makes the operand reads below stay inside the code.
        const size_t length = size_t(kTransformOpcodeLength[opcode]);
        if (position + length > words.size())
            break;
        const int32_t operand = length > 1 ? words[position + 1] : 0;
        // If the same object is given as both user and used, it counts as the using one. The flag
        // is added to the outcome only when an edit is carried out.
        const int32_t subjectFlag = subject == user ? kUseChangesUsing : subject == used ? kUseChangesUsed : 0;
        if (opcode == kOpWithUsing) {
            subject = user;
        } else if (opcode == kOpWithUsed) {
            subject = used;
        } else if (opcode == kOpDisappears) {
            // Only marks the object as consumed; nothing is removed here, so later instructions
            // can still edit it. Without a subject no flag is set.
            outcome |= subject == user ? kUseConsumesUsing : subject == used ? kUseConsumesUsed : 0;
        } else if (opcode == kOpUseUsed) {
            outcome |= kUseUsedFollows;
        } else if (opcode == kOpUseUsing) {
            outcome |= kUseUsingFollows;
        } else if (opcode == kOpCreate) {
            if (operand >= 0 && operand < ParentCount())
                CreateFromCode(operand, used, *record, mode);
        } else if (opcode == kOpCreateAlchemy) {
            if (operand >= 0 && operand < ParentCount())
                CreateFromAlchemy(operand, words[position + 2], used, *record, mode, actor);
        } else if (const SemanticEdit* edit = FindEdit(opcode); edit && subject) {
            // An edit before the first subject line has nothing to change.
            if (edit->action == SemanticEdit::kRemove)
                RemoveObjectSemantic(subject->semantics, edit->bit);
            else
                SetObjectSemantic(subject->semantics, edit->bit,
                                  edit->action == SemanticEdit::kSetOperand ? operand : 0);
            outcome |= subjectFlag;
        }
        position += length;
    }
    // The flags add up over the run. The words 1, 7, 5, 2 pick the used object, set its count to 5
    // and make it disappear, which gives kUseChangesUsed | kUseConsumesUsed, 8 + 2 = 10.
    record->kind = outcome;
}

// Makes an object of the given type where the used one is: in the record's inventory, or in the
// world near the record's position. Any other mode makes nothing. The caller must have checked the
// type, as it indexes the parent table directly.
void CObjectManager::CreateFromCode(int32_t type, CObjectInstance* used, const TUseRecord& record, int32_t mode)
{
    CObjectUseServices& services = ObjectUseServices();
    const ObjectSemantics& defaults = Parent(type).defaults;
    if (mode == kUseOnInventory) {
        services.MoveToInventory(record.inventory, type, defaults, kCreatePlaceX, kCreatePlaceY, -1, record.agent,
                                 record.list);
        return;
    }
    if (mode != kUseOnWorld)
        return;
    // The width comes from the used object's live cube if it has one, otherwise from the cube
    // record listed for its type. With neither it stays 0 and only the anchors and the offset of 1
    // shift the place.
    int32_t width = 0;
    if (Cubes() && used->cube >= 0)
        width = Cubes()->Cube(used->cube).width;
    else if (const TCubeRecord* cube = Cubes() ? Cubes()->ListCube(0, used->parent) : nullptr)
        width = cube->width;
    const CParentObject& usedType = Parent(used->parent);
    // The starting point is shifted by a quarter of the width plus 1, down in x and up in y. With
    // a width of 40, zero anchors and a record at 200, 100, it is x = 200 - 10 - 1 = 189 and y =
    // 10 + 100 + 1 = 111.
    int32_t x = record.x + usedType.anchorX - width / 4 - 1 - Parent(type).anchorX;
    int32_t y = width / 4 + record.y + usedType.anchorY + 1;
    int32_t height = 0;
    // A failed search doesn't cancel the drop; the object is then placed with height 0.
    if (!FindPlaceForObject(&x, &y, &height, type))
        height = 0;
    DropObject(x, y - height, height, type, defaults, true, true);
}

// Creates an object only if the learnt skill is high enough, and otherwise makes nothing. A
// refusal ends just this instruction: the rest of the code still runs, and the outcome flags don't
// show it.
void CObjectManager::CreateFromAlchemy(int32_t type, int32_t level, CObjectInstance* used, const TUseRecord& record,
                                       int32_t mode, int32_t actor)
{
    CObjectUseServices& services = ObjectUseServices();
    const int32_t skill = services.LearntSkillLevel(kAlchemySkill);
    // Skill and level are compared in steps of 20, not point by point. A skill of 45 is enough for
    // level 59, since both divide to 2, but not for level 60, which gives 3. A negative skill is
    // refused whatever the level.
    if (skill < 0 || skill / 20 < level / 20) {
        // Text and voice are given only for a party member with a visualizer; for others the
        // refusal is silent. The text depends on whether the target was in an inventory or in the
        // world.
        if (actor >= 0 && (services.AgentFlags(actor) & kAgentFlagPartyMember) && services.HasVisualizer(actor)) {
            services.FloatText(actor, g_Translator.GetText(kTextGroupGame, mode == kUseOnInventory ? 57 : 58));
            services.HeroVoice(actor, 5);
        }
        return;
    }
    if (mode == kUseOnInventory) {
        CreateFromCode(type, used, record, mode);
    } else if (mode == kUseOnWorld) {
        // The skill is stored in this one object's semantics, not in the type's defaults. Objects
        // created in an inventory take the other path and get the plain defaults.
        ObjectSemantics semantics = Parent(type).defaults;
        SetObjectSemantic(semantics, kSemFunctionParameter, skill);
        int32_t x = record.x;
        int32_t y = record.y + 16;
        int32_t height = 0;
        if (!FindPlaceForObject(&x, &y, &height, type))
            height = 0;
        DropObject(x, y - height, height, type, semantics, true, true);
    }
    int32_t ax = 0, ay = 0, az = 0;
    // Sound and voice need an actor with a known position; without one the object is still
    // created, but silently.
    if (actor >= 0 && services.AgentPosition(actor, &ax, &ay, &az)) {
        services.PlaySkillSound(kAlchemySkill, ax, ay, az, 0);
        services.HeroVoice(actor, 26);
    }
}
