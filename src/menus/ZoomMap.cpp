/*
 * Reads the map's text files (zoom levels, locations, the id filter), keeps and saves sets of ids,
 * and writes and shows a large 16-bit picture stored in tiles. The text readers all work on the
 * one global scanner, so a Parse or Read closes it before opening its file and a guard closes it
 * on the way out. Parsed levels and locations are gathered in a local list and reach the object
 * when the whole file has been accepted. The renderer goes from Open to Draw, which finds the
 * view's corner, scrolls a window of cached tiles and copies from it. The shroud mask turns a cell
 * grid into spans and copies a picture through them; the animation picks its frame from a time
 * span.
 */
#include "menus/ZoomMap.h"

#include "core/ByteOrder.h"
#include "core/Error.h"
#include "core/Scanner.h"
#include "core/SymbolTable.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteBlit.h"
#include "gui/BMLookPictures.h"
#include "platform/win32/GamePath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// These are compared directly with ScannerToken, so they have to equal the numbers the scanner
// gives the words.
constexpr int32_t kZoomTokAnimation = 31;
constexpr int32_t kZoomTokImage = 32;
constexpr int32_t kZoomTokList = 33;
constexpr int32_t kZoomTokIndex = 34;
constexpr int32_t kZoomTokDescription = 39;
constexpr int32_t kZoomTokNormal = 41;
constexpr int32_t kZoomTokHighlight = 42;
constexpr int32_t kZoomTokId = 66;
constexpr int32_t kZoomTokArea = 75;
constexpr int32_t kZoomTokScale = 130;
constexpr int32_t kZoomTokNote = 142;
constexpr int32_t kZoomTokFilename = 145;
constexpr int32_t kZoomTokBuried = 146;
constexpr int32_t kZoomTokLocation = 147;
constexpr int32_t kZoomTokNpc = 148;
constexpr int32_t kZoomTokZoom = 149;
constexpr int32_t kZoomTokLink = 150;
constexpr int32_t kZoomTokLevel = 151;
constexpr int32_t kZoomTokWaypoint = 152;
constexpr int32_t kZoomTokSensitivity = 153;

// Counted in Tick calls from the building of a mask; drawing with it does not extend its life.
constexpr int32_t kShroudMaskLife = 200;
// Bytes from one grid row to the next, and also the largest column limit SetRectangle accepts.
constexpr int32_t kShroudRowLength = 513;

// Closes the scanner on the early returns of the readers as well as at their normal end.
struct TZoomScanGuard {
    ~TZoomScanGuard() { ScannerClose(); }
};

// ---- the zoom-level file's readers

void ZoomExpect(int32_t token, const char* word)
{
    // Reads the next token itself, so the caller must not have taken the expected word already.
    ScannerNextToken();
    if (ScannerToken != token)
        FatalError("CCredits:Expected '%s' (%d)", word, ScannerLine);
}

// A number with an optional minus sign, as a real.
double ZoomReadReal(const char* prefix)
{
    // The scanner gives the sign as a token of its own, so a negative number takes two reads.
    ScannerNextToken();
    bool negative = false;
    if (ScannerToken == kTokMinus) {
        negative = true;
        ScannerNextToken();
    }
    if (ScannerToken != kTokNumber)
        FatalError("%s:Expected a number (%d)", prefix, ScannerLine);
    // The kind tells which member of ScannerValue holds the number; whole numbers are widened to
    // double without loss.
    const double value = ScannerValueKind == kValueReal ? double(ScannerValue.f) : double(ScannerValue.l);
    return negative ? -value : value;
}

// The fraction is cut toward zero: 2.9 gives 2 and -2.9 gives -2. Both limits are exclusive, and
// the negated test also refuses a value that is not a number.
int32_t ZoomReadWhole(const char* prefix)
{
    const double value = ZoomReadReal(prefix);
    // Past int32 the cast is undefined; such numbers are refused as too small.
    if (!(value > -2147483648.0 && value < 2147483647.0))
        FatalError("%s:Expected a number > %d (line %d)", prefix, 0, ScannerLine);
    return int32_t(value);
}

// The minimum itself is accepted, so a minimum of 0 lets 0 pass. The comparison comes after the
// fraction is cut.
int32_t ZoomReadAtLeast(const char* prefix, int32_t minimum)
{
    const int32_t value = ZoomReadWhole(prefix);
    if (value < minimum)
        FatalError("%s:Expected a number > %d (line %d)", prefix, minimum, ScannerLine);
    return value;
}

// Reads "image" or "animation", then "list" and "index" with their numbers. Nothing is loaded
// here; the handle comes later from ZoomRequest. The defined mark is what ZoomReadLevel looks for
// at the end of a level.
void ZoomReadPicture(TZoomVisual& visual)
{
    ScannerNextToken();
    if (ScannerToken != kZoomTokImage && ScannerToken != kZoomTokAnimation)
        FatalError("CCredits:Expected '%s' or '%s' (%d)", "image", "animation", ScannerLine);
    visual.isImage = ScannerToken == kZoomTokImage ? 1 : 0;
    ZoomExpect(kZoomTokList, "list");
    visual.list = ZoomReadAtLeast("CCredits", 0);
    ZoomExpect(kZoomTokIndex, "index");
    visual.number = ZoomReadAtLeast("CCredits", 0);
    visual.defined = true;
}

// The order normal, highlight is fixed. A second statement for the same kind overwrites the first.
void ZoomReadVisual(TZoomLevel& level, int32_t kind)
{
    ZoomExpect(kZoomTokNormal, "normal");
    ZoomReadPicture(level.normal[kind]);
    ZoomExpect(kZoomTokHighlight, "highlight");
    ZoomReadPicture(level.highlight[kind]);
}

// The handle belongs to this record until ZoomRelease gives it back with the same kind and list.
// The call reports a size, which is not needed here.
void ZoomRequest(TZoomVisual& visual)
{
    int32_t width = 0, height = 0;
    visual.handle =
        RequestLookPicture(visual.isImage ? kLookImage : kLookAnimation, visual.number, visual.list, &width, &height);
}

