/*
 * Writes the player's input to a file as fixed-size records, or reads such a file back and hands
 * the input out frame by frame. A recording tags its records with m_frame, and NextFrame opens the
 * next frame with a check record. A playback loads one frame's records into m_frameRecords, from
 * which the Play methods take them by kind. While running, both modes draw from the table random
 * generator once at construction and once per frame end, so NextFrame has to be called at the same
 * points in both.
 */
#include "core/InputRecorder.h"
#include "core/Config.h"
#include "core/Error.h"
#include "core/Persist.h"
#include "core/RandomTable.h"
#include "platform/win32/GamePath.h"

CInputRecorder* g_InputRecorder = nullptr;

namespace {

constexpr size_t kRecordBytes = sizeof(TInputRecord);

// Calling this advances the table random generator, so an extra or skipped call in one mode can
// make later checks differ from the recorded ones.
int32_t CheckValue()
{
    return NextTableRandom() % 1000;
}

// The low byte goes first whatever the host's byte order: 1000, or 0x3E8, becomes E8 03 00 00.
void Encode(const TInputRecord& record, uint8_t (&bytes)[kRecordBytes])
{
    for (int i = 0; i < TInputRecord::kWords; ++i) {
        // Unsigned, so that a negative word is shifted as a plain bit pattern; -1 becomes four FF
        // bytes.
        uint32_t bits = uint32_t(record.word[i]);
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + b] = uint8_t(bits >> (8 * b));
    }
}

// Reverses Encode: E8 03 00 00 gives 0xE8 | 0x03 << 8, which is 1000 again.
void Decode(const uint8_t (&bytes)[kRecordBytes], TInputRecord& record)
{
    for (int i = 0; i < TInputRecord::kWords; ++i) {
        uint32_t bits = 0;
        for (int b = 0; b < 4; ++b)
            bits |= uint32_t(bytes[i * 4 + b]) << (8 * b);
        record.word[i] = int32_t(bits);
    }
}

} // namespace

// A mode other than the two leaves m_file null and m_playing false, so the Record, Play and
// NextFrame calls do nothing.
CInputRecorder::CInputRecorder(const char* path, int mode) : m_path(path ? path : ""), m_mode(mode)
{
    if (mode == kRecording) {
        // Binary mode, because a text stream on Windows would alter newline bytes inside the
        // records.
        m_file.reset(GameFopen(m_path.c_str(), "wb"));
        if (!m_file)
            FatalError("Can't open %s", m_path.c_str());
        // m_frame is still 0, so this check opens frame 0.
        WriteRecord(TInputRecord::kCheck, 0, 0);
    } else if (mode == kPlayback) {
        m_file.reset(GameFopen(m_path.c_str(), "rb"));
        if (!m_file)
            FatalError("Can't open %s", m_path.c_str());
        TInputRecord first;
        // A file too short for its first record is as corrupt as a wrong kind.
        if (!ReadRecord(first) || first.Kind() != TInputRecord::kCheck)
            FatalError("Corrupt file %s", m_path.c_str());
        m_frame = first.Frame();
        m_expectedCheck = first.word[2];
        // Must be set before NextFrame, which otherwise returns without reading anything.
        m_playing = true;
        // Makes the draw that matches the first check of the recording, then loads that frame's
        // records.
        NextFrame();
    }
}

CInputRecorder::~CInputRecorder()
{
    Close();
}

// Needs an open file: the callers test m_file first or have just opened it.
void CInputRecorder::Write(const TInputRecord& record)
{
    uint8_t bytes[kRecordBytes];
    Encode(record, bytes);
    std::fwrite(bytes, sizeof bytes, 1, m_file.get());
}

void CInputRecorder::WriteRecord(int32_t kind, int32_t word3, int32_t word4)
{
    TInputRecord record;
    record.word[0] = m_frame;
    record.word[1] = kind;
    // Other kinds leave word 2 at zero and draw nothing, since playback makes no draw for them
    // either.
    if (kind == TInputRecord::kCheck)
        record.word[2] = CheckValue();
    record.word[3] = word3;
    record.word[4] = word4;
    Write(record);
}

