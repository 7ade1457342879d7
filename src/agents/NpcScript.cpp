/*
 * Compiles the text scripts of agents into programs of 16-bit words and keeps those programs
 * consistent when they are edited or loaded. ReadScript hands each line to ParseScriptLine, which
 * changes the agent at once or delivers a statement for m_program: an opcode, which is an index
 * into kKeywords, and its operands. Walks through a program step by the word counts of that table,
 * so editing, resolving and checking all depend on them. Jump operands and labels are word
 * positions counted from the start of the whole program, and insertion and removal shift the jump
 * operands along.
 */
#include "agents/NpcScript.h"

#include "agents/Agent.h"
#include "agents/AgentClass.h"
#include "agents/AgentManager.h"
#include "agents/AgentSeams.h"
#include "agents/AlignmentManager.h"
#include "core/Config.h"
#include "core/Error.h"
#include "core/GlobalVars.h"
#include "core/Memory.h"
#include "core/ParseSentence.h"
#include "core/SaveStream.h"
#include "rules/Statistics.h"
#include "world/LocationList.h"
#include "objects/ObjectManager.h"
#include "objects/TreasureManager.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The word count includes the opcode: "wait # frames" has 3, the opcode and two operands. A count
// of 0 means that the line stores nothing in the program.
struct TKeyword {
    const char* pattern;
    int8_t words;
};

// A row's index is the opcode stored in programs and used in the switch of ParseScriptLine, so
// rows must keep their places; the "obsolete" ones hold theirs for the rows behind them. Patterns
// are tried from the top and the first match wins. $ stands for a name or text, # for a number, @
// for a number or a symbolic name.
const TKeyword kKeywords[kScriptKeywordCount] = {
    {"name $", 0},
    {"set location $", 2},
    {"move to $", 2},
    {"change action to @", 2},
    {"wait # frames", 3},
    {"start animation for # frames", 3},
    {"reset animation", 1},
    {"jump to loop point", 1},
    {"appear near npc $ angle #", 3},
    {"wander #", 3},
    {"move to coords #,#", 3},
    {"end npc", 0},
    {"set loop point", 1},
    {"set hitpoints #", 2},
    {"set alignment $", 3},
    {"set aiclass #", 0},
    {"remove #", 2},
    {"goto label #", 2},
    {"leave to $", 2},
    {"set fightwalkspeed #", 0},
    {"set fightspeed #", 0},
    {"set attack #", 0},
    {"set defense #", 0},
    {"set sight #", 2},
    {"set hearing #", 0},
    {"lock location", 1},
    {"move to locked location", 1},
    {"be moody #", 3},
    {"follow npc $", 2},
    {"set mood bored", 1},
    {"set mood bloodlust", 1},
    {"set mood confused", 1},
    {"set mood sleepy", 1},
    {"set mood alert", 1},
    {"set armor #", 0},
    {"set weapon damage #", 0},
    {"set weapon dice #", 0},
    {"set magicspeed #", 0},
    {"set group #", 2},
    {"set dexterity #", 0},
    {"set strength #", 0},
    {"set intelligence #", 0},
    {"appear near location $ angle #", 3},
    {"move to npc $ range #", 3},
    {"obsolete", 0},
    {"set level #", 0},
    {"set experience #", 0},
    {"sleep for # frames", 3},
    {"obsolete", 2},
    {"obsolete", 2},
    {"speak with $ about $", 4},
    {"speak about with partners about $", 4},
    {"sleep type is # position is #,#,# cell is #,#", 7},
    {"obsolete", 6},
    {"kill all lights", 1},
    {"obsolete", 6},
    {"set mood rabbit", 1},
    {"obsolete", 6},
    {"revive lights", 1},
    {"kitchen is at cell #,#", 3},
    {"be aware of player", 3},
    {"look for food", 1},
    {"my house is region $", 0},
    {"set dialog #", 2},
    {"npc emotions are in $", 0},
    {"set walk speed #", 2},
    {"set gain #", 0},
    {"sit for # parse frames", 3},
    {"interested in special object #", 0},
    {"go sit # frames", 2},
    {"create group with behaviour #", 0},
    {"add to group from $", 0},
    {"add double level creating class $", 2},
    {"on death reappear at $", 2},
    {"obsolete", 3},
    {"set ai parameter #", 0},
    {"set region sensitive", 0},
    {"has magic", 0},
    {"script frame $", 2},
    {"script frame end $", 2},
    {"cast spell # on $", 3},
    {"cannot die", 1},
    {"can die", 1},
    {"set inventory type #", 2},
    {"set inventory level #", 2},
    {"set behavior @", 2},
    {"behave", 1},
    {"set spell level #,#", 3},
    {"set spell knowledge #,#", 3},
    {"say $", 64},
    {"force sleep", 1},
    {"attack $", 2},
    {"move to npc $", 2},
    {"set seeing triggers event", 1},
    {"clear seeing triggers event", 1},
    {"look at $", 2},
    {"sees all", 1},
    {"next monologue line", 1},
    {"look direction #", 2},
    {"set tactics @,@", 3},
    {"set fight mode #", 2},
    {"!move to npc $,$", 3},
    {"!attack $,$", 3},
    {"end preprocess", 1},
    {"set object $ visibility #", 3},
    {"add # instances of object # to inventory", 3},
    {"clear inventory", 1},
    {"visible #", 2},
    {"follow leader", 1},
    {"goto $", 2},
    {"label $", 0},
    {"event #", 2},
    {"debug #", 2},
    {"log $", 64},
    {"repulsive #", 2},
    {"set treasure $", 2},
    {"regenerate inventory", 1},
    {"clear generated inventory", 1},
    {"clear path", 1},
    {"running #", 2},
    {"!move to $,$", 3},
    {"!look at $,$", 3},
    {"looping action to @", 2},
    {"set strong", 0},
};

