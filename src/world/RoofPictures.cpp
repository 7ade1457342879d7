/*
 * Shares roof pictures, cut into tiles, through a cache that counts users, and spreads a drawn
 * roof over several sort sprites. CRoofImageCache fills a picture from the images, or from a file
 * laid out by Write, when its first user calls Get; the last Release empties the tiles but leaves
 * the record cached. CRoofSplits assigns tiles to pieces by two ascending lists of start values.
 * Splits are added first, then Emit chains the tiles to their pieces and hands the filled ones to
 * the sorter.
 */
#include "world/RoofManager.h"

#include "core/ByteOrder.h"
#include "core/Error.h"
#include "graphics/DrawCommands.h"
#include "graphics/ImageManager.h"

#include <algorithm>
#include <climits>

// ---- One picture ----------------------------------------------------------------------

void CRoofImage::Release()
{
    // Each Get is paid back by one Release; one more is fatal before the count can drop below
    // zero.
    if (users <= 0)
        FatalError("Attempt to deallocate roof image but that's not possible");
    // The record keeps its place in the cache, so a later Get finds it with no users and fills it
    // again.
    if (--users == 0)
        tiles.Clear();
}

// ---- Split lines and pieces -----------------------------------------------------------

namespace {

// Keeps the list ascending, which the binary search in BandOf needs. An equal value goes in after
// its twin and leaves an empty band: with 10, 10 the value 10 lies in band 1.
void InsertAscending(std::vector<int32_t>& starts, int32_t value)
{
    starts.insert(std::upper_bound(starts.begin(), starts.end(), value), value);
}

// The band of `value` among the starts: -1 before the first, else the index
// of the last start not above it; 0 for an empty list (one band).
int32_t BandOf(const std::vector<int32_t>& starts, int32_t value)
{
    if (starts.empty())
        return 0;
    // With starts 100 and 200, 99 gives -1, 100 gives 0 and 250 gives 1.
    return int32_t(std::upper_bound(starts.begin(), starts.end(), value) - starts.begin()) - 1;
}

// The far bound of a band: the next start, or the picture's edge.
int32_t FarBound(const std::vector<int32_t>& starts, int32_t band, int32_t edge)
{
    // Emit passes band -1 for an empty list: size_t(-1) + 1 wraps to 0, which is not below the
    // size 0, so the edge is the bound.
    return size_t(band) + 1 < starts.size() ? starts[size_t(band) + 1] : edge;
}

} // namespace

void CRoofSplits::AddDiagonalSplit(int32_t value)
{
    InsertAscending(diagonalStarts, value);
}

void CRoofSplits::AddRowSplit(int32_t value)
{
    InsertAscending(rowStarts, value);
}

// The pieces are destroyed too, so sprite pointers that an earlier Emit gave to a sorter must no
// longer be in use.
void CRoofSplits::Clear()
{
    diagonalStarts.clear();
    rowStarts.clear();
    m_pieces.clear();
}

// Pieces are only added, and each has its own allocation, so growth leaves the addresses of
// earlier ones valid. Two diagonal starts and one row start make 3 * 2 = 6.
void CRoofSplits::EnsurePieces()
{
    const size_t count = (diagonalStarts.size() + 1) * (rowStarts.size() + 1);
    while (m_pieces.size() < count)
        m_pieces.push_back(std::make_unique<CSortSprite>());
}

int32_t CRoofSplits::PieceOf(int32_t tx, int32_t ty) const
{
    const int32_t i = BandOf(diagonalStarts, tx + ty);
    const int32_t j = BandOf(rowStarts, ty);
    if (i < 0 || j < 0)
        return -1;
    // The stride must equal rows in Emit, which takes the index apart again. Two row starts make
    // it 3, so bands 1 and 1 give piece 4.
    return i * int32_t(rowStarts.size() + 1) + j;
}