// A handle of -1 means nothing is held; setting it back to -1 makes a second call do nothing.
void ZoomRelease(TZoomVisual& visual)
{
    if (visual.handle != -1)
        ReleaseLookPicture(visual.isImage ? kLookImage : kLookAnimation, visual.handle, visual.list);
    visual.handle = -1;
}

// Starts after "begin zoom" has been read and returns after "end zoom". The statements may come in
// any order and unknown words are skipped, so completeness can be judged only at the end.
TZoomLevel ZoomReadLevel()
{
    TZoomLevel level;
    int32_t npcs = 0;
    for (;;) {
        ScannerNextToken();
        switch (ScannerToken) {
        case kTokEnd:
            FatalError("CCredits:Expected '%s' (%d)", "end", ScannerLine);
        case kZoomTokLocation:
            ZoomReadVisual(level, kZoomItemLocation);
            break;
        case kZoomTokBuried:
            ZoomReadVisual(level, kZoomItemBuried);
            break;
        case kZoomTokNote:
            ZoomReadVisual(level, kZoomItemNote);
            break;
        case kZoomTokWaypoint:
            ZoomReadVisual(level, kZoomItemWaypoint);
            break;
        // The statements carry no number of their own: the first three fill kZoomItemCharacter0 to
        // +2 in file order, the fourth fills kZoomItemCharacter, and a fifth would replace the
        // fourth. VisualRecord picks among them by sub-kind.
        case kZoomTokNpc:
            ZoomReadVisual(level, npcs < 3 ? kZoomItemCharacter0 + npcs : kZoomItemCharacter);
            ++npcs;
            break;
        case kZoomTokFilename:
            ScannerNextToken();
            if (ScannerToken != kTokString)
                FatalError("CCredits:Expected '%s' (%d)", "a string", ScannerLine);
            level.fileName = ScannerValue.s;
            break;
        // Neither this value nor its sign is checked against a range here.
        case kZoomTokSensitivity:
            level.sensitivity = ZoomReadWhole("CCredits");
            break;
        case kTokKeyEnd:
            ZoomExpect(kZoomTokZoom, "zoom");
            // Checked from the last kind down.
            for (int32_t kind = kZoomItemKinds - 1; kind >= 0; --kind)
                if (!level.normal[kind].defined)
                    FatalError("Missing visual definition in zoom level (%d)", kind);
            return level;
        default:
            break;
        }
    }
}

// ---- the location list's readers

[[noreturn]] void LocationExpected(const char* word)
{
    // FatalError does not come back, which is why the callers go on without a return of their own.
    FatalError("BMGui:Expected '%s' (%d)", word, ScannerLine);
}

void LocationExpect(int32_t token, const char* word)
{
    ScannerNextToken();
    if (ScannerToken != token)
        LocationExpected(word);
}

// ( x , y ) with both at least `minX` and `minY`.
void LocationReadPoint(int32_t* x, int32_t* y, int32_t minX, int32_t minY)
{
    LocationExpect(kTokOpenParen, "(");
    *x = ZoomReadAtLeast("BMGui", minX);
    LocationExpect(kTokComma, ",");
    *y = ZoomReadAtLeast("BMGui", minY);
    LocationExpect(kTokCloseParen, ")");
}

// The number of blocks.
int32_t LocationFirstPass()
{
    // Besides counting, this pass enters the name of each block in the scanner's symbol table with
    // the block's number as id; the third block's name gets id 2. With all names known beforehand,
    // a link may point to a block further down the file.
    int32_t blocks = 0;
    for (;;) {
        ScannerNextToken();
        if (ScannerToken == kTokEnd)
            return blocks;
        if (ScannerToken != kTokKeyBegin)
            FatalError("ZoomMapLocationList:Excepted begin (%d)", ScannerLine);
        LocationExpect(kZoomTokLocation, "location");
        bool named = false;
        // Only the name and the end of a block matter here. Other words, among them the position
        // statement that also starts with "location", are passed over and left to
        // LocationReadBlock.
        for (;;) {
            ScannerNextToken();
            if (ScannerToken == kTokEnd)
                FatalError("ZoomMapLocationList:Unexpected eof (%d)", ScannerLine);
            if (ScannerToken == kZoomTokId) {
                if (named)
                    FatalError("ZoomMapLocationList:Location can have only one id/name (%d)", ScannerLine);
                ScannerNextToken();
                if (ScannerToken != kTokString)
                    FatalError("ZoomMapLocationList:String expected (%d)", ScannerLine);
                // The lookup covers the scanner's symbol table, so a name already entered there is
                // refused whatever entered it.
                if (SymFind(ScannerValue.s, ScannerSymbols))
                    FatalError("ZoomMapLocationList:Location id/name appears twice [%s](%d)", ScannerValue.s,
                               ScannerLine);
                TSymbol* symbol = SymInsert(ScannerValue.s, &ScannerSymbols);
                symbol->type = kSymLong;
                // The number is the index the location will have in the finished list;
                // TZoomLink::target is taken from it.
                symbol->id = blocks;
                named = true;
            } else if (ScannerToken == kTokKeyEnd) {
                ScannerNextToken();
                if (ScannerToken != kZoomTokLocation)
                    FatalError("ZoomMapLocationList:missing keyword 'location' (%d)", ScannerLine);
                if (!named)
                    FatalError("ZoomMapLocationList:Nameless location found (%d)", ScannerLine);
                break;
            }
        }
        ++blocks;
    }
}

// Looks up the string token just read, so it must be called before the next token. The range check
// turns away symbols whose id cannot be a location index.
const TSymbol* LocationSymbol(int32_t count)
{
    const TSymbol* symbol = SymFind(ScannerValue.s, ScannerSymbols);
    return symbol && symbol->id >= 0 && symbol->id < count ? symbol : nullptr;
}

