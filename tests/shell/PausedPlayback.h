// A playback that halts between two frames while the test changes the
// world outside the program (frees a folder, say): the recording reaches
// the program through a named pipe, first up to the end of one frame; once
// the program waits in its read of the pipe for the next frame (its read
// call on the pipe, as /proc shows it) the test acts, then the rest of the
// recording follows. What the frames show does not depend on how long
// either side takes.
#pragma once

#include "WorldPlayback.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace playback {

// The bytes of a recording up to the check record of frame `frame` + 1,
// which ends the records of `frame`.
inline size_t RecordingBytesThroughFrame(const std::vector<char>& bytes, int frame)
{
    constexpr size_t kRecord = sizeof(TInputRecord);
    for (size_t at = 0; at + kRecord <= bytes.size(); at += kRecord) {
        int32_t words[2];
        std::memcpy(words, &bytes[at], sizeof words);
        if (words[1] == TInputRecord::kCheck && words[0] == frame + 1)
            return at + kRecord;
    }
    return bytes.size();
}

// Whether the program's main thread waits in a read of the pipe.
inline bool WaitsInPipeRead(pid_t pid, const std::string& pipeName)
{
    std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    std::string fd;
    if (!(syscall >> number >> fd) || number != 0)
        return false;
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(
        "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(std::stol(fd, nullptr, 16)), error);
    return !error && target.filename() == pipeName;
}

// Runs the editor ("-editor") on the tree of the working folder with the
// recording `recording` (a file made by WritePlayback), halting after
// `pauseAfterFrame` to run `atPause`. The frames go into "frames".
inline ProgramResult RunPausedEditorPlayback(const std::string& tempFolder, const char* recording,
                                             int pauseAfterFrame, const std::function<void()>& atPause,
                                             const char* errorFile)
{
    constexpr const char* kPipe = "paused.rec";
    std::ifstream in(recording, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const size_t first = RecordingBytesThroughFrame(bytes, pauseAfterFrame);
    std::filesystem::remove(kPipe);
    if (mkfifo(kPipe, 0600) != 0)
        return {};
    WriteImplementation(kHeadlessLibrary);
    WriteTextFile("ci.cfg", std::string("width 800\nheight 600\nmacro play\nmacro file ") + kPipe + "\n");
    std::filesystem::create_directories("frames");
    const std::string frames = (std::filesystem::current_path() / "frames").string();
    ProgramRun run(KEL_PROGRAM, {"-editor", "ci.cfg"},
                   {{"XDG_RUNTIME_DIR", tempFolder.c_str()},
                    {"KEL_MESSAGE_BOXES", "stderr"},
                    {"KEL_HEADLESS_FRAMES", frames.c_str()},
                    {"DISPLAY", nullptr},
                    {"WAYLAND_DISPLAY", nullptr}},
                   errorFile);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    // The writing end opens once the program opens the pipe to read it.
    int pipe = -1;
    while (pipe < 0 && run.Running() && std::chrono::steady_clock::now() < deadline) {
        pipe = open(kPipe, O_WRONLY | O_NONBLOCK);
        if (pipe < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (pipe < 0)
        return run.Wait(0);
    fcntl(pipe, F_SETFL, fcntl(pipe, F_GETFL) & ~O_NONBLOCK);
    // A program that ended early must not end the test with its pipe.
    const auto oldPipeSignal = std::signal(SIGPIPE, SIG_IGN);
    auto send = [pipe](const char* data, size_t size) {
        while (size > 0) {
            const ssize_t written = write(pipe, data, size);
            if (written <= 0)
                return;
            data += written;
            size -= size_t(written);
        }
    };
    send(bytes.data(), first);
    while (run.Running() && !WaitsInPipeRead(run.Pid(), kPipe) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (run.Running())
        atPause();
    send(bytes.data() + first, bytes.size() - first);
    close(pipe);
    const ProgramResult result = run.Wait(240);
    std::signal(SIGPIPE, oldPipeSignal);
    return result;
}

} // namespace playback
