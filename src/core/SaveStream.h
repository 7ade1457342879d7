// The one binary stream through which savers and loaders write and read
// their blocks: strings with their length, raw arrays, version tags and
// position marks. The caller opens the file, sets it here and closes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

class TSaveStream {
public:
    TSaveStream() = default;

    void SetFile(FILE* file) { m_file = file; }
    FILE* GetFile() const { return m_file; }

    size_t Write(const void* data, size_t size);
    size_t Read(void* buffer, size_t size);
    size_t WriteArray(const void* data, int32_t count, size_t elementSize);
    // Allocates count × elementSize bytes (MemAlloc) and reads them; null for 0.
    size_t ReadArray(void** out, int32_t count, size_t elementSize);
    template <typename T>
    size_t ReadArray(T** out, int32_t count)
    {
        void* block = nullptr;
        size_t got = ReadArray(&block, count, sizeof(T));
        *out = static_cast<T*>(block);
        return got;
    }
    // int32 length counting the terminator, then the bytes; null is length 0.
    void WriteString(const char* text);
    void ReadString(char** out);
    // Reads a string and stops the program unless it equals `tag`.
    void CheckTag(const char* tag);
    void WriteMark();
    bool CheckMark();

    template <typename T>
    size_t WriteValue(const T& value) { return Write(&value, sizeof value); }
    template <typename T>
    size_t ReadValue(T& value) { return Read(&value, sizeof value); }

    // Stops the program with a damaged-save message when fewer than `wanted`
    // bytes (a negative count never fits) follow the position.
    void RequireBytes(int64_t wanted, const char* what);

private:
    FILE* m_file = nullptr;
};

extern TSaveStream g_SaveStream;