// Second pass over one block, entered after "begin location". Statements may come in any order and
// the required ones are checked at the block's end; unlike in the first pass, an unknown word is
// fatal.
void LocationReadBlock(TZoomLocation& location, int32_t count)
{
    std::string name;
    bool hasImage = false;
    for (;;) {
        ScannerNextToken();
        switch (ScannerToken) {
        case kTokEnd:
            FatalError("Cluebook:Unexpected eof (%d)", ScannerLine);
        case kZoomTokId:
            ScannerNextToken();
            if (ScannerToken != kTokString || !LocationSymbol(count))
                FatalError("ZoomMapLocationList:symtab is corrupt (clue) [%s](%d)", ScannerText, ScannerLine);
            // Copied for the messages at the block's end, when the scanner's value belongs to a
            // later token.
            name = ScannerValue.s;
            location.name = name;
            break;
        case kZoomTokDescription:
            ScannerNextToken();
            if (ScannerToken != kTokString)
                FatalError("Cluebook:String expected (%d)", ScannerLine);
            location.description = ScannerValue.s;
            break;
        case kZoomTokImage:
            LocationExpect(kZoomTokList, "list");
            location.imageList = ZoomReadAtLeast("BMGui", 0);
            LocationExpect(kZoomTokIndex, "index");
            location.imageIndex = ZoomReadAtLeast("BMGui", 0);
            // List 0 and index 0 are both valid, so the numbers themselves could not show that the
            // statement was missing.
            hasImage = true;
            break;
        // Inside a block this word starts the position statement "( x , y )"; after "begin" and
        // "end" it names the block.
        case kZoomTokLocation:
            LocationReadPoint(&location.x, &location.y, 0, 0);
            break;
        case kZoomTokScale: {
            const double scale = ZoomReadReal("CCredits");
            // Written as a negated test so that a value that is not a number fails too.
            if (!(scale > 0.0))
                FatalError("ZoomMapLocationList:Scale must be > 0 (not %f) (%d)", scale, ScannerLine);
            location.scale = float(scale);
            break;
        }
        case kZoomTokLink: {
            ScannerNextToken();
            if (ScannerToken != kTokString)
                FatalError("Cluebook:String expected (%d)", ScannerLine);
            const TSymbol* target = LocationSymbol(count);
            if (!target)
                FatalError("ZoomMapLocationList:Link refers to unknown location called %s (%d)", ScannerValue.s,
                           ScannerLine);
            TZoomLink link;
            link.target = target->id;
            LocationExpect(kZoomTokArea, "area");
            LocationReadPoint(&link.x1, &link.y1, 0, 0);
            LocationExpect(kTokMinus, "-");
            // The first corner is the lower bound of the second, so the area never has its corners
            // swapped. Equal corners are accepted.
            LocationReadPoint(&link.x2, &link.y2, link.x1, link.y1);
            location.links.push_back(link);
            break;
        }
        // Optional, and negative levels are accepted.
        case kZoomTokLevel:
            location.level = ZoomReadWhole("CCredits");
            break;
        case kTokKeyEnd:
            LocationExpect(kZoomTokLocation, "location");
            if (location.description.empty())
                FatalError("ZoomMapLocationList:Location does not have a description [%s](%d)", name.c_str(),
                           ScannerLine);
            if (!hasImage)
                FatalError("ZoomMapLocationList:Location does not have an image [%s](%d)", name.c_str(),
                           ScannerLine);
            // A position that was read is at least 0, so a negative x means the statement never
            // came.
            if (location.x < 0)
                FatalError("ZoomMapLocationList:Location does not have a 'location' statement [%s](%d)",
                           name.c_str(), ScannerLine);
            // Tested again on the stored float, because a very small positive double can become 0
            // in the cast.
            if (!(location.scale > 0.0f))
                FatalError("ZoomMapLocationList:Location does not have a 'scale' statement [%s](%d)",
                           name.c_str(), ScannerLine);
            return;
        default:
            FatalError("ZoomMapLocationList:Unknown keyword '%s' (%d)", ScannerText, ScannerLine);
        }
    }
}

// Bytes from the stream's position to its end; -1 when unknown.
long ZoomRemaining(FILE* file)
{
    // Puts the stream back where it was, so the callers can go on reading their header.
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    const long end = std::ftell(file);
    std::fseek(file, here, SEEK_SET);
    return end - here;
}

} // namespace

// ---- CZoomInfo

CZoomInfo::~CZoomInfo()
{
    Clear();
}

void CZoomInfo::Clear()
{
    // The flag is set once Parse has requested the pictures of all levels, so there are no handles
    // to give back before that.
    if (m_requested)
        for (TZoomLevel& level : m_levels)
            for (int32_t kind = 0; kind < kZoomItemKinds; ++kind) {
                ZoomRelease(level.normal[kind]);
                ZoomRelease(level.highlight[kind]);
            }
    m_requested = false;
    m_levels.clear();
    m_current = 0;
}

// The old levels and their pictures go first, so a file that cannot be opened leaves the object
// empty. A file that opens but holds no level ends in FatalError.
void CZoomInfo::Parse(const char* file)
{
    Clear();
    ScannerClose();
    TZoomScanGuard guard;
    if (!ScannerOpen(file))
        return;
    std::vector<TZoomLevel> levels;
    for (;;) {
        ScannerNextToken();
        if (ScannerToken == kTokEnd)
            break;
        // Words between the blocks are skipped without a message.
        if (ScannerToken != kTokKeyBegin)
            continue;
        ZoomExpect(kZoomTokZoom, "zoom");
        levels.push_back(ZoomReadLevel());
    }
    if (levels.empty())
        FatalError("CZoomInfo::Parse : %s does not contain any zoomlevels", file);
    // Pictures are requested after the whole file has been read, in one go, so that m_requested
    // can stand for all of them in Clear.
    for (TZoomLevel& level : levels)
        for (int32_t kind = 0; kind < kZoomItemKinds; ++kind) {
            ZoomRequest(level.normal[kind]);
            ZoomRequest(level.highlight[kind]);
        }
    m_levels = std::move(levels);
    m_requested = true;
}

// An index out of range is ignored and the former level stays current.
void CZoomInfo::SetCurrentLevel(int32_t level)
{
    if (level >= 0 && level < LevelCount())
        m_current = level;
}

