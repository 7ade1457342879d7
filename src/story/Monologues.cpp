/*
 * Loads monologues from text files or from their compiled binary form and plays one at a time.
 * While reading text, statements gather in m_pending until a "say" turns them into a line. Start
 * picks a monologue and shows its first line, each call of Update counts the current line down or
 * moves to the next, and NextLine cuts the current line short when its voice ends or the player
 * goes on. Finish ends the playing and removes a monologue made by Say. m_descriptions runs
 * parallel to m_monologues, so both must grow and shrink together.
 */
#include "story/Monologues.h"

#include "agents/Agent.h"
#include "agents/AgentComponents.h"
#include "agents/AgentManager.h"
#include "core/ByteOrder.h"
#include "core/Config.h"
#include "core/Error.h"
#include "core/FileUtils.h"
#include "core/GameClock.h"
#include "core/GlobalVars.h"
#include "core/ParseSentence.h"
#include "core/SaveStream.h"
#include "core/StoryEvents.h"
#include "platform/win32/GamePath.h"
#include "rules/PartyManager.h"
#include "sound/VoicePlayer.h"
#include "story/ConversationHooks.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

CMonologues* g_Monologues = nullptr;

namespace {

constexpr char kMonologueHeader[] = "Keltaron Monologues V1.0";
// Counted down by one for each Update, so in practice a said line stays until NextLine ends it.
constexpr int32_t kMonologueSayTime = 1000000;
// A line's fixed part on disk: 15 words of 4 bytes, 60 bytes in all.
constexpr int32_t kMonologueLineWords = 15;
constexpr int32_t kMonologueMaxLineLength = 1023;
// Bounds of a binary file's counts.
constexpr int32_t kMonologueMaxCount = 1 << 16;
constexpr int32_t kMonologueMaxLines = 1 << 12;
constexpr int32_t kMonologueMaxLooks = 1 << 10;
// Indexed by hero type; the result goes into the voice file's name, so type 1 speaks the files
// ending in "_5".
constexpr int32_t kHeroVoiceNumbers[] = {1, 5, 3, 2, 6, 4};
constexpr int32_t kFemaleHeroTypeAbove = 2;
constexpr float kSpeakerLight[3] = {1.0f, 0.8f, 0.6f};
constexpr size_t kMonologueVoicePathSize = 1024;

// The row is the language. The first file holds the texts, the second the female variants, null
// where the language has none.
const char* const kMonologueFiles[][2] = {
    {"dat\\mono.dat", nullptr},
    {"dat\\monologues\\english\\mono.dat", nullptr},
    {"dat\\monologues\\german\\mono.dat", "dat\\monologues\\german\\mono_female.dat"},
    {"dat\\monologues\\french\\mono.dat", "dat\\monologues\\french\\mono_female.dat"},
};

// The binary form the compiled start keeps, by language.
const char* const kCompiledMonologueFiles[] = {
    "dat\\mono.cmp",
    "localizations\\english\\mono.cmp",
    "localizations\\german\\mono.cmp",
    "localizations\\french\\mono.cmp",
};
// Chooses the source LoadMonologues reads: the binary file when true, the text files when false.
bool g_monologuesFromCompiled = false;

// Any language outside the table becomes 0, so the result can index both file tables, which have a
// row for the same languages.
int32_t MonologueLanguage()
{
    const int32_t language = g_Config ? g_Config->language : 0;
    return language < 0 || language >= int32_t(std::size(kMonologueFiles)) ? 0 : language;
}

// The type of agent 0, or -1 when it is missing, no party member or without its special data. With
// -1, HeroVoiceNumber gives 1 and PlayVoice does not take the female variant.
int32_t MonologueHeroType()
{
    const auto* hero = dynamic_cast<const CPartyMember*>(g_AgentManager ? g_AgentManager->GetAgent(0) : nullptr);
    return hero && hero->m_special ? hero->m_special->type : -1;
}

CAgent* MonologueAgentAt(int32_t index)
{
    return g_AgentManager ? g_AgentManager->GetAgent(index) : nullptr;
}

void SetMonologuePartyPeaceful(int32_t on)
{
    if (g_PartyManager)
        g_PartyManager->SetAllPeaceful(on);
}

// Puts two numbers into the one pointer a voice callback carries: the monologue in the low 16
// bits, the position above. Monologue 3 at position 2 gives 0x20003, which OnVoiceEnded takes
// apart again. The pointer must never be followed, and monologue numbers must stay below 65536.
void* PackMonologueVoiceOwner(int32_t monologue, int32_t position)
{
    return reinterpret_cast<void*>(intptr_t(monologue) + (intptr_t(position) << 16));
}

// What the line callback needs, handed through its void pointer, because a lambda with captures
// cannot become a plain function pointer.
struct TMonologueReadContext {
    CMonologues* owner;
    bool female;
    int32_t line;
};

} // namespace

