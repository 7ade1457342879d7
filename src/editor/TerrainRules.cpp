/*
 * Turns the terrain section of the editor's data file into terrain records, picks floor tiles from
 * them and edits error covers and inside flags in the world. Load fills the records and the
 * transition matrix, while AddTile also enters each tile in arrays indexed by picture number.
 * Those arrays answer the reverse question, from a tile in the world back to its terrain and
 * system, and NextVariation relies on them. The rules have to be loaded before tiles are chosen,
 * because empty lists yield no tile.
 */
#include "editor/TerrainRules.h"

#include "editor/AccessoryList.h"
#include "editor/EditorData.h"
#include "editor/EditorServices.h"
#include "core/ParseSentence.h"
#include "core/RandomTable.h"
#include "platform/win32/GamePath.h"
#include "platform/win32/UserDataPath.h"
#include "world/World.h"
#include "world/WorldPass.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>

CTerrainRules* g_TerrainRules = nullptr;

namespace {

// The class numbers run against the list order: class 3 goes to list 0 and class 1 to list 2.
// Class -1 counts as class 1.
int32_t TerrainListOfClass(int32_t tileClass)
{
    switch (tileClass) {
    case 3:
        return kTileListClass3;
    case 2:
        return kTileListClass2;
    case 1:
    case -1:
        return kTileListClass1;
    default:
        return kTileListOther;
    }
}

// -1 stands for no picture. The upper limit lets AddTile narrow both numbers to int16 without
// loss.
bool IsTilePictureNumber(int32_t n)
{
    return n >= -1 && n <= kMaxTilePicture;
}

// Skips a section whose table does not exist, up to its closing line.
void SkipEditorSection(FILE* file, const char* closing)
{
    auto sentence = std::make_unique<TParseSentence>("", nullptr, false);
    char line[kEditorDataLineSize];
    while (ReadEditorDataLine(file, line))
        if (SplitEditorDataWords(*sentence, line) && sentence->Match(closing))
            return;
}

void ReadTerrainSection(FILE* file)
{
    if (g_TerrainRules)
        g_TerrainRules->Load(file);
    else
        SkipEditorSection(file, "endsection terrain");
}

void ReadAccessorySection(FILE* file)
{
    if (g_AccessoryList)
        g_AccessoryList->Load(file);
    else
        SkipEditorSection(file, "endsection accessories");
}

} // namespace

