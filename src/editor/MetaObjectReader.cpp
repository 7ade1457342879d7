// The "metaobjects" section of "editor\editor.dat": definitions between
// "startdef metaobject <kind> [name]" and "enddef metaobject", their parts
// given absolutely or against an earlier part's box.
#include "editor/EdgeRules.h"
#include "editor/EditorData.h"
#include "editor/MetaObject.h"
#include "editor/MetaObjectGroups.h"

#include "core/ParseSentence.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The order is used: each value is the index of its pattern, the first match wins, the relative
// forms up to kMetaTopCentred accept "center", and kMetaLineCount means that nothing matched.
enum EMetaLine : int {
    kMetaOpenNamed,
    kMetaOpen,
    kMetaClose,
    kMetaEndSection,
    kMetaSize,
    kMetaWallType,
    kMetaLocation,
    kMetaGroup,
    kMetaPlacement,
    kMetaAbsolutePart,
    kMetaFrontCentred,
    kMetaRightCentred,
    kMetaLeftCentred,
    kMetaBackCentred,
    kMetaTopCentred,
    kMetaFront,
    kMetaRight,
    kMetaLeft,
    kMetaBack,
    kMetaTop,
    kMetaType,
    kMetaLineCount,
};

// In "object 120 front center Y 0 on 1" the type is word 1, the offsets are words 3 and 5 and the
// reference part is the last word. The centred forms take offsets as $, since they may be words or
// numbers.
const char* const kMetaPatterns[kMetaLineCount] = {
    "startdef metaobject $ $",
    "startdef metaobject $",
    "enddef metaobject",
    "endsection metaobjects",
    "size # #",
    "walltype $ $",
    "location $",
    "group $",
    "placement on #",
    "object # # # #",
    "object # front $ Y $ on #",
    "object # right X $ $ on #",
    "object # left X $ $ on #",
    "object # back $ Y $ on #",
    "object # top $ $ Z on #",
    "object # front # # on #",
    "object # right # # on #",
    "object # left # # on #",
    "object # back # # on #",
    "object # top # # on #",
    "type $",
};

// The leading decimal integer of a word (0 without one), clamped.
int32_t MetaNumber(const char* word)
{
    // Clamped while still a long, since narrowing first could turn a huge number into an arbitrary
    // one.
    const long value = std::strtol(word, nullptr, 10);
    return int32_t(std::clamp<long>(value, -kMaxMetaNumber, kMaxMetaNumber));
}

bool IsCentreWord(const char* word)
{
    return strcasecmp(word, "center") == 0;
}

// What the reader keeps between lines.
struct TMetaReader {
    std::unique_ptr<CMetaObject> open;
    // "type key" lines of the open definition: it joins the key list only
    // once it is in the table.
    int32_t keyLines = 0;
    // Holds for one definition only: OpenMeta drops it, so a location line has to follow its
    // startdef.
    std::string location;
    bool hasLocation = false;
    // Stays in force for later definitions until another group line.
    std::string group;
    bool hasGroup = false;
    // Reused from wall to wall: only width and depth are reset at the opening, while wallType and
    // inside keep their last values.
    WallElementRecord wall;
    TorchEntry torch;
};

// Starts a fresh definition; one still open is destroyed without reaching the list. An unknown
// kind word leaves the kind as the constructor set it.
void OpenMeta(TMetaReader& reader, const TParseSentence& sentence, bool named)
{
    reader.hasLocation = false;
    reader.open = std::make_unique<CMetaObject>();
    reader.keyLines = 0;
    if (named)
        reader.open->SetName(sentence.tokens[3]);
    const char* kind = sentence.tokens[2];
    if (strcasecmp(kind, "ATTACH") == 0) {
        reader.open->kind = kMetaAttach;
        reader.torch.name.clear();
        reader.torch.hasName = false;
    } else if (strcasecmp(kind, "NATURE") == 0) {
        reader.open->kind = kMetaNature;
    } else if (strcasecmp(kind, "WALL") == 0) {
        reader.open->kind = kMetaWall;
        // -1 stands for a missing size line; CloseMeta then asks the meta object for its own size.
        reader.wall.width = -1;
        reader.wall.depth = -1;
    }
}

// Both lists get the same index. Without a name the entry is called "<not defined>", and a missing
// location is then "<unknown>" instead of "<undefined>".
void FileNature(const TMetaReader& reader, int32_t index, const char* name)
{
    // A definition before any group line is filed under "<undefined>".
    const char* group = reader.hasGroup ? reader.group.c_str() : "<undefined>";
    if (name) {
        if (NatureLocations)
            NatureLocations->Add(reader.hasLocation ? reader.location.c_str() : "<undefined>", index, name);
        if (NatureGroups)
            NatureGroups->Add(group, index, name);
    } else {
        if (NatureLocations)
            NatureLocations->Add(reader.hasLocation ? reader.location.c_str() : "<unknown>", index, "<not defined>");
        if (NatureGroups)
            NatureGroups->Add(group, index, "<not defined>");
    }
}

