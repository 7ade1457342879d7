// Whole-program playbacks on the sample tree: a recorded input written frame
// by frame (the mouse of each frame and a few keys), the real program run
// headless over it, and what it saved read back: the hero's agent record and
// statistics, another agent's record, the objects' external records, the
// shown frames' hashes.
#pragma once

#include "FrameHashes.h"
#include "agents/Agent.h"
#include "agents/AgentRecord.h"
#include "agents/AgentSave.h"
#include "core/InputRecorder.h"
#include "core/RandomTable.h"
#include "core/SaveStream.h"
#include "graphics/GoldenPng.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "rules/Statistics.h"
#include "shell/SaveManager.h"
#include "shell/ShellTestSupport.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"
#include "world/ExternalObjectInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace playback {

constexpr int kCtrl = 1;
constexpr int kF5 = 0x74;
constexpr int kF6 = 0x75;
constexpr int kEnter = 13;
// The saved spell pool: its entries and the mana costs after them.
constexpr int32_t kPoolEntries = 128;
constexpr int32_t kManaCosts = 85;
// The screen is 800 × 600 and the view is centred on the hero: a point at
// the centre plus (dx, dy) aims at the hero's point plus (dx, dy).
constexpr int32_t kCentreX = 400;
constexpr int32_t kCentreY = 300;

struct TPlaybackKey {
    int frame;
    int key;
    int modifiers;
};

// The name typed one character a frame from `frame` on; the frame after it.
inline int AddTypedName(std::vector<TPlaybackKey>& keys, int frame, const char* name)
{
    for (const char* c = name; *c; ++c)
        keys.push_back({frame++, *c >= 'a' && *c <= 'z' ? *c - 'a' + 'A' : *c, 0});
    return frame;
}

// Ctrl+F5 in `frame` opens the save window; the name is typed a few frames
// later (one character a frame) and Enter saves.
inline void AddSaveKeys(std::vector<TPlaybackKey>& keys, int frame, const char* name)
{
    keys.push_back({frame, kF5, kCtrl});
    keys.push_back({AddTypedName(keys, frame + 4, name), kEnter, 0});
}

// Ctrl+F6 in `frame` opens the load window; the name is typed a few frames
// later, Enter loads, and Enter three frames on answers the question a
// running game asks: the load runs at the start of the second frame after.
inline void AddLoadKeys(std::vector<TPlaybackKey>& keys, int frame, const char* name)
{
    keys.push_back({frame, kF6, kCtrl});
    const int at = AddTypedName(keys, frame + 3, name);
    keys.push_back({at, kEnter, 0});
    keys.push_back({at + 3, kEnter, 0});
}

// The mouse resting at a point, without buttons.
inline TMouseState RestingAt(int32_t x, int32_t y)
{
    TMouseState mouse;
    mouse.x = x;
    mouse.y = y;
    return mouse;
}

// A left click at a point (pressed and let go within the frame).
inline TMouseState ClickAt(int32_t x, int32_t y)
{
    TMouseState mouse = RestingAt(x, y);
    mouse.leftClick = 1;
    mouse.leftDownX = x;
    mouse.leftDownY = y;
    return mouse;
}

// The left button gone down at a point in this frame, not yet held.
inline TMouseState PressedAt(int32_t x, int32_t y)
{
    TMouseState mouse = RestingAt(x, y);
    mouse.leftDown = 1;
    mouse.leftDownX = x;
    mouse.leftDownY = y;
    return mouse;
}

// The left button held since it went down at (pressX, pressY), the mouse
// moved since, now at (x, y).
inline TMouseState DraggedTo(int32_t pressX, int32_t pressY, int32_t x, int32_t y)
{
    TMouseState mouse = RestingAt(x, y);
    mouse.leftDown = 1;
    mouse.leftHeld = 1;
    mouse.movedWhileLeftDown = 1;
    mouse.leftDownX = pressX;
    mouse.leftDownY = pressY;
    return mouse;
}

// The left button let go at (x, y) after a drag from (pressX, pressY).
inline TMouseState ReleasedAt(int32_t pressX, int32_t pressY, int32_t x, int32_t y)
{
    TMouseState mouse = RestingAt(x, y);
    mouse.leftClick = 1;
    mouse.leftDownX = pressX;
    mouse.leftDownY = pressY;
    return mouse;
}

