/*
 * Keeps the logged conversations in memory and moves them to and from a save stream as
 * little-endian 32-bit numbers and 16-bit text. AddLine appends to the current conversation,
 * beginning one when needed; m_current points at an object that m_conversations owns. Save writes
 * the fields in the order in which ReadConversation and ReadLine take them, so a change to one
 * side needs the same change to the other. Load checks the counts before it uses them and empties
 * the log on failure.
 */
#include "menus/DialogLogMan.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "core/SaveStream.h"
#include "core/Translator.h"
#include "graphics/PreparedString.h"

#include <algorithm>

CDialogLogMan g_DialogLogMan;

namespace {

constexpr int32_t kDialogTextGroup = 10000;
constexpr int32_t kNoSpeakerText = 652;
constexpr int32_t kTitleJoinText = 653;
// Bounds that no real log reaches; beyond them the block is damage.
constexpr int32_t kMaxConversations = 1 << 20;
constexpr int32_t kMaxSpeakers = 1 << 16;
constexpr int32_t kMaxLines = 1 << 20;
constexpr int32_t kMaxLineBytes = 1 << 20;

// Builds the number from single bytes, lowest first, so the result does not depend on the
// machine's byte order: 2, 1, 0, 0 gives 258. A failed read leaves the value untouched.
bool ReadInt32(TSaveStream& stream, int32_t& value)
{
    uint8_t bytes[4];
    if (stream.Read(bytes, 4) != 1)
        return false;
    value = int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                    uint32_t(bytes[3]) << 24);
    return true;
}

void WriteInt32(TSaveStream& stream, int32_t value)
{
    const uint32_t v = uint32_t(value);
    const uint8_t bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    stream.Write(bytes, 4);
}

// Rejects a negative or oversized count before a caller turns it into a size_t, where -1 would ask
// for a huge allocation.
bool ReadCount(TSaveStream& stream, int32_t& count, int32_t most)
{
    return ReadInt32(stream, count) && count >= 0 && count <= most;
}

bool ReadLine(TSaveStream& stream, TDialogLine& line)
{
    int32_t bytes = 0;
    if (!ReadInt32(stream, line.speaker) || !ReadCount(stream, bytes, kMaxLineBytes) || bytes < 2 || bytes % 2)
        return false;
    std::vector<uint8_t> raw(size_t(bytes), 0);
    if (stream.Read(raw.data(), raw.size()) != 1)
        return false;
    // The byte count includes the two zero bytes that end the text, so it is even and at least 2:
    // "Hi" takes 6 bytes and gives 6 / 2 - 1 = 2 characters.
    const size_t characters = raw.size() / 2 - 1;
    if (raw[2 * characters] != 0 || raw[2 * characters + 1] != 0)
        return false;
    line.text.resize(characters);
    for (size_t i = 0; i < characters; ++i)
        line.text[i] = char16_t(raw[2 * i] | raw[2 * i + 1] << 8);
    // A zero inside ends the line as it ended it on the screen.
    line.text.resize(std::min(characters, line.text.find(u'\0')));
    return true;
}

// On failure the conversation may be left half filled; Load then discards it with the rest of the
// log.
bool ReadConversation(TSaveStream& stream, TConversation& conversation)
{
    int32_t count = 0;
    if (!ReadInt32(stream, conversation.time.day) || !ReadInt32(stream, conversation.time.hour) ||
        !ReadInt32(stream, conversation.time.minute) || !ReadInt32(stream, conversation.state) ||
        !ReadCount(stream, count, kMaxSpeakers))
        return false;
    conversation.speakers.resize(size_t(count));
    for (int32_t& speaker : conversation.speakers)
        if (!ReadInt32(stream, speaker))
            return false;
    if (!ReadCount(stream, count, kMaxLines))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        auto line = std::make_unique<TDialogLine>();
        if (!ReadLine(stream, *line))
            return false;
        conversation.lines.push_back(std::move(line));
    }
    return true;
}

} // namespace

CPreparedString* TDialogLine::MakeText(CFont* font, int width) const
{
    auto* prepared = new CPreparedString;
    prepared->Prepare(text.c_str(), width, font);
    return prepared;
}

TDialogLine* TConversation::GetLine(int n) const
{
    return n >= 0 && n < int(lines.size()) ? lines[size_t(n)].get() : nullptr;
}

