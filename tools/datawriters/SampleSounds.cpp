/*
 * Writes the sample's sound settings, definitions and music lists and has ffmpeg make the audio
 * they name. WriteSampleSounds enters the target folder first, because the paths used by the other
 * functions are relative to it. The order matters: WriteSampleDefinitions makes the "sound" folder
 * that WriteSampleMusic writes into, and MakeSampleAudio leaves the voice line that
 * WriteVoicePackage copies, packs and removes.
 */
#include "tools/datawriters/SampleSounds.h"

#include "tools/datawriters/SampleDialogs.h"

#include "core/PackBuilder.h"
#include "platform/win32/GamePath.h"
#include "sound/SoundFiles.h"
#include "sound/SoundManager.h"
#include "tools/datawriters/FolderScope.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The agent classes whose footsteps sound, and the tiles' walk sounds
// (1 grass, 2 stone).
constexpr int32_t kSampleSoundClasses = 16;
// Sets count from 1 and lines from 0, so the names run from "ac1_0" to "ac6_99", 600 in all.
constexpr int32_t kSampleVoiceSets = 6;
constexpr int32_t kSampleVoiceLines = 100;

// Takes the words by value so that it can put the program and its common options in front. True
// only when ffmpeg ran and ended with status 0.
bool RunFfmpeg(std::vector<std::string> words)
{
    words.insert(words.begin(), {"ffmpeg", "-nostdin", "-loglevel", "error", "-y"});
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Short sounds of lavfi sources: 16-bit WAV at 22,050 Hz, and one MPEG
// layer II voice line.
bool MakeSampleAudio()
{
    // ffmpeg does not make missing folders, so those of its outputs have to exist before it
    // starts.
    std::filesystem::create_directories("wav/steps");
    std::filesystem::create_directories("wav/ambience");
    std::filesystem::create_directories("wav/music");
    const struct {
        const char* source;
        const char* path;
    } sounds[] = {
        {"anoisesrc=color=brown:amplitude=0.4:duration=0.12", "wav/steps/grass.wav"},
        {"sine=frequency=180:duration=0.08", "wav/steps/stone.wav"},
        {"anoisesrc=color=pink:amplitude=0.15:duration=2", "wav/ambience/wind.wav"},
        {"sine=frequency=220:duration=4", "wav/music/day.wav"},
        {"sine=frequency=330:duration=4", "wav/music/title.wav"},
    };
    std::vector<std::string> words;
    for (const auto& sound : sounds)
        words.insert(words.end(), {"-f", "lavfi", "-i", sound.source});
    // Output i maps input i. ffmpeg numbers inputs from 0 in the order given, so the voice line's
    // source, added after the five sounds, is input 5.
    for (size_t i = 0; i < std::size(sounds); ++i)
        words.insert(words.end(), {"-map", std::to_string(i), "-ar", "22050", "-ac", "1", "-c:a", "pcm_s16le",
                                   sounds[i].path});
    words.insert(words.end(), {"-f", "lavfi", "-i", "sine=frequency=440:duration=0.4", "-map",
                               std::to_string(std::size(sounds)), "-ar", "22050", "-ac", "1", "-c:a", "mp2", "-b:a",
                               "32k", "voice/line.mp2"});
    std::filesystem::create_directories("voice");
    return RunFfmpeg(words);
}

// Every line of every voice set speaks the one line, from the package.
bool WriteVoicePackage()
{
    TPackBuilder builder;
    std::vector<std::string> copies;
    for (int32_t set = 1; set <= kSampleVoiceSets; ++set)
        for (int32_t line = 0; line < kSampleVoiceLines; ++line) {
            const std::string name = "voice/ac" + std::to_string(set) + "_" + std::to_string(line) + ".mp2";
            std::error_code error;
            std::filesystem::copy_file("voice/line.mp2", name, std::filesystem::copy_options::overwrite_existing,
                                       error);
            if (error)
                return false;
            copies.push_back(name);
            std::string entry = name;
            // The file on disk is named with "/", the package entry with a backslash:
            // "voice/ac1_0.mp2" is added as "voice\ac1_0.mp2".
            std::replace(entry.begin(), entry.end(), '/', '\\');
            if (!builder.AddFile(entry.c_str()))
                return false;
        }
    // The wanderer's answer speaks the same line.
    const std::string answer = std::string("voice/") + kSampleDialogVoice + ".mp2";
    std::error_code error;
    std::filesystem::copy_file("voice/line.mp2", answer, std::filesystem::copy_options::overwrite_existing, error);
    std::string answerEntry = answer;
    std::replace(answerEntry.begin(), answerEntry.end(), '/', '\\');
    if (error || !builder.AddFile(answerEntry.c_str()))
        return false;
    copies.push_back(answer);
    // The copies stay on disk until Build has run and are then removed whether or not it
    // succeeded, together with the line they were made from.
    const bool built = builder.Build("voice/voice.cmp", 0, nullptr, 0) == 1;
    for (const std::string& copy : copies)
        std::filesystem::remove(copy);
    std::filesystem::remove("voice/line.mp2");
    return built;
}

bool WriteSampleDefinitions()
{
    std::filesystem::create_directories("sound");
    // The escaped backslash is followed by the name "nsound.dat"; there is no newline in this
    // path.
    FILE* file = GameFopen("sound\\nsound.dat", "wb");
    bool ok = file != nullptr;
    static const char* const kStepFiles[] = {"wav\\steps\\grass.wav", "wav\\steps\\stone.wav"};
    // Writes 32 records, two for each of the 16 classes. Testing `ok` in both loops stops at the
    // first failed record and also skips them all when the file did not open, so WriteSoundRecord
    // gets no null file.
    for (int32_t agentClass = 0; agentClass < kSampleSoundClasses && ok; ++agentClass)
        for (int32_t subKey = 1; subKey <= 2 && ok; ++subKey) {
            TSoundFileRecord step;
            step.k0 = 1;
            step.k1 = agentClass;
            step.subKey = subKey;
            step.category = 4;
            step.placement = 2;
            step.is3D = true;
            TSoundFileVariant variant;
            // Sub-key 1 is the first file, grass, and 2 the second, stone. These names have to
            // match the paths MakeSampleAudio writes.
            variant.name = kStepFiles[subKey - 1];
            variant.volume = 0.8f;
            step.variants.push_back(variant);
            ok = WriteSoundRecord(file, step);
        }
    if (file)
        ok = std::fclose(file) == 0 && ok;
    return ok;
}

bool WriteSampleMusic()
{
    TMusicFileRegion region;
    region.name = "Default";
    // The region refers to entries by name, not by file: "Day" and "Wind" must be names in the
    // lists below. Day and night share the same music and ambience.
    region.dayMusic = {{"Day", 1.0f}};
    region.nightMusic = {{"Day", 1.0f}};
    region.dayAmbience = {{"Wind", 1.0f}};
    region.nightAmbience = {{"Wind", 1.0f}};
    std::vector<TMusicFileEntry> music(2);
    music[0].name = "Day";
    music[0].file = "day.wav";
    music[1].name = "Title";
    music[1].file = "title.wav";
    std::vector<TMusicFileEntry> ambience(1);
    ambience[0].name = "Wind";
    ambience[0].file = "wind.wav";
    FILE* file = GameFopen("sound\\music.dat", "wb");
    const bool ok = file && WriteMusicFile(file, music, ambience, {region});
    // The file is closed even when writing failed, and a failed close makes the result false as
    // well.
    return file && std::fclose(file) == 0 && ok;
}

} // namespace

bool WriteSampleSounds(const char* folder)
{
    // The scope has to last until the final write, as the relative paths in all the steps below
    // depend on it.
    CFolderScope scope(folder);
    if (!scope.Entered())
        return false;
    KelSoundManager defaults;
    defaults.SaveConfig();
    if (!WriteSampleDefinitions() || !WriteSampleMusic())
        return false;
    // A failed ffmpeg run still counts as success: the definitions and music lists are already
    // written, and only the audio and the voice package are left out.
    if (!MakeSampleAudio()) {
        std::fprintf(stderr, "ffmpeg not found: the sample data has no sounds\n");
        return true;
    }
    return WriteVoicePackage();
}
