/*
 * Keeps template types, each with a name, a base terrain and templates made of an outline, objects
 * and terrain cells, and moves them between memory, a binary file and a line-based text form. Both
 * readers fill a separate store, adding each record to the newest type and its newest template, so
 * the order in the file decides what belongs together. The result replaces the live types only at
 * the end. Terrain names are looked up in g_TerrainRules, which has to exist by then. OptimizeType
 * shifts a type's objects so that they cover fewer cells.
 */
#include "editor/TemplateStore.h"

#include "core/ByteOrder.h"
#include "core/FileUtils.h"
#include "editor/EditorData.h"
#include "editor/EditorServices.h"
#include "editor/MetaObject.h"
#include "editor/TerrainRules.h"
#include "platform/win32/GamePath.h"
#include "world/CellManager.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>

CTemplateStore g_TemplateStore;

namespace {

constexpr int32_t kFootprintStartPairs = 32;
// OptimizeTemplate tries the offsets 0 to 31 on both axes, 1024 pairs in all.
constexpr int32_t kOptimizeRange = 32;
// The text form's lines: 63 characters and the line end.
constexpr int kTemplateTextLine = 64;
// The least a type takes in the binary file.
constexpr int64_t kTypeMinBytes = 4 + 1 + 4 + 4;

int32_t TemplateCellColumn(int32_t x, int32_t y)
{
    // The sum is made in 64 bits because two large coordinates could overflow 32. Division rounds
    // toward zero, so small negative sums share column 0 with small positive ones.
    return int32_t((int64_t(x) + y) / kCellUnits);
}

bool WriteTemplateString(FILE* file, const char* text)
{
    // The length counts the zero byte: "abc" is stored as 4 and four bytes, an empty name as 1 and
    // one byte. Length 0 is therefore free to mean that no name follows.
    const size_t length = std::strlen(text) + 1;
    return WriteLE32(file, int32_t(length)) && std::fwrite(text, length, 1, file) == 1;
}

// A count of records of `size` bytes that the rest of the file can hold.
bool ReadTemplateCount(FILE* file, int64_t size, int32_t& count)
{
    // Checked before the caller allocates or loops, so a damaged count cannot ask for more memory
    // than the file could fill. The product is made in 64 bits for the same reason.
    return ReadLE32(file, count) && count >= 0 && int64_t(count) * size <= BytesLeftInFile(file);
}

// A name of `length` bytes with its zero byte; the buffer grows to the
// longest name met.
bool ReadTemplateName(FILE* file, int32_t length, std::vector<char>& buffer, std::string& text)
{
    if (length < 1 || length > kMaxTemplateNameLength || length > BytesLeftInFile(file))
        return false;
    if (buffer.size() < size_t(length))
        buffer.resize(size_t(length));
    if (std::fread(buffer.data(), size_t(length), 1, file) != 1)
        return false;
    // Ends the text inside the bytes read even when the stored name lacks its zero; the last byte
    // is then given up.
    buffer[size_t(length) - 1] = 0;
    text = buffer.data();
    return true;
}

const char* TemplateTerrainName(int32_t terrain)
{
    // Null for a negative terrain or when no rules are loaded. Save then writes a length of 0 and
    // ExportText leaves the entry out.
    return g_TerrainRules && terrain >= 0 ? g_TerrainRules->GetTerrainName(terrain) : nullptr;
}

int32_t FindTemplateTerrain(const char* name)
{
    return g_TerrainRules ? g_TerrainRules->FindTerrain(name) : -1;
}

// A line without its line end; false at the end of the file.
bool ReadTemplateLine(FILE* file, char* line)
{
    if (!std::fgets(line, kTemplateTextLine, file))
        return false;
    size_t length = std::strlen(line);
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
        line[--length] = 0;
    return true;
}

// Gives 0 at the end of the file and for a line without a leading number; values beyond the int32
// range are held at its ends.
int32_t ReadTemplateNumber(FILE* file)
{
    char line[kTemplateTextLine];
    if (!ReadTemplateLine(file, line))
        return 0;
    const long long value = std::strtoll(line, nullptr, 10);
    return int32_t(value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : value);
}

} // namespace

// ---- CCellFootprint ------------------------------------------------------------------------------

