/*
 * Creates, stores, loads and deletes bug reports, each in its own folder under the report folder
 * with an info.txt of keys and values. A new report gets an id from random bytes and the time, and
 * that id names its folder. Save escapes the text values that Load reads back through
 * ReadReportValue, so the two must agree on keys and escaping. The manager owns the reports in a
 * list that ScanReports rebuilds from disk. Ids and folder names are checked before they become
 * part of a path.
 */
#include "plates/BugReportMan.h"

#include "core/FileUtils.h"
#include "graphics/ScreenFonts.h"
#include "gui/BMGui.h"
#include "objects/ObjectManager.h"
#include "platform/win32/GamePath.h"
#include "plates/MessagePlate.h"
#include "plates/PlateManager.h"
#include "world/ObjectSemantics.h"

#include <sys/random.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <strings.h>

TBugReportHooks g_BugReportHooks;
BugReportMan g_BugReportMan;

namespace {

constexpr char kReportEscape = '\\';
constexpr int kReportKeySize = 64;
constexpr size_t kReportValueStep = 128;
constexpr int kReportNoticeWidth = 320;
constexpr int kReportNoticeLayer = 1;
constexpr int kReportNoticeAt = 20;
constexpr int kReportMessageFont = 21;
constexpr int kStoryNameSemantic = 8;

// A short read counts as a failure, just as an error does.
bool SystemReportRandom(uint8_t bytes[6])
{
    return getrandom(bytes, 6, 0) == 6;
}

// The source GenerateReportId draws from; SetReportRandomSource replaces it.
TReportRandom g_reportRandom = SystemReportRandom;

bool IsReportBlank(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A braced text up to the next unescaped closing brace, or a bare word up
// to a blank or a line end. The buffer grows in steps and always keeps room
// for the terminating zero.
std::string ReadReportValue(FILE* file)
{
    std::vector<char> buffer(kReportValueStep);
    size_t length = 0;
    const auto put = [&](int c) {
        if (length + 1 >= buffer.size())
            buffer.resize(buffer.size() + kReportValueStep);
        buffer[length++] = char(c);
    };
    // Spaces and tabs before the value are skipped but line ends are not, so a key with nothing
    // after it gets an empty value.
    int c = std::fgetc(file);
    while (c == ' ' || c == '\t')
        c = std::fgetc(file);
    if (c == '{') {
        // Line breaks inside the braces belong to the value. A backslash makes the next character
        // plain text: {a\}b} gives a}b. At the end of the file an unclosed value returns what was
        // read so far.
        for (c = std::fgetc(file); c != EOF && c != '}'; c = std::fgetc(file)) {
            if (c == kReportEscape) {
                c = std::fgetc(file);
                if (c == EOF)
                    break;
            }
            put(c);
        }
    } else {
        // The blank that ends a bare word is used up, which does no harm because Load skips blanks
        // before the next key.
        for (; c != EOF && !IsReportBlank(c); c = std::fgetc(file))
            put(c);
    }
    return std::string(buffer.data(), length);
}

// Text without leading digits gives 0.
int32_t ReportNumber(const std::string& value)
{
    return int32_t(std::strtol(value.c_str(), nullptr, 10));
}

void CopyReportFile(const std::string& source, const std::string& destination)
{
    // A file already at the destination is kept, and a missing source is skipped without an error.
    if (GameFileExists(destination.c_str()) || !GameFileExists(source.c_str()))
        return;
    FILE* in = GameFopen(source.c_str(), "rb");
    if (!in)
        return;
    FILE* out = GameFopen(destination.c_str(), "wb");
    bool ok = out != nullptr;
    char block[8192];
    size_t n = 0;
    while (ok && (n = std::fread(block, 1, sizeof block, in)) > 0)
        ok = std::fwrite(block, 1, n, out) == n;
    std::fclose(in);
    // Buffered data may reach the disk only at fclose, so its failure counts as a failed copy.
    if (out && std::fclose(out) != 0)
        ok = false;
    // A partial copy must go, or the test at the top would take it for a finished one next time.
    if (out && !ok)
        GameRemove(destination.c_str());
}

} // namespace

// Null brings the system source back. The old source is returned so that the caller can restore
// it.
TReportRandom SetReportRandomSource(TReportRandom source)
{
    const TReportRandom old = g_reportRandom;
    g_reportRandom = source ? source : SystemReportRandom;
    return old;
}

// A null instance gives a default reference. The story name is filled only when the instance has
// semantic 8 and the object manager finds a name for its value.
CReportObjectRef CReportObjectRef::FromInstance(const CObjectInstance* instance)
{
    CReportObjectRef ref;
    if (!instance)
        return ref;
    ref.typeIndex = instance->parent;
    if (g_ObjectManager && HasSemantic(instance->semantics, kStoryNameSemantic))
        if (const char* name = g_ObjectManager->FindObjectName(GetObjectSemantic(instance->semantics, kStoryNameSemantic)))
            ref.storyName = name;
    return ref;
}

// Null when the index is negative or past the parents, or when there is no object manager.
const char* CReportObjectRef::GetTypeName() const
{
    if (typeIndex < 0 || !g_ObjectManager || typeIndex >= g_ObjectManager->ParentCount())
        return nullptr;
    return g_ObjectManager->Parent(typeIndex).name;
}

// Only hex digits and underscores pass, so a valid id has no separator or dot and names a single
// folder directly below the report folder.
bool IsValidReportId(const std::string& id)
{
    if (id.empty())
        return false;
    for (const char c : id)
        if (!std::isxdigit(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

// Twelve hex digits for the bytes, an underscore, then the time in hex without leading or trailing
// zeros. A time of 0x1200 gives 12: after the 1 the rest is 0x200 and the loop goes on, after the
// 2 it is zero and the loop stops.
std::string MakeReportId(const uint8_t bytes[6], uint64_t time)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string id;
    for (int i = 0; i < 6; ++i) {
        id += kHex[bytes[i] >> 4];
        id += kHex[bytes[i] & 15];
    }
    id += '_';
    // Zero has no leading digit to search for, so it is written directly.
    if (time == 0)
        return id + "0";
    int shift = 60;
    while (shift > 0 && ((time >> shift) & 15) == 0)
        shift -= 4;
    // Stop as soon as the bits below are all zero.
    for (; shift >= 0; shift -= 4) {
        id += kHex[(time >> shift) & 15];
        if ((time & ((uint64_t(1) << shift) - 1)) == 0)
            break;
    }
    return id;
}

bool GenerateReportId(std::string& id)
{
    uint8_t bytes[6] = {};
    // On failure id stays as it was.
    if (!g_reportRandom(bytes))
        return false;
    id = MakeReportId(bytes, uint64_t(std::time(nullptr)));
    return true;
}

// The counterpart of ReadReportValue: both braces and the backslash get a backslash in front, so
// a}b is written as a\}b.
std::string EscapeReportText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '{' || c == '}' || c == kReportEscape)
            out += kReportEscape;
        out += c;
    }
    return out;
}