// Statements that only act at parse time, or that are refused (the
// syntax-error warning): their word count in the table is kept for walks.
bool IsRejected(int opcode)
{
    switch (opcode) {
    case 34: case 35: case 36: case 44: case 48: case 49: case 50: case 51: case 53: case 55: case 57:
    case 62: case 64: case 68: case 70: case 71: case 72: case 74:
        return true;
    default:
        return false;
    }
}

int32_t Smooth(int32_t value)
{
    // Doubles a speed in smooth mode, so 8 becomes 16; without a configuration the value stays as
    // it is.
    return g_Config && g_Config->smooth ? value * 2 : value;
}

// A statement's operands, filled in order behind the opcode.
class TOperands {
public:
    // The buffer must have room for the whole statement, as nothing here checks it. Filling starts
    // at word 1 because ParseScriptLine writes the opcode to word 0 at the end.
    explicit TOperands(int16_t* words) : m_words(words) {}
    TOperands& operator<<(int32_t value)
    {
        // Keeps only 16 bits, which is why alignment ids and variable references go through Long
        // and take two words.
        m_words[m_next++] = int16_t(value);
        return *this;
    }
    void Long(int32_t value)
    {
        PutScriptLong(m_words + m_next, value);
        m_next += 2;
    }

private:
    int16_t* m_words;
    int m_next = 1;
};

// Walks the statements of a program; each step checks the statement limit.
class TProgramWalk {
public:
    // Keeps a reference, so the program has to outlive the walk. Callers insert before the walk or
    // erase after it, never between two steps; changing operands in place is fine.
    TProgramWalk(const std::vector<int16_t>& program, const char* name) : m_program(program), m_name(name) {}
    // The next statement's position, or -1 at the end (or past the limit).
    int32_t Next()
    {
        if (m_position >= int32_t(m_program.size()))
            return -1;
        // Counts statements, not words, and so bounds the work on a long program.
        if (++m_count > kScriptStatementLimit) {
            Warning("Time out in %s()", m_name);
            return -1;
        }
        const int32_t at = m_position;
        const int32_t length = ScriptStatementLength(m_program[size_t(at)]);
        // A word that is no statement, or one whose words run past the
        // program's end, ends the walk.
        m_position = int32_t(m_program.size());
        // Without the test for 0 the walk would stay on the same word until the limit stopped it.
        if (length <= 0 || length > m_position - at)
            return -1;
        m_position = at + length;
        return at;
    }

private:
    const std::vector<int16_t>& m_program;
    const char* m_name;
    int32_t m_position = 0;
    int32_t m_count = 0;
};

} // namespace

const char* ScriptKeywordPattern(int opcode)
{
    return opcode >= 0 && opcode < kScriptKeywordCount ? kKeywords[opcode].pattern : nullptr;
}