CCellFootprint::CCellFootprint()
{
    m_pairs.resize(size_t(kFootprintStartPairs) * 2);
}

void CCellFootprint::Insert(int32_t column, int32_t row)
{
    // Each pair is stored once, so m_count is the number of different cells covered, the figure
    // OptimizeTemplate compares.
    for (int32_t n = 0; n < m_count; ++n)
        if (m_pairs[size_t(n) * 2] == column && m_pairs[size_t(n) * 2 + 1] == row)
            return;
    if (size_t(m_count) * 2 >= m_pairs.size())
        m_pairs.resize(m_pairs.size() * 2);
    m_pairs[size_t(m_count) * 2] = column;
    m_pairs[size_t(m_count) * 2 + 1] = row;
    ++m_count;
}

// Covers the rows from y less half the cube's depth to y, and the columns from x to x plus the
// cube's width, both ends included. The columns are worked out at y and used for each row.
void CCellFootprint::AddObject(int32_t x, int32_t y, int32_t type)
{
    const ImageCube cube = GetObjectImageCube(type);
    const int32_t row0 = (y - cube.depth / 2) / kCellUnits;
    const int32_t row1 = y / kCellUnits;
    const int32_t column0 = TemplateCellColumn(x, y);
    const int32_t column1 = TemplateCellColumn(x + cube.width, y);
    for (int32_t row = row0; row <= row1; ++row)
        for (int32_t column = column0; column <= column1; ++column)
            Insert(column, row);
}

// ---- CTemplateStore ------------------------------------------------------------------------------

CTemplateType& CTemplateStore::AddType(const char* name)
{
    auto type = std::make_unique<CTemplateType>();
    type->name = name ? name : "";
    m_types.push_back(std::move(type));
    // The type lives on the heap, so this reference stays valid when m_types grows.
    return *m_types.back();
}

CTemplateType* CTemplateStore::ResolveType(int32_t type)
{
    // -1 stands for the newest type. In an empty store it stays -1 and the answer is null.
    if (type == -1)
        type = GetTypeCount() - 1;
    return type >= 0 && type < GetTypeCount() ? m_types[size_t(type)].get() : nullptr;
}

void CTemplateStore::AddTemplate(const CEditorPolygon& polygon, int32_t type)
{
    CTemplateType* target = ResolveType(type);
    if (!target)
        return;
    auto entry = std::make_unique<CEditorTemplate>();
    entry->outline.CopyScaled(polygon, 1.0, 1.0);
    // The new template becomes the last of its type, which is where later AddObject and
    // AddTerrainCell calls put their records.
    target->templates.push_back(std::move(entry));
}

// Reaches only the type's newest template, so objects have to be added before the next AddTemplate
// call for that type.
void CTemplateStore::AddObject(int32_t x, int32_t y, int32_t height, int32_t objectType, int32_t type)
{
    CTemplateType* target = ResolveType(type);
    if (target && !target->templates.empty())
        target->templates.back()->objects.push_back({x, y, height, objectType});
}

void CTemplateStore::AddTerrainCell(int32_t tileX, int32_t tileY, int32_t terrain, int32_t type)
{
    CTemplateType* target = ResolveType(type);
    if (target && !target->templates.empty())
        target->templates.back()->cells.push_back({tileX, tileY, terrain});
}