std::string CBugReport::Folder() const
{
    return std::string(kBugReportFolder) + "\\" + id;
}

bool CBugReport::Load(const std::string& folder)
{
    // Checked before the name is built into a path.
    if (!IsValidReportId(folder))
        return false;
    FILE* file = GameFopen((std::string(kBugReportFolder) + "\\" + folder + "\\info.txt").c_str(), "rt");
    if (!file)
        return false;
    *this = CBugReport{};
    int32_t parentIndex = -1;
    bool ok = true;
    for (;;) {
        int c = std::fgetc(file);
        while (c != EOF && IsReportBlank(c))
            c = std::fgetc(file);
        if (c == EOF)
            break;
        std::string key;
        for (; c != EOF && c != ' ' && c != '\t' && c != '\n' && c != '\r'; c = std::fgetc(file))
            key += char(c);
        // The line end is put back and then skipped as a blank before the next key.
        if (c == '\n' || c == '\r')
            std::ungetc(c, file);
        // Only a key followed by a space or tab has a value; one that ends its line or the file
        // gets an empty string.
        const std::string value = c == ' ' || c == '\t' ? ReadReportValue(file) : std::string();
        const char* k = key.c_str();
        // A key of 64 characters or more is taken as a damaged file and ends the load.
        if (key.size() >= size_t(kReportKeySize)) {
            ok = false;
            break;
        }
        if (!strcasecmp(k, "title"))
            title = value;
        else if (!strcasecmp(k, "description"))
            description = value;
        else if (!strcasecmp(k, "reporter"))
            reporter = value;
        else if (!strcasecmp(k, "version"))
            version = value;
        else if (!strcasecmp(k, "id"))
            id = value;
        else if (!strcasecmp(k, "state"))
            state = ReportNumber(value);
        else if (!strcasecmp(k, "xpos"))
            x = ReportNumber(value);
        else if (!strcasecmp(k, "ypos"))
            y = ReportNumber(value);
        else if (!strcasecmp(k, "map"))
            map = ReportNumber(value);
        else if (!strcasecmp(k, "sg"))
            saveGameIncluded = ReportNumber(value) != 0;
        else if (!strcasecmp(k, "ss"))
            screenshotIncluded = ReportNumber(value) != 0;
        else if (!strcasecmp(k, "parentindex"))
            parentIndex = ReportNumber(value);
        else if (!strcasecmp(k, "zandrename")) {
            object.typeIndex = parentIndex;
            // The value of objectname is dropped, since GetTypeName can find the name from the
            // type index. An unknown key ends the load with false.
            object.storyName = value;
        } else if (strcasecmp(k, "objectname") != 0) {
            ok = false;
            break;
        }
    }
    std::fclose(file);
    // Kept apart from id because the file's id may differ from the folder it lies in; DeleteReport
    // goes by this name first.
    loadedFrom = folder;
    return ok;
}

