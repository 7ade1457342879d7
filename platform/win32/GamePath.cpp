/*
 * Turns game paths into real ones and runs C library and system file calls on the result. A path
 * that exists once its backslashes are slashes is used unchanged; otherwise it is rebuilt from the
 * left, each component looked up in the folder resolved so far. Plain text reads go through an
 * in-memory stream with its own read, seek and close callbacks, while other modes get an ordinary
 * fopen. Nothing is cached, so a later call looks at the disk again.
 */
#include "platform/win32/GamePath.h"
#include "platform/win32/Win32.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool Exists(const std::string& path)
{
    // lstat does not follow links, so a symbolic link with a missing target still counts as
    // existing and keeps its name.
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// The entry of `folder` whose name equals `name` without regard to case, or "".
std::string FindWithoutCase(const std::string& folder, const std::string& name)
{
    // An empty folder is the start of a relative path, hence the working folder.
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return {};
    std::string found;
    while (dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

// Text-mode reading: the whole file with CR-LF turned into LF, served from memory.
struct TextFile {
    std::vector<char> data;
    size_t position = 0;
};

// Returns 0 once the data is used up, which stdio takes as end of file.
ssize_t TextRead(void* cookie, char* buffer, size_t size)
{
    auto* file = static_cast<TextFile*>(cookie);
    size_t left = file->data.size() - file->position;
    size_t count = size < left ? size : left;
    if (count)
        std::memcpy(buffer, file->data.data() + file->position, count);
    file->position += count;
    return ssize_t(count);
}

// Offsets count bytes of the converted text, not of the file on disk. The very end is a valid
// target; anything outside is refused and leaves the position alone.
int TextSeek(void* cookie, off64_t* offset, int whence)
{
    auto* file = static_cast<TextFile*>(cookie);
    off64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? off64_t(file->position) : off64_t(file->data.size());
    off64_t target = base + *offset;
    if (target < 0 || target > off64_t(file->data.size()))
        return -1;
    file->position = size_t(target);
    *offset = target;
    return 0;
}

// The stream owns its TextFile; closing the stream ends here and frees it.
int TextClose(void* cookie)
{
    delete static_cast<TextFile*>(cookie);
    return 0;
}

FILE* OpenTextForReading(const std::string& path)
{
    FILE* raw = std::fopen(path.c_str(), "rb");
    if (!raw)
        return nullptr;
    auto* file = new TextFile;
    char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, raw)) > 0)
        file->data.insert(file->data.end(), chunk, chunk + got);
    std::fclose(raw);

    // Compacts in place, as `out` never passes `i`: the four bytes "a\r\nb" become the three
    // "a\nb". A CR without an LF after it stays.
    size_t out = 0;
    for (size_t i = 0; i < file->data.size(); ++i) {
        if (file->data[i] == '\r' && i + 1 < file->data.size() && file->data[i + 1] == '\n')
            continue;
        file->data[out++] = file->data[i];
    }
    file->data.resize(out);

    cookie_io_functions_t functions{};
    functions.read = TextRead;
    functions.seek = TextSeek;
    functions.close = TextClose;
    FILE* stream = fopencookie(file, "r", functions);
    // Without a stream TextClose will never run, so the data is freed here.
    if (!stream)
        delete file;
    return stream;
}

} // namespace

std::string MapGamePath(const char* path)
{
    if (!path)
        return {};
    std::string wanted(path);
    for (char& c : wanted)
        if (c == '\\')
            c = '/';
    if (wanted.empty() || Exists(wanted))
        return wanted;

    std::string result;
    size_t start = 0;
    if (wanted[0] == '/') {
        result = "/";
        start = 1;
    }
    bool searching = true;
    while (start <= wanted.size()) {
        size_t end = wanted.find('/', start);
        if (end == std::string::npos)
            end = wanted.size();
        std::string part = wanted.substr(start, end - start);
        std::string next = result;
        if (!next.empty() && next.back() != '/')
            next += '/';
        // Empty parts (a doubled slash), "." and ".." pass through untouched. After the first
        // component without a match the rest is not looked up, since its folder does not exist.
        if (searching && !part.empty() && part != "." && part != ".." && !Exists(next + part)) {
            std::string match = FindWithoutCase(result, part);
            if (match.empty())
                searching = false;
            else
                part = match;
        }
        result = next + part;
        if (end == wanted.size())
            break;
        start = end + 1;
        // Keeps a trailing slash: "Data\Maps\" over data/maps on disk becomes "data/maps/".
        if (start == wanted.size()) {
            result += '/';
            break;
        }
    }
    return result;
}

FILE* GameFopen(const char* path, const char* mode)
{
    if (!path || !mode)
        return nullptr;
    std::string real = MapGamePath(path);
    bool text = std::strchr(mode, 'b') == nullptr;
    // "r+" does not count as reading here, so it opens the file itself, without CR-LF conversion.
    bool reading = mode[0] == 'r' && std::strchr(mode, '+') == nullptr;
    if (text && reading)
        return OpenTextForReading(real);
    // Drops the 't' that Windows modes may carry, which standard fopen does not define; at most
    // seven characters are kept.
    char plain[8];
    size_t n = 0;
    for (const char* m = mode; *m && n + 1 < sizeof plain; ++m)
        if (*m != 't')
            plain[n++] = *m;
    plain[n] = 0;
    return std::fopen(real.c_str(), plain);
}

int GameRemove(const char* path)
{
    return std::remove(MapGamePath(path).c_str());
}

int GameRename(const char* from, const char* to)
{
    return std::rename(MapGamePath(from).c_str(), MapGamePath(to).c_str());
}

bool GameFileExists(const char* path)
{
    return Exists(MapGamePath(path));
}

bool GameIsFolder(const char* path)
{
    struct stat info {};
    return stat(MapGamePath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool GameMakeFolder(const char* path)
{
    std::string real = MapGamePath(path);
    if (mkdir(real.c_str(), 0777) == 0)
        return true;
    // mkdir also fails when the folder is already there, which counts as success; a file of that
    // name does not.
    return GameIsFolder(path);
}

BOOL SetCurrentDirectoryA(const char* path)
{
    return chdir(MapGamePath(path).c_str()) == 0 ? TRUE : FALSE;
}
