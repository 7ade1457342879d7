/*
 * Common ground for the fuzz harnesses. FuzzSetUp moves the process into its own scratch folder
 * and replaces the fatal-error handler with one that throws; FuzzGuarded catches that throw, so a
 * sample the game code rejects ends quietly while a failed harness check still aborts. Set-up must
 * therefore come before guarded calls and file writes. The remaining helpers hand a sample over as
 * a game file, as text or as a save stream.
 */
#include "fuzz/FuzzSupport.h"

#include "core/Error.h"
#include "platform/win32/GamePath.h"
#include "platform/win32/Win32.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A private type, so FuzzGuarded catches only fatal errors; other exceptions pass through and end
// the run.
struct TFuzzFatal {};

[[noreturn]] void ThrowFuzzFatal(const char*)
{
    throw TFuzzFatal{};
}

// Answers at once, so no box can stall the run.
int AnswerBoxQuietly(const char*, const char*, UINT type)
{
    return DefaultMessageBoxAnswer(type);
}

} // namespace

void FuzzSetUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    SetFatalErrorHandler(ThrowFuzzFatal);
    SetMessageBoxHook(AnswerBoxQuietly);
    namespace fs = std::filesystem;
    // The process id keeps fuzzers running side by side out of each other's files.
    const fs::path scratch = fs::temp_directory_path() / ("kel_fuzz_" + std::to_string(getpid()));
    fs::create_directories(scratch / "dat");
    fs::create_directories(scratch / "magic");
    fs::current_path(scratch);
    // The folder goes with the process; libFuzzer ends with exit().
    static const std::string kept = scratch.string();
    // The lambda can use the path without a capture because it is static. It is built before this
    // registration, so it is destroyed only after the handler has run.
    std::atexit([] {
        std::error_code error;
        std::filesystem::remove_all(kept, error);
    });
}

bool FuzzGuarded(const std::function<void()>& read)
{
    try {
        read();
    } catch (const TFuzzFatal&) {
        return true;
    }
    return false;
}

void FuzzWriteFile(const char* gamePath, const uint8_t* data, size_t size)
{
    const std::string path = MapGamePath(gamePath);
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    if (size && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);
}

std::string FuzzText(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    // Cut at the first zero byte, as a C string would be; with none, find gives npos and the whole
    // text stays.
    return text.substr(0, text.find('\0'));
}

TFuzzStream::TFuzzStream(const uint8_t* data, size_t size) : m_bytes(reinterpret_cast<const char*>(data), size)
{
    // An empty buffer cannot be opened: a stream over one byte past the end
    // stands for it.
    m_bytes.push_back(0);
    m_file = fmemopen(m_bytes.data(), size ? size : 1, "rb");
    if (!m_file)
        std::abort();
    if (!size)
        std::fseek(m_file, 0, SEEK_END);
    m_stream.SetFile(m_file);
}

TFuzzStream::~TFuzzStream()
{
    // Closed in the body, before the members go, because the file reads straight from m_bytes.
    std::fclose(m_file);
}