// Needs a valid id, which names the folder. The result tells only whether info.txt was written.
bool CBugReport::Save(bool skipCopies)
{
    if (!IsValidReportId(id))
        return false;
    const std::string folder = Folder();
    GameMakeFolder(kBugReportFolder);
    GameMakeFolder(folder.c_str());
    // The copies come before info.txt because they set the flags written there as sg and ss.
    if (!skipCopies) {
        CopyReportFile("storyeditor\\binary.kel", folder + "\\binary.kel");
        if (!saveGameSource.empty()) {
            const std::string source = std::string("savegames\\") + saveGameSource;
            const std::string copy = folder + "\\savegame";
            // A second save keeps the first copy: the tree copy refuses
            // files that are already there.
            if (!GameIsFolder(copy.c_str()) && GameIsFolder(source.c_str()))
                CopyTree(source.c_str(), copy.c_str());
            saveGameIncluded = true;
        }
        if (!screenshotSource.empty()) {
            CopyReportFile(screenshotSource + ".jpg", folder + "\\screenshot.jpg");
            screenshotIncluded = true;
        }
    }
    FILE* file = GameFopen((folder + "\\info.txt").c_str(), "wt");
    if (!file)
        return false;
    // Empty values get no line and so load back as empty strings.
    const auto text = [file](const char* key, const std::string& value) {
        if (!value.empty())
            std::fprintf(file, "%s {%s}\n", key, EscapeReportText(value).c_str());
    };
    std::fprintf(file, "title {%s}\n", title.empty() ? "<title missing>" : EscapeReportText(title).c_str());
    text("description", description);
    text("reporter", reporter);
    text("version", version);
    text("id", id);
    // Several pairs fit on one line because a bare word ends at the next blank.
    std::fprintf(file, "state %d sg %d ss %d\n", int(state), saveGameIncluded ? 1 : 0, screenshotIncluded ? 1 : 0);
    std::fprintf(file, "xpos %d ypos %d map %d\n", int(x), int(y), int(map));
    std::fprintf(file, "parentindex %d\n", int(object.typeIndex));
    // A type index of -1 means the report has no object, so no type name is looked up.
    if (object.typeIndex != -1) {
        const char* name = object.GetTypeName();
        text("objectname", name ? name : "");
    }
    text("zandrename", object.storyName);
    // Read before fclose, after which the stream can't be asked. fclose stands first in the return
    // so that the file is closed even after a write error.
    const bool written = !std::ferror(file);
    return std::fclose(file) == 0 && written;
}