// The wide parse keeps a number beyond int32 from wrapping before it is limited: "3000000000"
// comes out as 2147483647, which AddTile then refuses as a picture. A word without digits gives 0.
int32_t ParseTerrainNumber(const char* word)
{
    const long long value = std::strtoll(word, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int32_t(value);
}

std::string TerrainLogPath(const char* name)
{
    return UserDataPath(name, true);
}

// The readers look up their tables when a section is read, not here, so the tables may be created
// after this call.
void InstallTerrainDataReaders()
{
    EditorDataReaders().sections[kEditorSectionTerrain] = ReadTerrainSection;
    EditorDataReaders().sections[kEditorSectionAccessories] = ReadAccessorySection;
}

CTerrainRules::CTerrainRules()
{
    // WriteBrushLog appends, so without this removal the lists of several runs would pile up in
    // one file.
    const std::string log = TerrainLogPath(kBrushLogFile);
    if (!log.empty())
        GameRemove(log.c_str());
    m_queue.reserve(128);
    m_stack.reserve(128);
}

// Asked anew on each use, so a change of g_World takes effect at once as long as no world has been
// set here.
CWorld* CTerrainRules::World() const
{
    return m_world ? m_world : g_World;
}

// Lines act on the terrain of the latest "startdef" line, held in current. It is -1 before the
// first one and after one that found the table full; lines that need a terrain then change
// nothing, as AddTile checks the index itself. A null file gives no lines, yet the matrix is still
// built and the logs are still attempted.
void CTerrainRules::Load(FILE* file)
{
    auto sentence = std::make_unique<TParseSentence>("", nullptr, false);
    char line[kEditorDataLineSize];
    int32_t current = -1;
    while (file && ReadEditorDataLine(file, line)) {
        if (!SplitEditorDataWords(*sentence, line))
            continue;
        // Token numbers count the words of the line from 0, fixed words included: in "tile base
        // pind # cind # prob #" the values are words 3, 5 and 7.
        const auto word = [&](int n) { return sentence->tokens[n]; };
        const auto number = [&](int n) { return ParseTerrainNumber(sentence->tokens[n]); };
        if (sentence->Match("startdef terrain $")) {
            current = AddTerrain(word(2));
        } else if (sentence->Match("set error cover #")) {
            m_errorCover = number(3);
        } else if (sentence->Match("transition $")) {
            if (current >= 0)
                DeclareTransition(current, word(1));
        } else if (sentence->Match("endsection terrain")) {
            break;
        } else if (sentence->Match("system #")) {
            if (current >= 0)
                m_terrains[size_t(current)].systemKind = number(1);
        } else if (sentence->Match("tile base pind # cind # prob #")) {
            // The number after "prob" is a frequency class that selects a list, not a percentage.
            AddTile(current, kPlainSystem, number(3), number(5), number(7), false);
        } else if (sentence->Match("tile transition sys # pind # cind # prob #")) {
            AddTile(current, number(3), number(5), number(7), number(9), false);
        } else if (sentence->Match("reflective")) {
            if (current >= 0)
                m_terrains[size_t(current)].reflective = true;
        } else {
            ReportEditorDataLine(*sentence);
        }
    }
    // Has to wait for the last line, when all transitions of the section are declared;
    // BrushLogText reads the result.
    m_matrix.Build();
    m_matrix.Dump(TerrainLogPath(kMatrixLogFile).c_str());
    WriteBrushLog();
}

// The target must be in the table already, so in the rule file a terrain can name only itself or
// one defined above it. A second transition line replaces the record's value, but the matrix is
// told of both.
void CTerrainRules::DeclareTransition(int32_t terrain, const char* name)
{
    if (terrain < 0 || terrain >= GetTerrainCount())
        return;
    const int32_t found = FindTerrain(name);
    if (found < 0) {
        ShowEditorMessage("Unknown transition to <%s>", name);
        return;
    }
    m_terrains[size_t(terrain)].transition = found;
    m_matrix.AddTransition(terrain, found);
}

// Upper and lower case are the same here, and of two terrains with one name the first is found.
int32_t CTerrainRules::FindTerrain(const char* name) const
{
    if (!name)
        return -1;
    for (size_t n = 0; n < m_terrains.size(); ++n)
        if (strcasecmp(m_terrains[n].name.c_str(), name) == 0)
            return int32_t(n);
    return -1;
}

// Records are only appended, so an index stays good. Pointers from GetTerrain, GetTerrainName and
// GetSlot do not: the vector may move its records when it grows.
int32_t CTerrainRules::AddTerrain(const char* name)
{
    if (GetTerrainCount() >= kMaxTerrains)
        return -1;
    TerrainRecord terrain;
    terrain.name = name ? name : "";
    m_terrains.push_back(std::move(terrain));
    return GetTerrainCount() - 1;
}

const TerrainRecord* CTerrainRules::GetTerrain(int32_t n) const
{
    return n >= 0 && n < GetTerrainCount() ? &m_terrains[size_t(n)] : nullptr;
}

const char* CTerrainRules::GetTerrainName(int32_t n) const
{
    const TerrainRecord* terrain = GetTerrain(n);
    return terrain ? terrain->name.c_str() : nullptr;
}

// -1 means either that the terrain has no transition or that there is no such terrain.
int32_t CTerrainRules::GetTransition(int32_t n) const
{
    const TerrainRecord* terrain = GetTerrain(n);
    return terrain ? terrain->transition : -1;
}

bool CTerrainRules::HasTransition(int32_t n) const
{
    return GetTransition(n) != -1;
}

int32_t CTerrainRules::GetSystemKind(int32_t n) const
{
    const TerrainRecord* terrain = GetTerrain(n);
    return terrain ? terrain->systemKind : -1;
}

bool CTerrainRules::IsReflective(int32_t n) const
{
    const TerrainRecord* terrain = GetTerrain(n);
    return terrain && terrain->reflective;
}

// Drops the whole tile if an index or a picture number is out of range. A tile with a cover is
// registered under the cover: picture 10 with cover 200 marks entry 200 and leaves entry 10 alone,
// so one floor picture can lie under the covers of several terrains.
void CTerrainRules::AddTile(int32_t terrain, int32_t system, int32_t picture, int32_t cover, int32_t tileClass,
                            bool accessory)
{
    if (terrain < 0 || terrain >= GetTerrainCount() || system < 0 || system >= kTransitionSystems ||
        !IsTilePictureNumber(picture) || !IsTilePictureNumber(cover))
        return;
    RegisterTile(terrain, system, cover != -1 ? cover : picture, accessory);
    m_terrains[size_t(terrain)].systems[size_t(system)][size_t(TerrainListOfClass(tileClass))].push_back(
        {int16_t(picture), int16_t(cover)});
}

// Keeps the three arrays equally long, since each reader checks only the length of its own.
// Picture 500 grows empty arrays to 501 entries, with zeros in the gap. Registering a picture
// again overwrites its entry.
void CTerrainRules::RegisterTile(int32_t terrain, int32_t system, int32_t picture, bool accessory)
{
    if (picture < 0 || picture > kMaxTilePicture)
        return;
    const size_t index = size_t(picture);
    if (index >= m_terrainOfPicture.size()) {
        m_terrainOfPicture.resize(index + 1, 0);
        m_systemOfPicture.resize(index + 1, 0);
        m_accessoryOfPicture.resize(index + 1, 0);
    }
    m_terrainOfPicture[index] = uint8_t(terrain >= 0 && terrain < kMaxTerrains ? terrain : 0);
    m_systemOfPicture[index] = uint8_t(system >= 0 && system < kTransitionSystems ? system : 0);
    m_accessoryOfPicture[index] = accessory ? 1 : 0;
}

// An error cover is passed over, so a tile from FallbackTile is judged by the floor picture
// beneath it. A result of 0 is ambiguous: it is the first terrain and also the answer for pictures
// that were not registered.
int32_t CTerrainRules::TerrainOfTile(int32_t picture, int32_t cover) const
{
    if (picture == -1 && cover == -1)
        return 0;
    const int32_t index = cover != -1 && cover != m_errorCover ? cover : picture;
    if (index < 0 || size_t(index) >= m_terrainOfPicture.size())
        return 0;
    return m_terrainOfPicture[size_t(index)];
}

int32_t CTerrainRules::SystemOfTile(int32_t picture, int32_t cover) const
{
    if (cover == m_errorCover)
        return kNoShapeSystem;
    const int32_t index = cover != -1 ? cover : picture;
    if (index < 0 || size_t(index) >= m_systemOfPicture.size())
        return 0;
    return m_systemOfPicture[size_t(index)];
}

bool CTerrainRules::IsAccessoryPicture(int32_t picture) const
{
    return picture >= 0 && size_t(picture) < m_accessoryOfPicture.size() && m_accessoryOfPicture[size_t(picture)];
}

int32_t CTerrainRules::GetTerrainAt(int32_t x, int32_t y)
{
    CWorld* world = World();
    if (!world)
        return 0;
    TileRecord tile;
    world->ReadTile(x, y, &tile);
    return TerrainOfTile(tile.floor, tile.cover);
}

const TTileSlot* CTerrainRules::GetSlot(int32_t terrain, int32_t system) const
{
    const TerrainRecord* record = GetTerrain(terrain);
    if (!record || system < 0 || system >= kTransitionSystems)
        return nullptr;
    return &record->systems[size_t(system)];
}

// The list must not be empty, as its size is the divisor.
std::optional<TTilePair> CTerrainRules::ChooseFrom(const std::vector<TTilePair>& list) const
{
    return list[size_t(Rand()) % list.size()];
}

// Classes 1, 2 and 3 come out 97, 9 and 2 times in 108. A rare class that
// is missing falls back to the next more common class that the slot has.
std::optional<TTilePair> CTerrainRules::ChooseTile(int32_t terrain, int32_t system) const
{
    if (system == kNoShapeSystem)
        return FallbackTile(terrain);
    const TTileSlot* slot = GetSlot(terrain, system);
    if (!slot)
        return std::nullopt;
    const std::vector<TTilePair>& l1 = (*slot)[kTileListClass1];
    const std::vector<TTilePair>& l2 = (*slot)[kTileListClass2];
    const std::vector<TTilePair>& l3 = (*slot)[kTileListClass3];
    // Of the remainders 0 to 107, 11 and up ask for class 1, 2 to 10 for class 2, and 0 and 1 for
    // class 3.
    const int32_t r = Rand() % 108;
    const std::vector<TTilePair>* chosen = nullptr;
    if (r > 10)
        chosen = &l1;
    else if (r >= 2)
        chosen = !l2.empty() ? &l2 : &l1;
    else
        chosen = !l3.empty() ? &l3 : !l2.empty() ? &l2 : &l1;
    // Reached with an empty list only if class 1 is empty, so the rarer classes stand in for it.
    // kTileListOther is not drawn from: a slot with nothing else ends in FallbackTile.
    if (chosen->empty())
        chosen = !l2.empty() ? &l2 : &l3;
    if (chosen->empty())
        return FallbackTile(terrain);
    return ChooseFrom(*chosen);
}

// Takes the first plain tile of the commonest class that has one, without a random draw. Its own
// cover gives way to the error cover, by which RemoveErrorTiles finds the spot later.
std::optional<TTilePair> CTerrainRules::FallbackTile(int32_t terrain) const
{
    const TTileSlot* slot = GetSlot(terrain, kPlainSystem);
    if (!slot)
        return std::nullopt;
    for (int32_t list : {kTileListClass1, kTileListClass2, kTileListClass3})
        if (!(*slot)[size_t(list)].empty())
            return TTilePair{(*slot)[size_t(list)].front().picture, int16_t(m_errorCover)};
    return std::nullopt;
}

std::optional<TTilePair> CTerrainRules::NextVariation(int32_t picture, int32_t cover) const
{
    const TTileSlot* slot = GetSlot(TerrainOfTile(picture, cover), SystemOfTile(picture, cover));
    if (!slot)
        return std::nullopt;
    // The slot's lists are joined in enum order, kTileListOther included, and the step wraps: with
    // tiles A, B and C, C leads back to A. Picture and cover must both match, and a pair's first
    // place in the ring counts.
    std::vector<TTilePair> ring;
    for (const std::vector<TTilePair>& list : *slot)
        ring.insert(ring.end(), list.begin(), list.end());
    if (ring.size() < 2)
        return std::nullopt;
    for (size_t n = 0; n < ring.size(); ++n)
        if (ring[n].picture == picture && ring[n].cover == cover)
            return ring[(n + 1) % ring.size()];
    return std::nullopt;
}

void CTerrainRules::ClearErrorCoverAt(int32_t x, int32_t y)
{
    CWorld* world = World();
    // With no error cover set, -1 would match each tile that has no cover.
    if (!world || m_errorCover == -1)
        return;
    TileRecord tile;
    if (world->ReadTile(x, y, &tile) > 0 && tile.cover == m_errorCover)
        world->SetCoverTile(x, y, -1);
}

void CTerrainRules::RemoveErrorTiles()
{
    for (int32_t y = 0; y < kWorldRows; ++y)
        for (int32_t x = 0; x < kWorldColumns; ++x)
            ClearErrorCoverAt(x, y);
}

// Works out afresh which inside tiles are the ends of a horizontal run. With columns 5, 6 and 7
// inside, 5 has only a right neighbour and gets the second half flag, 7 has only a left one and
// gets the first, and 6 stays plain inside, as does a tile standing alone.
void CTerrainRules::GenerateInsideTiles(int32_t x, int32_t y, int32_t width, int32_t height)
{
    CWorld* world = World();
    if (!world)
        return;
    // Both side neighbours are read, so the outermost columns are left out: x = 0 with the full
    // world width becomes columns 1 to kWorldColumns - 2.
    if (x <= 0) {
        x = 1;
        --width;
    }
    if (x + width >= kWorldColumns - 1)
        --width;
    // Never past the last column but one: the right neighbour is read.
    width = std::min(width, kWorldColumns - 1 - x);
    const int32_t firstRow = std::max(y, 0);
    const int32_t endRow = std::min(y + height, kWorldRows);
    constexpr uint8_t kInsideBits = kTileInside | kTileHalfCoveredFirst | kTileHalfCoveredSecond;
    const auto inside = [&](int32_t column, int32_t row) {
        TileRecord tile;
        return world->ReadTile(column, row, &tile) > 0 && (tile.flags & kInsideBits) != 0;
    };
    for (int32_t row = firstRow; row < endRow; ++row) {
        for (int32_t column = x; column < x + width; ++column) {
            TileRecord tile;
            if (world->ReadTile(column, row, &tile) == 0 || (tile.flags & kInsideBits) == 0)
                continue;
            // Clearing affects only the local copy until WriteTile. Each branch below sets
            // kTileInside again, so a tile already rewritten still counts as inside when its right
            // neighbour looks left.
            tile.flags = uint8_t(tile.flags & ~kInsideBits);
            const bool left = inside(column - 1, row);
            const bool right = inside(column + 1, row);
            if (left && !right)
                tile.flags |= kTileInside | kTileHalfCoveredFirst;
            else if (right && !left)
                tile.flags |= kTileInside | kTileHalfCoveredSecond;
            else
                tile.flags |= kTileInside;
            world->WriteTile(column, row, tile);
        }
    }
}

std::string CTerrainRules::BrushLogText() const
{
    std::string text = "Transition list\n---------------\n";
    char line[512];
    for (int32_t i = 0; i < GetTerrainCount(); ++i) {
        for (int32_t j = 0; j < GetTerrainCount(); ++j) {
            const int32_t a = m_matrix.Get(i, j);
            if (a == -1)
                continue;
            // snprintf cuts an overlong line to the buffer, and its newline is then lost.
            std::snprintf(line, sizeof line, "Transition from <%s>(%d) to <%s>(%d) is <%s>(%d)\n",
                          GetTerrainName(i), i, GetTerrainName(j), j, a < GetTerrainCount() ? GetTerrainName(a) : "",
                          a);
            text += line;
        }
    }
    text += "\n\n\n\n";
    return text;
}

// Without a path or an open file the log is silently skipped.
void CTerrainRules::WriteBrushLog() const
{
    const std::string path = TerrainLogPath(kBrushLogFile);
    FILE* file = path.empty() ? nullptr : GameFopen(path.c_str(), "a");
    if (!file)
        return;
    const std::string text = BrushLogText();
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}
