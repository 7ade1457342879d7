/*
 * Writes and reads small files of an id, a version, a count and that many 32-bit words, and
 * refuses what does not match that shape. A handle class closes the stream on each way out. The
 * reader checks from the header down to the end of the file and reports the first check that
 * fails.
 */
#include "core/StateFile.h"

#include "core/ByteOrder.h"
#include "platform/win32/GamePath.h"

#include <cstdio>
#include <cstring>

namespace {

class TStateFileHandle {
public:
    TStateFileHandle(const char* path, const char* mode) : m_file(GameFopen(path, mode)) {}
    ~TStateFileHandle()
    {
        if (m_file)
            std::fclose(m_file);
    }
    TStateFileHandle(const TStateFileHandle&) = delete;
    TStateFileHandle& operator=(const TStateFileHandle&) = delete;
    FILE* Get() const { return m_file; }
    bool Close()
    {
        // The error flag is read first, since the stream is gone after fclose; the pointer is then
        // cleared to keep the destructor from closing it again.
        const bool ok = m_file && !std::ferror(m_file);
        const bool closed = m_file && std::fclose(m_file) == 0;
        m_file = nullptr;
        return ok && closed;
    }

private:
    FILE* m_file;
};

bool StateFileRefuse(std::string* error, const char* text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool WriteStateFile(const char* path, const char id[4], const std::vector<int32_t>& words)
{
    if (!path || words.size() > size_t(kStateFileMaxWords))
        return false;
    TStateFileHandle file(path, "wb");
    if (!file.Get())
        return false;
    bool ok = std::fwrite(id, 4, 1, file.Get()) == 1;
    ok = ok && WriteLE32(file.Get(), kStateFileVersion);
    ok = ok && WriteLE32(file.Get(), int32_t(words.size()));
    for (const int32_t word : words)
        ok = ok && WriteLE32(file.Get(), word);
    // Close comes first so that it runs even after a failed write; buffered words may fail only
    // when it flushes them.
    return file.Close() && ok;
}

bool ReadStateFile(const char* path, const char id[4], std::vector<int32_t>& words, std::string* error)
{
    TStateFileHandle file(path, "rb");
    if (!path || !file.Get())
        return StateFileRefuse(error, "the file is missing");
    char found[4];
    int32_t version = 0;
    int32_t count = 0;
    if (std::fread(found, 4, 1, file.Get()) != 1 || !ReadLE32(file.Get(), version) || !ReadLE32(file.Get(), count))
        return StateFileRefuse(error, "the header is cut short");
    if (std::memcmp(found, id, 4) != 0)
        return StateFileRefuse(error, "the file is of another kind");
    if (version != kStateFileVersion)
        return StateFileRefuse(error, "the file is of another version");
    if (count < 0 || count > kStateFileMaxWords)
        return StateFileRefuse(error, "the count is damaged");
    // The count is known to be in range before it sizes this vector.
    std::vector<int32_t> read(size_t(count), 0);
    for (int32_t& word : read)
        if (!ReadLE32(file.Get(), word))
            return StateFileRefuse(error, "the file is cut short");
    // With a count of 2 the file ends after 20 bytes; a 21st byte is refused.
    if (std::fgetc(file.Get()) != EOF)
        return StateFileRefuse(error, "the file is longer than its count");
    words.swap(read);
    return true;
}
