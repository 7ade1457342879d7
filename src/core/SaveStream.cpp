/*
 * Moves raw blocks between memory and one open stdio file. Apart from tags and marks, nothing
 * stored tells what comes next, so a loader must repeat the saver's calls in the same order.
 * ReadArray and ReadString have RequireBytes compare a size with the rest of the file before they
 * allocate for it.
 */
#include "core/SaveStream.h"
#include "core/Error.h"
#include "core/Memory.h"

#include <sys/stat.h>

#include <cstring>

TSaveStream g_SaveStream;

size_t TSaveStream::Write(const void* data, size_t size)
{
    return std::fwrite(data, size, 1, m_file);
}

// The block is read as a single element, so the result is 1 for a full read and 0 otherwise, not a
// byte count; CheckMark depends on this.
size_t TSaveStream::Read(void* buffer, size_t size)
{
    return std::fread(buffer, size, 1, m_file);
}

size_t TSaveStream::WriteArray(const void* data, int32_t count, size_t elementSize)
{
    if (count <= 0 || elementSize == 0)
        return 0;
    return std::fwrite(data, elementSize, size_t(count), m_file);
}

void TSaveStream::RequireBytes(int64_t wanted, const char* what)
{
    long position = std::ftell(m_file);
    int64_t size = -1;
    struct stat info {};
    int descriptor = fileno(m_file);
    // A regular file gives its size without moving the position; otherwise the end is sought and
    // the position restored.
    if (descriptor >= 0 && fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode)) {
        size = info.st_size;
    } else if (position >= 0 && std::fseek(m_file, 0, SEEK_END) == 0) {
        size = std::ftell(m_file);
        std::fseek(m_file, position, SEEK_SET);
    }
    // At position 90 of a 100-byte file, 10 bytes fit and 11 stop the program.
    if (wanted < 0 || position < 0 || size < 0 || wanted > size - position)
        FatalError("Damaged save file: %s of %lld bytes at offset %ld, but only %lld bytes follow", what,
                   (long long)wanted, position, (long long)(size - position));
}

size_t TSaveStream::ReadArray(void** out, int32_t count, size_t elementSize)
{
    if (count == 0) {
        *out = nullptr;
        return 0;
    }
    RequireBytes(count < 0 ? -1 : int64_t(count) * int64_t(elementSize), "an array");
    size_t bytes = size_t(count) * elementSize;
    *out = MemAlloc(bytes ? bytes : 1, __FILE__, __LINE__);
    if (!bytes)
        return 0;
    return std::fread(*out, elementSize, size_t(count), m_file);
}

void TSaveStream::WriteString(const char* text)
{
    int32_t length = text ? int32_t(std::strlen(text) + 1) : 0;
    Write(&length, sizeof length);
    if (length)
        Write(text, size_t(length));
}

void TSaveStream::ReadString(char** out)
{
    int32_t length = 0;
    RequireBytes(sizeof length, "a string length");
    Read(&length, sizeof length);
    if (length == 0) {
        *out = nullptr;
        return;
    }
    RequireBytes(length, "a string");
    char* text = static_cast<char*>(MemAlloc(size_t(length), __FILE__, __LINE__));
    Read(text, size_t(length));
    // Ends the text even if the stored bytes lack a terminator.
    text[length - 1] = 0;
    *out = text;
}

void TSaveStream::CheckTag(const char* tag)
{
    char* found = nullptr;
    ReadString(&found);
    if (found && std::strcmp(found, tag) == 0) {
        MemFree(found);
        return;
    }
    char shown[kMessageBufferSize];
    // Copied, and cut to the buffer, because the string is freed before the message is built.
    std::snprintf(shown, sizeof shown, "%s", found ? found : "(null)");
    MemFree(found);
    FatalError("Bad Version : %s instead of %s", shown, tag);
}

void TSaveStream::WriteMark()
{
    int32_t position = int32_t(std::ftell(m_file));
    Write(&position, sizeof position);
}

bool TSaveStream::CheckMark()
{
    // Taken before the read, since a mark holds the offset of its own first byte: one written at
    // 4096 stores 4096.
    int32_t position = int32_t(std::ftell(m_file));
    int32_t stored = 0;
    if (Read(&stored, sizeof stored) != 1)
        return false;
    return stored == position;
}
