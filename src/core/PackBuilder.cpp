/*
 * Collects file paths and writes the files into one pack: a count, a directory, then the data of
 * each file in directory order. Build writes the directory twice, first to take up its room and
 * again once the offsets, sizes and flags are known. That works because both passes produce the
 * same number of bytes.
 */
#include "core/PackBuilder.h"
#include "core/ByteOrder.h"
#include "core/PackFile.h"
#include "platform/win32/GamePath.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Length of an open file, or -1.
long FileLength(FILE* file)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    long length = std::ftell(file);
    if (std::fseek(file, 0, SEEK_SET) != 0)
        return -1;
    return length;
}

} // namespace

int TPackBuilder::AddFile(const char* path)
{
    FILE* in = path ? GameFopen(path, "rb") : nullptr;
    if (!in)
        return 0;
    long length = FileLength(in);
    std::fclose(in);
    if (length < 0 || length > INT32_MAX)
        return 0;
    File file;
    file.path = path;
    file.size = int32_t(length);
    // The file is not kept open; Build opens it again and takes its size anew.
    m_files.push_back(std::move(file));
    return 1;
}

bool TPackBuilder::WriteDirectory(FILE* out, const char* prefix) const
{
    std::string head = prefix ? prefix : "";
    for (const File& file : m_files) {
        std::string name = head + file.path;
        if (name.size() > INT32_MAX - 1 || !WriteLE32(out, int32_t(name.size())))
            return false;
        if (!name.empty()) {
            for (size_t i = 0; i < name.size(); ++i)
                name[i] = char(PackScrambleNameChar(uint8_t(name[i]), i));
            // The terminator is written as it is, behind the scrambled characters, and is not
            // counted in the stored length. A 5-character name takes 4 + 6 + 12 = 22 bytes, an
            // empty one 16.
            if (std::fwrite(name.c_str(), 1, name.size() + 1, out) != name.size() + 1)
                return false;
        }
        if (!WriteLE32(out, file.offset) || !WriteLE32(out, file.size) || !WriteLE32(out, file.flags))
            return false;
    }
    return true;
}

int TPackBuilder::Build(const char* outputPath, int verbose, const char* prefix, int scramble)
{
    FILE* out = outputPath ? GameFopen(outputPath, "wb") : nullptr;
    if (!out)
        return 0;
    if (verbose)
        std::printf("Compiling %d files\n", int(m_files.size()));
    // TPackFile finds names by binary search with the same case-blind comparison, so the order
    // must match it. The prefix is common to all names and does not change their order.
    std::stable_sort(m_files.begin(), m_files.end(),
                     [](const File& a, const File& b) { return strcasecmp(a.path.c_str(), b.path.c_str()) < 0; });
    // Clears what an earlier Build left, since a scrambled flag would otherwise stay on entries
    // now stored plain.
    for (File& file : m_files) {
        file.offset = 0;
        file.flags = 0;
    }

    // A pack that could not be written whole is removed, so that no reader
    // takes a directory whose entries point at missing data.
    auto fail = [&]() {
        std::fclose(out);
        GameRemove(outputPath);
        return 0;
    };
    if (!WriteLE32(out, int32_t(m_files.size())) || !WriteDirectory(out, prefix))
        return fail();

    std::vector<uint8_t> data;
    for (File& file : m_files) {
        long offset = std::ftell(out);
        FILE* in = GameFopen(file.path.c_str(), "rb");
        if (!in)
            return fail();
        long length = FileLength(in);
        // The offset is tested before it is subtracted, and the end of the data must also fit an
        // int32.
        if (offset < 0 || offset > INT32_MAX || length < 0 || length > INT32_MAX - offset) {
            std::fclose(in);
            return fail();
        }
        file.offset = int32_t(offset);
        file.size = int32_t(length);
        if (file.size != 0) {
            if (verbose)
                std::printf("Compiling %s (Size=%d)\n", file.path.c_str(), file.size);
            data.resize(size_t(file.size));
            bool read = std::fread(data.data(), 1, data.size(), in) == data.size();
            std::fclose(in);
            if (!read)
                return fail();
            if (scramble) {
                file.flags = kPackScrambled;
                if (verbose)
                    std::printf("Encrypting %s\n", file.path.c_str());
                // Starts at position 0 of the entry, not of the pack, as the reader counts the
                // same way.
                PackScrambleData(data.data(), data.size(), 0);
            }
            if (std::fwrite(data.data(), 1, data.size(), out) != data.size())
                return fail();
        } else {
            std::fclose(in);
        }
    }

    // Back to just behind the 4-byte file count, to overwrite the provisional directory.
    if (std::fseek(out, 4, SEEK_SET) != 0 || !WriteDirectory(out, prefix))
        return fail();
    // Buffered bytes may be written only now, so a full disk can first show up in this result.
    if (std::fclose(out) != 0) {
        GameRemove(outputPath);
        return 0;
    }
    return 1;
}
