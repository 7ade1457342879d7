/*
 * Packs open files into one archive and unpacks an archive image into files. Writing reserves a
 * zeroed directory, appends the members while noting their sizes and offsets, then seeks back and
 * fills the directory in. The writer remembers its first error and turns later writes into no-ops,
 * so the result is judged once, after closing. Unpacking makes two passes over the directory: the
 * first checks sizes and names and settles the targets, the second creates the files.
 */
#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/Error.h"
#include "platform/win32/GamePath.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct ArchiveEntry {
    int32_t size;
    int32_t offset;
    char name[kArchiveNameSize];
};
// 4 + 4 + 256 = 264: padding in the struct would break the directory arithmetic, which counts in
// kArchiveEntrySize.
static_assert(sizeof(ArchiveEntry) == kArchiveEntrySize);

void Encode(const ArchiveEntry& entry, uint8_t* out)
{
    PutLE32(out, entry.size);
    PutLE32(out + 4, entry.offset);
    std::memcpy(out + 8, entry.name, kArchiveNameSize);
}

ArchiveEntry Decode(const uint8_t* in)
{
    ArchiveEntry entry{};
    entry.size = GetLE32(in);
    entry.offset = GetLE32(in + 4);
    std::memcpy(entry.name, in + 8, kArchiveNameSize);
    return entry;
}

// Collects the first failure instead of stopping: the caller decides.
class ArchiveWriter {
public:
    // Only the pointer to the path is kept, so the string must outlive the writer. A failed open
    // leaves m_file null with the error set, and the Failed() tests then keep the null stream out
    // of the stdio calls.
    explicit ArchiveWriter(const char* path) : m_path(path), m_file(GameFopen(path, "wb"))
    {
        if (!m_file)
            Fail("Can't open %s");
    }
    ~ArchiveWriter()
    {
        if (m_file)
            std::fclose(m_file);
    }
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;

    bool Failed() const { return !m_error.empty(); }
    const std::string& Error() const { return m_error; }
    void SetError(const std::string& error)
    {
        // The first text stays: an unreadable member is still reported as such when closing the
        // output fails afterwards.
        if (m_error.empty())
            m_error = error;
    }

    void Write(const void* data, size_t size)
    {
        if (!Failed() && size != 0 && std::fwrite(data, 1, size, m_file) != size)
            Fail("Can't write %s");
    }
    void WriteInt32(int32_t value)
    {
        uint8_t bytes[4];
        PutLE32(bytes, value);
        Write(bytes, 4);
    }
    int32_t Position()
    {
        if (Failed())
            return 0;
        long position = std::ftell(m_file);
        // Directory offsets are int32, so an output that has grown past 2147483647 bytes fails
        // here instead of storing a wrapped offset.
        if (position < 0 || position > INT32_MAX)
            Fail("Can't write %s");
        return int32_t(position);
    }
    void SeekTo(long position)
    {
        if (!Failed() && std::fseek(m_file, position, SEEK_SET) != 0)
            Fail("Can't write %s");
    }
    void Close()
    {
        FILE* file = m_file;
        // Cleared before closing so that the destructor does not close the stream a second time.
        // fclose writes out what is still buffered, so a full disk may show only in its result.
        m_file = nullptr;
        if (file && std::fclose(file) != 0)
            Fail("Can't write %s");
    }

private:
    void Fail(const char* format)
    {
        char text[kMessageBufferSize];
        std::snprintf(text, sizeof text, format, m_path);
        SetError(text);
    }

    const char* m_path;
    FILE* m_file;
    std::string m_error;
};

// Appends the whole member to the archive and puts its position back; -1
// (the writer's error set) when it cannot be read.
int32_t CopyMember(ArchiveWriter& out, FILE* member, const char* name)
{
    const std::string unreadable = std::string("Can't read archive member ") + name;
    // The size is measured at the end and reading starts at 0, so the position the caller left the
    // member at does not limit what is copied.
    long kept = std::ftell(member);
    long size = -1;
    if (kept >= 0 && std::fseek(member, 0, SEEK_END) == 0)
        size = std::ftell(member);
    if (size < 0 || size > INT32_MAX || std::fseek(member, 0, SEEK_SET) != 0) {
        out.SetError(unreadable);
        return -1;
    }
    std::vector<uint8_t> chunk(65536);
    // 150000 bytes go in pieces of 65536, 65536 and 18928. A failed write ends the loop but the
    // size is still returned, so the caller has to ask out.Failed() too.
    for (long left = size; left > 0 && !out.Failed();) {
        size_t wanted = size_t(std::min<long>(left, long(chunk.size())));
        if (std::fread(chunk.data(), 1, wanted, member) != wanted) {
            out.SetError(unreadable);
            return -1;
        }
        out.Write(chunk.data(), wanted);
        left -= long(wanted);
    }
    std::fseek(member, kept, SEEK_SET);
    return int32_t(size);
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// The name a member is written under, or "" when it would not stay inside
// the current folder.
std::string SafeTarget(const char* stored, bool stripFolders)
{
    std::string name = stored;
    if (stripFolders) {
        size_t last = name.find_last_of("\\/");
        if (last != std::string::npos)
            name.erase(0, last + 1);
    }
    if (name.empty() || IsSeparator(name[0]) || (name.size() >= 2 && name[1] == ':'))
        return {};
    int depth = 0;
    std::string component;
    // The index runs one past the end so that the last component is judged as well. depth counts
    // the folders entered: "a/../b" goes 1, 0, 1 and passes, while "a/../../b" reaches -1 and is
    // refused.
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && !IsSeparator(name[i])) {
            component += name[i];
            continue;
        }
        bool last = i == name.size();
        if (component == "..") {
            if (--depth < 0)
                return {};
        } else if (!component.empty() && component != ".") {
            ++depth;
        }
        // The last component has to name a file, so "a/" and "a/.." are refused although their
        // depth never falls below 0.
        if (last && (component.empty() || component == "." || component == ".."))
            return {};
        component.clear();
    }
    return name;
}

} // namespace

