// The roof files: the text file of the editor and the start-up loader, and
// the binary roofs and pictures of the quick-start folder.
#include "world/RoofManager.h"

#include "core/ByteOrder.h"
#include "core/Error.h"
#include "core/GlobalVars.h"
#include "core/ParseSentence.h"
#include "core/TextLines.h"
#include "graphics/ImageManager.h"
#include "platform/win32/GamePath.h"
#include "world/MapManager.h"

#include <cstdlib>
#include <initializer_list>
#include <string>

namespace {

// Parsing stops at the first character that is not part of the number, so a trailing line end does
// no harm; text without digits gives 0.
int32_t Number(const char* text)
{
    return int32_t(std::strtol(text, nullptr, 10));
}

// The fixed fields of a roof in the binary roof file, before its starts.
constexpr int32_t kBinaryRoofFields = 12;

// ReadBinaryRoof takes the values back by position, so both functions must change together. After
// a failed write the && chain skips the remaining ones.
bool WriteBinaryRoof(FILE* file, const CRoof& roof)
{
    // The two list sizes must stay at positions 10 and 11, where the reader looks for them before
    // it takes the starts.
    const int32_t fields[kBinaryRoofFields] = {roof.image,   roof.list,         roof.offsetX,
                                               roof.offsetY, roof.x,            roof.y,
                                               roof.height,  roof.map,          roof.width,
                                               roof.heightPixels, int32_t(roof.splits.diagonalStarts.size()),
                                               int32_t(roof.splits.rowStarts.size())};
    bool ok = true;
    for (int32_t value : fields)
        ok = ok && WriteLE32(file, value);
    for (const std::vector<int32_t>* starts : {&roof.splits.diagonalStarts, &roof.splits.rowStarts})
        for (int32_t value : *starts)
            ok = ok && WriteLE32(file, value);
    return ok;
}

// Null when the roof does not fit in the `remaining` bytes of the file.
std::unique_ptr<CRoof> ReadBinaryRoof(FILE* file, long& remaining)
{
    int32_t fields[kBinaryRoofFields];
    // The fixed part needs 12 x 4 = 48 bytes; a shorter rest ends the reading here.
    if (remaining < kBinaryRoofFields * 4)
        return nullptr;
    for (int32_t& value : fields)
        if (!ReadLE32(file, value))
            return nullptr;
    remaining -= kBinaryRoofFields * 4;
    const int32_t diagonals = fields[10], rows = fields[11];
    // Both counts are checked against the bytes left before any start is read. Subtracting instead
    // of adding them keeps the test from overflowing: with 40 bytes left there is room for 10
    // values, so 6 diagonals allow at most 4 rows.
    if (diagonals < 0 || rows < 0 || diagonals > remaining / 4 || rows > remaining / 4 - diagonals)
        return nullptr;
    auto roof = std::make_unique<CRoof>();
    roof->image = fields[0];
    roof->list = fields[1];
    roof->offsetX = fields[2];
    roof->offsetY = fields[3];
    roof->x = fields[4];
    roof->y = fields[5];
    roof->height = fields[6];
    roof->map = fields[7];
    roof->width = fields[8];
    roof->heightPixels = fields[9];
    // Both lists lie in one run, diagonals first. With 2 diagonals and 3 rows, values 0 and 1 are
    // diagonal starts and values 2 to 4 are row starts.
    for (int32_t i = 0; i < diagonals + rows; ++i) {
        int32_t value = 0;
        if (!ReadLE32(file, value))
            return nullptr;
        if (i < diagonals)
            roof->splits.AddDiagonalSplit(value);
        else
            roof->splits.AddRowSplit(value);
    }
    remaining -= long(diagonals + rows) * 4;
    return roof;
}

// Leaves the file at its start for the reads that follow. A failure gives -1, which LoadBinary's
// test for at least 4 bytes turns away.
long FileSize(FILE* file)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    const long size = std::ftell(file);
    return std::fseek(file, 0, SEEK_SET) == 0 ? size : -1;
}

} // namespace

int32_t CRoofManager::ManagerMap()
{
    const int32_t map = g_MapManager.GetCurrentMap();
    return map == -1 ? 0 : map;
}