// Writes a temporary file and renames it only when everything, closing included, went well; a
// failed write leaves the file at path as it was. The order of the fields is the format: ReadFrom
// takes them in the same sequence, and a change to one needs the same change in the other.
bool CTemplateStore::Save(const char* path) const
{
    const std::string temporary = std::string(path) + ".tmp";
    FILE* file = GameFopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    uint8_t header[kTemplateHeaderSize] = {};
    std::memcpy(header, kTemplateHeaderText, sizeof kTemplateHeaderText);
    bool ok = std::fwrite(header, sizeof header, 1, file) == 1 && WriteLE32(file, GetTypeCount());
    for (const auto& type : m_types) {
        if (!ok)
            break;
        ok = WriteTemplateString(file, type->name.c_str());
        const char* base = TemplateTerrainName(type->baseTerrain);
        ok = ok && (base ? WriteTemplateString(file, base) : WriteLE32(file, 0));
        ok = ok && WriteLE32(file, int32_t(type->templates.size()));
        for (const auto& entry : type->templates) {
            if (!ok)
                break;
            // An empty outline writes its count 0 and reports it; that is
            // no write error.
            entry->outline.Save(file);
            // The outline's own result is not used, so the stream's error flag tells whether its
            // bytes were written.
            ok = !std::ferror(file) && WriteLE32(file, int32_t(entry->objects.size()));
            for (const TemplateObject& object : entry->objects) {
                uint8_t bytes[kTemplateObjectSize];
                PutLE32(bytes, object.x);
                PutLE32(bytes + 4, object.y);
                PutLE32(bytes + 8, object.height);
                PutLE32(bytes + 12, object.type);
                ok = ok && std::fwrite(bytes, sizeof bytes, 1, file) == 1;
            }
            ok = ok && WriteLE32(file, int32_t(entry->cells.size()));
            for (const TemplateTerrainCell& cell : entry->cells) {
                uint8_t bytes[kTemplateTerrainCellSize];
                PutLE32(bytes, cell.tileX);
                PutLE32(bytes + 4, cell.tileY);
                PutLE32(bytes + 8, cell.terrain);
                ok = ok && std::fwrite(bytes, sizeof bytes, 1, file) == 1;
            }
        }
    }
    // fclose stands first so that the file is closed even after an earlier error. Its result
    // counts because buffered bytes may be written only now.
    ok = std::fclose(file) == 0 && ok;
    if (!ok || GameRename(temporary.c_str(), path) != 0) {
        GameRemove(temporary.c_str());
        return false;
    }
    return true;
}

namespace {

// Whether the file ends inside the outline that starts at `at`: its count
// or its vertices are not all there.
bool OutlineCutShort(FILE* file, long at)
{
    int32_t count = 0;
    if (at < 0 || std::fseek(file, at, SEEK_SET) != 0)
        return false;
    if (!ReadLE32(file, count))
        return true;
    // A vertex takes 8 bytes: a count of 10 needs 80, so with 72 left the outline is cut. A count
    // that is negative or above kMaxPolygonVertices is damage rather than a cut and gives false.
    const bool cut = count > 0 && count <= kMaxPolygonVertices && int64_t(count) * 8 > BytesLeftInFile(file);
    std::fseek(file, at, SEEK_SET);
    return cut;
}

} // namespace

