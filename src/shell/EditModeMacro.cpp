// Tile macros: a block of tile records copied from the world, kept with the
// pictures of its floors and covers, saved as "TileMac.%d" (width, height,
// then width x height records of 136 bytes, little-endian) and pasted as
// floors and covers.
#include "shell/EditMode.h"

#include "core/ByteOrder.h"
#include "core/ReplacementFile.h"
#include "graphics/ImageListFormat.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteBlit.h"
#include "platform/win32/GamePath.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Width and height, four bytes each; LoadMacro takes this off the file's length before it checks
// that the records fit.
constexpr int32_t kMacroHeaderSize = 8;
constexpr char kMacroFileFormat[] = "TileMac.%d";

void MacroFileName(int32_t n, char* name, size_t size)
{
    std::snprintf(name, size, kMacroFileFormat, int(n));
}

// A macro keeps each tile in a whole slot, the unused entries zero.
void EncodeMacroRecord(const TileRecord& tile, uint8_t* bytes)
{
    std::memset(bytes, 0, kTileSlotSize);
    WriteTileRecordBytes(tile, bytes);
}

void DecodeMacroRecord(const uint8_t* bytes, TileRecord* tile)
{
    *tile = TileRecord{};
    ReadTileRecordBytes(bytes, tile);
}

// Gives -1 for an image number outside the tile list, and for any number while there is no image
// manager. A slot of 0 or more is held until ReleaseImage is called for it.
int32_t RequestTilePicture(int32_t image)
{
    if (!g_ImageManager || image < 0 || image >= g_ImageManager->GetImageCount(kTileImageList))
        return -1;
    return g_ImageManager->RequestImage(image, kTileImageList);
}

// A tile picture into the macro picture at (x, y): a sprite blitted, a
// plain 64 x 64 picture copied (a cover only where its pixels are not 0).
void PutTilePicture(std::vector<uint16_t>& pixels, int32_t width, int32_t height, int32_t slot, int32_t x,
                    int32_t y, bool cover)
{
    if (slot < 0 || !g_ImageManager)
        return;
    const TImageRecord* image = g_ImageManager->GetImage(slot, kTileImageList);
    if (!image || !image->data)
        return;
    if (image->flags & kImageIsSprite) {
        BlitSprite16(pixels.data(), image->Sprite(), width, height, x, y, 0);
        return;
    }
    // Nothing is clipped in the plain copy, so the whole tile at (x, y) must lie inside the
    // picture. BuildMacroPicture keeps to this by making the picture a whole number of tiles wide
    // and high.
    const uint16_t* source = static_cast<const uint16_t*>(image->data);
    for (int32_t row = 0; row < kTileUnits; ++row)
        for (int32_t column = 0; column < kTileUnits; ++column) {
            const uint16_t pixel = source[row * kTileUnits + column];
            if (!cover || pixel != 0)
                pixels[size_t(y + row) * size_t(width) + size_t(x + column)] = pixel;
        }
}

} // namespace

// Fills two slot lists that run in step with the records, -1 where a tile has no picture. The old
// slots are overwritten without being released, so FreeMacro has to come first, as it does in
// CopyMacro and LoadMacro.
void CEditMode::LoadMacroPictures()
{
    m_macroFloors.assign(m_macroRecords.size(), -1);
    m_macroCovers.assign(m_macroRecords.size(), -1);
    for (size_t i = 0; i < m_macroRecords.size(); ++i) {
        m_macroFloors[i] = RequestTilePicture(m_macroRecords[i].floor);
        m_macroCovers[i] = RequestTilePicture(m_macroRecords[i].cover);
    }
}

// A picture used by several tiles was requested once for each of them, so it is released as many
// times. The lists end up empty, and a second call releases nothing.
void CEditMode::ReleaseMacroPictures()
{
    if (g_ImageManager) {
        for (int32_t slot : m_macroFloors)
            if (slot >= 0)
                g_ImageManager->ReleaseImage(slot, kTileImageList);
        for (int32_t slot : m_macroCovers)
            if (slot >= 0)
                g_ImageManager->ReleaseImage(slot, kTileImageList);
    }
    m_macroFloors.clear();
    m_macroCovers.clear();
}

void CEditMode::CopyMacro()
{
    if (m_selStartX < 0 || m_selEndX < 0 || !g_World)
        return;
    // The selection is turned into tile numbers and the higher one is left out: x from 130 to 400
    // gives columns 2 and 6, a macro 4 tiles wide holding columns 2 to 5.
    const int32_t c0 = m_selStartX / kTileUnits, c1 = m_selEndX / kTileUnits;
    const int32_t r0 = m_selStartY / kTileUnits, r1 = m_selEndY / kTileUnits;
    // A selection that begins and ends in the same column or row holds no tiles. Returning before
    // FreeMacro keeps the macro copied earlier.
    if (c0 == c1 || r0 == r1)
        return;
    FreeMacro();
    // The selection may run in either direction, so its corners are put in order first.
    const int32_t x0 = std::min(c0, c1), x1 = std::max(c0, c1);
    const int32_t y0 = std::min(r0, r1), y1 = std::max(r0, r1);
    m_macroWidth = x1 - x0;
    m_macroHeight = y1 - y0;
    m_macroRecords.assign(size_t(m_macroWidth) * size_t(m_macroHeight), TileRecord{});
    g_World->ReadTileBlock(x0, y0, x1, y1, m_macroRecords.data());
    LoadMacroPictures();
    BuildMacroPicture();
}

