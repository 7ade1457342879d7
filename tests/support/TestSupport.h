// Shared helpers of the tests: fatal errors as exceptions, recorded message
// boxes, and a scratch folder per test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

// Thrown by the tests' FatalError handler.
struct FatalErrorThrown {
    std::string text;
};

// Whether `action` raised a fatal error, and its text.
struct FatalResult {
    bool raised = false;
    std::string text;
};
FatalResult CatchFatal(const std::function<void()>& action);

// Every box shown during a test, and the answers the next boxes give (the
// box's default when none is queued).
struct ShownBox {
    std::string text;
    std::string caption;
    unsigned type;
};
struct MessageBoxLog {
    std::vector<ShownBox> shown;
    std::deque<int> answers;
};
MessageBoxLog& Boxes();
// The texts of the boxes shown so far; `withoutProceed` cuts the
// "\nProceed ?" question off warnings.
std::vector<std::string> ShownBoxTexts(bool withoutProceed = false);

// Answers of the text prompt (password box); empty queue = refusal.
std::deque<std::string>& PromptAnswers();

// A fresh folder that is the working folder while the object lives; the
// program's user data folder lies inside it ("user") meanwhile.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    std::string m_previous;
    std::string m_previousUserData;
    bool m_hadUserData = false;
};

// Sets an environment variable (null: removes it) until the object goes.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string m_name;
    std::string m_old;
    bool m_had = false;
};

void WriteTextFile(const std::string& path, const std::string& content);
std::string ReadWholeFile(const std::string& path);
using Bytes = std::vector<unsigned char>;

// Little-endian int32 fields of byte fixtures.
int32_t Int32At(const Bytes& bytes, size_t at);
void PutInt32(Bytes& bytes, size_t at, int32_t value);
// Appends a little-endian int32.
void AppendInt32(Bytes& bytes, int32_t value);

void WriteBinaryFile(const std::string& path, const std::vector<unsigned char>& bytes);
std::vector<unsigned char> ReadBinaryFile(const std::string& path);
