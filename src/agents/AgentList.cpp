// The agent list file: classes, the agents of the world with their scripts,
// and agent variables, read in two passes (classes and agents, then
// scripts), each following "include" lines into other files.
#include "agents/AgentInventory.h"
#include "agents/AgentManager.h"
#include "agents/AlignmentManager.h"
#include "core/Error.h"
#include "core/GlobalVars.h"
#include "core/ParseSentence.h"
#include "platform/win32/GamePath.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kMainListFile = "dat\\npclist.dat";

// Classify returns an index into kPatterns as the kind, so these values and the order of the
// patterns must change together.
enum : int {
    kLineClass = 0,
    kLineNpc = 1,
    kLineClothNpc = 2,
    kLineVariable = 3,
    kLineInclude = 4,
    kLineOther = -1,
};

// The token numbers used in readnpclist count the words of these patterns from 0. In "new cloth
// npc Bob from Guard using clothing Robe" the name is token 3, the class 5 and the clothing 8;
// without "cloth" the name is 2 and the class 4.
const char* const kPatterns[] = {"new class $", "new npc $ from $", "new cloth npc $ from $ using clothing $",
                                 "var context $ name $ value #", "include $"};

// The open files of one pass, the outermost first; an include reads the
// named file at its line and goes on behind that line afterwards.
class TListFiles {
public:
    explicit TListFiles(const char* path)
    {
        FILE* file = GameFopen(path, "r");
        if (!file)
            FatalError("Can't open %s", path);
        m_stack.push_back({path, file, 0});
    }
    // Next leaves the outermost file open at its end, so at least that one is closed here.
    ~TListFiles()
    {
        for (const TOpen& open : m_stack)
            std::fclose(open.file);
    }
    // A copy would close the same files a second time.
    TListFiles(const TListFiles&) = delete;
    TListFiles& operator=(const TListFiles&) = delete;

    // The next line of the innermost file with its line end cut; false at
    // the end of the outermost file.
    bool Next(char* line, size_t size)
    {
        // An included file that has run out is closed and reading goes on in the file below it.
        // The outermost one stays on the stack, which keeps Top() valid.
        while (!std::fgets(line, int(size), Top().file)) {
            if (m_stack.size() == 1)
                return false;
            std::fclose(Top().file);
            m_stack.pop_back();
        }
        // Counts only the lines read here, not those that others read through File().
        ++Top().line;
        size_t length = std::strlen(line);
        while (length && (line[length - 1] == '\n' || line[length - 1] == '\r'))
            line[--length] = 0;
        return true;
    }

    void Include(const char* path)
    {
        // This reference points into m_stack, so it must not be used after the push_back below,
        // which may move the elements.
        const TOpen& from = Top();
        // The stack also counts the outermost file, so kMaxLineFileIncludes is the number of
        // includes that may be open at once: with a limit of 3, the fourth nested one is refused.
        if (int(m_stack.size()) > kMaxLineFileIncludes)
            FatalError("Too many nested includes at %s line %d (include %s)", from.path.c_str(), from.line, path);
        // Compares with all open files, so a loop through several files is caught too. Including a
        // file again after it has been read to its end is allowed.
        for (const TOpen& open : m_stack)
            if (strcasecmp(open.path.c_str(), path) == 0)
                FatalError("%s includes itself at %s line %d", path, from.path.c_str(), from.line);
        FILE* file = GameFopen(path, "r");
        if (!file)
            FatalError("Cannot open include %s", path);
        m_stack.push_back({path, file, 0});
    }

    FILE* File() { return Top().file; }
    const char* Path() { return Top().path.c_str(); }

private:
    struct TOpen {
        // A copy, because the path of an include comes from a parsed sentence that is freed before
        // the next line is read.
        std::string path;
        FILE* file;
        int line;
    };
    TOpen& Top() { return m_stack.back(); }

    std::vector<TOpen> m_stack;
};

int Classify(const TParseSentence& s)
{
    for (int i = 0; i < int(std::size(kPatterns)); ++i)
        if (s.Match(kPatterns[i]))
            return i;
    return kLineOther;
}

// Empty and one-character lines count as comments as well. The marks are recognised only at the
// very start of the line.
bool IsComment(const char* line)
{
    return std::strlen(line) < 2 || std::strncmp(line, "//", 2) == 0 || line[0] == '*';
}

} // namespace