bool BugReportMan::ScanReports()
{
    // Frees the reports of the last scan, so pointers from GetReport and indexes from NewReport no
    // longer hold.
    m_reports.clear();
    // Without the report folder the list is simply empty, which counts as success.
    if (!GameIsFolder(kBugReportFolder))
        return true;
    TNameList names;
    ListSubdirectories((std::string(kBugReportFolder) + "\\*").c_str(), names);
    for (int32_t i = 0; i < names.Count(); ++i) {
        auto report = std::make_unique<CBugReport>();
        // A folder with a bad name or an unreadable info.txt is left out of the list.
        if (report->Load(names.GetName(i)))
            m_reports.push_back(std::move(report));
    }
    return true;
}

int BugReportMan::NewReport(int32_t x, int32_t y, int32_t map, const char* reporter, const char* title,
                            const char* description)
{
    auto report = std::make_unique<CBugReport>();
    // Only null gets a placeholder here; an empty title is kept and replaced when Save writes it.
    report->title = title ? title : "<not specified>";
    report->description = description ? description : "<not specified>";
    report->reporter = reporter ? reporter : "<unknown bastard>";
    // Without an id there is no folder to save to, so the report is dropped, a notice is shown if
    // there is a plate manager, and -1 is returned.
    if (!GenerateReportId(report->id)) {
        if (g_PlateManager) {
            CFont* font = g_BMGui ? g_BMGui->GetFont(kReportMessageFont) : nullptr;
            auto* notice = new CMessagePlate(kReportNoticeWidth, "Failed to generate report id - REPORT NOT SAVED",
                                             font ? font : ScreenFont(kDefaultScreenFont));
            notice->SetButton(kMessageOk, nullptr, nullptr);
            notice->Layout();
            g_PlateManager->AddPlate(kReportNoticeLayer, notice, kReportNoticeAt, kReportNoticeAt, 0);
        }
        return -1;
    }
    report->state = 1;
    report->x = x;
    report->y = y;
    report->map = map;
    char fileVersion[64] = "";
    char language[64] = "";
    const bool known = GetFileVersionString("kel.exe", fileVersion, sizeof fileVersion, language, sizeof language);
    // A version that can't be read and one that is empty both become the placeholder.
    report->SetVersion(known && *fileVersion ? fileVersion : "<unknown version>");
    report->Save(false);
    m_reports.push_back(std::move(report));
    // The report was added at the end, so its index is the new count less one.
    return int(m_reports.size()) - 1;
}

int BugReportMan::NewReport(const char* reporter, const char* title, const char* description)
{
    // Position and map of -1 stand for a report without a place.
    return NewReport(-1, -1, -1, reporter, title, description);
}

// Null for an index outside the list. The manager keeps ownership of the report.
CBugReport* BugReportMan::GetReport(int index) const
{
    return index >= 0 && index < int(m_reports.size()) ? m_reports[size_t(index)].get() : nullptr;
}

// Removes the folder on disk only; the report stays in the list until the next ScanReports. A
// report that was never loaded goes by its id.
bool BugReportMan::DeleteReport(const CBugReport& report)
{
    const std::string& name = report.loadedFrom.empty() ? report.id : report.loadedFrom;
    if (!IsValidReportId(name))
        return false;
    return DeleteTree((std::string(kBugReportFolder) + "\\" + name).c_str());
}