// The pointer belongs to the level and is good until the next Clear or Parse. With no levels
// loaded the result is an empty string.
const char* CZoomInfo::FileName() const
{
    return m_current < LevelCount() ? m_levels[size_t(m_current)].fileName.c_str() : "";
}

// Null for a kind out of range or when no level is loaded. The result points into m_levels and
// does not outlive Clear.
const TZoomVisual* CZoomInfo::VisualRecord(int32_t kind, int32_t subKind, bool highlight) const
{
    if (kind < 0 || kind >= kZoomItemKinds || m_current >= LevelCount())
        return nullptr;
    // Sub-kinds 0 to 2 have records of their own; a character with another sub-kind, such as 5,
    // keeps the general one.
    if (kind == kZoomItemCharacter && subKind >= 0 && subKind <= 2)
        kind = kZoomItemCharacter0 + subKind;
    const TZoomLevel& level = m_levels[size_t(m_current)];
    return highlight ? &level.highlight[kind] : &level.normal[kind];
}

TZoomPicture CZoomInfo::GetVisual(int32_t kind, int32_t subKind, bool highlight) const
{
    TZoomPicture picture;
    const TZoomVisual* visual = VisualRecord(kind, subKind, highlight);
    // The picture is then returned as it was constructed, so callers have to expect one without a
    // sprite.
    if (!visual || visual->handle == -1)
        return picture;
    const int32_t look = visual->isImage ? kLookImage : kLookAnimation;
    const int32_t frames = LookFrameCount(look, visual->handle, visual->list);
    // An animation repeats: with 5 frames, m_frame 13 shows frame 3. The test of frames also
    // avoids a division by zero, and images stay at frame 0.
    const int32_t frame = !visual->isImage && frames > 0 ? m_frame % frames : 0;
    picture.sprite = LookPictureSprite(look, visual->handle, frame, visual->list, &picture.offsetX, &picture.offsetY);
    return picture;
}

// ---- ZoomMapLocationList

const TZoomLocation* ZoomMapLocationList::Location(int32_t index) const
{
    // The pointer is borrowed from the list and ends with the next Parse.
    return index >= 0 && index < Count() ? &m_locations[size_t(index)] : nullptr;
}

// Goes over the file twice: LocationFirstPass counts the blocks and numbers their names, then
// LocationReadBlock fills them in. The old list is dropped at the start, so a file that cannot be
// opened leaves it empty.
void ZoomMapLocationList::Parse(const char* file)
{
    m_locations.clear();
    ScannerClose();
    TZoomScanGuard guard;
    if (!ScannerOpen(file))
        return;
    const int32_t count = LocationFirstPass();
    if (count == 0)
        Warning("Warning:No locations were found");
    std::vector<TZoomLocation> locations(static_cast<size_t>(count));
    // Opened again from the start without a ScannerClose in between: the second pass looks up the
    // names the first one put into ScannerSymbols.
    if (!ScannerOpen(file))
        return;
    for (int32_t block = 0;; ++block) {
        ScannerNextToken();
        // The count from the first pass sized the vector, so the second test keeps the index
        // inside it.
        if (ScannerToken == kTokEnd || block >= count)
            break;
        // The first pass checked the block's start.
        ScannerNextToken();
        LocationReadBlock(locations[size_t(block)], count);
    }
    m_locations = std::move(locations);
}

// ---- CZoomMapIdSet

bool CZoomMapIdSet::Contains(int32_t id) const
{
    // The first m_count slots are kept in ascending order, as the binary search needs. The free
    // slots behind them hold -1 and are left out of the search.
    return std::binary_search(m_slots.begin(), m_slots.begin() + m_count, id);
}

void CZoomMapIdSet::Insert(int32_t id)
{
    if (Contains(id))
        return;
    // Room grows four slots at a time: the first id makes 4 slots, the fifth makes 8.
    if (m_count == Capacity())
        m_slots.resize(m_slots.size() + 4, -1);
    m_slots[size_t(m_count)] = id;
    ++m_count;
    // The new id was put at the end; without this sort later searches could miss ids.
    std::sort(m_slots.begin(), m_slots.begin() + m_count);
}

void CZoomMapIdSet::Clear()
{
    m_count = 0;
    m_slots.clear();
}

// Writes the count, the capacity and the used slots; free slots are not written. Three ids in four
// slots take 4 + 4 + 12 = 20 bytes. After a failure part of this may already be in the file.
bool CZoomMapIdSet::Save(FILE* file) const
{
    if (!WriteLE32(file, m_count) || !WriteLE32(file, Capacity()))
        return false;
    for (int32_t n = 0; n < m_count; ++n)
        if (!WriteLE32(file, m_slots[size_t(n)]))
            return false;
    return true;
}

bool CZoomMapIdSet::Load(FILE* file)
{
    // Measured before the two leading numbers are read, hence the 8 taken off below: a count of 3
    // needs at least 20 bytes here. This stops a damaged count before it sizes the vector; when
    // the length is unknown the test is left out.
    const long remaining = ZoomRemaining(file);
    int32_t count = 0;
    int32_t capacity = 0;
    if (!ReadLE32(file, count) || !ReadLE32(file, capacity))
        return false;
    // The capacity only sizes the free slots: keep it near the count.
    if (count < 0 || capacity < count || capacity - count > 1024 ||
        (remaining >= 0 && int64_t(count) * 4 > remaining - 8))
        return false;
    std::vector<int32_t> slots(size_t(capacity), -1);
    for (int32_t n = 0; n < count; ++n)
        if (!ReadLE32(file, slots[size_t(n)]))
            return false;
    // Contains depends on ascending order, so the order in the file is not relied on.
    std::sort(slots.begin(), slots.begin() + count);
    // The members change only after everything has been read, so a failed load leaves the old set
    // in place.
    m_count = count;
    m_slots = std::move(slots);
    return true;
}

// ---- CZoomMapIdFilter

void CZoomMapIdFilter::Read(const char* file)
{
    // The file may hold nothing but "id" statements with numbers from 0 up. The pairs already
    // present are not cleared here.
    ScannerClose();
    TZoomScanGuard guard;
    if (!ScannerOpen(file))
        return;
    for (;;) {
        ScannerNextToken();
        if (ScannerToken == kTokEnd)
            return;
        if (ScannerToken != kZoomTokId)
            LocationExpected("id");
        Add(ZoomReadAtLeast("BMGui", 0));
    }
}