int32_t HeroVoiceNumber(int32_t heroType)
{
    return heroType >= 0 && heroType < int32_t(std::size(kHeroVoiceNumbers)) ? kHeroVoiceNumbers[heroType] : 1;
}

void CMonologues::ResetPending()
{
    m_pending = TMonologueLine();
}

// The warning is a format with one %s for the name. Returns a negative number for an unknown
// agent, which callers must test before they store it as a speaker or a face.
int32_t CMonologues::AgentNamed(const char* name, const char* warning) const
{
    const int32_t agent = g_AgentManager ? g_AgentManager->FindAgentByName(name) : -1;
    if (agent < 0)
        Warning(warning, name);
    return agent;
}

void CMonologues::Load(const char* path, bool female)
{
    // Only here and not in ReadFile: an included file goes on with the female monologue its parent
    // had chosen, while a new top file must choose its own.
    m_femaleTarget = -1;
    ReadFile(path, female);
}

namespace {

// The monologue files being read, outermost first.
std::vector<std::string> g_monologueFilesOpen;

// Lists a file for as long as the object lives, so each return from ReadFile takes it off again.
struct TMonologueFileOpen {
    explicit TMonologueFileOpen(std::string path) { g_monologueFilesOpen.push_back(std::move(path)); }
    ~TMonologueFileOpen() { g_monologueFilesOpen.pop_back(); }
    TMonologueFileOpen(const TMonologueFileOpen&) = delete;
    TMonologueFileOpen& operator=(const TMonologueFileOpen&) = delete;
};

} // namespace

void CMonologues::ReadFile(const char* path, bool female)
{
    // An include of a file being read, or past the nesting limit, would read
    // without end.
    std::string real = MapGamePath(path);
    // The outermost file is listed too, so the limit leaves room for it and kMaxLineFileIncludes
    // includes below it.
    if (g_monologueFilesOpen.size() > size_t(kMaxLineFileIncludes)) {
        Warning("Too many nested include files: %s not read", path);
        return;
    }
    // Compares mapped paths, so two spellings that map to the same path are recognised. Only files
    // still open count: the same file may be included twice, one after the other.
    if (std::find(g_monologueFilesOpen.begin(), g_monologueFilesOpen.end(), real) != g_monologueFilesOpen.end()) {
        Warning("File %s includes itself: not read again", path);
        return;
    }
    // Needs its name: an unnamed object would be destroyed at the end of this statement and take
    // the path off before the lines are read.
    const TMonologueFileOpen open(std::move(real));
    // Each file has its own context, so an include counts its lines from 1 and the parent's count
    // goes on undisturbed.
    TMonologueReadContext context{this, female, 0};
    ReadLinesWith(&context, path, [](char* line, void* data) {
        auto* read = static_cast<TMonologueReadContext*>(data);
        ++read->line;
        // Cuts an overlong line in place before the parser sees it; the rest is dropped.
        if (std::strlen(line) > size_t(kMonologueMaxLineLength))
            line[kMonologueMaxLineLength] = 0;
        read->owner->ReadLine(line, read->line, read->female);
        return 1;
    });
}