int32_t ScriptStatementLength(int opcode)
{
    // 0 stands for an unknown opcode as well as for a statement that only acts at parse time;
    // neither belongs in a program, so walks end there.
    return opcode >= 0 && opcode < kScriptKeywordCount ? kKeywords[opcode].words : 0;
}

bool IsScriptJump(int opcode)
{
    // The operand of these three is a word position in the program. Removing or inserting words
    // has to correct it, and a new statement with such an operand must be added here.
    return opcode == kOpRemove || opcode == kOpGotoLabel || opcode == kOpGoto;
}

bool IsScriptVariableReference(int opcode)
{
    // These hold a 32-bit variable reference in words 1 and 2, which is checked after loading.
    return opcode == kOpMoveToNpcVariable || opcode == kOpAttackVariable || opcode == kOpMoveToVariable ||
           opcode == kOpLookAtVariable;
}

int32_t ScriptLong(const int16_t* words)
{
    // The low word comes first. The casts to uint16_t keep a low word with its top bit set from
    // spreading its sign into the upper half.
    return int32_t(uint32_t(uint16_t(words[0])) | uint32_t(uint16_t(words[1])) << 16);
}

void PutScriptLong(int16_t* words, int32_t value)
{
    // 70000 is stored as 4464 and 1, since 1 * 65536 + 4464 = 70000.
    words[0] = int16_t(uint16_t(uint32_t(value) & 0xFFFF));
    words[1] = int16_t(uint16_t(uint32_t(value) >> 16));
}

void ScriptText(const int16_t* words, char out[2 * kScriptTextWords + 1])
{
    // Two characters per word, the first in the low byte. Short texts end at the zero padding put
    // there at parse time, a full one at the final 0 below.
    for (int i = 0; i < kScriptTextWords; ++i) {
        const uint16_t word = uint16_t(words[1 + i]);
        out[2 * i] = char(word & 0xFF);
        out[2 * i + 1] = char(word >> 8);
    }
    out[2 * kScriptTextWords] = 0;
}

// ---- Parsing