// Adds to this store as it reads and leaves it partly filled on failure, which is why Load runs it
// on a temporary store.
bool CTemplateStore::ReadFrom(FILE* file, const char* path)
{
    char header[kTemplateHeaderSize];
    if (std::fread(header, sizeof header, 1, file) != 1)
        return false;
    // Keeps strcmp inside the header whatever bytes the file holds.
    header[kTemplateHeaderSize - 1] = 0;
    if (std::strcmp(header, kTemplateHeaderText) != 0)
        return false;
    int32_t typeCount = 0;
    // A type takes at least 13 bytes, so with 26 bytes left a count of 3 is refused.
    if (!ReadTemplateCount(file, kTypeMinBytes, typeCount))
        return false;
    std::vector<char> buffer(32);
    for (int32_t t = 0; t < typeCount; ++t) {
        std::string name;
        int32_t length = 0;
        if (!ReadLE32(file, length) || !ReadTemplateName(file, length, buffer, name))
            return false;
        // Added before its templates are read, because AddTemplate below finds it as the newest
        // type.
        CTemplateType& type = AddType(name.c_str());
        if (!ReadLE32(file, length))
            return false;
        // Below 1 no name follows, and baseTerrain keeps the value the type was created with.
        if (length >= 1) {
            std::string base;
            if (!ReadTemplateName(file, length, buffer, base))
                return false;
            type.baseTerrain = FindTemplateTerrain(base.c_str());
        }
        // Not held to what is left: the file may be cut inside any of the
        // last type's templates, and each template read either takes its
        // bytes or ends the reading at the cut.
        int32_t templateCount = 0;
        if (!ReadLE32(file, templateCount) || templateCount < 0)
            return false;
        for (int32_t n = 0; n < templateCount; ++n) {
            CEditorPolygon outline;
            // Remembered so that an outline that fails to load can be looked at again from its
            // count.
            const long at = std::ftell(file);
            const bool hasOutline = outline.Load(file);
            if (!hasOutline && OutlineCutShort(file, at)) {
                // The file ends inside the outline: that template is left
                // out, and so is every one after it; a type after this one
                // cannot be read.
                if (t + 1 < typeCount)
                    return false;
                ShowEditorMessage("%s is cut short in template %d of type \"%s\": that template is left out", path,
                                  int(n + 1), name.c_str());
                return true;
            }
            if (!hasOutline) {
                // Only an empty outline (count 0, as Save writes one) is
                // skipped; its records are read past so that the next
                // template starts where it should.
                int32_t count = -1;
                // Goes back to the count, since Load may have stopped anywhere, and leaves the
                // file just behind it. A count other than 0 means a damaged outline and ends the
                // load.
                if (at < 0 || std::fseek(file, at, SEEK_SET) != 0 || !ReadLE32(file, count) || count != 0)
                    return false;
            } else {
                AddTemplate(outline, -1);
            }
            int32_t objectCount = 0;
            if (!ReadTemplateCount(file, kTemplateObjectSize, objectCount))
                return false;
            std::vector<uint8_t> bytes(size_t(objectCount) * kTemplateObjectSize);
            if (objectCount > 0 && std::fread(bytes.data(), bytes.size(), 1, file) != 1)
                return false;
            // Without an outline no template was added, and the objects would land in the previous
            // one.
            for (int32_t i = 0; hasOutline && i < objectCount; ++i) {
                const uint8_t* p = &bytes[size_t(i) * kTemplateObjectSize];
                AddObject(GetLE32(p), GetLE32(p + 4), GetLE32(p + 8), GetLE32(p + 12), -1);
            }
            int32_t cellCount = 0;
            if (!ReadTemplateCount(file, kTemplateTerrainCellSize, cellCount))
                return false;
            bytes.assign(size_t(cellCount) * kTemplateTerrainCellSize, 0);
            if (cellCount > 0 && std::fread(bytes.data(), bytes.size(), 1, file) != 1)
                return false;
            // The same guard as for the objects: cells of a skipped template must not join the one
            // before it.
            for (int32_t i = 0; hasOutline && i < cellCount; ++i) {
                const uint8_t* p = &bytes[size_t(i) * kTemplateTerrainCellSize];
                AddTerrainCell(GetLE32(p), GetLE32(p + 4), GetLE32(p + 8), -1);
            }
        }
    }
    return true;
}

bool CTemplateStore::Load(const char* path)
{
    FILE* file = GameFopen(path, "rb");
    if (!file)
        return false;
    // Reading into a separate store keeps the present types when the file turns out to be
    // unreadable halfway.
    CTemplateStore loaded;
    const bool ok = loaded.ReadFrom(file, path);
    std::fclose(file);
    if (ok)
        m_types = std::move(loaded.m_types);
    return ok;
}

// Each record is a keyword line followed by its values, one to a line. Object heights are not part
// of this form; ImportText sets them to 0.
bool CTemplateStore::ExportText(const char* path) const
{
    FILE* file = GameFopen(path, "w");
    if (!file)
        return false;
    for (const auto& type : m_types) {
        std::fprintf(file, "type\n%s\n", type->name.c_str());
        if (const char* base = TemplateTerrainName(type->baseTerrain))
            std::fprintf(file, "base terrain\n%s\n", base);
        for (const auto& entry : type->templates) {
            std::fprintf(file, "template\n%d\n", entry->outline.GetCount());
            for (int32_t v = 0; v < entry->outline.GetCount(); ++v)
                std::fprintf(file, "%d\n%d\n", entry->outline.GetVertices()[v].x, entry->outline.GetVertices()[v].y);
            for (const TemplateObject& object : entry->objects)
                std::fprintf(file, "object\n%d\n%d\n%d\n", object.x, object.y, object.type);
            for (const TemplateTerrainCell& cell : entry->cells) {
                // The low byte picks the terrain, so 259 is written under the name of terrain 3.
                // The value -1 would become 255 here, hence its own test below.
                const char* name = TemplateTerrainName(cell.terrain & 0xFF);
                if (cell.terrain != -1 && name)
                    std::fprintf(file, "terrain\n%d\n%d\n%s\n", cell.tileX, cell.tileY, name);
            }
        }
    }
    // The error flag has to be read before fclose, after which the stream may no longer be used.
    const bool ok = !std::ferror(file);
    return std::fclose(file) == 0 && ok;
}