void CRoofManager::Load(const char* path)
{
    // All lines are gathered before ClearRoofs runs, so a failed read leaves the present roofs in
    // place.
    std::vector<std::string> lines;
    if (!ReadTextLines(g_GlobalPack, path, kRoofLineSize, [&](char* line) {
            lines.emplace_back(line);
            return true;
        }))
        return;
    ClearRoofs();
    // Must be set before the first AddRoof, which compares each roof's map with it to fill the
    // current list.
    m_map = ManagerMap();
    size_t at = 0;
    // Takes one line per call; past the last line it gives 0, so a missing count means an empty
    // list.
    auto number = [&]() { return at < lines.size() ? Number(lines[at++].c_str()) : 0; };
    while (at < lines.size()) {
        auto words = std::make_unique<TParseSentence>(lines[at].c_str(), nullptr, false);
        // Words and numbers alternate, which puts the values at the odd tokens. The older form
        // ends at token 13 and its roofs go on map 0.
        const bool older = words->Match("index # list # offsetx # offsety # worldx # worldy # worldheight #");
        // A line of neither form ends the loading; the roofs added so far stay.
        if (!older && !words->Match("index # list # offsetx # offsety # worldx # worldy # worldheight # map #"))
            break;
        ++at;
        auto roof = std::make_unique<CRoof>();
        roof->image = Number(words->tokens[1]);
        roof->list = Number(words->tokens[3]);
        roof->offsetX = Number(words->tokens[5]);
        roof->offsetY = Number(words->tokens[7]);
        roof->x = Number(words->tokens[9]);
        roof->y = Number(words->tokens[11]);
        roof->height = Number(words->tokens[13]);
        roof->map = older ? 0 : Number(words->tokens[15]);
        for (int32_t list = 0; list < 2; ++list) {
            const int32_t count = number();
            for (int32_t i = 0; i < count && at < lines.size(); ++i) {
                if (list == 0)
                    roof->splits.AddDiagonalSplit(number());
                else
                    roof->splits.AddRowSplit(number());
            }
        }
        // The text holds no picture size, so it comes from the image manager; without one the size
        // stays 0.
        if (m_images && roof->image >= 0)
            m_images->GetImageSize(roof->image, roof->list, &roof->width, &roof->heightPixels);
        AddRoof(std::move(roof));
    }
}

int32_t CRoofManager::SaveText(const char* path) const
{
    FILE* file = GameFopen(path, "wt");
    if (!file)
        return -1;
    for (const auto& roof : m_roofs) {
        std::fprintf(file, "index %d list %d offsetx %d offsety %d worldx %d worldy %d worldheight %d map %d\n",
                     roof->image, roof->list, roof->offsetX, roof->offsetY, roof->x, roof->y, roof->height,
                     roof->map);
        // Same order as Load reads: the diagonal count and values, then the row count and values.
        for (const std::vector<int32_t>* starts : {&roof->splits.diagonalStarts, &roof->splits.rowStarts}) {
            std::fprintf(file, "%d\n", int32_t(starts->size()));
            for (int32_t value : *starts)
                std::fprintf(file, "%d\n", value);
        }
    }
    // Closing writes out buffered text, so a failure here also counts as a failed save.
    return std::fclose(file) == 0 ? RoofCount() : -1;
}

bool CRoofManager::SaveBinary(const char* picturePath, const char* roofPath)
{
    FILE* pictures = GameFopen(picturePath, "wb+");
    if (!pictures)
        FatalError("Can't open %s", picturePath);
    // Roofs that hold no picture hold one for the writing, and only they
    // give it back afterwards.
    std::vector<CRoof*> taken;
    for (auto& roof : m_roofs) {
        if (roof->held || roof->image < 0)
            continue;
        // The picture file receives held pictures only, so every roof with an image must hold its
        // own before the Write.
        TakePicture(*roof);
        taken.push_back(roof.get());
    }
    bool ok = m_pictures.Write(pictures);
    // The close stands left of && so that it runs even after a failed write.
    ok = std::fclose(pictures) == 0 && ok;
    for (CRoof* roof : taken)
        ReleasePicture(*roof);

    FILE* file = GameFopen(roofPath, "wb+");
    if (!file)
        FatalError("Can't open %s", roofPath);
    ok = WriteLE32(file, RoofCount()) && ok;
    for (const auto& roof : m_roofs)
        ok = ok && WriteBinaryRoof(file, *roof);
    return std::fclose(file) == 0 && ok;
}

void CRoofManager::LoadBinary(const char* picturePath, const char* roofPath)
{
    ClearRoofs();
    // The roof being placed is outside the list ClearRoofs walks. It must give its picture back
    // before DropAll frees them all, or its pointer would dangle.
    ReleasePicture(*m_selected);
    m_map = ManagerMap();
    FILE* pictures = GameFopen(picturePath, "rb");
    if (!pictures)
        return;
    m_pictures.DropAll();
    // A damaged index leaves the pictures to the image manager.
    m_pictures.Open(pictures);
    FILE* file = GameFopen(roofPath, "rb");
    if (!file)
        return;
    long remaining = FileSize(file);
    int32_t count = 0;
    if (remaining >= 4 && ReadLE32(file, count)) {
        remaining -= 4;
        // The stored count only bounds the loop: a negative one adds nothing, and one too large
        // ends when ReadBinaryRoof finds too few bytes.
        for (int32_t i = 0; i < count; ++i) {
            std::unique_ptr<CRoof> roof = ReadBinaryRoof(file, remaining);
            if (!roof)
                break;
            AddRoof(std::move(roof));
        }
    }
    std::fclose(file);
}