// Works out the flag of each pair anew, so it has to be called again after the set changes for
// NthEnabled to follow.
int32_t CZoomMapIdFilter::Apply(const CZoomMapIdSet& set)
{
    m_enabled = 0;
    for (Pair& pair : m_pairs) {
        pair.enabled = set.Contains(pair.id);
        m_enabled += pair.enabled ? 1 : 0;
    }
    return m_enabled;
}

// Counts from 0 among the enabled pairs and returns an index into all pairs, which IdOf takes.
// With the flags off, on, on, n = 1 gives 2.
int32_t CZoomMapIdFilter::NthEnabled(int32_t n) const
{
    if (n < 0)
        return -1;
    for (size_t i = 0; i < m_pairs.size(); ++i)
        if (m_pairs[i].enabled && n-- == 0)
            return int32_t(i);
    return -1;
}

// Ids read from a file are at least 0, so -1 can stand for a pair that does not exist.
int32_t CZoomMapIdFilter::IdOf(int32_t pair) const
{
    return pair >= 0 && pair < PairCount() ? m_pairs[size_t(pair)].id : -1;
}

// ---- the picture file

bool WriteZoomMapPicture(const char* file, const uint16_t* pixels, int32_t width, int32_t height)
{
    // The same limits on the sides as in Open, so a picture refused there for its size is not
    // written in the first place.
    if (!pixels || width <= 0 || height <= 0 || width > kZoomMaxPictureSide || height > kZoomMaxPictureSide)
        return false;
    FILE* stream = GameFopen(file, "wb");
    if (!stream)
        return false;
    bool good = WriteLE32(stream, width) && WriteLE32(stream, height) && WriteLE32(stream, kZoomTileSize) &&
                WriteLE32(stream, kZoomTileSize);
    // Rounded up so that a partly filled tile counts: with 64-pixel tiles a width of 130 gives 193
    // / 64 = 3.
    const int32_t across = (width + kZoomTileSize - 1) / kZoomTileSize;
    const int32_t down = (height + kZoomTileSize - 1) / kZoomTileSize;
    std::vector<uint8_t> tile(kZoomTileBytes);
    for (int32_t row = 0; row < down && good; ++row)
        for (int32_t column = 0; column < across && good; ++column) {
            for (int32_t y = 0; y < kZoomTileSize; ++y)
                for (int32_t x = 0; x < kZoomTileSize; ++x) {
                    const int32_t px = column * kZoomTileSize + x;
                    const int32_t py = row * kZoomTileSize + y;
                    // Places beyond the right or lower edge are filled with 0. Tiles therefore all
                    // have the same size, and LoadTile can compute where one starts.
                    const uint16_t value =
                        px < width && py < height ? pixels[size_t(py) * size_t(width) + size_t(px)] : 0;
                    PutLE16(tile.data() + 2 * (y * kZoomTileSize + x), value);
                }
            good = std::fwrite(tile.data(), tile.size(), 1, stream) == 1;
        }
    // The stream is closed even after a failed write, and a failing close counts as failure
    // because buffered bytes may be written only then. An incomplete file is not removed.
    return std::fclose(stream) == 0 && good;
}

// ---- CZoomMapRenderer

CZoomMapRenderer::CZoomMapRenderer(int32_t viewWidth, int32_t viewHeight, int32_t extent)
    : m_viewWidth(std::max(viewWidth, 1)), m_viewHeight(std::max(viewHeight, 1)), m_extent(std::max(extent, 1))
{
}

CZoomMapRenderer::~CZoomMapRenderer()
{
    Close();
}

// The view size and the extent stay, so another picture can be opened afterwards.
void CZoomMapRenderer::Close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_name.clear();
    m_width = m_height = m_across = m_down = m_columns = m_rows = 0;
    m_slotTile.clear();
    m_tiles.clear();
    m_lastX = m_lastY = -10000;
}

// Asking for the open picture again keeps its cached tiles. For another name the old picture is
// closed first, so a failure leaves none open; a null name just closes.
bool CZoomMapRenderer::Open(const char* file)
{
    if (m_file && file && m_name == file)
        return true;
    Close();
    if (!file)
        return false;
    FILE* stream = GameFopen(file, "rb");
    if (!stream)
        return false;
    const long size = ZoomRemaining(stream);
    int32_t header[4] = {};
    bool good = size >= kZoomPictureHeader;
    for (int32_t& field : header)
        good = good && ReadLE32(stream, field);
    // Only 64 x 64 tiles are stored; the tiles must all be in the file.
    good = good && header[0] > 0 && header[1] > 0 && header[0] <= kZoomMaxPictureSide &&
           header[1] <= kZoomMaxPictureSide && header[2] == kZoomTileSize && header[3] == kZoomTileSize;
    const int32_t across = good ? (header[0] + kZoomTileSize - 1) / kZoomTileSize : 0;
    const int32_t down = good ? (header[1] + kZoomTileSize - 1) / kZoomTileSize : 0;
    // Calculated in 64 bits so that large sides cannot overflow. Bytes after the last tile are
    // tolerated.
    good = good && int64_t(across) * down * kZoomTileBytes <= int64_t(size) - kZoomPictureHeader;
    if (!good) {
        std::fclose(stream);
        return false;
    }
    m_file = stream;
    m_name = file;
    m_width = header[0];
    m_height = header[1];
    m_across = across;
    m_down = down;
    // The most tiles a view can touch when it starts inside one: 66 pixels from pixel 63 reach 128
    // and lie on three tiles, and 65 / 64 + 2 = 3. A small picture needs no more than it has.
    m_columns = std::min((m_viewWidth - 1) / kZoomTileSize + 2, m_across);
    m_rows = std::min((m_viewHeight - 1) / kZoomTileSize + 2, m_down);
    // Picture pixels per world unit: 1024 pixels for an extent of 4096 give 0.25. Both axes use
    // the same extent.
    m_sx = double(m_width) / m_extent;
    m_sy = double(m_height) / m_extent;
    m_inverseX = 1.0 / m_sx;
    m_inverseY = 1.0 / m_sy;
    // A slot with -1 holds no tile, and Draw skips it.
    m_slotTile.assign(size_t(m_columns) * size_t(m_rows), -1);
    m_tiles.assign(m_slotTile.size() * size_t(kZoomTileSize * kZoomTileSize), 0);
    // Marks the cache as unfilled, which makes the first Scroll load the whole window.
    m_lastX = m_lastY = -10000;
    return true;
}