void CMonologues::AddSayLine(const char* text, int32_t time, int32_t voiceIndex, bool female)
{
    // Female texts are matched by position, not by content: the third "say" after "new message"
    // belongs to the monologue's third line. More texts than lines is fatal. Lines before a
    // monologue is chosen are dropped.
    if (female) {
        if (m_femaleTarget < 0 || m_femaleTarget >= Count())
            return;
        TMonologue& target = m_monologues[size_t(m_femaleTarget)];
        if (m_femaleCount >= int32_t(target.lines.size()))
            FatalError("Amount of message items different between male/female monologue texts");
        TMonologueLine& line = target.lines[size_t(m_femaleCount++)];
        // A variant is kept only when it differs by more than letter case; an empty one means that
        // the common text and voice serve both.
        if (strcasecmp(line.text.c_str(), text) != 0)
            line.female = text;
        return;
    }
    // A "say" before the first "new message" has no monologue to go to.
    if (m_monologues.empty())
        return;
    // Takes over the speaker, lock, event, looks and so on that earlier statements left for this
    // line.
    TMonologueLine line = m_pending;
    line.text = text;
    line.time = time;
    line.voiceIndex = voiceIndex;
    m_monologues.back().lines.push_back(std::move(line));
    // The face holds for the monologue's later lines, until "new message".
    const int32_t face = m_pending.face;
    // The face is taken out before the reset and put back after it; everything else holds for one
    // line only.
    ResetPending();
    m_pending.face = face;
}

// Interprets one statement. Most of them only fill m_pending, so they must stand before the "say"
// they belong to. In a female file just "new message", the two "say" forms and "include" have an
// effect; the rest are accepted and ignored, so both files may share one layout.
void CMonologues::ReadLine(const char* text, int32_t lineNumber, bool female)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    if (!*text || *text == '/')
        return;
    const auto sentence = std::make_unique<TParseSentence>(text, nullptr, true);
    const auto& token = sentence->tokens;
    // In the main file the name is not looked up: a monologue's number is its place in the order
    // read, the third being 2. The female file finds that number through the "Monologues" variable
    // of this name, so the variables must follow the order of the main file.
    if (sentence->Match("new message $")) {
        if (female) {
            int32_t number = -1;
            if (!g_GlobalVars.GetValue(token[2], "Monologues", &number) || number < 0 || number >= Count())
                FatalError("Unknown monologue %s in female entries", token[2]);
            m_femaleTarget = number;
            m_femaleCount = 0;
            return;
        }
        m_monologues.emplace_back();
        m_descriptions.emplace_back("No description");
        // Drops statements left over after the last "say", and the previous monologue's face.
        ResetPending();
        // A monologue's first speaker is the hero unless the file says.
        m_pending.speaker = 0;
    } else if (sentence->Match("say time # text $")) {
        AddSayLine(token[4], std::atoi(token[2]), -1, female);
    } else if (sentence->Match("set owner $")) {
        if (!female)
            if (const int32_t agent = AgentNamed(token[2], "Unknown npc %s in monologues"); agent >= 0)
                m_pending.speaker = agent;
    } else if (sentence->Match("set lock")) {
        if (!female)
            m_pending.lock = 1;
    } else if (sentence->Match("set event $")) {
        // An event name without a variable leaves the line without a new event and gives no
        // warning.
        int32_t number = -1;
        if (!female && g_GlobalVars.GetValue(token[2], "MonologueEvents", &number))
            m_pending.event = number;
    } else if (sentence->Match("wav $")) {
        if (!female)
            m_pending.voiceName = token[1];
    } else if (sentence->Match("face $")) {
        if (!female)
            if (const int32_t agent = AgentNamed(token[1], "Unknown npc %s in monologues"); agent >= 0)
                m_pending.face = agent;
    } else if (sentence->Match("include $")) {
        // Included files are game paths under the data root, like the file
        // that names them.
        ReadFile(token[1], female);
    } else if (sentence->Match("look $ $")) {
        if (female)
            return;
        const int32_t first = AgentNamed(token[1], "Unknown npc %s in monologues look statement");
        const int32_t second = AgentNamed(token[2], "Unknown npc %s in monologues look statement");
        // Both numbers go in even if a name was unknown, so the list keeps an even length and
        // later pairs do not shift.
        m_pending.looks.push_back(first);
        m_pending.looks.push_back(second);
    } else if (sentence->Match("say time # text $ index #")) {
        AddSayLine(token[4], std::atoi(token[2]), std::atoi(token[6]), female);
    } else if (sentence->Match("scrying $")) {
        if (!female)
            m_pending.scrying = token[1];
    } else if (sentence->Match("description $")) {
        // Before the first "new message" there is no entry to describe.
        if (!female && !m_descriptions.empty())
            m_descriptions.back() = token[1];
    } else if (sentence->count == 0 || strcasecmp(token[0], "description") != 0) {
        // Reached for an empty sentence or an unknown one; a malformed description passes
        // silently. The count is tested first, so that the first token is read only when there is
        // one.
        Warning("Line %d - Syntax error in monologues : %s", lineNumber, text);
    }
}