bool CInputRecorder::ReadRecord(TInputRecord& record)
{
    uint8_t bytes[kRecordBytes];
    // Reads one item of 52 bytes, so a cut-off last record counts as none and `record` keeps its
    // old contents.
    if (std::fread(bytes, sizeof bytes, 1, m_file.get()) != 1)
        return false;
    Decode(bytes, record);
    return true;
}

void CInputRecorder::RecordMouse(const TMouseState& mouse)
{
    if (m_mode != kRecording || !m_file)
        return;
    // Filled here because WriteRecord carries only words 3 and 4. PlayMouse must read the words in
    // this same layout.
    TInputRecord record;
    record.word[0] = m_frame;
    record.word[1] = TInputRecord::kMouse;
    record.word[3] = mouse.x;
    record.word[4] = mouse.y;
    record.word[5] = mouse.leftDown;
    record.word[6] = mouse.movedWhileLeftDown;
    record.word[7] = mouse.leftClick;
    record.word[8] = mouse.rightClick;
    record.word[9] = mouse.leftHeld;
    record.word[10] = mouse.rightHeld;
    record.word[11] = mouse.leftDownX;
    record.word[12] = mouse.leftDownY;
    Write(record);
}

void CInputRecorder::RecordMouseHold(const TMouseState& mouse)
{
    if (m_mode == kRecording && m_file)
        WriteRecord(TInputRecord::kMouseHold, mouse.leftHeld, mouse.rightHeld);
}

void CInputRecorder::RecordKey(int32_t character, int32_t modifiers)
{
    if (m_mode == kRecording && m_file)
        WriteRecord(TInputRecord::kKey, character, modifiers);
}

void CInputRecorder::RecordValueA(int32_t value)
{
    if (m_mode == kRecording && m_file)
        WriteRecord(TInputRecord::kValueA, value, 0);
}

void CInputRecorder::RecordValueB(int32_t value)
{
    if (m_mode == kRecording && m_file)
        WriteRecord(TInputRecord::kValueB, value, 0);
}

// Counts the records of one kind until it reaches the cursor, so kinds may be asked for in another
// order than they were recorded. With key, mouse, key in the frame, the second key request has
// wanted = 1, passes the first key and returns the third record. The pointer goes into
// m_frameRecords and holds only until NextFrame or Close clears it.
const TInputRecord* CInputRecorder::Take(int32_t kind, Cursor cursor)
{
    int32_t wanted = m_cursors[cursor]++;
    int32_t seen = 0;
    for (const TInputRecord& record : m_frameRecords) {
        if (record.Kind() == kind && seen++ == wanted)
            return &record;
    }
    return nullptr;
}

int CInputRecorder::PlayMouse(TMouseState* mouse)
{
    if (!m_playing)
        return 0;
    const TInputRecord* record = Take(TInputRecord::kMouse, kCursorMouse);
    if (!record)
        return 0;
    mouse->x = record->word[3];
    mouse->y = record->word[4];
    mouse->leftDown = record->word[5];
    mouse->movedWhileLeftDown = record->word[6];
    mouse->leftClick = record->word[7];
    mouse->rightClick = record->word[8];
    mouse->leftHeld = record->word[9];
    mouse->rightHeld = record->word[10];
    mouse->leftDownX = record->word[11];
    mouse->leftDownY = record->word[12];
    return 1;
}

int CInputRecorder::PlayMouseHold(TMouseState* mouse)
{
    if (!m_playing)
        return 0;
    const TInputRecord* record = Take(TInputRecord::kMouseHold, kCursorMouseHold);
    if (!record)
        return 0;
    mouse->leftHeld = record->word[3];
    mouse->rightHeld = record->word[4];
    return 1;
}