void CZoomMapRenderer::LoadTile(int32_t slot, int32_t column, int32_t row)
{
    uint16_t* pixels = m_tiles.data() + size_t(slot) * kZoomTileSize * kZoomTileSize;
    // The window may reach past the last column or row when the view stands near the edge.
    if (column < 0 || row < 0 || column >= m_across || row >= m_down) {
        m_slotTile[size_t(slot)] = -1;
        return;
    }
    const int32_t tile = column + row * m_across;
    m_slotTile[size_t(slot)] = tile;
    uint8_t bytes[kZoomTileBytes];
    const long offset = kZoomPictureHeader + long(tile) * kZoomTileBytes;
    if (std::fseek(m_file, offset, SEEK_SET) != 0 || std::fread(bytes, sizeof bytes, 1, m_file) != 1) {
        // The slot keeps its tile number, so Draw shows the unreadable tile as black, and it is
        // not read again while it stays in the window.
        std::fill(pixels, pixels + kZoomTileSize * kZoomTileSize, uint16_t(0));
        return;
    }
    for (int32_t n = 0; n < kZoomTileSize * kZoomTileSize; ++n)
        pixels[n] = uint16_t(GetLE16(bytes + 2 * n));
    ++m_tilesLoaded;
}

// Brings the cached window to the tile that holds the view's upper left corner. Tiles that remain
// in the window are copied to their new slots and the others are read from the file.
void CZoomMapRenderer::Scroll(int32_t left, int32_t top)
{
    const int32_t column = left / kZoomTileSize;
    const int32_t row = top / kZoomTileSize;
    // A jump of more than half the view, or an unfilled cache, reloads everything. In that case
    // the old window position is not used, which matters after Open, where it may belong to
    // another picture.
    const bool far = m_lastX == -10000 || std::abs(left - m_lastX) > m_viewWidth / 2 ||
                     std::abs(top - m_lastY) > m_viewHeight / 2;
    // Stored before the early return, so the distance is measured from the last call and slow
    // scrolling never adds up to a jump.
    m_lastX = left;
    m_lastY = top;
    if (!far && column == m_windowColumn && row == m_windowRow)
        return;
    // The slots are rewritten in place, so the moves need a copy; otherwise a slot could be read
    // after it had been replaced.
    std::vector<int32_t> oldTiles = m_slotTile;
    std::vector<uint16_t> oldPixels;
    if (!far)
        oldPixels = m_tiles;
    const size_t tilePixels = size_t(kZoomTileSize) * kZoomTileSize;
    for (int32_t r = 0; r < m_rows; ++r)
        for (int32_t c = 0; c < m_columns; ++c) {
            const int32_t slot = c + r * m_columns;
            const int32_t wantColumn = column + c;
            const int32_t wantRow = row + r;
            // A tile the old window held moves with the shift.
            const int32_t oldC = wantColumn - m_windowColumn;
            const int32_t oldR = wantRow - m_windowRow;
            // With four columns and the window going from column 2 to 3, slots 0 to 2 take the old
            // slots 1 to 3, and column 6 is loaded into slot 3.
            if (!far && oldC >= 0 && oldR >= 0 && oldC < m_columns && oldR < m_rows) {
                const int32_t oldSlot = oldC + oldR * m_columns;
                m_slotTile[size_t(slot)] = oldTiles[size_t(oldSlot)];
                std::copy_n(oldPixels.begin() + ptrdiff_t(size_t(oldSlot) * tilePixels), tilePixels,
                            m_tiles.begin() + ptrdiff_t(size_t(slot) * tilePixels));
            } else {
                LoadTile(slot, wantColumn, wantRow);
            }
        }
    m_windowColumn = column;
    m_windowRow = row;
}

namespace {

// A world coordinate in picture pixels, rounded as the map rounds; far
// points are held where the int32 arithmetic stays exact.
int32_t ZoomPixel(int32_t world, double scale)
{
    // The fraction has to be about 0.55 to round up: 10.5 becomes 10 and 10.6 becomes 11. The
    // clamp comes before the cast, which would be undefined for values beyond int32.
    return int32_t(std::clamp(world * scale + 0.45, -1.0e9, 1.0e9));
}

} // namespace

void CZoomMapRenderer::ViewOrigin(int32_t worldX, int32_t worldY, int32_t* left, int32_t* top) const
{
    int32_t x = ZoomPixel(worldX, m_sx) - m_viewWidth / 2;
    int32_t y = ZoomPixel(worldY, m_sy) - m_viewHeight / 2;
    // The lower bound is applied last, so a picture smaller than the view starts at 0: a width of
    // 300 in a view of 400 gives at most -100, then 0.
    x = std::max(std::min(x, m_width - m_viewWidth), 0);
    y = std::max(std::min(y, m_height - m_viewHeight), 0);
    *left = x;
    *top = y;
}