void CloseMeta(CMetaObjectList& list, TMetaReader& reader)
{
    if (!reader.open)
        return;
    // Taken before the move, which empties reader.open. The list owns the object afterwards, and
    // the pointer is used only once Add has returned a valid index.
    CMetaObject* meta = reader.open.get();
    const int32_t index = list.Add(std::move(reader.open));
    if (index < 0)
        return;
    // One entry per "type key" line, so two such lines list the object twice.
    for (int32_t n = 0; n < reader.keyLines; ++n)
        list.AppendKey(meta);
    reader.keyLines = 0;
    switch (meta->kind) {
    case kMetaWall:
        // If either value is missing both are replaced, so a size never mixes a given number with
        // a measured one.
        if (reader.wall.width == -1 || reader.wall.depth == -1) {
            reader.wall.width = meta->GetSizeX(true);
            reader.wall.depth = meta->GetSizeZ(true);
        }
        reader.wall.meta = index;
        g_EdgeRules.AddWallElement(reader.hasGroup ? reader.group.c_str() : "<undefined>", reader.wall);
        break;
    case kMetaNature:
        FileNature(reader, index, meta->GetName());
        break;
    case kMetaAttach:
        reader.torch.meta = index;
        // OpenMeta cleared the name, so an unnamed definition does not inherit that of the one
        // before.
        if (meta->GetName()) {
            reader.torch.name = meta->GetName();
            reader.torch.hasName = true;
        }
        if (TorchList)
            TorchList->Append(reader.torch);
        break;
    default:
        break;
    }
}

// Case is ignored, and an unknown word leaves its setting unchanged.
void SetWallType(TMetaReader& reader, const char* type, const char* side)
{
    static const struct {
        const char* word;
        int32_t type;
    } kTypes[] = {{"DOOR", kWallDoor}, {"WINDOW", kWallWindow}, {"SPECIAL", kWallSpecial},
                  {"NORMAL", kWallNormal}, {"EDGE", kWallEdge}};
    for (const auto& entry : kTypes)
        if (strcasecmp(type, entry.word) == 0)
            reader.wall.wallType = entry.type;
    if (strcasecmp(side, "inside") == 0)
        reader.wall.inside = 1;
    else if (strcasecmp(side, "outside") == 0)
        reader.wall.inside = 0;
}

// A part placed against part n (or, in an ATTACH definition with n = 0,
// against the box of the type it hangs on).
void AddRelativePart(TMetaReader& reader, const TParseSentence& sentence, int line)
{
    CMetaObject& meta = *reader.open;
    const int32_t type = MetaNumber(sentence.tokens[1]);
    const int32_t n = MetaNumber(sentence.tokens[sentence.count - 1]);
    const bool centred = line <= kMetaTopCentred;
    // The two value slots: words 3 and 4 but where the pattern puts a
    // literal X, Y or Z between or before them.
    int cSlot = 3;
    int dSlot = 4;
    if (line == kMetaFrontCentred || line == kMetaBackCentred)
        dSlot = 5;
    else if (line == kMetaRightCentred || line == kMetaLeftCentred)
        cSlot = 4, dSlot = 5;
    const char* cWord = sentence.tokens[cSlot];
    const char* dWord = sentence.tokens[dSlot];
    int32_t refType = 0;
    // Wide enough for a chain of relative parts; clamped when stored.
    int64_t x = 0;
    int64_t y = 0;
    int64_t z = 0;
    // Parts count from 1 and only those already read can be named. Any other reference drops the
    // line, and as no part is added, later numbers do not count it.
    if (n >= 1 && n <= meta.GetPartCount()) {
        const MetaObjectPart& reference = meta.GetPart(n - 1);
        refType = reference.type;
        x = reference.x;
        y = reference.y;
        z = reference.z;
    } else if (n == 0 && meta.kind == kMetaAttach) {
        // The offsets start from 0 here, and the placement line must come before this one to set
        // the type.
        refType = reader.torch.placementType;
    } else {
        return;
    }
    const ImageCube r = GetObjectImageCube(refType);
    const ImageCube w = GetObjectImageCube(type);
    const int64_t c = MetaNumber(cWord);
    const int64_t d = MetaNumber(dWord);
    // Centring terms of the "center" word.
    const bool cCentre = centred && IsCentreWord(cWord);
    const bool dCentre = centred && IsCentreWord(dWord);
    // Half of one box less half of the other: 64 and 20 wide give 32 - 10 = 22, so with x at 100
    // the part goes to 122.
    const int64_t centreX = cCentre ? r.width / 2 - w.width / 2 : c;
    const int64_t centreZ = dCentre ? r.height / 2 - w.height / 2 : d;
    int64_t nx = x;
    int64_t ny = y;
    int64_t nz = z;
    switch (line) {
    case kMetaFrontCentred:
        nx = x + centreX;
        // Lower y is nearer the viewer; the part's own half depth plus 1 keeps it off the
        // reference. A part 32 deep against y 0 goes to -17.
        ny = y - (w.depth / 2 + 1);
        nz = z + centreZ;
        break;
    case kMetaRightCentred:
        nx = x + r.width + 1;
        // A quarter, because y already counts half the depth: boxes 64 and 32 deep give 16 - 8 =
        // 8.
        ny = y + (cCentre ? int64_t(r.depth / 4 - w.depth / 4) : c);
        nz = z + centreZ;
        break;
    case kMetaLeftCentred:
        nx = x - (w.width + 1);
        ny = y + (cCentre ? int64_t(r.depth / 4 - w.depth / 4) : c);
        nz = z + centreZ;
        break;
    case kMetaBackCentred:
        nx = x + centreX;
        ny = y + r.depth / 2;
        nz = z + centreZ;
        break;
    case kMetaTopCentred:
        nx = x + centreX;
        ny = y + (dCentre ? int64_t(r.depth / 4 - w.depth / 4) : d);
        nz = z + r.height + 1;
        break;
    // In the five plain forms the changes cancel so that y + z grows by exactly d, whatever the
    // boxes measure; for the four sides x + y likewise grows by c. A part 32 deep with c 5 and d
    // 3, starting from 0, gets x 22, y -17 and z 20.
    case kMetaFront:
        nx = x + c + w.depth / 2 + 1;
        ny = y - (w.depth / 2 + 1);
        nz = z + d + w.depth / 2 + 1;
        break;
    case kMetaRight:
        nx = x + r.width + 1;
        ny = y + c - r.width - 1;
        nz = z + d - c + r.width + 1;
        break;
    case kMetaLeft:
        nx = x - w.width;
        ny = y + c + w.width;
        nz = z + d - c - w.width;
        break;
    case kMetaBack:
        nx = x + c - (r.depth + 1) / 2;
        ny = y + (r.depth + 1) / 2;
        nz = z + d - (r.depth + 1) / 2;
        break;
    case kMetaTop:
        nx = x + c;
        // No gap of 1 here as in the centred form: on a reference 20 high z rises by 20, not 21,
        // and y drops by the same 20.
        ny = y + d - r.height;
        nz = z + r.height;
        break;
    default:
        return;
    }
    // A later part that refers to this one starts from the clamped values.
    auto offset = [](int64_t value) { return int32_t(std::clamp<int64_t>(value, -kMaxMetaOffset, kMaxMetaOffset)); };
    meta.AddPart(type, offset(nx), offset(ny), offset(nz));
}

