// Read-only pack archives (.cmp): a directory sorted by name without regard
// to case, then the entries' bytes. Entries open as streams that read like
// stdio files, in binary ("rb") or text ("rt") mode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Entry flag: the entry's data bytes are stored scrambled.
constexpr int32_t kPackScrambled = 1;

// The one scrambling table of the format, shared by the builder and the
// reader. Names: stored = table[i mod 32] XOR (NOT character); data: stored =
// byte XOR table[position mod 32]. Both operations are their own inverse.
constexpr int kPackScrambleSize = 32;
uint8_t PackScrambleNameChar(uint8_t c, size_t index);
void PackScrambleData(uint8_t* data, size_t count, int64_t entryPosition);

struct TPackEntry {
    std::string name;
    int32_t offset = 0;
    int32_t size = 0;
    int32_t flags = 0;
};

class TPackFile;

// An open entry. Every stream function accepts null (a missing entry).
struct TPackStream {
    // PackGets on this stream.
    char* Gets(char* buffer, int size);

    FILE* file = nullptr;
    int32_t position = 0; // bytes of the entry consumed so far
    int32_t offset = 0;   // of the entry's data in the pack
    int32_t size = 0;
    TPackFile* pack = nullptr;
    int slot = -1;
    bool text = false;
    bool scrambled = false;
};

class TPackFile {
public:
    TPackFile() = default;
    ~TPackFile();
    TPackFile(const TPackFile&) = delete;
    TPackFile& operator=(const TPackFile&) = delete;

    // 1 when the pack is open (a pack of 0 entries holds nothing), 0 when it
    // cannot be opened or its directory does not fit the file.
    int Open(const char* path);
    void Close();

    // Null when the name is not there or the mode is neither "rb" nor "rt".
    TPackStream* OpenEntry(const char* name, const char* mode);
    // 1 for a null stream, 0 otherwise.
    int CloseEntry(TPackStream* stream);

    const TPackEntry* FindEntry(const char* name) const;
    // Whether the binary search finds every entry (the directory's order).
    bool CheckOrder() const;

    int EntryCount() const { return int(m_entries.size()); }
    int OpenStreamCount() const;

private:
    friend size_t PackRead(void*, size_t, size_t, TPackStream*);
    friend char* PackGets(char*, int, TPackStream*);

    bool ReadDirectory(long fileSize);
    // Puts the pack's file at the stream's next byte.
    bool SeekFor(const TPackStream& stream);
    // Reads raw entry bytes (unscrambled), at most what the entry has left.
    size_t ReadRaw(TPackStream& stream, uint8_t* out, size_t count);
    size_t ReadText(TPackStream& stream, uint8_t* out, size_t wanted);
    // One raw byte of the entry, unscrambled; -1 at its end.
    int ReadByte(TPackStream& stream);
    void UnreadByte(TPackStream& stream, int byte);

    std::vector<TPackEntry> m_entries;
    FILE* m_file = nullptr;
    std::vector<TPackStream*> m_streams;
    long m_lastPosition = -1; // where the file stands; -1 unknown
};

size_t PackRead(void* buffer, size_t elementSize, size_t count, TPackStream* stream);
char* PackGets(char* buffer, int size, TPackStream* stream);
int PackSeek(TPackStream* stream, long offset, int whence);
int PackEof(TPackStream* stream);
long PackTell(TPackStream* stream);