// The buffer's rows are the view width plus extraPitch pixels apart. Where a small picture leaves
// a border, the buffer keeps what it held.
void CZoomMapRenderer::Draw(int32_t worldX, int32_t worldY, uint16_t* buffer, int32_t extraPitch)
{
    if (!m_file || !buffer)
        return;
    int32_t left = 0, top = 0;
    ViewOrigin(worldX, worldY, &left, &top);
    // Must come before the copying, which reads m_windowColumn, m_windowRow and the slots set
    // here.
    Scroll(left, top);
    const int32_t pitch = m_viewWidth + extraPitch;
    // A picture smaller than the view is centred.
    const int32_t offsetX = m_width < m_viewWidth ? (m_viewWidth - m_width) / 2 : 0;
    const int32_t offsetY = m_height < m_viewHeight ? (m_viewHeight - m_height) / 2 : 0;
    const int32_t shownWidth = std::min(m_viewWidth, m_width);
    const int32_t shownHeight = std::min(m_viewHeight, m_height);
    const size_t tilePixels = size_t(kZoomTileSize) * kZoomTileSize;
    for (int32_t y = 0; y < shownHeight; ++y) {
        const int32_t py = top + y;
        const int32_t r = py / kZoomTileSize - m_windowRow;
        uint16_t* out = buffer + ptrdiff_t(y + offsetY) * pitch + offsetX;
        for (int32_t x = 0; x < shownWidth;) {
            const int32_t px = left + x;
            const int32_t c = px / kZoomTileSize - m_windowColumn;
            const int32_t inTile = px % kZoomTileSize;
            // Copies up to the next tile border at once: from pixel 60 with 100 to show, the runs
            // are 4, 64 and 32.
            const int32_t run = std::min(kZoomTileSize - inTile, shownWidth - x);
            const int32_t slot = c + r * m_columns;
            if (r >= 0 && c >= 0 && r < m_rows && c < m_columns && m_slotTile[size_t(slot)] >= 0) {
                const uint16_t* in = m_tiles.data() + size_t(slot) * tilePixels +
                                     size_t(py % kZoomTileSize) * kZoomTileSize + size_t(inTile);
                std::copy_n(in, run, out + x);
            }
            x += run;
        }
    }
    // The mark sits on the world point, not on the middle of the view; near the picture's edge the
    // view stops and the mark moves away from the middle.
    const int32_t markX = ZoomPixel(worldX, m_sx) - left + offsetX;
    const int32_t markY = ZoomPixel(worldY, m_sy) - top + offsetY;
    // The mark is 2 x 2 pixels, so the limit is one less than the view to keep its second column
    // and row inside.
    if (markX >= 0 && markY >= 0 && markX < m_viewWidth - 1 && markY < m_viewHeight - 1)
        for (int32_t dy = 0; dy < 2; ++dy)
            for (int32_t dx = 0; dx < 2; ++dx)
                buffer[ptrdiff_t(markY + dy) * pitch + markX + dx] = 0xFFFF;
}

// Gives the world point really in the middle once the view has stopped at an edge. At 0.5 pixels
// per unit and a view of 400, world x 0 gives left 0, middle pixel 200 and so 400. Without a
// picture the point comes back unchanged.
void CZoomMapRenderer::ClampedCentre(int32_t worldX, int32_t worldY, int32_t* outX, int32_t* outY) const
{
    if (!m_file) {
        *outX = worldX;
        *outY = worldY;
        return;
    }
    int32_t left = 0, top = 0;
    ViewOrigin(worldX, worldY, &left, &top);
    *outX = int32_t((left + m_viewWidth / 2) * m_inverseX + 0.45);
    *outY = int32_t((top + m_viewHeight / 2) * m_inverseY + 0.45);
}

// ---- the shroud mask

std::vector<uint8_t> BuildRunLengthMask(const uint8_t* grid, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                        int32_t rowLength, int32_t scaleX, int32_t scaleY)
{
    // Layout: int32 size twice, int16 width and height, then for each pixel row an int16 span
    // count, an int32 0, the spans as int16 start and length, and the count again. x2 and y2 are
    // exclusive, and the grid must hold y2 rows. Refused arguments give an empty vector.
    std::vector<uint8_t> out;
    if (!grid || x2 < x1 || y2 < y1 || scaleX <= 0 || scaleY <= 0 || x1 < 0 || y1 < 0 || x2 > rowLength)
        return out;
    const int64_t width = int64_t(scaleX) * (x2 - x1);
    const int64_t height = int64_t(scaleY) * (y2 - y1);
    // Sizes, starts and lengths are stored in 16 bits and read back as such, so a larger mask is
    // refused.
    if (width > INT16_MAX || height > INT16_MAX)
        return out;
    out.reserve(std::max<size_t>(65536, size_t(x2 - x1) * size_t(y2 - y1)));
    out.resize(12);
    PutLE16(out.data() + 8, int(width));
    PutLE16(out.data() + 10, int(height));
    std::vector<std::pair<int32_t, int32_t>> spans;
    for (int32_t row = y1; row < y2; ++row) {
        spans.clear();
        const uint8_t* cells = grid + ptrdiff_t(row) * rowLength;
        for (int32_t x = x1; x < x2;) {
            if (!cells[x]) {
                ++x;
                continue;
            }
            // Neighbouring cells that are not 0 join into one span, counted from x1: cells 0 1 1 0
            // at scaleX 4 give start 4 and length 8.
            const int32_t start = x;
            while (x < x2 && cells[x])
                ++x;
            spans.push_back({scaleX * (start - x1), scaleX * (x - start)});
        }
        // One grid row covers scaleY pixel rows, stored as equal copies so that the reader needs
        // no scale.
        for (int32_t copy = 0; copy < scaleY; ++copy) {
            const size_t at = out.size();
            // An empty row takes 8 bytes, and each span adds 4.
            out.resize(at + 2 + 4 + spans.size() * 4 + 2);
            PutLE16(out.data() + at, int(spans.size()));
            PutLE32(out.data() + at + 2, 0);
            size_t p = at + 6;
            for (const auto& span : spans) {
                PutLE16(out.data() + p, span.first);
                PutLE16(out.data() + p + 2, span.second);
                p += 4;
            }
            PutLE16(out.data() + p, int(spans.size()));
        }
    }
    // The size is known only now; the room for it was set aside at the start.
    PutLE32(out.data(), int32_t(out.size()));
    PutLE32(out.data() + 4, int32_t(out.size()));
    return out;
}

