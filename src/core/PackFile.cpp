/*
 * Opens pack archives and serves their entries as streams used much like C files. Open loads and
 * checks the whole directory, OpenEntry looks a name up and makes a stream, and PackRead, PackGets
 * and PackSeek work on that stream's position. All streams of a pack share one FILE, so reads go
 * through SeekFor, which seeks unless m_lastPosition shows that the file already stands at the
 * wanted place. Close deletes the streams still open, so pointers to them must not be used
 * afterwards.
 */
#include "core/PackFile.h"
#include "core/ByteOrder.h"
#include "platform/win32/GamePath.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

namespace {

// Packs written with another table cannot be read.
constexpr uint8_t kScrambleTable[kPackScrambleSize] = {
    0x5B, 0xC2, 0x17, 0x8E, 0x3D, 0xA4, 0x69, 0xF0, 0x26, 0x9B, 0x4C, 0xE5, 0x72, 0x0F, 0xB8, 0x31,
    0xD6, 0x4A, 0x93, 0x1C, 0xE7, 0x58, 0x2F, 0xAD, 0x64, 0xCB, 0x0A, 0x97, 0x7E, 0x35, 0xF9, 0x82,
};

// Smallest directory entry: name length, offset, size and flags.
constexpr long kMinimumEntryBytes = 16;

bool IsMode(const char* mode, const char* wanted)
{
    return mode && strcasecmp(mode, wanted) == 0;
}

} // namespace

// Its own inverse: the complement and the XOR cancel out on a second call with the same index, so
// the builder and the reader both use it.
uint8_t PackScrambleNameChar(uint8_t c, size_t index)
{
    return uint8_t(kScrambleTable[index % kPackScrambleSize] ^ uint8_t(~c));
}

// XOR with the table, so the same call scrambles and restores. The phase comes from the position
// within the entry, which lets a read begin anywhere and still meet the table bytes used when
// writing.
void PackScrambleData(uint8_t* data, size_t count, int64_t entryPosition)
{
    size_t phase = size_t(entryPosition % kPackScrambleSize);
    for (size_t i = 0; i < count; ++i)
        data[i] ^= kScrambleTable[(phase + i) % kPackScrambleSize];
}

char* TPackStream::Gets(char* buffer, int size)
{
    return PackGets(buffer, size, this);
}

TPackFile::~TPackFile()
{
    Close();
}

int TPackFile::Open(const char* path)
{
    Close();
    m_file = GameFopen(path, "rb");
    if (!m_file)
        return 0;
    long fileSize = -1;
    if (std::fseek(m_file, 0, SEEK_END) == 0)
        fileSize = std::ftell(m_file);
    if (fileSize < 0 || std::fseek(m_file, 0, SEEK_SET) != 0 || !ReadDirectory(fileSize)) {
        Close();
        return 0;
    }
    m_lastPosition = -1;
    // An empty pack opens successfully but keeps no file open.
    if (m_entries.empty())
        Close();
    return 1;
}

// Every entry must lie inside the file, so that no read of a stream can leave
// its entry or run with a negative size.
bool TPackFile::ReadDirectory(long fileSize)
{
    int32_t count = 0;
    // Limits the count by what the file could hold before memory is reserved: a file of 100 bytes
    // has room for at most (100 - 4) / 16 = 6 entries.
    if (!ReadLE32(m_file, count) || count < 0 || count > (fileSize - 4) / kMinimumEntryBytes)
        return false;
    m_entries.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        TPackEntry entry;
        int32_t length = 0;
        if (!ReadLE32(m_file, length) || length < 0 || length >= fileSize)
            return false;
        if (length > 0) {
            // The stored length leaves out the terminator, which is read along and dropped before
            // unscrambling. A name of length 0 has no terminator in the file either.
            entry.name.resize(size_t(length) + 1);
            if (std::fread(entry.name.data(), 1, entry.name.size(), m_file) != entry.name.size())
                return false;
            entry.name.pop_back();
            for (size_t k = 0; k < entry.name.size(); ++k)
                entry.name[k] = char(PackScrambleNameChar(uint8_t(entry.name[k]), k));
        }
        if (!ReadLE32(m_file, entry.offset) || !ReadLE32(m_file, entry.size) || !ReadLE32(m_file, entry.flags))
            return false;
        // Added in 64 bits, as two large int32 values would overflow.
        if (entry.offset < 0 || entry.size < 0 || int64_t(entry.offset) + entry.size > fileSize)
            return false;
        m_entries.push_back(std::move(entry));
    }
    return true;
}