bool TryWriteArchive(const char* outputPath, FILE* const* members, const char* const* names, int count,
                     const void* header, int headerSize, std::string* error)
{
    auto refuse = [error](const std::string& text) {
        if (error)
            *error = text;
        return false;
    };
    count = std::max(count, 0);
    std::vector<ArchiveEntry> directory(static_cast<size_t>(count));
    // Names and members are checked before the output is opened, so a refusal here leaves an
    // existing file at outputPath as it was. The terminator needs a byte, which limits a name to
    // 255 characters; a null name is stored as an empty one.
    for (int i = 0; i < count; ++i) {
        ArchiveEntry& entry = directory[size_t(i)];
        std::memset(&entry, 0, sizeof entry);
        const char* name = names[i] ? names[i] : "";
        if (std::strlen(name) >= sizeof entry.name)
            return refuse(std::string("Archive member name too long: ") + name);
        if (!members[i])
            return refuse(std::string("Can't read archive member ") + name);
        std::snprintf(entry.name, sizeof entry.name, "%s", name);
    }

    ArchiveWriter out(outputPath);
    if (out.Failed())
        return refuse(out.Error());
    bool withHeader = header && headerSize > 0;
    if (withHeader) {
        out.WriteInt32(headerSize);
        out.Write(header, size_t(headerSize));
    }
    // Still all zero, this holds the directory's place until the sizes and offsets are known. With
    // two members and no header the data begins at 4 + 528 = 532.
    std::vector<uint8_t> encoded(size_t(count) * kArchiveEntrySize);
    out.WriteInt32(count);
    out.Write(encoded.data(), encoded.size());

    for (int i = 0; i < count && !out.Failed(); ++i) {
        ArchiveEntry& entry = directory[size_t(i)];
        entry.offset = out.Position();
        entry.size = CopyMember(out, members[i], entry.name);
    }

    for (int i = 0; i < count; ++i)
        Encode(directory[size_t(i)], encoded.data() + size_t(i) * kArchiveEntrySize);
    // Steps over the header's size field, the header and the count: a header of 100 bytes puts the
    // directory at 108.
    out.SeekTo(withHeader ? long(headerSize) + 8 : 4);
    out.Write(encoded.data(), encoded.size());
    out.Close();
    return out.Failed() ? refuse(out.Error()) : true;
}

void WriteArchive(const char* outputPath, FILE* const* members, const char* const* names, int count,
                  const void* header, int headerSize)
{
    std::string error;
    if (!TryWriteArchive(outputPath, members, names, count, header, headerSize, &error))
        FatalError("%s", error.c_str());
}

void ExtractArchive(const void* image, size_t imageSize, int stripFolders)
{
    ExtractArchiveInto(nullptr, image, imageSize, stripFolders);
}

void ExtractArchiveInto(const char* folder, const void* image, size_t imageSize, int stripFolders)
{
    const auto* bytes = static_cast<const uint8_t*>(image);
    if (!bytes || imageSize < 4)
        FatalError("Damaged archive: no member count");
    int32_t count = GetLE32(bytes);
    // The 64-bit product cannot overflow, and the size test above keeps imageSize - 4 from
    // wrapping. Two members need at least 532 bytes.
    if (count < 0 || uint64_t(count) * kArchiveEntrySize > imageSize - 4)
        FatalError("Damaged archive: the directory of %d members does not fit", count);

    // Members lie one after another behind the directory; the stored offsets
    // are not consulted (they count from a file start the image may not have).
    std::vector<ArchiveEntry> directory(static_cast<size_t>(count));
    std::vector<std::string> targets(static_cast<size_t>(count));
    uint64_t position = 4 + uint64_t(count) * kArchiveEntrySize;
    for (int32_t i = 0; i < count; ++i) {
        ArchiveEntry& entry = directory[size_t(i)];
        entry = Decode(bytes + 4 + size_t(i) * kArchiveEntrySize);
        // Has to precede the other checks, since their messages and SafeTarget read the name as a
        // C string.
        if (!std::memchr(entry.name, 0, sizeof entry.name))
            FatalError("Damaged archive: member %d has no terminated name", i + 1);
        // position never exceeds imageSize, because each size is tested before it is added, so the
        // subtraction cannot wrap.
        if (entry.size < 0 || uint64_t(entry.size) > imageSize - position)
            FatalError("Damaged archive: member %s runs past the end", entry.name);
        position += uint64_t(entry.size);
        targets[size_t(i)] = SafeTarget(entry.name, stripFolders != 0);
        if (targets[size_t(i)].empty())
            FatalError("Archive member name not allowed: \"%s\"", entry.name);
    }

    const uint8_t* data = bytes + 4 + size_t(count) * kArchiveEntrySize;
    // data advances by each member's size in directory order, matching the sums of the first pass.
    // Targets are not compared with each other: with stripped folders "a/x" and "b/x" are both
    // written to "x", in turn.
    for (int32_t i = 0; i < count; ++i) {
        std::string target = targets[size_t(i)];
        if (folder && *folder)
            target = std::string(folder) + "\\" + target;
        size_t size = size_t(directory[size_t(i)].size);
        FILE* file = GameFopen(target.c_str(), "wb");
        if (!file)
            FatalError("Can't write %s", target.c_str());
        bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
        // fclose stands first in the test so that the file is closed after a failed write too.
        if (std::fclose(file) != 0 || !written)
            FatalError("Can't write %s", target.c_str());
        data += size;
    }
}