// `frames` frames of input: the mouse of each frame, and the keys.
// The pointer of a table of steps in frame order (each with frame, down, x,
// y and optionally right): from a step's frame on it rests at the step's
// point; `down` presses the left button in that frame only, `right` holds
// the right button.
struct TMouseStep {
    int frame;
    bool down;
    int32_t x, y;
    bool right = false;
};
template <class Step, size_t N>
TMouseState StepMouse(const Step (&steps)[N], int frame)
{
    const Step* step = &steps[0];
    for (const Step& s : steps)
        if (s.frame <= frame)
            step = &s;
    TMouseState mouse = RestingAt(step->x, step->y);
    if constexpr (requires { step->right; })
        mouse.rightHeld = step->right ? 1 : 0;
    if (step->down && step->frame == frame) {
        mouse.leftDown = 1;
        mouse.leftDownX = step->x;
        mouse.leftDownY = step->y;
    }
    return mouse;
}

// `gameDraws` names the frames in which the game itself draws one value of
// the table random generator (a villager's wander, say), known from an
// earlier run; the check written at that frame's end allows for it.
inline void WritePlayback(const char* path, int frames, const std::function<TMouseState(int)>& mouseOf,
                          const std::vector<TPlaybackKey>& keys, const std::vector<int>& gameDraws = {})
{
    InitRandomTable();
    CInputRecorder recorder(path, CInputRecorder::kRecording);
    for (int frame = 0; frame < frames; ++frame) {
        recorder.RecordMouse(mouseOf(frame));
        for (const TPlaybackKey& key : keys)
            if (key.frame == frame)
                recorder.RecordKey(key.key, key.modifiers);
        for (int draw : gameDraws)
            if (draw == frame)
                NextTableRandom();
        recorder.NextFrame();
    }
    recorder.Close();
}

// The program on the tree of the working folder, playing the recording;
// `configuration` adds lines to the run's configuration. The frames are
// written into "frames", the error output into `errorFile` when named.
inline ProgramResult RunPlayback(const std::string& tempFolder, const char* recording,
                                 const std::string& configuration = "", const char* errorFile = nullptr)
{
    WriteImplementation(kHeadlessLibrary);
    WriteTextFile("ci.cfg", "width 800\nheight 600\nstartthrough 0\nmacro play\nmacro file " +
                                std::string(recording) + "\n" + configuration);
    std::filesystem::create_directories("frames");
    const std::string frames = (std::filesystem::current_path() / "frames").string();
    return RunHeadlessProgram(KEL_PROGRAM, {"ci.cfg"}, tempFolder, frames.c_str(), 240, errorFile);
}

// The same for the world editor ("-editor", or the older edit mode's
// "-editmode") on the tree of the working folder.
inline ProgramResult RunEditorPlayback(const std::string& tempFolder, const char* recording,
                                       const std::string& configuration = "", const char* errorFile = nullptr,
                                       const char* option = "-editor")
{
    WriteImplementation(kHeadlessLibrary);
    WriteTextFile("ci.cfg", "width 800\nheight 600\nmacro play\nmacro file " + std::string(recording) + "\n" +
                                configuration);
    std::filesystem::create_directories("frames");
    const std::string frames = (std::filesystem::current_path() / "frames").string();
    return RunHeadlessProgram(KEL_PROGRAM, {option, "ci.cfg"}, tempFolder, frames.c_str(), 240, errorFile);
}

// The world editor started as a world builder starts it, with a
// configuration file of the tree ("-editor two.kel"); the recording's lines
// are added to that file.
inline ProgramResult RunEditorPlaybackWithFile(const std::string& tempFolder, const char* recording,
                                               const char* configurationFile, const char* errorFile = nullptr)
{
    WriteImplementation(kHeadlessLibrary);
    const std::string configuration = ReadWholeFile(configurationFile);
    if (configuration.empty())
        return {};
    WriteTextFile(configurationFile, configuration + "\nmacro play\nmacro file " + std::string(recording) + "\n");
    std::filesystem::create_directories("frames");
    const std::string frames = (std::filesystem::current_path() / "frames").string();
    return RunHeadlessProgram(KEL_PROGRAM, {"-editor", configurationFile}, tempFolder, frames.c_str(), 240,
                              errorFile);
}

// A pixel of a shown frame as 0xRRGGBB.
inline uint32_t PixelAt(const RgbPicture& picture, uint32_t x, uint32_t y)
{
    const size_t at = (size_t(y) * picture.width + x) * 3;
    return uint32_t(picture.rgb[at]) << 16 | uint32_t(picture.rgb[at + 1]) << 8 | picture.rgb[at + 2];
}