// Agents made in the first pass all exist before any script is read. Script lines have no special
// treatment there: they are passed over because they match no pattern.
void CAgentManager::readnpclist(const char* path)
{
    const int32_t start = m_agentCount;
    char line[1024];

    // First pass: classes, agents and variables.
    {
        TListFiles files(path);
        while (files.Next(line, sizeof line)) {
            if (IsComment(line))
                continue;
            auto s = std::make_unique<TParseSentence>(line, nullptr, false);
            const int kind = Classify(*s);
            if (kind == kLineClass) {
                // The class is numbered with the count before it is added, which is the next free
                // index.
                AddClass(std::make_unique<CAgentClass>(files.File(), s->tokens[2], ClassCount()));
            } else if (kind == kLineNpc || kind == kLineClothNpc) {
                const bool cloth = kind == kLineClothNpc;
                const char* name = s->tokens[cloth ? 3 : 2];
                // A class must stand above the agents that use it. An agent skipped here whose
                // class is defined further down passes the class check of the second pass and then
                // ends the load, as it can't be found by name.
                const int32_t classIndex = FindClass(s->tokens[cloth ? 5 : 4]);
                if (classIndex < 0) {
                    Warning("Unknown npc class %s", s->tokens[cloth ? 5 : 4]);
                    continue;
                }
                // A repeated name makes no second agent and keeps the first class, but the second
                // pass still reads the script behind the repeated line into the existing agent.
                const int32_t existing = FindAgentByName(name);
                if (existing >= 0) {
                    const CAgent* agent = GetAgent(existing);
                    if (!cloth && agent->GetClass() != GetClass(classIndex))
                        Warning("Agent %s has different class than previous definition (file %s)", name,
                                files.Path());
                    continue;
                }
                if (!cloth && strcasecmp(files.Path(), kMainListFile) != 0)
                    Warning("New npc %s being added it %s", name, files.Path());
                const int32_t index = AddAgent(name, classIndex, cloth ? s->tokens[8] : nullptr, -1, -1);
                CAgent* agent = GetAgent(index);
                // Agent 4 gets inventory 5; number 0 is given to no agent here.
                agent->Inventory = index + 1;
                if (!cloth)
                    agent->ExtraFlags |= XF_FromList;
                ++ListAgentCount;
            } else if (kind == kLineVariable) {
                Variables.Add(s->tokens[4], s->tokens[2], std::atoi(s->tokens[6]));
            } else if (kind == kLineInclude) {
                files.Include(s->tokens[1]);
            }
        }
    }

    // Second pass: the scripts behind the agent lines.
    int32_t counter = start;
    {
        TListFiles files(path);
        while (files.Next(line, sizeof line)) {
            auto s = std::make_unique<TParseSentence>(line, nullptr, false);
            const int kind = Classify(*s);
            if (kind == kLineInclude) {
                files.Include(s->tokens[1]);
                continue;
            }
            if (kind != kLineNpc && kind != kLineClothNpc)
                continue;
            const bool cloth = kind == kLineClothNpc;
            // Such an agent was never added in the first pass, so it has to be skipped before the
            // search by name, which treats a missing agent as fatal.
            if (FindClass(s->tokens[cloth ? 5 : 4]) < 0) {
                Warning("Don't know what to do with %s - class is non existant (%s)", line, files.Path());
                continue;
            }
            const char* name = s->tokens[cloth ? 3 : 2];
            const int32_t index = FindAgentByName(name);
            if (index < 0)
                FatalError("Couldn't find %s back", name);
            GetAgent(index)->ReadScript(files.File());
            // Only the first script of each new agent moves the counter. With start 10 and new
            // agents 10, 11 and 12, it ends at 13, and a later repeat of agent 11 leaves it there.
            if (index == counter)
                ++counter;
        }
    }

    if (counter != m_agentCount)
        Warning("Really have a problem in readnpclist (%d vs %d)", counter, m_agentCount);
    // Starts at 0, so agents that existed before this call are handled too.
    for (int32_t i = 0; i < m_agentCount; ++i) {
        CAgent* agent = GetAgent(i);
        if (!agent)
            continue;
        agent->ResolveLineNumbers();
        const CAlignment* alignment =
            g_AlignmentManager ? g_AlignmentManager->FindAlignmentById(agent->m_alignment) : nullptr;
        // Also taken when there is no alignment manager, which is why the code below can use it
        // without a test.
        if (!alignment) {
            Warning("Warning - Npc %s%d doesn't have an alignment at all !!!", agent->m_name.c_str(), i);
            continue;
        }
        if (!alignment->IsEntity())
            Warning("Warning - Npc %s doesn't have an alignment entity !!!", agent->m_name.c_str());
        char instanceName[512];
        std::snprintf(instanceName, sizeof instanceName, "%s%d", agent->m_name.c_str(), i);
        // Each agent moves from the shared alignment to an entry of its own made from it, such as
        // "Guard7" for agent 7 named Guard.
        if (const CAlignment* instance = g_AlignmentManager->AddInstanceEntity(instanceName, alignment))
            agent->m_alignment = instance->Id;
        else
            Warning("Could not create instance entity for alignment - %s (Alignment %s)", agent->m_name.c_str(),
                    alignment->Name.c_str());
    }
    // The agents wear what their inventories hold in the equipment slots.
    for (int32_t i = 0; i < m_agentCount; ++i) {
        const CAgent* agent = GetAgent(i);
        // Attach would give an agent without an inventory a new one, so those are left out.
        if (!agent || agent->Inventory == -1)
            continue;
        CAgentInventory holder;
        holder.Attach(i);
        holder.EquipFromInventory();
    }
}
