/*
 * Gives tests process-wide state to inspect and guards that undo what they change. The box log and
 * prompt answers are function-local statics, filled and drained by the test entry's hooks and
 * cleared before each test. TempDir and ScopedEnvironment save the old folder or variable when
 * built and restore it when destroyed, so overlapping ones must end in reverse order. The
 * remaining helpers move text, bytes and little-endian fields.
 */
#include "support/TestSupport.h"

#include "core/Error.h"
#include "platform/win32/Win32.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

FatalResult CatchFatal(const std::function<void()>& action)
{
    FatalResult result;
    try {
        // An exception of another type passes through to the caller; a normal return leaves raised
        // false and the text empty.
        action();
    } catch (const FatalErrorThrown& error) {
        result.raised = true;
        result.text = error.text;
    }
    return result;
}

MessageBoxLog& Boxes()
{
    static MessageBoxLog log;
    return log;
}

std::deque<std::string>& PromptAnswers()
{
    static std::deque<std::string> answers;
    return answers;
}

TempDir::TempDir()
{
    char pattern[] = "/tmp/kel-test-XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
    // Must be read before the move into the new folder, because the destructor returns to it.
    m_previous = std::filesystem::current_path().string();
    std::filesystem::current_path(m_path);
    if (const char* userData = std::getenv("KEL_USER_DATA")) {
        m_hadUserData = true;
        m_previousUserData = userData;
    }
    setenv("KEL_USER_DATA", (m_path + "/user").c_str(), 1);
}

TempDir::~TempDir()
{
    if (m_hadUserData)
        setenv("KEL_USER_DATA", m_previousUserData.c_str(), 1);
    else
        unsetenv("KEL_USER_DATA");
    // Errors are dropped, as a destructor must not throw; the working folder is left before it is
    // deleted.
    std::error_code ignored;
    std::filesystem::current_path(m_previous, ignored);
    std::filesystem::remove_all(m_path, ignored);
}

void WriteTextFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteBinaryFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<unsigned char> ReadBinaryFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return {};
    // Opening at the end makes tellg the file's size; the final resize drops bytes that could not
    // be read.
    std::vector<unsigned char> bytes(size_t(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    bytes.resize(size_t(in.gcount()));
    return bytes;
}

int32_t Int32At(const Bytes& bytes, size_t at)
{
    // Unsigned shifts keep a high top byte well defined: FE FF FF FF gives -2. The caller ensures
    // at + 3 is in range.
    return int32_t(uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                   uint32_t(bytes[at + 3]) << 24);
}

void PutInt32(Bytes& bytes, size_t at, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = uint8_t(uint32_t(value) >> (8 * i));
}

ScopedEnvironment::ScopedEnvironment(const char* name, const char* value) : m_name(name)
{
    // Copied before setenv, which may invalidate getenv's pointer; m_had tells an empty value from
    // an unset one.
    if (const char* old = std::getenv(name))
        m_old = old, m_had = true;
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (m_had)
        setenv(m_name.c_str(), m_old.c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

void AppendInt32(Bytes& bytes, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(uint32_t(value) >> (8 * i)));
}

std::vector<std::string> ShownBoxTexts(bool withoutProceed)
{
    std::vector<std::string> texts;
    for (const ShownBox& box : Boxes().shown)
        texts.push_back(withoutProceed ? box.text.substr(0, box.text.rfind("\nProceed ?")) : box.text);
    return texts;
}