int32_t CAgent::ParseScriptLine(const char* line, int16_t* words, int32_t position)
{
    // Returns the number of words put into the buffer, 0 when there is nothing to store (a
    // comment, a dropped line or a setting applied at once), and -1 at "end npc".
    if (std::strlen(line) >= 2 && std::strncmp(line, "//", 2) == 0)
        return 0;
    auto s = std::make_unique<TParseSentence>(line, nullptr, true);
    int opcode = 0;
    // The matching call also leaves the line's tokens in s. They are numbered from 0 by the words
    // of the pattern and commas do not count, so the coordinates of "move to coords #,#" are
    // tokens 3 and 4.
    while (opcode < kScriptKeywordCount && !s->Match(kKeywords[opcode].pattern))
        ++opcode;
    const char* name = m_name.c_str();
    if (opcode == kScriptKeywordCount || IsRejected(opcode)) {
        // Blank lines match no pattern either, but pass without a warning.
        if (s->count > 0)
            Warning("Syntax error %s for agent %s", line, name);
        return 0;
    }
    if (opcode == kOpEndNpc)
        return -1;

    const auto tok = [&](int n) { return s->tokens[n]; };
    const auto num = [&](int n) { return int32_t(std::atoi(s->tokens[n])); };
    // Lookups that drop the line with a warning return false.
    int32_t found = -1;
    // Leaves its result in found, which the cases store after a successful call. Names are turned
    // into indices now, so the location must already be in the list.
    const auto location = [&](int n) {
        const CLocationList* list = g_LocationLists[kLocationStory];
        found = list ? list->Find(tok(n)) : -1;
        if (found < 0)
            Warning("Unknown location %s", tok(n));
        return found >= 0;
    };
    // The named agent has to exist when the line is parsed; a script cannot refer to one that is
    // created later.
    const auto agent = [&](int n, const char* message) {
        found = g_AgentManager ? g_AgentManager->FindAgentByName(tok(n)) : -1;
        if (found < 0)
            Warning(message, tok(n), name);
        return found >= 0;
    };
    // A number, or a named value of the agent variables.
    const auto symbol = [&](int n, const char* category) {
        const char* text = tok(n);
        // A leading digit or minus sign decides for a number. Other text is looked up in the given
        // category, and an unknown name counts as 0 with a warning, so the statement is still
        // stored.
        if ((*text >= '0' && *text <= '9') || *text == '-')
            return int32_t(std::atoi(text));
        int32_t value = 0;
        if (g_AgentManager && g_AgentManager->Variables.GetValue(text, category, &value))
            return value;
        Warning("Don't know what to do with %s", text);
        return int32_t(0);
    };
    const auto variable = [&](int category, int entry) {
        TVarsEntry* named = nullptr;
        // Unlike the other lookups, an unknown variable is a fatal error and not just a dropped
        // line.
        if (!g_AgentManager || !g_AgentManager->Variables.FindEntry(tok(entry), tok(category), &named) || !named)
            FatalError("Unsafe agent script operation. %s has unknown variable.", line);
        return g_AgentManager->Variables.ReferenceOf(named);
    };
    const auto text = [&](int n) {
        const size_t length = std::strlen(tok(n));
        // A longer text drops the line without a word.
        if (length > size_t(kScriptTextMax))
            return false;
        // Clears the whole text area first: the buffer still holds the previous statement, and the
        // padding marks the end of the text.
        std::memset(words + 1, 0, sizeof(int16_t) * kScriptTextWords);
        // Even characters go to the low byte and odd ones to the high byte: "Hi!" becomes 0x6948
        // and 0x0021. The cast through uint8_t keeps characters above 127 from setting the other
        // byte.
        for (size_t i = 0; i < length; ++i)
            words[1 + i / 2] = int16_t(uint16_t(words[1 + i / 2]) | uint16_t(uint8_t(tok(n)[i])) << (8 * (i % 2)));
        return true;
    };
    CStatistics* stats = m_statistics.get();
    // Null for agents without character statistics; the attribute cases below then change nothing.
    auto* character = stats && stats->IsCharacter() ? static_cast<CCharacterStatistics*>(stats) : nullptr;
    const bool monster = ClassValues.isMonster != 0;

    TOperands op(words);
    switch (opcode) {
    case 0: m_name = tok(1); break;
    case 1: case 2: case 18:
        if (!location(2))
            return 0;
        op << found;
        break;
    case 3: op << symbol(3, "actions"); break;
    // The table gives this statement two operands though the line has one number, so it is stored
    // twice. Other cases fill such an extra word with 0 or -1.
    case 4: op << num(1) << num(1); break;
    case 5: op << num(3) << num(3); break;
    case 8:
        if (!agent(3, "Unknown agent %s in appear near npc for npc %s"))
            return 0;
        op << found << num(5);
        break;
    case 9: op << num(1) << 0; break;
    case 10: op << num(3) << num(4); break;
    case 13: case 23: op << num(2); break;
    case 14: {
        const CAlignment* alignment = g_AlignmentManager ? g_AlignmentManager->FindAlignment(tok(2)) : nullptr;
        if (!alignment) {
            Warning("Alignment %s not found !!!", tok(2));
            return 0;
        }
        // Only an alignment that is an entity can be assigned; any other drops the line.
        if (!alignment->IsEntity()) {
            Warning("The alignment %s of npc %s is not an entity; the command has been ignored", tok(2), name);
            return 0;
        }
        op.Long(alignment->Id);
        break;
    }
    case 15: ClassValues.AiClass = int8_t(num(2)); break;
    case 16: case 107: case 111: case 112: case 114: case 119: op << num(1); break;
    case 17: op << num(2); break;
    case 19: ClassValues.FightWalkSpeed = int8_t(Smooth(num(2))); break;
    // The counter is set together with the speed, so the two start out equal.
    case 20: ClassValues.FightSpeed = ClassValues.FightSpeedCounter = int16_t(Smooth(num(2))); break;
    // Current and base value are set together so that they agree; the other statistics cases do
    // the same.
    case 21: if (stats) stats->Offense = stats->BaseOffense = num(2); break;
    case 22: if (stats) stats->Defense = stats->BaseDefense = num(2); break;
    case 24: if (stats) stats->Hearing = stats->BaseHearing = num(2); break;
    case 27: op << num(2) << -1; break;
    case 28:
        if (!agent(2, "Unknown agent %s in follow for agent %s"))
            return 0;
        op << found;
        break;
    case 37: ClassValues.MagicSpeed = ClassValues.MagicSpeedCounter = int16_t(Smooth(num(2))); break;
    case 38: case 63: case 98: op << num(2); break;
    // Attributes are for characters only; a monster's script line is accepted but has no effect.
    case 39: if (!monster && character) character->Dexterity = character->BaseDexterity = num(2); break;
    case 40: if (!monster && character) character->Strength = character->BaseStrength = num(2); break;
    case 41: if (!monster && character) character->Intelligence = character->BaseIntelligence = num(2); break;
    case 42:
        if (!location(3))
            return 0;
        op << found << num(5);
        break;
    case 43:
        if (!agent(3, "Unknown agent %s in move in range for agent %s"))
            return 0;
        op << found << num(5);
        break;
    case 45:
        if (stats) {
            bool held = false;
            // The level is held to the permitted range. The derived values of a monster do not
            // follow until ComputeMonsterStatistics runs, which reads the level set here.
            stats->Level = stats->BaseLevel = BoundAgentLevel(tok(2), &held);
            if (held)
                Warning("Level %s of agent %s out of range: %d taken", tok(2), name, stats->Level);
        }
        break;
    case 46:
        if (auto* character = monster ? nullptr : dynamic_cast<CCharacterStatistics*>(stats))
            character->Experience = character->BaseExperience = num(2);
        break;
    case 47: case 67: op << num(2) << 0; break;
    case 52: op << num(3) << num(6) << num(7) << num(8) << num(11) << num(12); break;
    case 59: op << num(4) << num(5); break;
    case 60: op << 0 << 0; break;
    case 65: case 83: case 84: case 100: op << num(3); break;
    case 66:
        if (auto* held = monster ? dynamic_cast<CMonsterStatistics*>(stats) : nullptr)
            held->Gain = num(2);
        break;
    case 69: op << num(2); break;
    case 73:
        if (!location(4))
            return 0;
        op << found;
        break;
    case 75: ClassValues.AiParameter = num(3); break;
    case 76: ExtraFlags |= XF_RegionSensitive; break;
    case 77:
        if (!m_magic) {
            m_magic = std::make_unique<CAgentMagic>();
            m_magic->agent = this;
        }
        break;
    case 78: case 79: {
        int32_t frame = 0;
        // A name that is not found leaves the frame at 0 unless the lookup itself writes one.
        g_GlobalVars.GetValue(tok(opcode == 78 ? 2 : 3), "NpcScriptFrames", &frame);
        op << frame;
        break;
    }
    case 80:
        if (!agent(4, "Unknown agent %s in cast spell on for agent %s"))
            return 0;
        op << num(2) << found;
        break;
    case 85: op << symbol(2, "behavior"); break;
    case 87: case 88: op << num(3) << num(4); break;
    case 89: case 113:
        if (!text(1))
            return 0;
        break;
    case 91:
        if (!agent(1, "Unknown agent %s in attack agent"))
            return 0;
        op << found;
        break;
    case 92:
        if (!agent(3, "Unknown agent %s in move to for agent %s"))
            return 0;
        op << found;
        break;
    case 95:
        if (!agent(2, "Unknown agent %s in look at for agent %s"))
            return 0;
        op << found;
        break;
    case 99: {
        const int32_t first = symbol(2, "tactics");
        op << first << symbol(3, "tactics");
        break;
    }
    // The arguments are token positions, category before entry: for "!move to npc $,$" the tokens
    // 3 and 4. The reference fills two words, which makes the 3 of the table.
    case 101: op.Long(variable(3, 4)); break;
    case 102: op.Long(variable(1, 2)); break;
    case 103: ExtraFlags |= XF_Preprocess; break;
    case 104: {
        const int32_t object = g_ObjectManager ? g_ObjectManager->FindObjectNameIndex(tok(2)) : -1;
        if (object < 0) {
            Warning("Object %s not found in make object invisible for agent %s", tok(2), name);
            return 0;
        }
        op << object << num(4);
        break;
    }
    case 105: op << num(1) << num(5); break;
    case 109: {
        // Resolved at once to a word position, so a label has to stand above the "goto" that uses
        // it; a forward reference drops the line.
        const int32_t target = FindLabel(tok(1));
        if (target < 0) {
            Warning("Unknown label %s for npc %s", tok(1), name);
            return 0;
        }
        op << target;
        break;
    }
    // Stores no words. The label gets the position at which the next stored statement will begin.
    case 110: AddLabel(tok(1), position); break;
    case 115: {
        const int32_t table = g_TreasureManager.FindTable(tok(2));
        // An unknown table only warns: the statement is stored with -1, while other failed lookups
        // drop theirs.
        if (table < 0)
            Warning("Warning - treasuretype for %s id %s is unknown", name, tok(2));
        op << table;
        break;
    }
    case 120: op.Long(variable(2, 3)); break;
    case 121: op.Long(variable(2, 3)); break;
    case 122: op << symbol(3, "actions"); break;
    // The mark that ComputeMonsterStatistics takes as strong, with twice the hit points and one
    // and a half times the damage.
    case 123: ExtraFlags |= XF_ClassMark; break;
    default: break;
    }
    // The length comes from the table, not from the operands written, so each case has to fill
    // exactly that many words less one. Missing ones would keep values of the previous statement.
    const int32_t length = kKeywords[opcode].words;
    if (length > 0)
        words[0] = int16_t(opcode);
    return length;
}