// Writes the header, the monologue count, then for each monologue three words and its lines.
// ReadMonologueFile must read the same order. Descriptions are not written, so they are lost on
// the way through the binary form.
bool CMonologues::SaveBinary(const char* path) const
{
    FILE* file = GameFopen(path, "wb");
    if (!file)
        return false;
    TSaveStream stream;
    stream.SetFile(file);
    stream.WriteString(kMonologueHeader);
    stream.WriteValue(int32_t(m_monologues.size()));
    for (const TMonologue& monologue : m_monologues) {
        stream.WriteValue(int32_t(monologue.lines.size()));
        stream.WriteValue(monologue.position);
        stream.WriteValue(monologue.temporary);
        for (const TMonologueLine& line : monologue.lines) {
            // The five text words and the looks' word are pointers in memory:
            // on disk the texts are 0 and the looks' word only tells whether
            // looks follow; the texts and looks follow the words.
            const int32_t words[kMonologueLineWords] = {0,
                                               0,
                                               0,
                                               0,
                                               0,
                                               line.time,
                                               line.remaining,
                                               line.speaker,
                                               line.lock,
                                               line.event,
                                               0,
                                               line.face,
                                               int32_t(line.looks.size()),
                                               line.looks.empty() ? 0 : 1,
                                               line.voiceIndex};
            for (int32_t word : words)
                stream.WriteValue(word);
            for (int32_t look : line.looks)
                stream.WriteValue(look);
            // The order is fixed: text, female text, voice name, an unused slot, scrying. The
            // reader takes five strings and drops the fourth.
            stream.WriteString(line.text.c_str());
            stream.WriteString(line.female.empty() ? nullptr : line.female.c_str());
            stream.WriteString(line.voiceName.empty() ? nullptr : line.voiceName.c_str());
            stream.WriteString(nullptr);
            stream.WriteString(line.scrying.empty() ? nullptr : line.scrying.c_str());
        }
    }
    return std::fclose(file) == 0;
}

namespace {

// The binary file read with every count and length checked against what is
// left, so that a cut or foreign file is refused instead of read past.
class CMonologueFileReader {
public:
    // The count of bytes left is taken once and then kept by Word and Text; reading from the file
    // past them would put it out of step.
    explicit CMonologueFileReader(FILE* file) : m_file(file), m_left(BytesLeftInFile(file)) {}

