// Monologues: scripted sequences of spoken lines shown in the monologue
// plate, read from text files at start-up (or their binary form), started by
// the story, and one-line monologues of whoever says something. One line at
// a time counts down its display time, or ends with its voice.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TMonologueLine {
    std::string text;
    // Empty: none.
    std::string female;
    std::string voiceName;
    std::string scrying;
    int32_t time = 0;
    int32_t remaining = 0;
    // -1: the previous speaker.
    int32_t speaker = -1;
    int32_t lock = 0;
    int32_t event = -1;
    int32_t face = -1;
    // Pairs (agent, the agent it faces).
    std::vector<int32_t> looks;
    int32_t voiceIndex = -1;
};

struct TMonologue {
    std::vector<TMonologueLine> lines;
    int32_t position = 0;
    int32_t temporary = 0;
};

class CMonologues {
public:
    // Reads a monologue text file; with `female` its lines are the female
    // variants of monologues already read. A missing file reads nothing.
    void Load(const char* path, bool female);
    // The binary form; false when the file cannot be written, or is missing
    // or damaged (nothing changed then; a damaged one warns, naming it). A
    // line's looks follow its words when its word 13 is not 0.
    bool SaveBinary(const char* path) const;
    bool LoadBinary(const char* path);

    // Numbers beyond the count do nothing.
    void Start(int32_t monologue);
    // Once per tick.
    void Update();
    // Ends the current line early; a monologue other than -1 and the current
    // one is a late callback and ignored.
    void NextLine(int32_t monologue, int32_t line);
    // Ends a running monologue without its event (a game is loaded over
    // it): the plate closes, the voice and the scrying picture stop, a
    // temporary monologue goes.
    void Reset();
    // A temporary one-line monologue, only while none plays.
    void Say(const char* text, int32_t speaker);
    bool IsPlaying() const { return m_current != -1; }
    // The voice player's end callback; the owner packs monologue and line.
    static void OnVoiceEnded(void* owner);
    // Writes into the folder "VoiceInfo" (made when missing) an overview
    // page of the monologues and their speakers, the speakers' portraits,
    // and a tab-separated list of the voiced lines; false when a file
    // cannot be written.
    bool ExportVoiceList(const char* htmlPath, const char* listPath) const;

    int32_t Count() const { return int32_t(m_monologues.size()); }
    const TMonologue& Monologue(int32_t index) const { return m_monologues[size_t(index)]; }
    const std::string& Description(int32_t index) const { return m_descriptions[size_t(index)]; }
    int32_t Current() const { return m_current; }
    int32_t LastSpeaker() const { return m_lastSpeaker; }

private:
    void ReadFile(const char* path, bool female);
    void ReadLine(const char* line, int32_t lineNumber, bool female);
    void AddSayLine(const char* text, int32_t time, int32_t voiceIndex, bool female);
    void ResetPending();
    int32_t AgentNamed(const char* name, const char* warning) const;
    void PlayVoice(const TMonologueLine& line, int32_t speaker, bool firstLine) const;
    void ShowSpeaker(int32_t speaker, const TMonologueLine& line);
    void Finish();
    void MarkSpeaker(int32_t speaker);
    void ClearMarkedSpeaker();
    void Scry(const TMonologueLine& line) const;

    std::vector<TMonologue> m_monologues;
    std::vector<std::string> m_descriptions;
    int32_t m_current = -1;
    int32_t m_inputLocked = 0;
    int32_t m_lastSpeaker = -1;
    // The speaker the start lit, -1 none.
    int32_t m_markedAgent = -1;
    // What the next "say" line takes.
    TMonologueLine m_pending;
    // The monologue a female file gives variants of, and how many it gave.
    int32_t m_femaleTarget = -1;
    int32_t m_femaleCount = 0;
};

extern CMonologues* g_Monologues;

// The loader's step: the monologue files of the configured language, or
// their binary form while the compiled start is read.
void LoadMonologues();
// The binary monologue file of the configured language.
const char* CompiledMonologuePath();
// Whether the loader's step reads the binary file instead of the texts.
void ReadMonologuesFromCompiled(bool compiled);
// Writes the binary file; true without monologues.
bool WriteCompiledMonologues();
// "voice\mv_%d_%d.mp2" of the hero: its voice number per hero type.
int32_t HeroVoiceNumber(int32_t heroType);
// The monologue say of skills, object use and the player.
void MonologueSay(const char* text);
bool MonologuePlaying();
void NextMonologueLine();