void CAgent::ReadScript(std::FILE* file)
{
    std::vector<int16_t> block;
    block.reserve(kScriptBufferWords);
    // Scripts are appended to what the agent already has. Positions therefore count from the start
    // of the whole program, not of this block.
    const int32_t start = int32_t(m_program.size());
    char line[1024];
    // Has to hold the longest statement of the table, the 64 words of "say" and "log".
    int16_t statement[64];
    while (std::fgets(line, sizeof line, file)) {
        size_t length = std::strlen(line);
        while (length && (line[length - 1] == '\n' || line[length - 1] == '\r'))
            line[--length] = 0;
        // Computed anew for each line from what was really stored, so dropped and refused lines
        // leave no gap in the label positions.
        const int32_t position = start + int32_t(block.size());
        const int32_t count = ParseScriptLine(line, statement, position);
        if (count < 0)
            break;
        // Whatever the line changed on the agent itself has already happened by now.
        if (count == 0)
            continue;
        // Checks both the size of this block and that of the whole program. A refused statement
        // does not end the reading, so a shorter one further down may still fit.
        if (int32_t(block.size()) + count > kScriptBufferWords || position + count > kProgramWordsMax) {
            Warning("Script of agent %s is too long; refused line: %s", m_name.c_str(), line);
            continue;
        }
        block.insert(block.end(), statement, statement + count);
    }
    // A script of settings alone leaves the program and its counter as they were.
    if (block.empty())
        return;
    m_program.insert(m_program.end(), block.begin(), block.end());
    ProgramSize = int16_t(m_program.size());
    // Execution starts from the first word of the whole program, not from the part just added.
    ProgramCounter = 0;
}