// The HUD bar's panel (40, 34, 28) beside its first button: the game shows.
inline bool ShowsHud(const RgbPicture& picture)
{
    const uint32_t c = PixelAt(picture, (800 - 660) / 2 + 6, 600 - 101 + 50);
    return (c >> 16) >= 36 && (c >> 16) < 48 && (c & 0xFF) < 36;
}

// The new-hero screen's red CANCEL button (150, 50, 40) at the bottom left.
inline bool ShowsHeroScreen(const RgbPicture& picture)
{
    const uint32_t c = PixelAt(picture, 56, 555);
    return (c >> 16) >= 140 && (c >> 16) < 156 && ((c >> 8) & 0xFF) >= 40 && ((c >> 8) & 0xFF) < 56 &&
           (c & 0xFF) >= 36 && (c & 0xFF) < 48;
}

// For each shown frame of the game's screen (800 wide), whether `shows`
// holds for its picture.
inline std::vector<bool> FramesShowing(const std::vector<std::filesystem::path>& files,
                                       const std::function<bool(const RgbPicture&)>& shows)
{
    std::vector<bool> shown;
    for (const std::filesystem::path& file : files) {
        const RgbPicture picture = ReadPng(file.string());
        if (picture.width == 800u)
            shown.push_back(shows(picture));
    }
    return shown;
}

// The game's frames (800 wide) among the frame files, in order.
inline std::vector<RgbPicture> GameFrames(const std::vector<std::filesystem::path>& files)
{
    std::vector<RgbPicture> game;
    for (const std::filesystem::path& file : files) {
        RgbPicture picture = ReadPng(file.string());
        if (picture.width == 800u)
            game.push_back(std::move(picture));
    }
    return game;
}

// The pixel at (x, y) as 0xRRGGBB.
inline uint32_t PixelAt(const RgbPicture& picture, int32_t x, int32_t y)
{
    const size_t at = (size_t(y) * picture.width + size_t(x)) * 3;
    return uint32_t(picture.rgb[at]) << 16 | uint32_t(picture.rgb[at + 1]) << 8 | picture.rgb[at + 2];
}

// A 5-6-5 colour as the frame's 8-bit channels hold it.
inline uint32_t Widened565(int r, int g, int b)
{
    const int r5 = r >> 3, g6 = g >> 2, b5 = b >> 3;
    return uint32_t((r5 << 3) | (r5 >> 2)) << 16 | uint32_t((g6 << 2) | (g6 >> 4)) << 8 |
           uint32_t((b5 << 3) | (b5 >> 2));
}

// The warrior's tunic (175, 0, 0) in the middle of the view: the view puts
// the hero's feet on the screen's centre, its tunic some 30 pixels above.
inline bool ShowsHeroInTheMiddle(const RgbPicture& picture)
{
    const uint32_t tunic = Widened565(175, 0, 0);
    int32_t count = 0;
    for (int32_t y = kCentreY - 90; y < kCentreY; ++y)
        for (int32_t x = kCentreX - 40; x < kCentreX + 40; ++x)
            count += PixelAt(picture, x, y) == tunic;
    return count > 200;
}

// An opened container's window (the village chest's): its tan frame at its
// corners (100, 100) and (431, 369) around its dark inside.
inline bool ShowsContainerWindow(const RgbPicture& picture)
{
    const uint32_t frame = Widened565(150, 130, 90);
    return PixelAt(picture, 100, 100) == frame && PixelAt(picture, 431, 369) == frame &&
           PixelAt(picture, 250, 300) == Widened565(35, 40, 25);
}

// The description's box (76, 127, 229 as the screen holds it) at the
// pointer.
inline bool ShowsDescriptionAt(const RgbPicture& picture, int32_t x, int32_t y)
{
    for (int32_t dy = 0; dy < 24; ++dy)
        for (int32_t dx = 4; dx < 40; ++dx) {
            const uint32_t c = PixelAt(picture, x + dx, y + dy);
            if ((c >> 16) >= 70 && (c >> 16) < 80 && ((c >> 8) & 0xFF) >= 120 && ((c >> 8) & 0xFF) < 132 &&
                (c & 0xFF) >= 224)
                return true;
        }
    return false;
}