int32_t TConversation::GetFirstSpeaker() const
{
    // Agent 0 is passed over, so speakers 0, 7, 3 give 7.
    for (int32_t speaker : speakers)
        if (speaker != 0)
            return speaker;
    return -1;
}

std::string TConversation::TitleText() const
{
    std::string title;
    const CAgent* agent = nullptr;
    const int32_t speaker = GetFirstSpeaker();
    // When no agent is found for the logged speaker, the title falls back to text 652, as it does
    // without a speaker.
    if (speaker != -1)
        agent = AgentAt(speaker);
    title = agent ? agent->m_name : g_Translator.GetText(kDialogTextGroup, kNoSpeakerText);
    title += ' ';
    title += g_Translator.GetText(kDialogTextGroup, kTitleJoinText);
    title += ' ';
    title += time.Format();
    return title;
}

CPreparedString* TConversation::MakeTitle(CFont* font, int width) const
{
    auto* prepared = new CPreparedString;
    prepared->PrepareBitmapText(TitleText().c_str(), width, font);
    return prepared;
}

TConversation* CDialogLogMan::BeginConversation()
{
    auto conversation = std::make_unique<TConversation>();
    conversation->time.SetNow();
    // The pointer stays valid when the vector grows, because the vector moves the unique_ptr and
    // not the conversation. Clear has to reset it, since it destroys the object.
    m_current = conversation.get();
    m_conversations.push_back(std::move(conversation));
    return m_current;
}

void CDialogLogMan::AddLine(const char16_t* text, int32_t speaker)
{
    if (!text)
        return;
    // Needed for the first line of a new log and after Load or Clear, which leave no conversation
    // current.
    if (!m_current)
        BeginConversation();
    auto line = std::make_unique<TDialogLine>();
    line->speaker = speaker;
    line->text = text;
    m_current->lines.push_back(std::move(line));
    std::vector<int32_t>& speakers = m_current->speakers;
    // A speaker is listed once, in the order of first lines; a line with speaker -1 is kept but
    // adds none.
    if (speaker != -1 && std::find(speakers.begin(), speakers.end(), speaker) == speakers.end())
        speakers.push_back(speaker);
}

void CDialogLogMan::Save(TSaveStream& stream) const
{
    WriteInt32(stream, int32_t(m_conversations.size()));
    for (const auto& conversation : m_conversations) {
        WriteInt32(stream, conversation->time.day);
        WriteInt32(stream, conversation->time.hour);
        WriteInt32(stream, conversation->time.minute);
        WriteInt32(stream, conversation->state);
        WriteInt32(stream, int32_t(conversation->speakers.size()));
        for (int32_t speaker : conversation->speakers)
            WriteInt32(stream, speaker);
        WriteInt32(stream, int32_t(conversation->lines.size()));
        for (const auto& line : conversation->lines) {
            WriteInt32(stream, line->speaker);
            // Two bytes a character plus the ending zero, so an empty line still writes a length
            // of 2, the least that ReadLine accepts. The buffer starts zeroed and the loop leaves
            // its last two bytes alone.
            WriteInt32(stream, int32_t(2 * line->text.size() + 2));
            std::vector<uint8_t> raw(2 * line->text.size() + 2, 0);
            for (size_t i = 0; i < line->text.size(); ++i) {
                raw[2 * i] = uint8_t(line->text[i]);
                raw[2 * i + 1] = uint8_t(line->text[i] >> 8);
            }
            stream.Write(raw.data(), raw.size());
        }
    }
}

bool CDialogLogMan::Load(TSaveStream& stream)
{
    Clear();
    int32_t count = 0;
    if (!ReadCount(stream, count, kMaxConversations))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        auto conversation = std::make_unique<TConversation>();
        const bool whole = ReadConversation(stream, *conversation);
        if (!whole) {
            // Damage in one conversation drops those already read too, so the log ends up complete
            // or empty.
            Clear();
            return false;
        }
        m_conversations.push_back(std::move(conversation));
    }
    return true;
}

void CDialogLogMan::Clear()
{
    m_conversations.clear();
    m_current = nullptr;
}

TConversation* CDialogLogMan::GetConversation(int n) const
{
    return n >= 0 && n < int(m_conversations.size()) ? m_conversations[size_t(n)].get() : nullptr;
}