// ---- Program editing

void CAgent::ResolveLineNumbers()
{
    TProgramWalk walk(m_program, "ResolveLineNumbers");
    for (int32_t at = walk.Next(); at >= 0; at = walk.Next()) {
        const int16_t opcode = m_program[size_t(at)];
        // Only these two are written with statement numbers; "goto" already holds a word position
        // from its label.
        if (opcode != kOpRemove && opcode != kOpGotoLabel)
            continue;
        const int32_t n = m_program[size_t(at) + 1];
        // With a first statement of 3 words and a second of 2, "goto label 2" gets 5, the start of
        // the third. This must run just once, because a second pass would take the 5 for a
        // statement number.
        if (n > 0)
            m_program[size_t(at) + 1] = int16_t(WordPositionOfStatement(n));
    }
}

int32_t CAgent::WordPositionOfStatement(int32_t n) const
{
    int32_t position = 0;
    // Adds up the lengths of the first n statements. A number past the end gives the position
    // behind the last statement, and a word that is no statement stops the count there.
    for (int32_t i = 0; i < n && i < kScriptStatementLimit && position < int32_t(m_program.size()); ++i) {
        const int32_t length = ScriptStatementLength(m_program[size_t(position)]);
        if (length <= 0)
            break;
        position += length;
    }
    return position;
}

