// Removes bytes from or inserts bytes into the middle of a file. The file is
// rewritten into a temporary file in its own folder, which then replaces it,
// so a failure at any step leaves the old file as it was.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class Binchunk {
public:
    // Files smaller than `wholeFileLimit` bytes are copied through one buffer,
    // larger ones in chunks of `chunkSize` bytes.
    Binchunk(const char* tempName, int32_t wholeFileLimit, int32_t chunkSize);

    // Removes `length` bytes at `offset` of the file at `path`; a range that
    // runs past the end removes everything from the offset on. When `file`
    // holds an open file, that file is read and, on success, replaced by the
    // rewritten file opened "rb+" (its position is then unspecified); on
    // failure it stays open and unchanged. A length of 0 succeeds at once, a
    // negative one or an offset outside the file fails.
    bool Remove(FILE** file, int32_t offset, int32_t length, const char* path);
    // Inserts `length` bytes of `data` at `offset` (0 to the file's size),
    // with the same file handling. A length of 0 or less succeeds at once.
    bool Insert(FILE** file, int32_t offset, int32_t length, const void* data, const char* path);
    // Removes `oldLength` bytes at `offset` and inserts `newLength` bytes of
    // `data` there in one rewrite, so the file is never left half changed.
    bool Replace(FILE** file, int32_t offset, int32_t oldLength, const void* data, int32_t newLength,
                 const char* path);

    const char* TempName() const { return m_tempName.c_str(); }

private:
    bool Rewrite(FILE** file, const char* path, int64_t offset, int64_t removeLength, const void* data,
                 int64_t insertLength);
    // Copies `length` bytes from `position` of `from` to the end of `to`.
    bool CopyRange(FILE* from, int64_t position, int64_t length, FILE* to, char* buffer, int64_t bufferSize);

    std::string m_tempName;
    int32_t m_wholeFileLimit;
    int32_t m_chunkSize;
};