int32_t CRoofSplits::Emit(CChainedImage& picture, const CSortSprite& roof, int32_t width, int32_t height,
                          CSpriteSorter* sorter, bool markers, CSortSprite* const* tileNodes)
{
    EnsurePieces();
    const int32_t rows = int32_t(rowStarts.size() + 1);
    for (auto& piece : m_pieces) {
        CSortSprite& sprite = *piece;
        sprite.Init();
        sprite.m_sortFlags = roof.m_sortFlags | kSortSameDepth;
        sprite.m_effectFlags = roof.m_effectFlags;
        sprite.m_opacity = roof.m_opacity;
        std::copy(std::begin(roof.m_world1), std::end(roof.m_world1), sprite.m_world1);
        std::copy(std::begin(roof.m_world2), std::end(roof.m_world2), sprite.m_world2);
        sprite.m_x = roof.m_x;
        sprite.m_y = roof.m_y;
        sprite.m_x0 = roof.m_x0;
        sprite.m_y0 = roof.m_y0;
        sprite.m_x1 = roof.m_x1;
        sprite.m_y1 = roof.m_y1;
        sprite.m_ownZ = roof.m_ownZ;
        sprite.m_ownH = roof.m_ownH;
    }
    // Per piece, last carries the chain position from one EmitPiece call to the next, beginning at
    // the piece itself, and emitted sums what those calls return.
    std::vector<CSortSprite*> last(m_pieces.size(), nullptr);
    std::vector<int32_t> emitted(m_pieces.size(), 0);
    for (int32_t t = 0; t < picture.m_pieceCount; ++t) {
        const TChainedPiece& tile = *picture.m_pieces[t];
        // A tile goes whole to one piece by its own x and y, even if it reaches over a split line.
        // One before the first start gets -1 and is left out.
        const int32_t piece = PieceOf(tile.x, tile.y);
        if (piece < 0)
            continue;
        CSortSprite* head = m_pieces[size_t(piece)].get();
        if (!last[size_t(piece)])
            last[size_t(piece)] = head;
        emitted[size_t(piece)] += picture.EmitPiece(t, roof.m_x, roof.m_y, head, &last[size_t(piece)],
                                                    tileNodes ? tileNodes[t] : nullptr);
    }
    int32_t handed = 0;
    for (size_t p = 0; p < m_pieces.size(); ++p) {
        // Undoes PieceOf: with 3 rows, piece 4 is i 1, j 1. The check below also keeps i and j
        // inside the start lists that the markers read.
        const int32_t i = int32_t(p) / rows;
        const int32_t j = int32_t(p) % rows;
        // One slot more than there are starts in each direction: the last
        // ones hold no tiles.
        if (size_t(i) >= std::max<size_t>(diagonalStarts.size(), 1) || size_t(j) >= std::max<size_t>(rowStarts.size(), 1))
            continue;
        CSortSprite& sprite = *m_pieces[p];
        // The keys move by the piece's far bounds.
        const int32_t diagonal = FarBound(diagonalStarts, diagonalStarts.empty() ? -1 : i, width + height);
        // With row starts 0 and 100 and height 240, band 0 moves the keys by 100 and band 1 by
        // 240.
        const int32_t row = FarBound(rowStarts, rowStarts.empty() ? -1 : j, height);
        sprite.m_ownA0 = roof.m_ownA0 + diagonal;
        sprite.m_ownA1 = roof.m_ownA1 + diagonal;
        sprite.m_ownY0 = roof.m_ownY0 + row;
        sprite.m_ownY1 = roof.m_ownY1 + row;
        if (markers) {
            const int32_t d = diagonalStarts.empty() ? 0 : diagonalStarts[size_t(i)];
            const int32_t r = rowStarts.empty() ? 0 : rowStarts[size_t(j)];
            // The picture point where the two starts meet, since x + y = d and y = r: d 200 and r
            // 50 give the offset 150, 50. Pieces without tiles get a marker as well.
            const int32_t x = roof.m_x + d - r, y = roof.m_y + r;
            const int32_t marker[5] = {x, y, x + kRoofMarkerSize, y + kRoofMarkerSize, kRoofMarkerColour};
            g_DrawCommandList.Add(kDrawRect, marker);
        }
        if (emitted[p] == 0)
            continue;
        // Counts filled pieces even when there is no sorter to take them.
        ++handed;
        if (sorter)
            sorter->Add(&sprite);
    }
    return handed;
}

// ---- The picture cache ----------------------------------------------------------------

CRoofImageCache::~CRoofImageCache()
{
    DropAll();
}

// Frees pictures whatever their user counts, so pointers from Get end here. Clearing m_file keeps
// a second call, such as the destructor's, from closing it twice.
void CRoofImageCache::DropAll()
{
    m_pictures.clear();
    m_index.clear();
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}

CRoofImage* CRoofImageCache::Find(int32_t image, int32_t list) const
{
    for (const auto& picture : m_pictures)
        if (picture->image == image && picture->list == list)
            return picture.get();
    return nullptr;
}

int32_t CRoofImageCache::Users(int32_t image, int32_t list) const
{
    const CRoofImage* picture = Find(image, list);
    return picture ? picture->users : 0;
}