void TPackFile::Close()
{
    for (TPackStream* stream : m_streams)
        delete stream;
    m_streams.clear();
    m_entries.clear();
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_lastPosition = -1;
}

// Relies on the entries being sorted by strcasecmp. With equal names it returns whichever the
// halving meets first.
const TPackEntry* TPackFile::FindEntry(const char* name) const
{
    if (!name)
        return nullptr;
    size_t low = 0;
    size_t high = m_entries.size();
    while (low < high) {
        size_t middle = low + (high - low) / 2;
        int order = strcasecmp(name, m_entries[middle].name.c_str());
        if (order == 0)
            return &m_entries[middle];
        if (order < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return nullptr;
}

// Looks each name up by the binary search itself: an entry out of order that the search misses
// makes the result false.
bool TPackFile::CheckOrder() const
{
    for (const TPackEntry& entry : m_entries)
        if (FindEntry(entry.name.c_str()) == nullptr)
            return false;
    return true;
}

TPackStream* TPackFile::OpenEntry(const char* name, const char* mode)
{
    bool binary = IsMode(mode, "rb");
    if (!binary && !IsMode(mode, "rt"))
        return nullptr;
    const TPackEntry* entry = FindEntry(name);
    if (!entry || !m_file)
        return nullptr;

    // Slots of closed streams are used again; when none is free, 16 more are added. Growing the
    // vector moves only pointers, so streams already handed out stay valid.
    auto free = std::find(m_streams.begin(), m_streams.end(), nullptr);
    if (free == m_streams.end()) {
        m_streams.resize(m_streams.size() + 16, nullptr);
        free = std::find(m_streams.begin(), m_streams.end(), nullptr);
    }
    auto* stream = new TPackStream;
    stream->file = m_file;
    stream->offset = entry->offset;
    stream->size = entry->size;
    stream->pack = this;
    stream->slot = int(free - m_streams.begin());
    stream->text = !binary;
    stream->scrambled = (entry->flags & kPackScrambled) != 0;
    *free = stream;
    return stream;
}

int TPackFile::CloseEntry(TPackStream* stream)
{
    if (!stream)
        return 1;
    // The slot is emptied before the delete, or Close would delete the stream a second time.
    if (stream->slot >= 0 && size_t(stream->slot) < m_streams.size() && m_streams[size_t(stream->slot)] == stream)
        m_streams[size_t(stream->slot)] = nullptr;
    delete stream;
    return 0;
}

int TPackFile::OpenStreamCount() const
{
    return int(std::count_if(m_streams.begin(), m_streams.end(), [](const TPackStream* s) { return s != nullptr; }));
}

bool TPackFile::SeekFor(const TPackStream& stream)
{
    long wanted = long(stream.offset) + stream.position;
    if (wanted == m_lastPosition)
        return true;
    // After a failed seek the place of the file is unknown; -1 matches no wanted position and
    // forces a seek next time.
    if (std::fseek(m_file, wanted, SEEK_SET) != 0) {
        m_lastPosition = -1;
        return false;
    }
    m_lastPosition = wanted;
    return true;
}

size_t TPackFile::ReadRaw(TPackStream& stream, uint8_t* out, size_t count)
{
    // Needs a position from 0 to the size, which PackSeek keeps by clamping; a negative difference
    // would turn into a huge count.
    count = std::min(count, size_t(stream.size - stream.position));
    if (count == 0 || !SeekFor(stream))
        return 0;
    size_t got = std::fread(out, 1, count, m_file);
    // Must come before the position moves on, as the phase belongs to the first byte read.
    if (stream.scrambled)
        PackScrambleData(out, got, stream.position);
    stream.position += int32_t(got);
    m_lastPosition = got == count ? m_lastPosition + long(got) : -1;
    return got;
}

int TPackFile::ReadByte(TPackStream& stream)
{
    if (stream.position >= stream.size || !SeekFor(stream))
        return -1;
    int c = std::getc(m_file);
    if (c == EOF) {
        m_lastPosition = -1;
        return -1;
    }
    uint8_t byte = uint8_t(c);
    if (stream.scrambled)
        PackScrambleData(&byte, 1, stream.position);
    ++stream.position;
    ++m_lastPosition;
    return byte;
}

// Steps back in the stream only. The shared file has already passed the byte, so its known place
// is given up and the next read seeks. A negative byte means that nothing was read, and nothing is
// undone.
void TPackFile::UnreadByte(TPackStream& stream, int byte)
{
    if (byte < 0)
        return;
    --stream.position;
    m_lastPosition = -1;
}

// Text mode reads CR-LF as LF. The position counts the entry's bytes, not
// the delivered ones, so a text read never runs past its entry.
size_t TPackFile::ReadText(TPackStream& stream, uint8_t* out, size_t wanted)
{
    size_t delivered = 0;
    while (delivered < wanted && stream.position < stream.size) {
        uint8_t* chunk = out + delivered;
        size_t got = ReadRaw(stream, chunk, wanted - delivered);
        if (got == 0)
            break;
        size_t kept = 0;
        for (size_t i = 0; i < got; ++i) {
            if (chunk[i] == '\r' && i + 1 < got && chunk[i + 1] == '\n')
                continue;
            chunk[kept++] = chunk[i];
        }
        // The last byte of a chunk is always kept, so kept is at least 1. A CR there may have its
        // LF just beyond the chunk: reading 2 bytes of "a", CR, LF gives "a" and CR, then the LF
        // is fetched and replaces the CR, with the position now at 3.
        if (chunk[kept - 1] == '\r') {
            int next = ReadByte(stream);
            if (next == '\n')
                chunk[kept - 1] = '\n';
            else
                UnreadByte(stream, next);
        }
        // Dropped CRs leave room in the buffer, so the loop reads on until it is full or the entry
        // ends.
        delivered += kept;
    }
    return delivered;
}

size_t PackRead(void* buffer, size_t elementSize, size_t count, TPackStream* stream)
{
    if (!stream || !buffer || elementSize == 0 || stream->position >= stream->size)
        return 0;
    // Cut to whole elements: with 10 bytes left and elements of 4, at most 2 are read.
    count = std::min(count, size_t(stream->size - stream->position) / elementSize);
    if (count == 0)
        return 0;
    TPackFile& pack = *stream->pack;
    auto* out = static_cast<uint8_t*>(buffer);
    size_t bytes = count * elementSize;
    size_t got = stream->text ? pack.ReadText(*stream, out, bytes) : pack.ReadRaw(*stream, out, bytes);
    return got / elementSize;
}

char* PackGets(char* buffer, int size, TPackStream* stream)
{
    if (!stream || !buffer || size < 1 || stream->position >= stream->size)
        return nullptr;
    TPackFile& pack = *stream->pack;
    int stored = 0;
    while (stored < size - 1) {
        int c = pack.ReadByte(*stream);
        if (c < 0)
            break;
        if (c == '\r' && stream->text) {
            int next = pack.ReadByte(*stream);
            if (next == '\n')
                c = '\n';
            else
                pack.UnreadByte(*stream, next);
        }
        buffer[stored++] = char(c);
        if (c == '\n')
            break;
    }
    buffer[stored] = 0;
    // Null when not one byte could be read. A size of 1 has room for the terminator alone and
    // gives an empty string without reading.
    return stored == 0 && size > 1 ? nullptr : buffer;
}

int PackSeek(TPackStream* stream, long offset, int whence)
{
    if (!stream)
        return 0;
    int64_t target;
    switch (whence) {
    case 0: target = offset; break;
    case 1: target = int64_t(stream->position) + offset; break;
    // Here the offset counts back from the end: size 100 and offset 10 give position 90.
    case 2: target = int64_t(stream->size) - offset; break;
    default: return 1;
    }
    int result = 0;
    // A target outside the entry is moved to the nearer end and reported with 1, though the stream
    // is still repositioned. The file itself is not touched until the next read.
    if (target < 0) {
        target = 0;
        result = 1;
    } else if (target > stream->size) {
        target = stream->size;
        result = 1;
    }
    stream->position = int32_t(target);
    return result;
}

int PackEof(TPackStream* stream)
{
    // True as soon as the position reaches the size, without a read having to fail first as with
    // feof.
    return stream && stream->position >= stream->size ? 1 : 0;
}

long PackTell(TPackStream* stream)
{
    return stream ? stream->position : 0;
}