// The items of an inventory of list 0 as the program left them at its end.
inline std::vector<TInventoryItem> ItemsAtExit(int32_t index)
{
    TInventoryManager list(nullptr, kInventoryListNames[0], 0);
    TInventory* inventory = list.GetInventory(index);
    std::vector<TInventoryItem> items;
    for (int32_t i = 0; inventory && i < inventory->EntryCount(); ++i)
        items.push_back(inventory->Item(i));
    if (inventory)
        ReleaseInventory(inventory, false);
    return items;
}

// Plays `frames` frames with the mouse resting at the screen's centre and
// saves the game as `saveName` at `saveFrame`.
inline ProgramResult PlayRestingAndSave(const std::string& tempFolder, const char* recording, int frames,
                                        int saveFrame, const char* saveName)
{
    std::vector<TPlaybackKey> keys;
    AddSaveKeys(keys, saveFrame, saveName);
    WritePlayback(recording, frames, [](int) { return RestingAt(kCentreX, kCentreY); }, keys);
    return RunPlayback(tempFolder, recording);
}

// Where the save's block of that number begins, just past its tag; 0 when
// the block is not there.
inline size_t SavedBlockStart(const Bytes& data, int block)
{
    const char* tag = SaveBlockTag(block);
    const size_t tagLength = std::strlen(tag) + 1;
    Bytes marker(4 + tagLength);
    marker[0] = uint8_t(tagLength);
    std::memcpy(marker.data() + 4, tag, tagLength);
    const auto at = std::search(data.begin(), data.end(), marker.begin(), marker.end());
    return at == data.end() ? 0 : size_t(at - data.begin()) + marker.size();
}

// Where the first agent of the save's agent block starts: its kind word,
// then its record, then its statistics. 0 when the block is not there.
inline size_t FirstSavedAgent(const Bytes& data)
{
    const size_t start = SavedBlockStart(data, kBlockAgents);
    // The boost counter and the two counts, then the agent's tag.
    return start == 0 ? 0 : start + 3 * 4 + 4 + std::strlen(kSavedAgentTag) + 1;
}

// The hero (agent 0) as the save holds it, with its statistics.
struct TSavedHero {
    CPartyMember agent;
    CCharacterStatistics statistics;
};

inline bool ReadSavedHero(const std::string& path, TSavedHero& hero)
{
    const Bytes data = ReadBinaryFile(path);
    const size_t at = FirstSavedAgent(data);
    const size_t recordBytes = size_t(kPartyRecordBytes);
    if (at == 0 || at + 4 + recordBytes > data.size() || Int32At(data, at) != kSavedPartyMember)
        return false;
    hero.agent.ReadRecord(&data[at + 4]);
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::fseek(file, long(at + 4 + recordBytes), SEEK_SET);
    TSaveStream stream;
    stream.SetFile(file);
    hero.statistics.Load(stream);
    std::fclose(file);
    return true;
}

