// The clue book's quests and clues: the two-pass reader of "questlst.tx2"
// (quests may name clues defined anywhere in the file), the reader of its
// compiled text form, the player's known and solved quests and clues, and
// the page that shows one known quest with its known clues.
#pragma once

#include "gui/BMControl.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr const char* kQuestListFile = "questlst.tx2";

enum : int32_t {
    kClueVisualNone = 0,
    kClueVisualAnimation = 1,
    kClueVisualImage = 2,
};

// A picture of a quest or clue: kind, the number asked for, its list and
// the handle the picture managers gave (-1 none).
struct TClueVisual {
    int32_t kind = kClueVisualNone;
    int32_t number = -1;
    int32_t list = 0;
    int32_t handle = -1;
};

struct TClueRecord {
    int32_t id = 0;
    std::string title;
    std::string description;
    TClueVisual visual;
};

struct TQuestRecord {
    int32_t id = 0;
    std::string title;
    std::string description;
    std::vector<int32_t> clues;
    TClueVisual visual;
};

class CQuestList {
public:
    CQuestList() = default;
    ~CQuestList();
    CQuestList(const CQuestList&) = delete;
    CQuestList& operator=(const CQuestList&) = delete;

    // Every syntax error and a missing file end the program.
    void Parse(const char* file);
    // The compiled text form; false (the lists emptied) when the file is
    // missing or damaged. Its pictures are taken as given.
    bool ReadCompiled(const char* file);
    void Clear();

    int32_t QuestCount() const { return int32_t(m_quests.size()); }
    int32_t ClueCount() const { return int32_t(m_clues.size()); }
    // Null outside the lists.
    const TQuestRecord* Quest(int32_t index) const;
    const TClueRecord* Clue(int32_t index) const;

private:
    std::vector<TQuestRecord> m_quests;
    std::vector<TClueRecord> m_clues;
    // Pictures asked of the managers, released with the lists.
    bool m_requested = false;
};

enum : int32_t {
    kQuestUnknown = 0,
    kQuestKnown = 1,
    kQuestSolved = 2,
};

// One (id, solved) pair; unused pairs hold id -1 and sort first.
struct TQuestStatePair {
    int32_t id = -1;
    int32_t solved = 0;
};

class CQuestState {
public:
    int32_t QuestState(int32_t id) const { return StateIn(m_quests, id); }
    int32_t ClueState(int32_t id) const { return StateIn(m_clues, id); }
    void MarkQuestKnown(int32_t id) { Mark(m_quests, id, false); }
    void MarkQuestSolved(int32_t id) { Mark(m_quests, id, true); }
    void MarkClueKnown(int32_t id) { Mark(m_clues, id, false); }
    void MarkClueSolved(int32_t id) { Mark(m_clues, id, true); }

    // Quests then clues: int32 count, then count pairs of int32 (id,
    // solved). Little-endian.
    bool Save(FILE* file) const;
    // Replaces both sets; false, the sets untouched, for a short or
    // damaged stream.
    bool Load(FILE* file);

    const std::vector<TQuestStatePair>& QuestPairs() const { return m_quests; }
    const std::vector<TQuestStatePair>& CluePairs() const { return m_clues; }

private:
    static int32_t StateIn(const std::vector<TQuestStatePair>& set, int32_t id);
    static void Mark(std::vector<TQuestStatePair>& set, int32_t id, bool solved);

    std::vector<TQuestStatePair> m_quests;
    std::vector<TQuestStatePair> m_clues;
};

class CPreparedString;

// The quest page: the current known quest's title and picture, then its
// known clues (title, picture, description), centred on a 640-pixel page,
// with the paging form "QuestNextPrev".
class CQuestView : public CBMControl {
public:
    CQuestView(const CQuestList* list, const CQuestState* state);
    ~CQuestView() override;

    // Callback 1; wraps to the first quest.
    void Next();
    // Callback 0; wraps to the last quest.
    void Previous();
    // -1 when no quest is known.
    int32_t Current();

    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int x, int y) override;
    int MouseMove(int x, int y) override;
    void Draw(VorskedRenderer*, int, int, int*, int, int) override {}
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int Refresh() override;
    int HitTest(int, int) override { return 1; }

    int32_t FrameCounter() const { return m_frame; }
    CBMControl* Form() const { return m_form; }

private:
    bool Known(int32_t quest) const;
    // Draws the text centred from y; returns the y below it.
    int DrawText(CBMSurface* surface, const std::string& text, int x, int y);
    int DrawVisual(CBMSurface* surface, const TClueVisual& visual, int x, int y);

    const CQuestList* m_list;
    const CQuestState* m_state;
    int32_t m_current = -1;
    int32_t m_frame = 0;
    CBMControl* m_form = nullptr;
};
