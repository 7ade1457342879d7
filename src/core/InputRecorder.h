// Records the player's input of every game frame to a file and plays it back,
// with one draw of the table random generator per frame end as a check that
// the replayed game stays in step with the recorded one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// The fields of the player's mouse that are recorded and replayed.
struct TMouseState {
    int32_t x = 0; // cursor, client pixels
    int32_t y = 0;
    int32_t leftDown = 0;
    int32_t leftClick = 0;
    int32_t rightClick = 0;
    int32_t leftHeld = 0;
    int32_t rightHeld = 0;
    int32_t leftDownX = 0; // where the left button last went down
    int32_t leftDownY = 0;
    // The mouse moved while the left button was down: what turns a held
    // button on a movable object into lifting it.
    int32_t movedWhileLeftDown = 0;

    bool operator==(const TMouseState&) const = default;
};

// One record of the file: thirteen little-endian int32 words. Word 0 is the
// frame number, word 1 the kind; the rest depend on the kind.
struct TInputRecord {
    enum Kind : int32_t {
        kValueA = 0,
        kMouse = 1,
        kCheck = 2,
        kValueB = 3,
        kEnd = 4,
        kMouseHold = 5,
        kKey = 6,
    };
    static constexpr int kWords = 13;

    int32_t word[kWords] = {};

    int32_t Frame() const { return word[0]; }
    int32_t Kind() const { return word[1]; }
};
static_assert(sizeof(TInputRecord) == 52, "record.000 holds 52-byte records");

class CInputRecorder {
public:
    static constexpr int kRecording = 1;
    static constexpr int kPlayback = 2;

    // Mode 1 creates the file and writes the first check; mode 2 opens it,
    // takes the first check and reads the first frame. "Can't open %s" and
    // "Corrupt file %s" are fatal.
    CInputRecorder(const char* path, int mode);
    ~CInputRecorder();
    CInputRecorder(const CInputRecorder&) = delete;
    CInputRecorder& operator=(const CInputRecorder&) = delete;

    // Each writes one record of the current frame, in recording only.
    void RecordMouse(const TMouseState& mouse);
    void RecordMouseHold(const TMouseState& mouse);
    // The modifiers (1 Ctrl, 2 Alt, 4 Shift) ride in the record's fifth word.
    void RecordKey(int32_t character, int32_t modifiers = 0);
    void RecordValueA(int32_t value);
    void RecordValueB(int32_t value);

    // Each hands out the next record of its kind in the current frame: 1 when
    // one was applied, 0 (target untouched) when none is left or not playing.
    int PlayMouse(TMouseState* mouse);
    int PlayMouseHold(TMouseState* mouse);
    int PlayKey(int32_t* character, int32_t* modifiers = nullptr);
    int PlayValueA(int32_t* value);
    int PlayValueB(int32_t* value);

    // The frame end: writes the next check, or compares it and reads the next
    // frame. A failed comparison stops the playback silently.
    void NextFrame();
    // Writes the end record when recording, and closes the file.
    void Close();

    int GetMode() const { return m_mode; }
    int32_t GetFrame() const { return m_frame; }
    bool IsPlaying() const { return m_playing; }
    const std::string& GetPath() const { return m_path; }

private:
    // Replay cursors, one per replayed kind.
    enum Cursor { kCursorMouse, kCursorValueA, kCursorValueB, kCursorMouseHold, kCursorKey, kCursorCount };

    void Write(const TInputRecord& record);
    void WriteRecord(int32_t kind, int32_t word3, int32_t word4);
    bool ReadRecord(TInputRecord& record);
    // The frame's record of `kind` at the kind's cursor, which moves on either way.
    const TInputRecord* Take(int32_t kind, Cursor cursor);

    std::unique_ptr<FILE, int (*)(FILE*)> m_file{nullptr, std::fclose};
    std::string m_path;
    int m_mode = 0;
    int32_t m_frame = 0;
    bool m_playing = false;
    int32_t m_expectedCheck = 0;
    std::vector<TInputRecord> m_frameRecords;
    int32_t m_cursors[kCursorCount] = {};
};

// The one recorder while a recording or playback runs, else null.
extern CInputRecorder* g_InputRecorder;

// Start-up: makes the recorder when the configuration's macro mode is 1 or 2,
// on its macro file.
void StartInputRecorder();

// The end of a game frame, after the key and clicks are cleared: runs the
// frame end and, once a playback has stopped, closes and frees the recorder.
// Returns 1 when the program must now close.
int EndInputRecorderFrame();

// The main window's destruction: an existing recorder is closed and freed and
// the persistent store left unwritten; otherwise the store is saved.
void ShutdownRecorderAndPersist();