    bool Word(int32_t& value)
    {
        if (m_left < 4 || !ReadLE32(m_file, value))
            return false;
        m_left -= 4;
        return true;
    }
    // A save-stream string: its length with the terminator, 0 for none.
    bool Text(std::string& text)
    {
        int32_t length = 0;
        // Checked before the string is sized, so a damaged length cannot ask for more memory than
        // the file has bytes.
        if (!Word(length) || length < 0 || length > m_left)
            return false;
        text.assign(size_t(length), '\0');
        if (length && std::fread(text.data(), 1, size_t(length), m_file) != size_t(length))
            return false;
        m_left -= length;
        // Drops the terminator and anything after a first zero byte: length 4 with "abc" and its
        // zero gives a string of 3.
        text.resize(std::strlen(text.c_str()));
        return true;
    }
    int64_t Left() const { return m_left; }

private:
    FILE* m_file;
    int64_t m_left;
};

// Looks follow a line's words only when its word 13 (where the looks lie in
// memory) is not null.
bool ReadMonologueLine(CMonologueFileReader& in, TMonologueLine& line, const char*& damage)
{
    int32_t words[kMonologueLineWords] = {};
    for (int32_t& word : words)
        if (!in.Word(word)) {
            damage = "a line is cut short";
            return false;
        }
    // Words 0 to 4 and 10 mean nothing on disk and are skipped; 12 and 13 describe the looks.
    line.time = words[5];
    line.remaining = words[6];
    line.speaker = words[7];
    line.lock = words[8];
    line.event = words[9];
    line.face = words[11];
    line.voiceIndex = words[14];
    if (words[13] != 0) {
        // Each look takes 4 bytes, so with 100 bytes left at most 25 fit. Dividing what is left
        // avoids multiplying a count from the file.
        if (words[12] < 0 || words[12] > kMonologueMaxLooks || words[12] > in.Left() / 4) {
            damage = "a line's looks do not fit";
            return false;
        }
        line.looks.resize(size_t(words[12]));
        for (int32_t& look : line.looks)
            if (!in.Word(look))
                return false;
    }
    std::string texts[5];
    for (std::string& text : texts)
        if (!in.Text(text)) {
            damage = "a line's text is cut short";
            return false;
        }
    line.text = std::move(texts[0]);
    line.female = std::move(texts[1]);
    line.voiceName = std::move(texts[2]);
    line.scrying = std::move(texts[4]);
    return true;
}

// Fills the list in place and may leave it half filled on failure, so the caller must discard it
// then. Where a check fails, damage names the reason for the warning.
bool ReadMonologueFile(CMonologueFileReader& in, std::vector<TMonologue>& monologues, const char*& damage)
{
    std::string header;
    if (!in.Text(header) || header != kMonologueHeader) {
        damage = "no monologue file";
        return false;
    }
    int32_t count = 0;
    // Each monologue takes at least its three words.
    if (!in.Word(count) || count < 0 || count > kMonologueMaxCount || count > in.Left() / 12) {
        damage = "the monologue count does not fit";
        return false;
    }
    monologues.resize(size_t(count));
    for (TMonologue& monologue : monologues) {
        int32_t lines = 0;
        // The three words are read before the count is tested, so what is left covers the lines
        // alone: 600 bytes allow at most 10 lines of 60 bytes, before their texts.
        if (!in.Word(lines) || !in.Word(monologue.position) || !in.Word(monologue.temporary) || lines < 0 ||
            lines > kMonologueMaxLines || lines > in.Left() / (kMonologueLineWords * 4)) {
            damage = "a monologue's line count does not fit";
            return false;
        }
        monologue.lines.resize(size_t(lines));
        for (TMonologueLine& line : monologue.lines)
            if (!ReadMonologueLine(in, line, damage))
                return false;
    }
    return true;
}

} // namespace

// Reads into a local list and takes it over only when the whole file was good, so a missing or
// damaged file leaves the loaded monologues and the playing one as they were.
bool CMonologues::LoadBinary(const char* path)
{
    FILE* file = GameFopen(path, "rb");
    if (!file)
        return false;
    CMonologueFileReader in(file);
    std::vector<TMonologue> monologues;
    // The reason given if the remaining size is negative and the reader never runs.
    const char* damage = "it cannot be read";
    const bool whole = in.Left() >= 0 && ReadMonologueFile(in, monologues, damage);
    std::fclose(file);
    if (!whole) {
        Warning("Monologue file %s is damaged (%s): not read", path, damage);
        return false;
    }
    m_monologues = std::move(monologues);
    // One entry for each monologue, because Finish erases from both lists at the same index.
    m_descriptions.assign(m_monologues.size(), "No description");
    // The old number would point into the new list.
    m_current = -1;
    return true;
}