// Where the record of the promoted agent of that name starts in a save: the
// entry (behind its "new npc" tag and kind) whose bytes hold the name; 0
// when there is none. With kSavedAgent, the same for an agent that was not
// promoted.
inline size_t SavedNpcRecordAt(const Bytes& data, const std::string& name, int32_t kind = kSavedNpc)
{
    const size_t recordBytes = size_t(kind == kSavedNpc ? kNpcRecordBytes : kBaseRecordBytes);
    const size_t tagLength = std::strlen(kSavedAgentTag) + 1;
    Bytes tag(4 + tagLength);
    tag[0] = uint8_t(tagLength);
    std::memcpy(tag.data() + 4, kSavedAgentTag, tagLength);
    Bytes named(4 + name.size() + 1);
    named[0] = uint8_t(name.size() + 1);
    std::memcpy(named.data() + 4, name.c_str(), name.size() + 1);
    std::vector<size_t> entries;
    for (auto at = std::search(data.begin(), data.end(), tag.begin(), tag.end()); at != data.end();
         at = std::search(at + 1, data.end(), tag.begin(), tag.end()))
        entries.push_back(size_t(at - data.begin()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const size_t record = entries[i] + tag.size() + 4;
        const size_t end = i + 1 < entries.size() ? entries[i + 1] : data.size();
        if (record + recordBytes > end || Int32At(data, record - 4) != kind)
            continue;
        if (std::search(data.begin() + long(record), data.begin() + long(end), named.begin(), named.end()) ==
            data.begin() + long(end))
            continue;
        return record;
    }
    return 0;
}

// An agent far from the party, saved without being promoted.
inline bool ReadSavedAgent(const std::string& path, const std::string& name, CAgent& agent)
{
    const Bytes data = ReadBinaryFile(path);
    const size_t record = SavedNpcRecordAt(data, name, kSavedAgent);
    if (record == 0)
        return false;
    agent.ReadRecord(&data[record]);
    return true;
}

inline bool ReadSavedNpc(const std::string& path, const std::string& name, CNpc& npc)
{
    const Bytes data = ReadBinaryFile(path);
    const size_t record = SavedNpcRecordAt(data, name);
    if (record == 0)
        return false;
    npc.ReadRecord(&data[record]);
    return true;
}

// The objects' external records of a saved map ("objects.x{map}").
inline std::vector<ExternalObjectInfo> ReadSavedObjects(const std::string& path)
{
    const Bytes data = ReadBinaryFile(path);
    std::vector<ExternalObjectInfo> records;
    for (size_t at = 0; at + kExternalRecordSize <= data.size(); at += kExternalRecordSize)
        records.push_back(ReadExternalRecordBytes(&data[at]));
    return records;
}

// The used records of one object type.
inline std::vector<ExternalObjectInfo> RecordsOfType(const std::vector<ExternalObjectInfo>& records, int32_t type)
{
    std::vector<ExternalObjectInfo> found;
    for (const ExternalObjectInfo& record : records)
        if (!IsFreeRecord(record) && record.parent == type)
            found.push_back(record);
    return found;
}

// One line of the sound output's play log (KEL_SOUND_LOG): a sound started
// ("sample" or "stream", its channel and name) or a stretch the silent
// output mixed ("mix", the time, the frames and their loudest sample).
struct TSoundLogLine {
    std::string kind;
    int channel = -1;
    std::string name;
    uint32_t time = 0;
    int frames = 0;
    int peak = 0;
};

inline std::vector<TSoundLogLine> ReadSoundLog(const std::string& path)
{
    std::vector<TSoundLogLine> lines;
    std::istringstream in(ReadWholeFile(path));
    std::string text;
    while (std::getline(in, text)) {
        std::istringstream fields(text);
        TSoundLogLine line;
        fields >> line.kind;
        if (line.kind == "mix")
            fields >> line.time >> line.frames >> line.peak;
        else if (fields >> line.channel)
            std::getline(fields >> std::ws, line.name);
        lines.push_back(line);
    }
    return lines;
}

// A sound that starts louder than this over the stretch mixed before it is
// heard: the music's fade-in rises far less from one stretch to the next.
constexpr int kSoundHeardRise = 1000;

// The play log of a run: the sounds started, as "<kind> <name>" in order,
// are `expected`; every stretch mixed after the first (the loading's, where
// the music only begins to fade in) is heard, and a sound started in play
// makes the next stretch louder than the one before it.
inline void ExpectSoundsOfTheRun(const std::string& path, const std::vector<std::string>& expected)
{
    const std::vector<TSoundLogLine> log = ReadSoundLog(path);
    std::vector<std::string> started;
    int stretches = 0;
    int before = -1;
    std::string starting;
    for (const TSoundLogLine& line : log) {
        if (line.kind != "mix") {
            started.push_back(line.kind + " " + line.name);
            if (before >= 0)
                starting = line.name;
            continue;
        }
        ++stretches;
        if (stretches > 1) {
            EXPECT_GT(line.peak, 0) << "the stretch mixed at " << line.time << " is silent";
        }
        if (!starting.empty()) {
            EXPECT_GT(line.peak, before + kSoundHeardRise) << starting << " is not heard at " << line.time;
        }
        starting.clear();
        before = line.peak;
    }
    EXPECT_EQ(started, expected);
    EXPECT_GT(stretches, 10) << "the silent output mixed little or nothing";
}

// The frames' hashes against the golden list of that name; the first frame
// that differs fails.
inline void ExpectGoldenFrames(const FrameHashList& made, const char* goldenFile)
{
    std::ostringstream text;
    for (const auto& [name, hash] : made)
        text << name << ' ' << hash << '\n';
    WriteTextFile(goldenFile, text.str());
    const FrameHashList golden = ReadFrameHashes(GoldenPath(goldenFile, goldenFile));
    ASSERT_FALSE(golden.empty()) << "no golden hashes; run with KEL_UPDATE_GOLDEN=1 to write them";
    for (size_t i = 0; i < std::min(made.size(), golden.size()); ++i)
        ASSERT_EQ(made[i], golden[i]) << "the first frame that differs";
    EXPECT_EQ(made.size(), golden.size());
}

} // namespace playback
