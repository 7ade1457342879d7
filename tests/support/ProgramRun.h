// Runs the real program as a child process in the working folder.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

struct ProgramResult {
    bool started = false;
    bool exited = false; // false when it had to be killed
    int exitCode = -1;
};

class ProgramRun {
public:
    // The environment variables set or (with a null value) removed for the
    // child; its error output goes to `errorFile` when one is named.
    ProgramRun(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::pair<std::string, const char*>>& environment,
               const char* errorFile = nullptr)
    {
        std::vector<std::string> words = {program};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);

        std::vector<std::string> variables;
        for (char** entry = environ; *entry; ++entry) {
            const std::string variable = *entry;
            bool replaced = false;
            for (const auto& [name, value] : environment)
                replaced = replaced || variable.rfind(name + "=", 0) == 0;
            if (!replaced)
                variables.push_back(variable);
        }
        for (const auto& [name, value] : environment)
            if (value)
                variables.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (errorFile)
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        m_started = posix_spawn(&m_child, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
    }

    bool Running()
    {
        if (!m_started || m_done)
            return false;
        int status = 0;
        if (waitpid(m_child, &status, WNOHANG) != m_child)
            return true;
        Finish(status);
        return false;
    }

    pid_t Pid() const { return m_child; }

    // Waits at most `seconds`, then kills the child.
    ProgramResult Wait(int seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (Running() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (Running()) {
            kill(m_child, SIGKILL);
            int status = 0;
            waitpid(m_child, &status, 0);
            m_done = true;
        }
        return m_result;
    }

    ~ProgramRun() { Wait(0); }

private:
    void Finish(int status)
    {
        m_done = true;
        m_result.started = true;
        m_result.exited = WIFEXITED(status);
        m_result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t m_child = 0;
    bool m_started = false;
    bool m_done = false;
    ProgramResult m_result;
};

// Runs the program without a display, message boxes on stderr, the runtime
// folder given and, when named, the headless library's frames written to
// `framesFolder` and its error output, with the boxes, into `errorFile`;
// waits for its end (killed after `seconds`).
inline ProgramResult RunHeadlessProgram(const std::string& program, const std::vector<std::string>& arguments,
                                        const std::string& runtimeFolder, const char* framesFolder = nullptr,
                                        int seconds = 240, const char* errorFile = nullptr)
{
    ProgramRun run(program, arguments,
                   {{"XDG_RUNTIME_DIR", runtimeFolder.c_str()},
                    {"KEL_MESSAGE_BOXES", "stderr"},
                    {"KEL_HEADLESS_FRAMES", framesFolder},
                    {"DISPLAY", nullptr},
                    {"WAYLAND_DISPLAY", nullptr}},
                   errorFile);
    return run.Wait(seconds);
}