// Copies the picture's pixels lying under the spans, with the upper left corner of both mask and
// picture at (x, y) of the destination. Pitches count pixels, and the picture must cover the
// mask's width and height. A mask that breaks off ends the drawing at that row.
void BlitSpriteWithMask16(uint16_t* dst, int32_t dstPitch, int32_t width, int32_t height, int32_t x, int32_t y,
                          const std::vector<uint8_t>& mask, const uint16_t* picture, int32_t picturePitch)
{
    if (!dst || !picture || mask.size() < 12)
        return;
    const int32_t maskHeight = GetLE16(mask.data() + 10);
    const int32_t maskWidth = GetLE16(mask.data() + 8);
    size_t at = 12;
    for (int32_t row = 0; row < maskHeight; ++row) {
        // The checks keep the read position within the mask's size, so this unsigned subtraction
        // cannot wrap.
        if (mask.size() - at < 8)
            return;
        const int32_t spans = GetLE16(mask.data() + at);
        // Steps over the count and the int32 behind it, which is not used.
        at += 6;
        if (spans < 0 || (mask.size() - at - 2) / 4 < size_t(spans))
            return;
        const int32_t dy = y + row;
        for (int32_t n = 0; n < spans; ++n, at += 4) {
            const int32_t sx = GetLE16(mask.data() + at);
            const int32_t length = GetLE16(mask.data() + at + 2);
            // Rows outside the destination are still walked through, because the next row starts
            // only after their spans.
            if (dy < 0 || dy >= height || row >= maskHeight)
                continue;
            // Within the mask, then within the destination.
            const int32_t end = std::min(sx + length, maskWidth);
            // Cuts off what lies left of the destination: with x = -10 copying starts at mask
            // column 10.
            int32_t from = std::max({sx, -x, 0});
            const int32_t to = std::min(end, width - x);
            for (; from < to; ++from)
                dst[ptrdiff_t(dy) * dstPitch + x + from] = picture[ptrdiff_t(row) * picturePitch + from];
        }
        // Steps over the repeated count that closes the row.
        at += 2;
    }
}

// The grid is kept as a pointer and not copied, so it has to outlive this object.
CShroudMask::CShroudMask(const uint8_t* grid, int32_t rows) : m_grid(grid), m_rows(rows) {}

void CShroudMask::Draw(uint16_t* dst, int32_t dstPitch, int32_t width, int32_t height, int32_t x, int32_t y,
                       const uint16_t* picture, int32_t picturePitch, int32_t scaleX, int32_t scaleY)
{
    // The mask is reused until the scale or the rectangle changes or Tick drops it. Changed grid
    // cells therefore show only after the next rebuild.
    if (scaleX != m_scaleX || scaleY != m_scaleY || m_mask.empty()) {
        // SetRectangle does not know the number of rows, so the lower edge is held inside the grid
        // here.
        const int32_t y2 = std::min(m_y2, m_rows);
        m_mask = BuildRunLengthMask(m_grid, m_x1, m_y1, m_x2, y2, kShroudRowLength, scaleX, scaleY);
        m_scaleX = scaleX;
        m_scaleY = scaleY;
        m_countdown = kShroudMaskLife;
    }
    BlitSpriteWithMask16(dst, dstPitch, width, height, x, y, m_mask, picture, picturePitch);
}

// On the last count the mask is dropped, and the next Draw builds it afresh from the current
// cells.
void CShroudMask::Tick()
{
    if (m_countdown > 0 && --m_countdown == 0) {
        m_mask.clear();
        // Clearing alone would keep the memory, and at least 65536 bytes are reserved for a mask.
        m_mask.shrink_to_fit();
    }
}

void CShroudMask::SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (x1 == m_x1 && y1 == m_y1 && x2 == m_x2 && y2 == m_y2)
        return;
    m_x1 = std::clamp(x1, 0, kShroudRowLength);
    // Uses the new m_x1 as lower bound, so a reversed rectangle becomes an empty one.
    m_x2 = std::clamp(x2, m_x1, kShroudRowLength);
    m_y1 = std::max(y1, 0);
    m_y2 = std::max(y2, m_y1);
    // No usable scale equals -1, so the next Draw rebuilds the mask for the new rectangle.
    m_scaleX = m_scaleY = -1;
}

// ---- CZoomMapAnimation

CZoomMapAnimation::CZoomMapAnimation(int32_t animation, int32_t list, uint32_t start, uint32_t end)
    : m_list(list), m_start(start), m_end(end)
{
    int32_t width = 0, height = 0;
    // A handle of -1 counts as no picture in the other methods. The reported size is not needed.
    m_handle = RequestLookPicture(kLookAnimation, animation, list, &width, &height);
}

CZoomMapAnimation::~CZoomMapAnimation()
{
    if (m_handle != -1)
        ReleaseLookPicture(kLookAnimation, m_handle, m_list);
}

// Spreads the frames evenly over the time from start to end. With 10 frames from 1000 to 2000,
// time 1500 gives 5.5, cut to 5, and 1980 gives 10, held at 9. Times before the start are held at
// 0.
int32_t CZoomMapAnimation::FrameAt(uint32_t time) const
{
    const int32_t frames = m_handle == -1 ? 0 : LookFrameCount(kLookAnimation, m_handle, m_list);
    if (frames <= 0)
        return 0;
    // A span without length would divide by zero, so it counts as finished and shows the last
    // frame.
    if (m_end <= m_start)
        return frames - 1;
    // Subtracted in 64 bits so that a time before the start becomes negative and does not wrap
    // round.
    const double part = double(int64_t(time) - int64_t(m_start)) * (1.0 / double(m_end - m_start));
    const int64_t frame = int64_t(std::trunc(part * frames + 0.5));
    return int32_t(std::clamp<int64_t>(frame, 0, frames - 1));
}

void CZoomMapAnimation::Draw(uint16_t* dst, int32_t width, int32_t height, int32_t extra, int32_t x, int32_t y,
                             uint32_t time) const
{
    if (m_handle == -1)
        return;
    int32_t dx = 0, dy = 0;
    // The sprite is centred on (x, y) below; the offsets returned here do not enter into its
    // place.
    const TSprite* sprite = LookPictureSprite(kLookAnimation, m_handle, FrameAt(time), m_list, &dx, &dy);
    if (sprite)
        BlitSprite16(dst, sprite, width, height, x - sprite->width / 2, y - sprite->height / 2, extra);
}