void CAgent::InsertProgramLine(int32_t position, const int16_t* words)
{
    const int32_t length = ScriptStatementLength(words[0]);
    // A position equal to the size appends. It has to lie on the start of a statement, which is
    // not checked here, and words must not point into m_program, since the insertion may move its
    // storage.
    if (length <= 0 || position < 0 || position > int32_t(m_program.size()) ||
        int32_t(m_program.size()) + length > kProgramWordsMax)
        return;
    m_program.insert(m_program.begin() + position, words, words + length);
    ProgramSize = int16_t(m_program.size());
    TProgramWalk walk(m_program, "InsertProgramLine");
    for (int32_t at = walk.Next(); at >= 0; at = walk.Next()) {
        // The inserted statement is left out: its own target is taken to count the new words
        // already.
        if (at == position || !IsScriptJump(m_program[size_t(at)]))
            continue;
        int16_t& target = m_program[size_t(at) + 1];
        // A jump to the insertion point keeps its old statement and so skips the new one.
        // Inserting 3 words at 5 turns target 5 into 8 and leaves 4 alone.
        if (target >= position)
            target = int16_t(target + length);
    }
    if (LoopPoint >= position)
        LoopPoint = int16_t(LoopPoint + length);
}

void CAgent::RemoveProgramLine(int32_t position)
{
    if (position < 0 || position >= int32_t(m_program.size()))
        return;
    const int32_t length = ScriptStatementLength(m_program[size_t(position)]);
    // A statement cut off by the end of the program is not removed.
    if (length <= 0 || position + length > int32_t(m_program.size()))
        return;
    // Targets behind the statement move down with it; a target at the
    // statement itself now names the statement that follows.
    TProgramWalk walk(m_program, "RemoveProgramLine");
    for (int32_t at = walk.Next(); at >= 0; at = walk.Next()) {
        if (!IsScriptJump(m_program[size_t(at)]))
            continue;
        int16_t& target = m_program[size_t(at) + 1];
        // Removing 2 words at 5 turns target 9 into 7 and 7 into 5, while 5 stays.
        if (target > position)
            target = int16_t(target - length);
    }
    // Erased after the walk, so that the walk still steps over whole statements of the old
    // program.
    m_program.erase(m_program.begin() + position, m_program.begin() + position + length);
    if (LoopPoint > position)
        LoopPoint = int16_t(LoopPoint - length);
    ProgramSize = int16_t(m_program.size());
}

// A reference is the entry's number in the agent variables, the numbering
// their save block uses; writing keeps it, reading checks that it names an
// entry.
void CAgent::ConvertScriptPointersForWriting()
{
    TProgramWalk walk(m_program, "ConvertScriptPointersForWriting");
    for (int32_t at = walk.Next(); at >= 0; at = walk.Next())
        (void)at;
}

void CAgent::ConvertScriptPointersFromReading()
{
    TProgramWalk walk(m_program, "ConvertScriptPointersFromReading");
    // The agent variables have to be loaded before this runs, otherwise each reference fails the
    // check.
    for (int32_t at = walk.Next(); at >= 0; at = walk.Next()) {
        if (!IsScriptVariableReference(m_program[size_t(at)]))
            continue;
        const int32_t id = ScriptLong(&m_program[size_t(at) + 1]);
        TVarsEntry* entry = nullptr;
        // A reference that names no entry is fatal here, before a script can run into it.
        if (!g_AgentManager || !g_AgentManager->Variables.FindBySaveNumber(id, &entry) || !entry)
            FatalError("Failed to retrieve agent variable id %d", id);
    }
}

// ---- Labels

int32_t CAgent::AddLabel(const char* name, int32_t position)
{
    m_labels.push_back({position, name ? name : ""});
    // LabelCount repeats the size of the list, so whatever changes the list has to update it.
    LabelCount = int32_t(m_labels.size());
    return LabelCount;
}

int32_t CAgent::FindLabel(const char* name) const
{
    // Case is ignored, and of several labels with one name the first added wins. -1 cannot be
    // mistaken for a position, as those start at 0.
    for (const TScriptLabel& label : m_labels)
        if (strcasecmp(label.name.c_str(), name) == 0)
            return label.position;
    return -1;
}

void CAgent::ClearLabels()
{
    m_labels.clear();
    LabelCount = 0;
}

void CAgent::WriteLabel(TSaveStream& stream, const TScriptLabel& label)
{
    // Name first, then position; ReadLabel depends on this order.
    stream.WriteString(label.name.c_str());
    stream.WriteValue(label.position);
}

TScriptLabel CAgent::ReadLabel(TSaveStream& stream)
{
    TScriptLabel label;
    char* name = nullptr;
    stream.ReadString(&name);
    // Copied before the buffer from ReadString is released; a null name becomes an empty one.
    label.name = name ? name : "";
    MemFree(name);
    if (stream.ReadValue(label.position) != 1)
        FatalError("Damaged save file: no label position");
    return label;
}
