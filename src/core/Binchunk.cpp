/*
 * Removes, inserts or replaces a byte range of a file by writing a complete new copy. The three
 * public edits check their arguments and call Rewrite, which copies the part before the range, the
 * new bytes and the part after it into a replacement file, then commits that over the path. A
 * stream passed in is closed on success and replaced by a fresh one, so copies of the old pointer
 * must not be used again.
 */
#include "core/Binchunk.h"
#include "core/Memory.h"
#include "core/ReplacementFile.h"
#include "platform/win32/GamePath.h"

// A wholeFileLimit of 0 or less makes every rewrite use the chunk size.
Binchunk::Binchunk(const char* tempName, int32_t wholeFileLimit, int32_t chunkSize)
    : m_tempName(tempName ? tempName : "chunk.tmp"), m_wholeFileLimit(wholeFileLimit),
      m_chunkSize(chunkSize > 0 ? chunkSize : 65536)
{
}

bool Binchunk::Remove(FILE** file, int32_t offset, int32_t length, const char* path)
{
    if (length == 0)
        return true;
    if (length < 0)
        return false;
    return Rewrite(file, path, offset, length, nullptr, 0);
}

bool Binchunk::Insert(FILE** file, int32_t offset, int32_t length, const void* data, const char* path)
{
    if (length <= 0)
        return true;
    if (!data)
        return false;
    return Rewrite(file, path, offset, 0, data, length);
}

bool Binchunk::Replace(FILE** file, int32_t offset, int32_t oldLength, const void* data, int32_t newLength,
                       const char* path)
{
    if (oldLength < 0 || newLength < 0 || (newLength > 0 && !data))
        return false;
    if (oldLength == 0 && newLength == 0)
        return true;
    return Rewrite(file, path, offset, oldLength, data, newLength);
}

// Only the source is positioned; output goes to the target's current position, so successive calls
// append. bufferSize must be above 0, or the loop would never advance.
bool Binchunk::CopyRange(FILE* from, int64_t position, int64_t length, FILE* to, char* buffer, int64_t bufferSize)
{
    if (length <= 0)
        return true;
    if (fseeko(from, position, SEEK_SET) != 0)
        return false;
    while (length > 0) {
        size_t part = size_t(length < bufferSize ? length : bufferSize);
        if (std::fread(buffer, 1, part, from) != part)
            return false;
        if (std::fwrite(buffer, 1, part, to) != part)
            return false;
        length -= int64_t(part);
    }
    return true;
}

bool Binchunk::Rewrite(FILE** file, const char* path, int64_t offset, int64_t removeLength, const void* data,
                       int64_t insertLength)
{
    if (!path)
        return false;
    bool given = file && *file;
    FILE* source = given ? *file : GameFopen(path, "rb");
    if (!source)
        return false;
    auto closeOwn = [&] {
        if (!given)
            std::fclose(source);
    };

    // A stream last written to must be flushed before it is read.
    if (std::fflush(source) != 0 || fseeko(source, 0, SEEK_END) != 0) {
        closeOwn();
        return false;
    }
    int64_t size = ftello(source);
    if (size < 0 || offset < 0 || offset > size) {
        closeOwn();
        return false;
    }
    // An offset equal to the size is allowed and appends. Removing 200 bytes at 900 of 1000 is cut
    // to 100, which leaves no tail to copy.
    if (removeLength > size - offset)
        removeLength = size - offset;

    TReplacementFile target;
    if (!target.Open(path, m_tempName.c_str())) {
        closeOwn();
        return false;
    }
    // A file below the limit fits the buffer whole; an empty one still gets 1 byte, so that the
    // allocation is not for zero bytes.
    int64_t bufferSize = size < m_wholeFileLimit ? (size > 0 ? size : 1) : m_chunkSize;
    char* buffer = static_cast<char*>(MEM_ALLOC(size_t(bufferSize)));
    bool ok = buffer != nullptr;
    ok = ok && CopyRange(source, 0, offset, target.File(), buffer, bufferSize);
    if (ok && insertLength > 0)
        ok = std::fwrite(data, 1, size_t(insertLength), target.File()) == size_t(insertLength);
    ok = ok && CopyRange(source, offset + removeLength, size - offset - removeLength, target.File(), buffer, bufferSize);
    MemFree(buffer);
    if (!ok || !target.Commit()) {
        closeOwn();
        return false;
    }

    std::fclose(source);
    // If reopening fails, the file is already rewritten, yet the result is false and *file is
    // null. Earlier failures leave the caller's stream open, with its position moved.
    if (given) {
        *file = GameFopen(path, "rb+");
        return *file != nullptr;
    }
    return true;
}