// False at the closing line.
bool ReadMetaLine(CMetaObjectList& list, TMetaReader& reader, const TParseSentence& sentence)
{
    int line = 0;
    while (line < kMetaLineCount && !sentence.Match(kMetaPatterns[line]))
        ++line;
    const bool open = reader.open != nullptr;
    // Unset outside a definition, so the size, walltype and placement cases need no test of their
    // own for an open one.
    const int32_t kind = open ? reader.open->kind : kMetaUnset;
    switch (line) {
    case kMetaOpenNamed:
    case kMetaOpen:
        OpenMeta(reader, sentence, line == kMetaOpenNamed);
        break;
    case kMetaClose:
        CloseMeta(list, reader);
        break;
    // A definition still open at this point is discarded with the reader.
    case kMetaEndSection:
        return false;
    case kMetaSize:
        if (kind == kMetaWall) {
            reader.wall.width = MetaNumber(sentence.tokens[1]);
            reader.wall.depth = MetaNumber(sentence.tokens[2]);
        }
        break;
    case kMetaWallType:
        if (kind == kMetaWall)
            SetWallType(reader, sentence.tokens[1], sentence.tokens[2]);
        break;
    case kMetaLocation:
        reader.location = sentence.tokens[1];
        reader.hasLocation = true;
        break;
    case kMetaGroup:
        reader.group = sentence.tokens[1];
        reader.hasGroup = true;
        break;
    case kMetaPlacement:
        if (kind == kMetaAttach)
            reader.torch.placementType = MetaNumber(sentence.tokens[2]);
        break;
    case kMetaAbsolutePart:
        if (open)
            reader.open->AddPart(MetaNumber(sentence.tokens[1]), MetaNumber(sentence.tokens[2]),
                                 MetaNumber(sentence.tokens[3]), MetaNumber(sentence.tokens[4]));
        break;
    case kMetaType:
        if (open && strcasecmp(sentence.tokens[1], "key") == 0)
            ++reader.keyLines;
        break;
    // An unknown line is reported and skipped; reading goes on.
    case kMetaLineCount:
        ReportEditorDataLine(sentence);
        break;
    default:
        if (open)
            AddRelativePart(reader, sentence, line);
        break;
    }
    return true;
}

} // namespace

void CMetaObjectList::Load(FILE* file)
{
    if (!file)
        return;
    // A sentence holds 32 words of 4 KiB: too large for the stack.
    auto sentence = std::make_unique<TParseSentence>("", nullptr, false);
    // Lives for one call, so group, wall and torch settings do not pass into the next load.
    auto reader = std::make_unique<TMetaReader>();
    char line[kEditorDataLineSize];
    // Stops at the endsection line or when no line is left, and does not close the file.
    while (ReadEditorDataLine(file, line)) {
        if (!SplitEditorDataWords(*sentence, line))
            continue;
        if (!ReadMetaLine(*this, *reader, *sentence))
            break;
    }
}