// For index 12, agent 0 of hero type 1 speaks "voice\mv_12_5.mp2"; others speak
// "voice\mv_12.wavf.mp2" when the line has a female text and the hero type is above 2, else
// "voice\mv_12.mp2". m_current must be valid and the position already moved to this line, as both
// are packed for the callback.
void CMonologues::PlayVoice(const TMonologueLine& line, int32_t speaker, bool) const
{
    char path[kMonologueVoicePathSize];
    const int32_t heroType = MonologueHeroType();
    if (speaker == 0) {
        std::snprintf(path, sizeof path, "voice\\mv_%d_%d.mp2", line.voiceIndex, HeroVoiceNumber(heroType));
    } else if (!line.female.empty() && heroType > kFemaleHeroTypeAbove) {
        // Every line of a female hero speaks its female variant.
        std::snprintf(path, sizeof path, "voice\\mv_%d.wavf.mp2", line.voiceIndex);
    } else {
        std::snprintf(path, sizeof path, "voice\\mv_%d.mp2", line.voiceIndex);
    }
    const TMonologue& monologue = m_monologues[size_t(m_current)];
    g_VoicePlayer.Play(path, OnVoiceEnded, PackMonologueVoiceOwner(m_current, monologue.position));
}

// A line without a scrying name closes the view, so a view lasts over several lines only if each
// of them names it.
void CMonologues::Scry(const TMonologueLine& line) const
{
    if (!line.scrying.empty())
        g_ScryingHooks.open(line.scrying.c_str());
    else
        g_ScryingHooks.close();
}

void CMonologues::ShowSpeaker(int32_t speaker, const TMonologueLine& line)
{
    if (g_MonologuePlateHooks.isOpen())
        g_MonologuePlateHooks.setSpeaker(speaker);
    else
        g_MonologuePlateHooks.open(speaker);
    if (line.lock) {
        g_StoryPlayerHooks.selectLeader(speaker);
        g_StoryPlayerHooks.centreOn(speaker);
    }
}

// A promoted speaker without a light of its own gets the warm light while
// its first line lasts.
void CMonologues::MarkSpeaker(int32_t speaker)
{
    auto* npc = dynamic_cast<CNpc*>(MonologueAgentAt(speaker));
    // A light that is already there is left alone, since ClearMarkedSpeaker would otherwise remove
    // one that was not set here.
    if (!npc || !npc->IsPromoted() || !npc->m_visualizer || npc->m_visualizer->light)
        return;
    npc->m_visualizer->SetLight(kSpeakerLight[0], kSpeakerLight[1], kSpeakerLight[2]);
    m_markedAgent = speaker;
}

void CMonologues::ClearMarkedSpeaker()
{
    if (m_markedAgent < 0)
        return;
    // Looked up again by number: the agent may have gone since it was marked, and then only the
    // mark is dropped.
    if (auto* npc = dynamic_cast<CNpc*>(MonologueAgentAt(m_markedAgent)); npc && npc->m_visualizer)
        npc->m_visualizer->ClearLight();
    m_markedAgent = -1;
}

void CMonologues::Start(int32_t monologue)
{
    if (monologue < 0 || monologue >= Count())
        return;
    if (g_GameClock && g_GameClock->IsPaused())
        g_GameClock->Resume();
    TMonologue& started = m_monologues[size_t(monologue)];
    m_current = monologue;
    // Playing uses up the remaining time, so it is refilled here and a monologue can be played
    // again.
    for (TMonologueLine& line : started.lines)
        line.remaining = line.time;
    started.position = 0;
    if (started.lines.empty()) {
        m_current = -1;
        return;
    }
    const TMonologueLine& first = started.lines[0];
    if (first.speaker == -1) {
        m_current = -1;
    } else {
        m_inputLocked = 0;
        // The lock is changed and remembered only when it was in the locked mode, so Finish does
        // not lock input that was free before.
        if (g_StoryPlayerHooks.inputLock() == kStoryInputLocked) {
            m_inputLocked = 1;
            g_StoryPlayerHooks.setInputLock(kStoryInputPlatesServed);
        }
        ShowSpeaker(first.speaker, first);
        MarkSpeaker(first.speaker);
        if (started.lines.size() <= 2)
            g_MonologuePlateHooks.showNextButton();
        // Comes after m_current and the position are set, since PlayVoice reads both.
        if (first.voiceIndex != -1)
            PlayVoice(first, first.speaker, true);
    }
    // Later lines with speaker -1 are spoken by this agent.
    m_lastSpeaker = first.speaker;
    SetMonologuePartyPeaceful(1);
    Scry(first);
}