// Keywords match in either letter case and unknown lines are skipped. Once the file opens, its
// content replaces the whole store, even when it holds no types.
bool CTemplateStore::ImportText(const char* path)
{
    FILE* file = GameFopen(path, "r");
    if (!file)
        return false;
    // Lines that come before a type or a template have no target and are
    // dropped by the store.
    CTemplateStore imported;
    char line[kTemplateTextLine];
    while (ReadTemplateLine(file, line)) {
        if (strcasecmp(line, "type") == 0) {
            // The line after the keyword is taken as the name whatever it says, so a type named
            // "object" is not read as a keyword.
            ReadTemplateLine(file, line) ? imported.AddType(line) : imported.AddType("");
        } else if (strcasecmp(line, "template") == 0) {
            CEditorPolygon polygon;
            const int32_t count = ReadTemplateNumber(file);
            // The end-of-file test stops a count larger than the file from adding zero vertices
            // without end.
            for (int32_t v = 0; v < count && !std::feof(file); ++v) {
                const int32_t x = ReadTemplateNumber(file);
                polygon.Append(x, ReadTemplateNumber(file));
            }
            imported.AddTemplate(polygon, -1);
        } else if (strcasecmp(line, "object") == 0) {
            // x and y are read in statements of their own because C++ does not fix the order in
            // which arguments are evaluated.
            const int32_t x = ReadTemplateNumber(file);
            const int32_t y = ReadTemplateNumber(file);
            imported.AddObject(x, y, 0, ReadTemplateNumber(file), -1);
        } else if (strcasecmp(line, "terrain") == 0) {
            const int32_t x = ReadTemplateNumber(file);
            const int32_t y = ReadTemplateNumber(file);
            char name[kTemplateTextLine] = "";
            ReadTemplateLine(file, name);
            imported.AddTerrainCell(x, y, FindTemplateTerrain(name), -1);
        } else if (strcasecmp(line, "base terrain") == 0) {
            char name[kTemplateTextLine] = "";
            ReadTemplateLine(file, name);
            if (CTemplateType* type = imported.ResolveType(-1))
                type->baseTerrain = FindTemplateTerrain(name);
        }
    }
    std::fclose(file);
    m_types = std::move(imported.m_types);
    return true;
}

void CTemplateStore::OptimizeType(int32_t type)
{
    for (int32_t n = 0; n < GetTemplateCount(type); ++n)
        OptimizeTemplate(type, n);
}

// Counts the cells all objects cover at each offset and moves the objects by the best one; the
// outline and terrain cells stay where they are. Only distances between objects and the cell grid
// change, not those among the objects.
void CTemplateStore::OptimizeTemplate(int32_t type, int32_t n)
{
    CEditorTemplate& entry = GetTemplate(type, n);
    CCellFootprint footprint;
    int32_t best = INT_MAX;
    int32_t bestI = 0;
    int32_t bestJ = 0;
    for (int32_t i = 0; i < kOptimizeRange; ++i)
        for (int32_t j = 0; j < kOptimizeRange; ++j) {
            footprint.Clear();
            for (const TemplateObject& object : entry.objects)
                footprint.AddObject(object.x + i, object.y + j, object.type);
            // The strict comparison keeps the first of equal offsets, so objects stay put when no
            // shift beats 0, 0. A template without objects counts 0 at once and is not changed.
            if (footprint.Count() < best) {
                best = footprint.Count();
                bestI = i;
                bestJ = j;
            }
        }
    for (TemplateObject& object : entry.objects) {
        object.x += bestI;
        object.y += bestJ;
    }
}

void InstallTemplateStoreLoader()
{
    // The load waits for the editor data because base terrain names can only be resolved with the
    // terrain rules; without them the store is left as it is.
    EditorDataReaders().afterLoad = [] {
        if (g_TerrainRules)
            g_TemplateStore.Load(kTemplateStoreFile);
    };
}
