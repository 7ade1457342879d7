// The dialogue log: every conversation the hero had, line by line with its
// speaker, saved with the game as the block "DialogLogV0.935 25-02-2002".
// The diary's journal page lists it.
#pragma once

#include "menus/QuestLogMan.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFont;
class CPreparedString;
class TSaveStream;

struct TDialogLine {
    int32_t speaker = -1;
    std::u16string text;

    // The line prepared in the font; the caller owns it.
    CPreparedString* MakeText(CFont* font, int width) const;
};

struct TConversation {
    // 0 not set, 1 opened, 2 closed.
    int32_t state = 0;
    TGameTime time;
    std::vector<int32_t> speakers;
    std::vector<std::unique_ptr<TDialogLine>> lines;

    int GetLineCount() const { return int(lines.size()); }
    TDialogLine* GetLine(int n) const;
    // The first speaker other than the hero (agent 0), -1 when none.
    int32_t GetFirstSpeaker() const;
    // The title's text: that speaker's name (language text 652 without
    // one), text 653 and the time.
    std::string TitleText() const;
    CPreparedString* MakeTitle(CFont* font, int width) const;
};

class CDialogLogMan {
public:
    // Appends a conversation that begins now and makes it current.
    TConversation* BeginConversation();
    // A null text is ignored; without a current conversation one begins.
    void AddLine(const char16_t* text, int32_t speaker);
    void Save(TSaveStream& stream) const;
    // Replaces the log; false, the log emptied, when the block is damaged.
    // No conversation is current afterwards.
    bool Load(TSaveStream& stream);
    void Clear();

    int GetCount() const { return int(m_conversations.size()); }
    TConversation* GetConversation(int n) const;

private:
    std::vector<std::unique_ptr<TConversation>> m_conversations;
    TConversation* m_current = nullptr;
};

extern CDialogLogMan g_DialogLogMan;