// Needs a valid m_current. Erasing a temporary monologue ends the life of references into the
// list, so callers must return at once and not touch the monologue they held.
void CMonologues::Finish()
{
    TMonologue& finished = m_monologues[size_t(m_current)];
    if (finished.temporary) {
        m_monologues.erase(m_monologues.begin() + m_current);
        m_descriptions.erase(m_descriptions.begin() + m_current);
    }
    m_current = -1;
    g_MonologuePlateHooks.close();
    if (m_inputLocked)
        g_StoryPlayerHooks.setInputLock(kStoryInputLocked);
    m_inputLocked = 0;
    g_ScryingHooks.close();
    g_VoicePlayer.Stop();
}

// A line with time 3 goes to 2, 1 and 0 in three calls; the fourth raises its event and moves on.
// The new line is shown in that same call, but its own time starts to run with the next one.
void CMonologues::Update()
{
    if (m_current < 0 || m_current >= Count())
        return;
    TMonologue& playing = m_monologues[size_t(m_current)];
    if (playing.position >= int32_t(playing.lines.size())) {
        Finish();
        return;
    }
    TMonologueLine* line = &playing.lines[size_t(playing.position)];
    if (line->remaining > 0) {
        --line->remaining;
    } else {
        if (line->event != -1)
            RaiseMonologueEvent(line->event);
        ClearMarkedSpeaker();
        ++playing.position;
        if (playing.position >= int32_t(playing.lines.size())) {
            Finish();
            return;
        }
        line = &playing.lines[size_t(playing.position)];
        // The voice needs a real speaker to choose its file, so -1 is replaced here; the line
        // itself keeps -1.
        const int32_t speaker = line->speaker == -1 ? m_lastSpeaker : line->speaker;
        if (line->voiceIndex != -1)
            PlayVoice(*line, speaker, false);
    }
    // With the plate closed the time still runs and voices still start, but texts, turning and
    // scrying are left out.
    if (!g_MonologuePlateHooks.isOpen())
        return;
    g_MonologuePlateHooks.setText(line->text.c_str());
    if (line->speaker != m_lastSpeaker && line->speaker != -1) {
        ShowSpeaker(line->speaker, *line);
        m_lastSpeaker = line->speaker;
    }
    // Done on each call, so the speaker keeps turning towards an agent that moves. The face
    // applies only to lines that name their speaker.
    if (line->speaker != -1 && line->face != -1)
        if (CAgent* speaker = MonologueAgentAt(line->speaker))
            if (const CAgent* faced = MonologueAgentAt(line->face))
                speaker->FaceAgent(*faced);
    // Pairs of looking and seen agent; the test on i + 1 keeps a single number at the end from
    // being read as a pair.
    for (size_t i = 0; i + 1 < line->looks.size(); i += 2)
        if (CAgent* looking = MonologueAgentAt(line->looks[i]))
            if (const CAgent* seen = MonologueAgentAt(line->looks[i + 1]))
                looking->FaceAgent(*seen);
    Scry(*line);
}

// Clears the lock mark before Finish, which would otherwise put the old lock over the one just
// loaded.
void CMonologues::Reset()
{
    ClearMarkedSpeaker();
    // The loaded game brings its own input lock.
    m_inputLocked = 0;
    if (m_current >= 0 && m_current < Count())
        Finish();
    m_current = -1;
}