int CInputRecorder::PlayKey(int32_t* character, int32_t* modifiers)
{
    if (!m_playing)
        return 0;
    const TInputRecord* record = Take(TInputRecord::kKey, kCursorKey);
    if (!record)
        return 0;
    *character = record->word[3];
    // Null is the default argument, for callers that want only the character.
    if (modifiers)
        *modifiers = record->word[4];
    return 1;
}

int CInputRecorder::PlayValueA(int32_t* value)
{
    if (!m_playing)
        return 0;
    const TInputRecord* record = Take(TInputRecord::kValueA, kCursorValueA);
    if (!record)
        return 0;
    *value = record->word[3];
    return 1;
}

int CInputRecorder::PlayValueB(int32_t* value)
{
    if (!m_playing)
        return 0;
    const TInputRecord* record = Take(TInputRecord::kValueB, kCursorValueB);
    if (!record)
        return 0;
    *value = record->word[3];
    return 1;
}

void CInputRecorder::NextFrame()
{
    if (!m_file)
        return;
    if (m_mode == kRecording) {
        // Moves on before writing, so that the check is the first record of the new frame.
        ++m_frame;
        WriteRecord(TInputRecord::kCheck, 0, 0);
        return;
    }
    if (m_mode != kPlayback || !m_playing)
        return;
    // On a mismatch the old records stay loaded, but the cleared m_playing keeps the Play methods
    // from handing them out.
    if (CheckValue() != m_expectedCheck) {
        m_playing = false; // out of step
        return;
    }
    m_frameRecords.clear();
    TInputRecord record;
    // Reads one record past the frame, as only a changed frame number shows where it ends. That
    // extra record is used below and not read again.
    bool more = ReadRecord(record);
    while (more && record.Frame() == m_frame) {
        m_frameRecords.push_back(record);
        more = ReadRecord(record);
    }
    for (int32_t& cursor : m_cursors)
        cursor = 0;
    // The file ended without an end record, so there is no next check to compare.
    if (!more) {
        m_playing = false;
        return;
    }
    // The first record with another frame number has to be a check or the end; input without a
    // check before it is corrupt.
    if (record.Kind() == TInputRecord::kCheck)
        m_expectedCheck = record.word[2];
    else if (record.Kind() == TInputRecord::kEnd)
        m_playing = false;
    else
        FatalError("Corrupt file %s", m_path.c_str());
    // In playback m_frame runs one ahead: while frame 0's input is handed out it is already 1, the
    // frame to load next.
    m_frame = record.Frame();
}

void CInputRecorder::Close()
{
    // The end record needs the file still open. A second call, such as the destructor's, finds
    // m_file null and writes nothing.
    if (m_file && m_mode == kRecording) {
        ++m_frame;
        TInputRecord end;
        end.word[0] = m_frame;
        end.word[1] = TInputRecord::kEnd;
        Write(end);
    }
    m_file.reset();
    m_playing = false;
    m_frameRecords.clear();
    m_frameRecords.shrink_to_fit();
}

void StartInputRecorder()
{
    // With no configuration or another mode g_InputRecorder stays null, which the functions below
    // take as no recorder.
    if (!g_Config || (g_Config->macroMode != CInputRecorder::kRecording &&
                      g_Config->macroMode != CInputRecorder::kPlayback))
        return;
    g_InputRecorder = new CInputRecorder(g_Config->macroFile, g_Config->macroMode);
}

int EndInputRecorderFrame()
{
    if (!g_InputRecorder)
        return 0;
    g_InputRecorder->NextFrame();
    // A recording goes on returning 0; a playback gets past this once its file has ended or a
    // check has failed.
    if (g_InputRecorder->GetMode() != CInputRecorder::kPlayback || g_InputRecorder->IsPlaying())
        return 0;
    g_InputRecorder->Close();
    delete g_InputRecorder;
    g_InputRecorder = nullptr;
    return 1;
}

void ShutdownRecorderAndPersist()
{
    if (g_InputRecorder) {
        g_InputRecorder->Close();
        delete g_InputRecorder;
        g_InputRecorder = nullptr;
        return;
    }
    GetPersist()->Save();
}
