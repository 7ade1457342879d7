// The editor's reader, editor and writer of the game's NPC file
// "dat\npclist.dat". The file is cut into text blocks: block 0 holds the
// lines before the first NPC, each NPC has a block from its opening line to
// "end npc", and the lines between two NPCs stand in the block after the
// earlier one. Only the NPC lines are understood; every other line is kept
// as it was read, so writing the list back gives the file again with only
// the edited NPCs changed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

constexpr char kNpcListFile[] = "dat\\npclist.dat";
// The prefix of the story location an NPC added on the map stands on.
constexpr char kNpcLocationPrefix[] = "stps_";
// Longest statement line the editor generates (its 512-byte buffer).
constexpr int32_t kNpcStatementSize = 512;
// Longest line the game's reader takes whole.
constexpr int32_t kNpcGameLineSize = 1023;

// The editor's pick distance: the larger difference plus about 4/128 of
// it, plus about 0.41 of the smaller one.
int32_t ApproxDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

struct NpcEntry {
    int32_t block = -1;
    int32_t x = 0;
    int32_t y = 0;
    int32_t location = -1;
    std::string name;
};

class CNpcTextBlock {
public:
    void AppendLine(const std::string& line) { m_lines.push_back(line); }
    void Clear() { m_lines.clear(); }
    int32_t GetLineCount() const { return int32_t(m_lines.size()); }
    const std::string& GetLine(int32_t n) const { return m_lines[size_t(n)]; }
    // Every line followed by the line end.
    bool Write(FILE* file, const char* lineEnd) const;

private:
    std::vector<std::string> m_lines;
};

class CNpcList {
public:
    CNpcList();
    ~CNpcList();
    CNpcList(const CNpcList&) = delete;
    CNpcList& operator=(const CNpcList&) = delete;

    // False when the file cannot be opened; the list is then empty. Lines
    // are kept without their line ends; the file is written back with the
    // line end of its first line (CR LF or LF).
    bool Load();
    bool Load(const char* path);
    // False when the file cannot be written (nothing is written then).
    bool Save() const;
    bool Save(const char* path) const;

    int32_t GetCount() const { return int32_t(m_entries.size()); }
    int32_t GetBlockCount() const { return int32_t(m_blocks.size()); }
    NpcEntry& GetNpc(int32_t n) { return m_entries[size_t(n)]; }
    const NpcEntry& GetNpc(int32_t n) const { return m_entries[size_t(n)]; }
    CNpcTextBlock& GetNpcText(int32_t n) { return *m_blocks[size_t(m_entries[size_t(n)].block)]; }
    const CNpcTextBlock& GetBlock(int32_t n) const { return *m_blocks[size_t(n)]; }

    // New NPCs at the end of the file; -1 when the names cannot be written
    // so that the game and the editor read them back (see IsNpcNameWritable)
    // or, for AddNpcAt, the class index is not a class of the agent manager.
    int32_t AddNpc(const char* name, const char* templateName, const char* location);
    int32_t AddBareNpc(const char* name, const char* templateName);
    // Makes and saves the story location "stps_<name>" at (x, y).
    int32_t AddNpcAt(const char* name, int32_t classIndex, int32_t x, int32_t y);
    // Frees the NPC's story location name in memory; the caller saves.
    void DeleteNpc(int32_t n);

private:
    std::vector<std::unique_ptr<CNpcTextBlock>> m_blocks;
    std::vector<NpcEntry> m_entries;
    bool m_crlf = false;
};

// Whether a name can stand quoted in a statement line of the NPC file and
// come back the same: not empty, no quote, no control character, not
// beginning like a number, and short enough for a generated line.
bool IsNpcNameWritable(const char* name);

// Whether edited NPC script lines keep the block one NPC: its opening
// statement first, "end npc" last, neither elsewhere, every line short
// enough and its quotes paired. Null `why` or a reason for the user.
bool CheckNpcScript(const std::vector<std::string>& lines, std::string* why);

// The editor-wide list: made and loaded on first use, deleted by the shell.
extern CNpcList* g_NpcList;
CNpcList* GetNpcList();
void FreeNpcList();