// Needs m_file open. The block starts with image and list, as Write puts them, and the tiles are
// emptied first so that a failed check leaves no old ones.
void CRoofImageCache::ReadPicture(CRoofImage& picture, int32_t offset)
{
    picture.tiles.Clear();
    int32_t image = 0, list = 0;
    // A picture block that is not the one the index names stays empty.
    if (std::fseek(m_file, offset, SEEK_SET) == 0 && ReadLE32(m_file, image) && ReadLE32(m_file, list) &&
        image == picture.image && list == picture.list)
        picture.tiles.Read(m_file);
}

CRoofImage* CRoofImageCache::Get(CImageManager* images, int32_t image, int32_t list)
{
    CRoofImage* picture = Find(image, list);
    if (!picture) {
        m_pictures.push_back(std::make_unique<CRoofImage>());
        picture = m_pictures.back().get();
        picture->image = image;
        picture->list = list;
        picture->slot = Count() - 1;
    }
    if (m_file) {
        const auto entry = std::find_if(m_index.begin(), m_index.end(), [&](const TRoofPictureEntry& e) {
            return e.image == image && e.list == list && e.offset != -1;
        });
        // The index is consulted even for a cached picture. Offset -1 marks one that had no users
        // when written, and asking for it is fatal.
        if (entry == m_index.end())
            FatalError("Invalid roof found %d,%d", image, list);
        // Tiles are read only for the first user; later ones share them undisturbed.
        if (picture->users <= 0)
            ReadPicture(*picture, entry->offset);
    } else if (picture->users <= 0 && images) {
        // The image is held just while it is cut, so this request is matched by the release below.
        const int32_t slot = images->RequestImage(image, list);
        const TImageRecord* record = images->GetImage(slot, list);
        picture->tiles.Clear();
        if (record && record->Sprite())
            picture->tiles.CutIntoPieces(record->Sprite(), kRoofTileSize, kRoofTileSize);
        images->ReleaseImage(slot, list, 1);
    }
    picture->users = std::max(picture->users, 0) + 1;
    return picture;
}

// Layout: the count, an offset, image and list per picture, then the picture blocks. Offsets count
// from the beginning of the file and Open looks for the count at byte 0, so a file meant for Open
// must be written from there. The caller keeps the file.
bool CRoofImageCache::Write(FILE* file) const
{
    const int32_t count = Count();
    const long start = std::ftell(file);
    bool ok = start >= 0 && WriteLE32(file, count);
    // The index is written again once the offsets are known.
    for (int32_t i = 0; ok && i < count * 3; ++i)
        ok = WriteLE32(file, -1);
    std::vector<TRoofPictureEntry> index;
    for (const auto& picture : m_pictures) {
        TRoofPictureEntry entry{-1, picture->image, picture->list};
        // Without users the tiles are empty, so the picture gets an index entry but no block.
        if (ok && picture->users > 0) {
            const long offset = std::ftell(file);
            ok = offset >= 0 && offset <= INT32_MAX;
            entry.offset = int32_t(offset);
            ok = ok && WriteLE32(file, picture->image) && WriteLE32(file, picture->list) && picture->tiles.Write(file);
        }
        index.push_back(entry);
    }
    ok = ok && std::fseek(file, start + 4, SEEK_SET) == 0;
    for (const TRoofPictureEntry& entry : index)
        ok = ok && WriteLE32(file, entry.offset) && WriteLE32(file, entry.image) && WriteLE32(file, entry.list);
    return ok && std::fseek(file, 0, SEEK_END) == 0;
}

// Takes over the file: it is closed here on failure and by DropAll after success. Only the index
// is read now; Get loads tiles when needed.
bool CRoofImageCache::Open(FILE* file)
{
    DropAll();
    int32_t count = 0;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    // The count is held against the file size before the loop, so a damaged count cannot make the
    // index grow past what the file could contain.
    bool ok = size >= 0 && std::fseek(file, 0, SEEK_SET) == 0 && ReadLE32(file, count) && count >= 0 &&
              count <= (size - 4) / kRoofPictureEntrySize;
    for (int32_t i = 0; ok && i < count; ++i) {
        TRoofPictureEntry entry{};
        ok = ReadLE32(file, entry.offset) && ReadLE32(file, entry.image) && ReadLE32(file, entry.list);
        m_index.push_back(entry);
    }
    if (!ok) {
        m_index.clear();
        std::fclose(file);
        return false;
    }
    m_file = file;
    return true;
}