// Draws the macro from the slots that LoadMacroPictures requested, so it must run after it. Each
// tile's floor goes down before its cover, because the cover leaves the floor showing where its
// pixels are 0.
void CEditMode::BuildMacroPicture()
{
    FreeSprite(&m_macroPicture);
    if (m_macroWidth <= 0 || m_macroHeight <= 0)
        return;
    const int32_t width = m_macroWidth * kTileUnits;
    const int32_t height = m_macroHeight * kTileUnits;
    std::vector<uint16_t> pixels(size_t(width) * size_t(height), 0);
    for (int32_t row = 0; row < m_macroHeight; ++row)
        for (int32_t column = 0; column < m_macroWidth; ++column) {
            // Records and slots lie row by row: in a macro 3 tiles wide, column 1 of row 2 is
            // entry 7.
            const size_t i = size_t(row) * size_t(m_macroWidth) + size_t(column);
            PutTilePicture(pixels, width, height, i < m_macroFloors.size() ? m_macroFloors[i] : -1,
                           column * kTileUnits, row * kTileUnits, false);
            PutTilePicture(pixels, width, height, i < m_macroCovers.size() ? m_macroCovers[i] : -1,
                           column * kTileUnits, row * kTileUnits, true);
        }
    m_macroPicture = ConvertBitmapToSprite16(pixels.data(), width, height);
}

// Without a macro, or with a record count that does not match its size, it fails before any file
// is opened.
bool CEditMode::SaveMacro(int32_t n) const
{
    if (m_macroWidth <= 0 || m_macroHeight <= 0 ||
        m_macroRecords.size() != size_t(m_macroWidth) * size_t(m_macroHeight))
        return false;
    char name[32];
    MacroFileName(n, name, sizeof name);
    // A macro file is replaced whole: a failed write keeps the old one.
    TReplacementFile replacement;
    if (!replacement.Open(name))
        return false;
    FILE* file = replacement.File();
    bool ok = WriteLE32(file, m_macroWidth) && WriteLE32(file, m_macroHeight);
    uint8_t bytes[kTileSlotSize];
    // Once a write has failed, ok stays false and the remaining records are not written.
    for (const TileRecord& tile : m_macroRecords) {
        EncodeMacroRecord(tile, bytes);
        ok = ok && std::fwrite(bytes, 1, sizeof bytes, file) == sizeof bytes;
    }
    if (!ok) {
        replacement.Abandon();
        return false;
    }
    return replacement.Commit();
}

// Everything is read into locals first, so a file that is missing, too short or of a bad size
// leaves the present macro as it was.
bool CEditMode::LoadMacro(int32_t n)
{
    char name[32];
    MacroFileName(n, name, sizeof name);
    FILE* file = GameFopen(name, "rb");
    if (!file)
        return false;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    int32_t width = 0, height = 0;
    // Width and height are read only if the file can hold them; a failed ftell gives -1 and stops
    // here too. A macro of 10 x 5 tiles then needs 50 x 136 = 6800 bytes after the header, and
    // longer files are accepted.
    bool ok = size >= kMacroHeaderSize && ReadLE32(file, width) && ReadLE32(file, height);
    // The size must be sane and the records must all be there.
    ok = ok && width > 0 && height > 0 && width <= kMacroMaxSide && height <= kMacroMaxSide &&
         int64_t(width) * height * kTileSlotSize <= int64_t(size) - kMacroHeaderSize;
    std::vector<TileRecord> records;
    if (ok) {
        records.assign(size_t(width) * size_t(height), TileRecord{});
        uint8_t bytes[kTileSlotSize];
        for (TileRecord& tile : records) {
            if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) {
                ok = false;
                break;
            }
            DecodeMacroRecord(bytes, &tile);
        }
    }
    std::fclose(file);
    if (!ok)
        return false;
    // FreeMacro gives back the old slots before their lists are refilled. Size and records must be
    // set next, since LoadMacroPictures goes through the records and BuildMacroPicture uses the
    // size.
    FreeMacro();
    m_macroWidth = width;
    m_macroHeight = height;
    m_macroRecords = std::move(records);
    LoadMacroPictures();
    BuildMacroPicture();
    return true;
}

// Leaves the state the other methods take for "no macro": SaveMacro refuses a size of 0 and
// PasteMacro returns on empty records.
void CEditMode::FreeMacro()
{
    ReleaseMacroPictures();
    m_macroRecords.clear();
    FreeSprite(&m_macroPicture);
    m_macroWidth = 0;
    m_macroHeight = 0;
}

// Column and row are the world tile that receives the macro's top left tile. Clipping is done at
// the right and bottom edges; a negative column or row pastes nothing.
void CEditMode::PasteMacro(int32_t column, int32_t row)
{
    if (!g_World || m_macroRecords.empty())
        return;
    // The part that lies outside the world is left out.
    const int32_t x1 = std::min(column + m_macroWidth, kWorldColumns);
    const int32_t y1 = std::min(row + m_macroHeight, kWorldRows);
    if (column < 0 || row < 0 || x1 <= column || y1 <= row)
        return;
    if (x1 - column == m_macroWidth && y1 - row == m_macroHeight) {
        g_World->WriteTileBlockFloors(column, row, x1, y1, m_macroRecords.data());
        return;
    }
    // A clipped block has shorter rows than the macro, so its records are packed again: if 3
    // columns of a macro 5 wide fit, records 0 to 2, 5 to 7 and so on are taken.
    std::vector<TileRecord> part;
    for (int32_t r = 0; r < y1 - row; ++r)
        for (int32_t c = 0; c < x1 - column; ++c)
            part.push_back(m_macroRecords[size_t(r) * size_t(m_macroWidth) + size_t(c)]);
    g_World->WriteTileBlockFloors(column, row, x1, y1, part.data());
}
