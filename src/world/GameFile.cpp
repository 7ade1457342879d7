/*
 * Moves a map's working files in and out of a single archive. Unpacking reads the archive into
 * memory, extracts its members into a folder, then decompresses each one to its working name and
 * deletes the compressed copy. Packing goes the other way through CMemberSet, whose calls must
 * come in the order Enter, OpenAll, WriteTo, and whose destructor removes the compressed copies on
 * success and failure alike. The map game file and the numbered save game share these steps but
 * differ in their member lists, extensions and optional members.
 */
#include "world/GameFile.h"

#include "core/Archive.h"
#include "core/Config.h"
#include "core/Error.h"
#include "core/Huffman.h"
#include "platform/win32/GamePath.h"

#include <cstdarg>
#include <string>
#include <vector>

namespace {

constexpr int kFilePathSize = 512;
constexpr const char* kGameWorkFolder = "dynamic";

// The separate declaration carries the attribute that lets the compiler check the arguments
// against the format string.
std::string FilePath(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FilePath(const char* format, ...)
{
    // The result holds at most 511 characters, as vsnprintf cuts longer text and keeps one byte
    // for the terminator.
    char buffer[kFilePathSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// The bytes from the file's position to its end; false when they cannot be read.
bool ReadRest(FILE* file, std::vector<uint8_t>& bytes)
{
    // The start is remembered because measuring the length moves the position to the end. With a
    // start of 100 and an end of 350, the file is put back to 100 and 250 bytes are read.
    const long start = std::ftell(file);
    if (start < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return false;
    const long end = std::ftell(file);
    if (end < start || std::fseek(file, start, SEEK_SET) != 0)
        return false;
    bytes.resize(size_t(end - start));
    // Nothing left to read counts as success here, so the callers that need data test for an empty
    // buffer themselves.
    return bytes.empty() || std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

// Decompresses {folder}\{base}.{ext} into {folder}\{target} (the old target
// deleted first) and deletes the member.
void Replace(const char* folder, const char* base, const char* ext, const std::string& target, bool deleteOld = true)
{
    const std::string member = FilePath("%s\\%s.%s", folder, base, ext);
    const std::string path = FilePath("%s\\%s", folder, target.c_str());
    if (deleteOld)
        GameRemove(path.c_str());
    UnpackFile(member.c_str(), path.c_str());
    GameRemove(member.c_str());
}

bool MemberPresent(const char* folder, const char* base, const char* ext)
{
    return GameFileExists(FilePath("%s\\%s.%s", folder, base, ext).c_str());
}

// The inventory master's record files land in the folder by plain name.
void ExtractMaster(const char* folder, const std::string& masterPath)
{
    // The path names the master after its own decompression, when it is an archive again. A
    // missing or empty master is no more than a warning: the callers carry on and still report
    // success.
    FILE* file = GameFopen(masterPath.c_str(), "rb");
    if (!file) {
        Warning("No inventory master file");
        return;
    }
    std::vector<uint8_t> bytes;
    const bool read = ReadRest(file, bytes);
    std::fclose(file);
    if (!read || bytes.empty()) {
        Warning("Inventory master file empty");
        return;
    }
    ExtractArchiveInto(folder, bytes.data(), bytes.size(), 1);
    // Once the record files are extracted the archive itself is no longer needed. The earlier
    // returns do not reach this line.
    GameRemove(masterPath.c_str());
}

// The member steps shared by the start-up and the merger's unpacking.
void UnpackMembers(const char* folder, const char* ext, const char* work, bool editorCubes)
{
    // Builds the working name, so "world" with the work extension "000" gives "world.000".
    auto target = [work](const char* base) { return FilePath("%s.%s", base, work); };
    for (const char* base : {"world", "objects", "extfree", "zanobjects"})
        Replace(folder, base, ext, target(base));
    // Without the member the old story-object names stay.
    if (MemberPresent(folder, "zannames", ext))
        Replace(folder, "zannames", ext, target("zannames"));
    Replace(folder, "height", ext, target("height"));
    Replace(folder, "items", ext, target("items"));
    // The old shroud goes even when the archive brings none; otherwise the one from the previously
    // unpacked map would stay and be taken for this map's.
    GameRemove(FilePath("%s\\shroud.%s", folder, work).c_str());
    if (MemberPresent(folder, "shroud", ext))
        Replace(folder, "shroud", ext, target("shroud"));
    Replace(folder, "books", ext, target("books"));
    // UnpackGameFile passes true. UnpackMapGameFile passes false, which leaves an edcubes.bin
    // already in the folder untouched.
    if (editorCubes) {
        GameRemove(FilePath("%s\\edcubes.bin", folder).c_str());
        if (MemberPresent(folder, "edcubes", ext))
            Replace(folder, "edcubes", ext, "edcubes.bin");
    }
    // Deleted first for the same reason as the shroud: ExtractMaster below runs whether or not the
    // archive had a master, and must not find a leftover one.
    GameRemove(FilePath("%s\\master.%s", folder, work).c_str());
    if (MemberPresent(folder, "master", ext))
        Replace(folder, "master", ext, target("master"));
    ExtractMaster(folder, FilePath("%s\\master.%s", folder, work));
}

// Reads the archive from the file's position, closes the file and extracts
// the archive into the folder by plain names; false when nothing could be read.
bool ExtractAndClose(FILE* file, const char* folder)
{
    std::vector<uint8_t> bytes;
    const bool read = ReadRest(file, bytes) && !bytes.empty();
    std::fclose(file);
    if (read)
        ExtractArchiveInto(folder, bytes.data(), bytes.size(), 1);
    return read;
}

// The compressed members of one pack, made in a folder and deleted again.
class CMemberSet {
public:
    explicit CMemberSet(const char* folder) : m_folder(folder) {}
    ~CMemberSet()
    {
        // The handles are closed before the files are deleted, because Windows normally refuses to
        // delete a file that is still open.
        CloseAll();
        for (const std::string& name : m_names)
            GameRemove(FilePath("%s\\%s", m_folder.c_str(), name.c_str()).c_str());
    }
    // Two copies would share the same handles and file names, closing and deleting them twice.
    CMemberSet(const CMemberSet&) = delete;
    CMemberSet& operator=(const CMemberSet&) = delete;

    // Enters the member and compresses the source into it; a source that
    // cannot be read leaves the member missing.
    void Enter(const char* source, const std::string& member)
    {
        // The name is recorded before compressing, so a member whose source could not be read is
        // still demanded by OpenAll, and its file is still cleaned up by the destructor.
        m_names.push_back(member);
        if (PackFile(FilePath("%s\\%s", m_folder.c_str(), source).c_str(),
                     FilePath("%s\\%s", m_folder.c_str(), member.c_str()).c_str()) != 0)
            Warning("Cannot compress %s to %s", source, member.c_str());
    }
    // Opens every member; false (with a warning naming it) when one is missing.
    bool OpenAll()
    {
        // The handles are added in the order of m_names, so m_files[n] belongs to m_names[n].
        // WriteTo hands both to the archive writer as parallel arrays and depends on this.
        for (const std::string& name : m_names) {
            FILE* file = GameFopen(FilePath("%s\\%s", m_folder.c_str(), name.c_str()).c_str(), "rb");
            if (!file) {
                Warning("Can't open %s", name.c_str());
                CloseAll();
                return false;
            }
            m_files.push_back(file);
        }
        return true;
    }
    // Archives the members beside the target and renames the result over it.
    // A target that cannot be written is a warning and false, with the
    // reason in *failure; the old target stays.
    bool WriteTo(const std::string& target, std::string* failure = nullptr)
    {
        // These pointers refer to the strings inside m_names, which must not change until the
        // archive has been written.
        std::vector<const char*> names;
        for (const std::string& name : m_names)
            names.push_back(name.c_str());
        const std::string temporary = target + ".tmp";
        std::string error;
        const bool written =
            TryWriteArchive(temporary.c_str(), m_files.data(), names.data(), int(names.size()), nullptr, 0, &error);
        // The members are closed whether or not the write worked, so another WriteTo would need
        // OpenAll again.
        CloseAll();
        // A failed rename sets error itself. The test below looks at error and not at written, so
        // it relies on TryWriteArchive giving a text for each failure.
        if (written && GameRename(temporary.c_str(), target.c_str()) != 0)
            error = "Can't open " + target;
        if (!error.empty()) {
            // Only what this write made goes: a folder in its place is not ours.
            if (GameFileExists(temporary.c_str()) && !GameIsFolder(temporary.c_str()))
                GameRemove(temporary.c_str());
            Warning("%s", error.c_str());
            if (failure)
                *failure = error;
            return false;
        }
        return true;
    }

private:
    void CloseAll()
    {
        for (FILE* file : m_files)
            std::fclose(file);
        // Emptying the list lets CloseAll run again without closing a handle twice, as happens
        // when the destructor follows WriteTo or a failed OpenAll.
        m_files.clear();
    }

    std::string m_folder;
    std::vector<std::string> m_names;
    std::vector<FILE*> m_files;
};

// The folder that holds `folder` ("" for a top-level one), with its separator.
std::string ParentOf(const char* folder)
{
    const std::string path = folder;
    const size_t last = path.find_last_of("\\/");
    // The separator is kept so that the caller can append a name directly: "savegames\map1" gives
    // "savegames\", and "dynamic" gives an empty string.
    return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

} // namespace

const char* GameUserName()
{
    return g_Config && g_Config->user ? g_Config->user : "Anybody";
}

const char* GameExtension()
{
    return g_Config && g_Config->gameName ? g_Config->gameName : "sav";
}

int UnpackFile(const char* source, const char* target)
{
    HuffmanDecompressFile(source, target);
    return 0;
}

int PackFile(const char* source, const char* target)
{
    // Opened just to find out whether the source can be read, so that a missing one returns -1
    // before the compressor is called.
    FILE* file = GameFopen(source, "rb");
    if (!file)
        return -1;
    std::fclose(file);
    HuffmanCompressFile(source, target);
    return 0;
}

int UnpackGameFile(const char* gameExtension, const char* workExtension)
{
    std::string path = FilePath("local\\%s\\game.%s", GameUserName(), gameExtension);
    FILE* file = GameFopen(path.c_str(), "rb");
    if (!file) {
        // The path is replaced along with the file, so the warning below names the last one tried.
        path = "main\\game.sav";
        file = GameFopen(path.c_str(), "rb");
    }
    if (!file) {
        Warning("No game file (%s)", path.c_str());
        return 0;
    }
    // ExtractAndClose takes over the file and closes it on failure too, so there is no fclose
    // here.
    if (!ExtractAndClose(file, kGameWorkFolder)) {
        Warning("Error reading game file");
        return 0;
    }
    UnpackMembers(kGameWorkFolder, gameExtension, workExtension, true);
    return 1;
}

int UnpackMapGameFile(FILE* file, const char* gameExtension, const char* workExtension, const char* folder)
{
    if (!file)
        return 0;
    // ExtractAndClose is not used because the file belongs to the caller and has to stay open.
    std::vector<uint8_t> bytes;
    if (!ReadRest(file, bytes) || bytes.empty())
        return 0;
    ExtractArchiveInto(folder, bytes.data(), bytes.size(), 1);
    UnpackMembers(folder, gameExtension, workExtension, false);
    return 1;
}

int PackGameFile(const char* sourceExtension, const char* gameExtension, const char* folder, const char* gameFolder,
                 std::string* failure)
{
    if (folder && !GameIsFolder(folder)) {
        Warning("Could not reach folder %s", folder);
        return 0;
    }
    const char* from = folder ? folder : kGameWorkFolder;
    // Lives until the function returns, so the compressed members are deleted after WriteTo has
    // finished with them, or on the early return when one is missing. The call order of Enter
    // below sets the member order in the archive.
    CMemberSet members(from);
    for (const char* base :
         {"world", "objects", "extfree", "zanobjects", "zannames", "height", "items", "shroud", "books"})
        members.Enter(FilePath("%s.%s", base, sourceExtension).c_str(), FilePath("%s.%s", base, gameExtension));
    // An optional member must be looked for before it is entered, since OpenAll fails the whole
    // pack when an entered one is missing.
    if (GameFileExists(FilePath("%s\\edcubes.bin", from).c_str()))
        members.Enter("edcubes.bin", FilePath("edcubes.%s", gameExtension));
    if (GameFileExists(FilePath("%s\\master.%s", from, sourceExtension).c_str()))
        members.Enter(FilePath("master.%s", sourceExtension).c_str(), FilePath("master.%s", gameExtension));
    if (!members.OpenAll())
        return 0;
    // The game folder is placed beside the source folder. From "savegames\map1" with gameFolder
    // "map2" and extension "sav" the target is "savegames\map2\game.sav"; with both folders null
    // and no configured user it is "local\Anybody\game.sav".
    const std::string target =
        gameFolder ? FilePath("%s%s\\game.%s", ParentOf(from).c_str(), gameFolder, gameExtension)
                   : FilePath("%slocal\\%s\\game.%s", ParentOf(from).c_str(), GameUserName(), gameExtension);
    return members.WriteTo(target, failure) ? 1 : 0;
}

int PackSaveGame(int32_t number, const char* name)
{
    constexpr const char* kScratch = "savegames\\scratch";
    std::vector<std::string> sources;
    {
        // The inner block ends this object's life before the numbered files are deleted, so the
        // .$$$ members are already gone by then.
        CMemberSet members(kScratch);
        // With number 7, "world.7" is compressed into "world.$$$". The source name is also
        // remembered for the deletion at the end.
        auto enter = [&](const char* base) {
            const std::string source = FilePath("%s.%d", base, number);
            members.Enter(source.c_str(), FilePath("%s.$$$", base));
            sources.push_back(source);
        };
        for (const char* base : {"world", "objects", "extfree", "zanobjects", "zannames", "items", "shroud", "data"})
            enter(base);
        for (const char* base : {"story", "dialogs"})
            if (GameFileExists(FilePath("%s\\%s.%d", kScratch, base, number).c_str()))
                enter(base);
        enter("master");
        if (!members.OpenAll() || !members.WriteTo(FilePath("savegames\\%s", name)))
            return 0;
    }
    // Reached only after the archive was renamed into place. The list holds just the entered
    // sources, so an absent story or dialogs file is not asked for.
    for (const std::string& source : sources)
        GameRemove(FilePath("%s\\%s", kScratch, source.c_str()).c_str());
    return 1;
}

int UnpackSaveGame(const char* name)
{
    const std::string path = FilePath("savegames\\%s", name);
    FILE* file = GameFopen(path.c_str(), "rb");
    if (!file) {
        Warning("No game file (%s)", path.c_str());
        return 0;
    }
    if (!ExtractAndClose(file, kGameWorkFolder)) {
        Warning("Error reading game file");
        return 0;
    }
    for (const char* base :
         {"world", "objects", "extfree", "zanobjects", "zannames", "items", "shroud", "data", "story", "dialogs", "master"}) {
        const bool optional = std::string(base) == "shroud" || std::string(base) == "master";
        if (optional && !MemberPresent(kGameWorkFolder, base, "$$$"))
            continue;
        // "world.$$$" becomes "world.000". The old target is not deleted beforehand, unlike in
        // UnpackMembers.
        Replace(kGameWorkFolder, base, "$$$", FilePath("%s.000", base), false);
    }
    ExtractMaster(kGameWorkFolder, FilePath("%s\\master.000", kGameWorkFolder));
    return 1;
}