// Does not change the line itself: it sets the remaining time to 0, and the next Update raises the
// event and moves on, so a skipped line still has its effects. Monologue -1 means whichever is
// playing; another number that is not the current one, such as a late voice of an earlier
// monologue, is ignored.
void CMonologues::NextLine(int32_t monologue, int32_t)
{
    if (monologue != -1 && monologue != m_current)
        return;
    // With nothing playing this still closes the plate, ends the party's peace and gives a
    // remembered lock back.
    if (m_current < 0 || m_current >= Count()) {
        g_MonologuePlateHooks.close();
        SetMonologuePartyPeaceful(0);
        if (m_inputLocked)
            g_StoryPlayerHooks.setInputLock(kStoryInputLocked);
        m_inputLocked = 0;
        return;
    }
    TMonologue& playing = m_monologues[size_t(m_current)];
    if (playing.position >= int32_t(playing.lines.size())) {
        Finish();
        return;
    }
    playing.lines[size_t(playing.position)].remaining = 0;
    // True once the line to come is the last: with 5 lines, from position 3 on. Start makes the
    // same test for position 0.
    if (playing.position + 2 >= int32_t(playing.lines.size()))
        g_MonologuePlateHooks.showNextButton();
}

// Wraps one text in a temporary monologue at the end of the list, which Finish removes again. Does
// nothing while another monologue plays, so it cannot interrupt one.
void CMonologues::Say(const char* text, int32_t speaker)
{
    if (IsPlaying() || !text)
        return;
    TMonologue monologue;
    monologue.temporary = 1;
    TMonologueLine line;
    line.text = text;
    line.time = kMonologueSayTime;
    // Without a given speaker the party's current agent speaks, or agent 0 when there is no party
    // manager.
    line.speaker = speaker != -1 ? speaker : (g_PartyManager ? g_PartyManager->CurrentAgent() : 0);
    monologue.lines.push_back(std::move(line));
    m_monologues.push_back(std::move(monologue));
    m_descriptions.emplace_back("No description");
    Start(Count() - 1);
}

void CMonologues::OnVoiceEnded(void* owner)
{
    // Undoes PackMonologueVoiceOwner: 0x20003 gives monologue 3 and position 2.
    const auto value = intptr_t(owner);
    if (g_Monologues)
        g_Monologues->NextLine(int32_t(value & 0xFFFF), int32_t(value >> 16));
}

const char* CompiledMonologuePath()
{
    return kCompiledMonologueFiles[MonologueLanguage()];
}

void ReadMonologuesFromCompiled(bool compiled)
{
    g_monologuesFromCompiled = compiled;
}

bool WriteCompiledMonologues()
{
    // Without monologues there is nothing to write, which counts as success.
    return !g_Monologues || g_Monologues->SaveBinary(CompiledMonologuePath());
}

void LoadMonologues()
{
    if (!g_Monologues)
        g_Monologues = new CMonologues;
    const int32_t language = MonologueLanguage();
    // A binary file that is refused while its texts are there (one written
    // by an earlier version, say) is compiled again from them; a missing
    // one, or a refused one without texts, leaves the monologues empty.
    if (g_monologuesFromCompiled) {
        if (g_Monologues->LoadBinary(CompiledMonologuePath()) || !GameFileExists(CompiledMonologuePath()) ||
            !GameFileExists(kMonologueFiles[language][0]))
            return;
        Warning("Monologue file %s is compiled again from %s", CompiledMonologuePath(), kMonologueFiles[language][0]);
        // Switched off so that the inner call takes the text branch; left on, it would meet the
        // same refused file and call itself without end. It is switched on again for later loads.
        ReadMonologuesFromCompiled(false);
        LoadMonologues();
        ReadMonologuesFromCompiled(true);
        WriteCompiledMonologues();
        return;
    }
    // The main texts must come first, because the female file only adds variants to lines that
    // already exist.
    g_Monologues->Load(kMonologueFiles[language][0], false);
    if (kMonologueFiles[language][1])
        g_Monologues->Load(kMonologueFiles[language][1], true);
}

void MonologueSay(const char* text)
{
    if (g_Monologues)
        g_Monologues->Say(text, -1);
}

bool MonologuePlaying()
{
    return g_Monologues && g_Monologues->IsPlaying();
}

void NextMonologueLine()
{
    if (g_Monologues)
        g_Monologues->NextLine(-1, -1);
}
