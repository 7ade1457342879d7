/*
 * Reads sprite lists from script text into a tree of entities, draws that tree for an emission,
 * and caches parsed lists. ParseSpriteList builds the tree by recursive descent over the shared
 * scanner state, and a syntax error unwinds to it as an exception. Drawing enters at
 * EmitSpriteListTree and goes down through Emit, which picks a sprite, publishes its measures to
 * the emission's symbol table, evaluates the entity's expressions and hands the combined state to
 * Draw. State kept between draws lives in hidden table entries and clip buffers tagged with the
 * entity's serial, so a dying entity can find and remove its own.
 */
#include "spellfx/SpriteList.h"

#include "core/Error.h"
#include "core/RandomTable.h"
#include "core/Scanner.h"
#include "graphics/AnimationManager.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteShape.h"
#include "spellfx/ScriptCompiler.h"
#include "spellfx/ScriptRegistry.h"
#include "spellfx/ScriptRuntime.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ostream>

namespace {

constexpr int32_t kSLDrawMode = 4;
constexpr int32_t kSLFlag8 = 1 << 15;
constexpr int32_t kSLFlag8Alpha = 1 << 23;
constexpr int32_t kSLFlag16Add = 1 << 21;
// Step in which the registry's capacity grows once it is full.
constexpr int32_t kSLPrefabGrowth = 8;

// Last serial handed out. The constructor increments it first, so entities start at 1, and the
// number ties hidden table entries and clip buffers to one entity.
int32_t g_SLSerial = 0;

// Pairs an id from the scripts with a generator. The registry does not own the generator and never
// deletes it.
struct TPrefab {
    int32_t id;
    CSLImageGenerator* generator;
};
std::vector<TPrefab>& Prefabs()
{
    // A function-local static is built on first use, so a registration made during static
    // initialisation already finds a constructed vector.
    static std::vector<TPrefab> prefabs;
    return prefabs;
}

// --- Hidden and published entries of the drawing instance's table ---

// Never destroyed: the run time's lists go at program exit after it.
std::vector<TSymbol**>& EmissionTables()
{
    static auto* tables = new std::vector<TSymbol**>;
    return *tables;
}

TSymbol* FindEntry(TScriptTable* table, const char* name)
{
    return table && table->root ? SymFind(name, *table->root) : nullptr;
}

// Finds an entry, or inserts one zeroed for its type, and tells the caller through created so that
// it can store a starting value. An existing entry keeps its type and value. The table's root must
// not be null; callers make sure of that by getting an id from UniqueId first.
TSymbol* EntryOrNew(TScriptTable& table, const char* name, int32_t type, bool& created)
{
    TSymbol* node = SymFind(name, *table.root);
    created = node == nullptr;
    if (created) {
        node = SymInsert(name, table.root);
        node->type = type;
        if (type == kSymLong)
            node->value.l = 0;
        else if (type == kSymImage)
            node->value.image = nullptr;
        else
            node->value.f = 0.0f;
    }
    return node;
}

void SetFloat(TScriptTable* table, const char* name, float value)
{
    if (!table || !table->root)
        return;
    // The type is set even on an entry that already existed, since the value is written through
    // the float member and must be read back the same way.
    TSymbol* node = ScriptFindOrInsert(*table, -1, name);
    node->type = kSymFloat;
    node->value.f = value;
}

void SetArray(TScriptTable* table, const char* array, int32_t index, float value)
{
    // The name of an array element is built in this buffer, so each element is an entry of its own
    // in the table.
    char name[96];
    ScriptArrayName(name, sizeof name, index, array);
    SetFloat(table, name, value);
}

// Adds a missing entry as 0 and leaves an existing one alone, whatever its value.
void EnsureFloat(TScriptTable* table, const char* name)
{
    if (table && table->root && !SymFind(name, *table->root))
        SetFloat(table, name, 0.0f);
}

// The emission's id, or false without one.
bool UniqueId(TScriptTable* table, int32_t& id)
{
    // FindEntry gives null for a null table or a null root, so success here also proves that the
    // table can be searched and inserted into.
    const TSymbol* node = FindEntry(table, "%UniqueID");
    if (!node)
        return false;
    id = SymGetLong(node);
    return true;
}

void HiddenName(char* out, size_t size, int32_t id, const char* kind, int32_t serial, const char* what)
{
    // Gives names such as "% 7 CSLImage 12 TimeStarted" for emission 7 and entity 12. The
    // destructor of CSLAbstractSprite takes these names apart again with sscanf, so the order of
    // the fields and the leading "% " must stay the same in both places.
    std::snprintf(out, size, "%% %d %s %d %s", int(id), kind, int(serial), what);
}

int32_t SpriteWidth(const TSprite* sprite)
{
    return sprite ? sprite->width : 0;
}

int32_t SpriteHeight(const TSprite* sprite)
{
    return sprite ? sprite->height : 0;
}

// Writes the special points as two arrays of floats. Points are stored as x, y pairs, and null
// points count as zeros. When mirrored, both coordinates are measured from the far edge: with a
// sprite 40 wide, x = 10 is published as 30. A null sprite counts as 0 by 0.
void PublishPoints(TScriptTable* table, const char* arrayX, const char* arrayY, const int32_t* points,
                   const TSprite* sprite, bool mirrored)
{
    for (int32_t i = 0; i < kSpecialPointCount; ++i) {
        const int32_t x = points ? points[2 * i] : 0, y = points ? points[2 * i + 1] : 0;
        SetArray(table, arrayX, i, float(mirrored ? SpriteWidth(sprite) - x : x));
        SetArray(table, arrayY, i, float(mirrored ? SpriteHeight(sprite) - y : y));
    }
}

float Evaluate(const CScriptExpr* expression, TScriptTable* table)
{
    if (!expression)
        return 0.0f;
    if (table && table->root)
        return expression->Evaluate(*table);
    // Without an instance the expressions read an empty table.
    TSymbol* empty = nullptr;
    // Evaluation may add entries to this table, so its tree is freed before returning.
    TScriptTable scratch;
    scratch.root = &empty;
    const float value = expression->Evaluate(scratch);
    SymFreeTree(&empty);
    return value;
}

// Widens the stored 16-bit pairs to the 32-bit form of TSLFrame. Both arrays must hold two values
// per special point.
void CopyPoints(const int16_t* source, int32_t* out)
{
    for (int32_t i = 0; i < 2 * kSpecialPointCount; ++i)
        out[i] = source[i];
}

// --- The parser ---

struct TSLSyntaxError {
    std::string text;
};

[[noreturn]] void SyntaxError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats the message, cut to the buffer's size, and throws it. The text is copied into the
// exception's string before the stack buffer goes. ParseSpriteList is where it is caught and
// turned into a warning.
void SyntaxError(const char* format, ...)
{
    char text[kMessageBufferSize];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    throw TSLSyntaxError{text};
}

bool IsWord(const char* word)
{
    // Words of a sprite list may also be keywords of the script language, so both token kinds are
    // accepted. A quoted string with the same text does not match. Case is ignored.
    return (ScannerToken == kTokIdentifier || (ScannerToken >= kTokFirstKeyword && ScannerToken <= kTokLastKeyword)) &&
           strcasecmp(ScannerText, word) == 0;
}

void ExpectWord(const char* word)
{
    ScannerNextToken();
    if (!IsWord(word))
        SyntaxError("Expected '%s' (%d)", word, ScannerLine);
}

void ExpectToken(int32_t token, const char* text)
{
    ScannerNextToken();
    if (ScannerToken != token)
        SyntaxError("Expected '%s' (%d)", text, ScannerLine);
}

// Reads an optional minus and a number, cutting a real to an integer. The minimum is compared
// after the sign is applied, so "-2" is refused where the minimum is 0.
int32_t ReadNumber(int32_t minimum)
{
    ScannerNextToken();
    bool negative = false;
    if (ScannerToken == kTokMinus) {
        negative = true;
        ScannerNextToken();
    }
    if (ScannerToken != kTokNumber)
        SyntaxError("BMGui:Expected a number (%d)", ScannerLine);
    int32_t value = ScannerValueKind == kValueReal ? ScriptTruncate(ScannerValue.f) : ScannerValue.l;
    // Negating INT32_MIN would overflow, so that one value becomes INT32_MAX instead.
    if (negative)
        value = value == INT32_MIN ? INT32_MAX : -value;
    if (value < minimum)
        SyntaxError("Expected a number >= %d (%d)", int(minimum), ScannerLine);
    return value;
}

int32_t ReadDrawType()
{
    // The position in this array is the draw type returned, so the order has to match the kSLDraw
    // constants that CSLImage::Draw compares with.
    static const char* const kTypes[] = {"normal", "bpp16add", "bpp8", "bpp8alpha"};
    ScannerNextToken();
    for (int32_t type = 0; type < 4; ++type)
        if (IsWord(kTypes[type]))
            return type;
    SyntaxError("Expected a type identification (%d)", ScannerLine);
}

// Declared ahead because the grammar is recursive: ParseParameters needs it for a clip entity and
// ParseListEntity for the elements.
std::unique_ptr<CSLAbstractSprite> ParseEntity();

// The delays of every list read in this run, numbered on across lists: a
// list drawn in place of another at the same emission holds none of its
// values.
int32_t g_SLDelayCount = 0;
// Numbering restarts at 0 on reaching this bound, well before an int32_t could overflow.
constexpr int32_t kSLDelayNumbersWrap = 1 << 30;

// Reads ":= expression ;" and records on the entity which delay numbers the expression took. If
// the counter stands at 5 and the expression holds two delays, the entity gets the range 5 up to
// but not including 7, and the next expression starts at 7.
TScriptExprPtr ParseParameterValue(CSLAbstractSprite& entity)
{
    ExpectToken(kTokAssign, ":=");
    CScriptCompiler compiler(g_ScriptRegistry, false);
    compiler.NumberDelaysFrom(g_SLDelayCount);
    TScriptExprPtr value;
    try {
        value = compiler.ParsePrimary(true);
    } catch (const TScriptSyntaxError& error) {
        throw TSLSyntaxError{error.text};
    }
    entity.AddDelayNumbers(g_SLDelayCount, compiler.DelayCount());
    g_SLDelayCount = compiler.DelayCount() < kSLDelayNumbersWrap ? compiler.DelayCount() : 0;
    ExpectToken(kTokSemicolon, ";");
    return value;
}

// Reads parameters up to the first other token, which is left current.
void ParseParameters(CSLAbstractSprite& entity, bool isList, int32_t* frameMode)
{
    // Links a parameter word to the member that holds its expression. A word given twice replaces
    // the earlier expression, so the last one counts.
    struct TExpressionWord {
        const char* word;
        TScriptExprPtr CSLAbstractSprite::*member;
    };
    static const TExpressionWord kExpressions[] = {
        {"xpos", &CSLAbstractSprite::xOffset},   {"ypos", &CSLAbstractSprite::yOffset},
        {"clipxpos", &CSLAbstractSprite::clipX}, {"clipypos", &CSLAbstractSprite::clipY},
        {"red", &CSLAbstractSprite::red},        {"green", &CSLAbstractSprite::green},
        {"blue", &CSLAbstractSprite::blue},      {"alpha", &CSLAbstractSprite::alpha},
    };
    // Each round reads one token first, so callers must leave the first parameter unread. The loop
    // ends on a token it does not know, which the caller then checks through ExpectEnd.
    for (;;) {
        ScannerNextToken();
        bool matched = false;
        for (const TExpressionWord& expression : kExpressions) {
            if (IsWord(expression.word)) {
                entity.*expression.member = ParseParameterValue(entity);
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        // The switches are toggled rather than set: writing "clip" or "flipx" twice cancels it.
        if (IsWord("clip"))
            entity.clipSwitch ^= 1;
        else if (IsWord("flipx") || IsWord("clipflipx"))
            entity.flipFlags ^= kSLMirrorX;
        else if (IsWord("flipy") || IsWord("clipflipy"))
            entity.flipFlags ^= kSLMirrorY;
        else if (IsWord("reverse")) {
            // "reverse" and "once" combine in either order: both kSLLoop, kSLPlayOnce,
            // kSLPlayOnceReversed and kSLLoop, kSLLoopReversed, kSLPlayOnceReversed end the same.
            // Repeating one of them changes nothing, and neither affects a random or directional
            // mode chosen earlier.
            if (*frameMode == kSLLoop)
                *frameMode = kSLLoopReversed;
            else if (*frameMode == kSLPlayOnce)
                *frameMode = kSLPlayOnceReversed;
        } else if (IsWord("once")) {
            if (*frameMode == kSLLoop)
                *frameMode = kSLPlayOnce;
            else if (*frameMode == kSLLoopReversed)
                *frameMode = kSLPlayOnceReversed;
        } else if (IsWord("rand"))
            *frameMode = kSLRandomFrame;
        else if (IsWord("directional")) {
            ReadNumber(1);
            *frameMode = kSLDirectional;
        } else if (IsWord("clipentity")) {
            if (!isList)
                SyntaxError("ClipEntity not allowed here (%d)", ScannerLine);
            if (entity.clipEntity)
                SyntaxError("Only one clipentity allowed (%d)", ScannerLine);
            // ParseEntity expects "begin" to be the current token, so it is consumed here first.
            ExpectToken(kTokKeyBegin, "begin");
            entity.clipEntity = ParseEntity();
        } else
            return;
    }
}

void ExpectEnd(const char* type)
{
    // Tests the current token without reading on, because ParseParameters has already fetched it.
    // The type word must then be repeated, as in "end image".
    if (ScannerToken != kTokKeyEnd)
        SyntaxError("Expected '%s' (%d)", "end", ScannerLine);
    ExpectWord(type);
}

// Reads the rest of an image, animation or prefab after its type word: "list N index N type", then
// parameters and the end. A prefab has no list number and keeps -1. The numbers are checked before
// CSLImage is built, since its constructor requests the resource at once.
std::unique_ptr<CSLAbstractSprite> ParseImageEntity(int32_t kind, const char* type)
{
    int32_t list = -1;
    if (kind != kSLKindPrefab) {
        ExpectWord("list");
        list = ReadNumber(0);
    }
    ExpectWord("index");
    const int32_t index = ReadNumber(0);
    if (kind == kSLKindPrefab && FindPrefab(index) < 0)
        SyntaxError("Prefab %d doesn't exist (%d)", int(index), ScannerLine);
    // Numbers the caches would refuse end the program there: refuse them here.
    if (kind == kSLKindImage && g_ImageManager &&
        (list >= g_ImageManager->ListCount() || index >= g_ImageManager->GetImageCount(list)))
        SyntaxError("Image %d of list %d doesn't exist (%d)", int(index), int(list), ScannerLine);
    if (kind == kSLKindAnimation && g_AnimationManager &&
        (list >= g_AnimationManager->ListCount() || index >= g_AnimationManager->GetAnimationCount(list)))
        SyntaxError("Animation %d of list %d doesn't exist (%d)", int(index), int(list), ScannerLine);
    const int32_t drawType = ReadDrawType();
    auto image = std::make_unique<CSLImage>(kind, index, list, drawType);
    int32_t mode = kSLLoop;
    ParseParameters(*image, false, &mode);
    // A prefab receives the raw elapsed time in its generator, so a frame mode would have no use
    // there.
    if (kind != kSLKindPrefab)
        image->frameMode = mode;
    ExpectEnd(type);
    return image;
}

std::unique_ptr<CSLAbstractSprite> ParseListEntity()
{
    auto list = std::make_unique<CSpriteList>();
    ScannerNextToken();
    while (ScannerToken == kTokKeyBegin) {
        list->elements.push_back(ParseEntity());
        ScannerNextToken();
    }
    // The token that ended the elements is already the first parameter or the "end".
    // ParseParameters starts by reading a token, so this one has to be put back or it would be
    // lost.
    ScannerPushBack();
    // Only there to satisfy ParseParameters. Frame words are accepted in a list, but their result
    // is dropped with this local.
    int32_t mode = kSLLoop;
    ParseParameters(*list, true, &mode);
    ExpectEnd("list");
    return list;
}

// Lists and clip entities open inside each other; deeper than this is a
// damaged file (drawing and freeing walk the tree recursively).
constexpr int32_t kSLNestingLimit = 100;
// Current depth of ParseEntity calls. It is back at 0 once a parse is over, whether that succeeded
// or failed.
int32_t g_SLParseDepth = 0;

// The current token is the `begin` of the entity.
std::unique_ptr<CSLAbstractSprite> ParseEntity()
{
    // The destructor also runs when a syntax error is thrown, so a failed list leaves no depth
    // behind for the next one.
    struct TSLDepthGuard {
        TSLDepthGuard() { ++g_SLParseDepth; }
        ~TSLDepthGuard() { --g_SLParseDepth; }
    } depth;
    // The count already includes this entity: 100 levels are accepted and the 101st is refused.
    if (g_SLParseDepth > kSLNestingLimit)
        SyntaxError("Nested too deeply (%d)", ScannerLine);
    ScannerNextToken();
    if (IsWord("image"))
        return ParseImageEntity(kSLKindImage, "image");
    if (IsWord("animation"))
        return ParseImageEntity(kSLKindAnimation, "animation");
    if (IsWord("prefab"))
        return ParseImageEntity(kSLKindPrefab, "prefab");
    if (IsWord("list"))
        return ParseListEntity();
    SyntaxError("Unknown entity type (%d)", ScannerLine);
}

// Skips an object whose `begin` is current, nested pairs included.
void SkipObject()
{
    ScannerNextToken();
    const int32_t type = ScannerToken;
    // Copied because ScannerText is overwritten by the next token, while the word is needed again
    // after the matching end.
    const std::string typeText = ScannerText;
    // Starts at 1 for the "begin" already read. For "begin list begin image end image end list"
    // the level goes 1, 2, 1, 0, and the word after the last "end" is compared with "list". The
    // type words of inner objects are passed over unchecked.
    int32_t level = 1;
    while (level > 0) {
        ScannerNextToken();
        if (ScannerToken == kTokEnd)
            SyntaxError("SkipObject:Begin/End mismatch");
        if (ScannerToken == kTokKeyBegin)
            ++level;
        else if (ScannerToken == kTokKeyEnd)
            --level;
    }
    ScannerNextToken();
    if (ScannerToken != type || strcasecmp(ScannerText, typeText.c_str()) != 0)
        SyntaxError("SkipObject:Begin/End mismatch (%d)", ScannerLine);
}

} // namespace

// --- Entities ---

CSLAbstractSprite::CSLAbstractSprite() : m_serial(++g_SLSerial) {}

// Removes what this entity left in places that outlive it: its clip buffers and its hidden entries
// in the registered emission tables. Serials count upwards, so later entities would not pick these
// entries up and they would only pile up.
CSLAbstractSprite::~CSLAbstractSprite()
{
    CSLClipBuffers::DropEntity(m_serial);
    auto owned = [this](const TSymbol& node) {
        if (std::strncmp(node.name, "% ", 2) != 0)
            return false;
        // Takes apart names of the shape made by HiddenName: "% 7 CSLImage 12 TimeStarted" gives
        // 7, "CSLImage" and 12. The width 23 leaves room for the terminator in kind, and a name
        // that does not yield all three parts is left in place.
        int id = 0, number = 0;
        char kind[24];
        if (std::sscanf(node.name, "%% %d %23s %d", &id, kind, &number) != 3)
            return false;
        if (std::strcmp(kind, "CSLImage") == 0 || std::strcmp(kind, "CSLAbstractSprite") == 0)
            return number == m_serial;
        // The delays of a program have the id -1 and numbers of their own.
        if (std::strcmp(kind, "CBDelayFunction") != 0 || id == -1)
            return false;
        // Delay entries carry a delay number instead of a serial, so they are matched against the
        // ranges collected while parsing.
        return std::any_of(m_delayNumbers.begin(), m_delayNumbers.end(), [number](const auto& run) {
            return number >= run.first && number < run.second;
        });
    };
    for (TSymbol** root : EmissionTables())
        SymRemoveIf(root, owned);
}

void CSLAbstractSprite::AddDelayNumbers(int32_t first, int32_t end)
{
    // The range is half open. An expression without delays gives an empty range, which is not
    // stored.
    if (first < end)
        m_delayNumbers.emplace_back(first, end);
}

// One step down the tree: choose the sprite, publish its measures, settle the clip shape, evaluate
// the expressions, then call Draw. The order matters, because the expressions may read the
// published values and Draw of an image uses the sprite that GetSprite has just chosen.
void CSLAbstractSprite::Emit(const TSLEmit& in)
{
    TScriptTable* table = in.table;
    TSLFrame frame;
    const TSprite* sprite = GetSprite(table, in.moveX, in.moveY, frame);
    for (const char* name : {"Width", "Height", "AnimDeltaX", "AnimDeltaY", "ClipWidth", "ClipHeight", "ClipDeltaX",
                             "ClipDeltaY"})
        EnsureFloat(table, name);
    // Only the mirror bits of the chosen frame take part. XOR makes two mirrorings along the same
    // axis cancel out.
    const int32_t flip = in.flip ^ (frame.flags & kSLDirectionBits);
    PublishPoints(table, "SpecialPointX", "SpecialPointY", frame.points, sprite, (flip & kSLMirrorX) != 0);
    SetFloat(table, "Width", float(SpriteWidth(sprite)));
    SetFloat(table, "Height", float(SpriteHeight(sprite)));
    SetFloat(table, "AnimDeltaX", float(frame.deltaX));
    SetFloat(table, "AnimDeltaY", float(frame.deltaY));

    TSLFrame clipFrame;
    // The clip shape comes from the entity's own clip entity if there is one, else from a clip
    // entity handed in, else it stays the sprite passed down from above.
    const TSprite* clipSprite = in.clipSprite;
    const int32_t* clipPoints = in.clipPoints;
    if (clipEntity) {
        TSLEmit inner = in;
        // Without a target, images of the clip entity are not drawn. It still has to be emitted,
        // because that makes it choose the frame which GetClipSprite returns right after.
        inner.target = nullptr;
        inner.x = inner.y = 0;
        inner.moveX = inner.moveY = 0;
        clipEntity->Emit(inner);
        clipSprite = clipEntity->GetClipSprite(table, 0, 0, clipFrame);
        clipPoints = clipFrame.points;
    } else if (in.clipEntity) {
        clipSprite = in.clipEntity->GetClipSprite(table, 0, 0, clipFrame);
        clipPoints = clipFrame.points;
    }
    SetFloat(table, "ClipDeltaX", float(clipFrame.deltaX));
    SetFloat(table, "ClipDeltaY", float(clipFrame.deltaY));
    PublishPoints(table, "ClipSpecialPointX", "ClipSpecialPointY", clipPoints, clipSprite,
                  ((in.clipFlags ^ clipFrame.flags) & kSLMirrorX) != 0);
    SetFloat(table, "ClipWidth", float(SpriteWidth(clipSprite)));
    SetFloat(table, "ClipHeight", float(SpriteHeight(clipSprite)));

    TSLEmit out = in;
    // Added in 64 bits and clamped, so a huge offset stops at the limits of int32_t instead of
    // overflowing.
    if (xOffset)
        out.x = int32_t(std::clamp<int64_t>(int64_t(in.x) + ScriptTruncate(Evaluate(xOffset.get(), table)), INT32_MIN,
                                            INT32_MAX));
    if (yOffset)
        out.y = int32_t(std::clamp<int64_t>(int64_t(in.y) + ScriptTruncate(Evaluate(yOffset.get(), table)), INT32_MIN,
                                            INT32_MAX));
    if (red)
        out.red *= Evaluate(red.get(), table);
    if (green)
        out.green *= Evaluate(green.get(), table);
    if (blue)
        out.blue *= Evaluate(blue.get(), table);
    if (alpha)
        out.alpha *= Evaluate(alpha.get(), table);
    out.flip = flip ^ (flipFlags & kSLDirectionBits);
    out.clipSwitch = in.clipSwitch ^ clipSwitch;
    // The entity's own clip offsets, null included, replace those received, whereas position,
    // colour and flips build up from level to level. They are evaluated later, in CSLImage::Draw,
    // and remain owned by the entity.
    out.clipX = clipX.get();
    out.clipY = clipY.get();
    out.clipFlags = in.clipFlags ^ (clipFrame.flags & kSLDirectionBits) ^ (clipFlipWord & kSLDirectionBits);
    out.clipSprite = clipSprite;
    out.clipPoints = clipPoints;
    Draw(out);
}

void CSLAbstractSprite::PrintParameters(std::ostream& out) const
{
    const std::pair<const char*, const CScriptExpr*> lines[] = {
        {"\tXPos = ", xOffset.get()}, {"\tYPos = ", yOffset.get()}, {"\tClipXPos = ", clipX.get()},
        {"\tClipYPos = ", clipY.get()}, {"\tRed = ", red.get()},    {"\tGreen = ", green.get()},
        {"\tBlue = ", blue.get()},     {"\tAlpha = ", alpha.get()},
    };
    out << "Parameters : \n";
    // A label is written even without an expression, so the output has the same lines for each
    // entity.
    for (const auto& [label, expression] : lines) {
        out << label;
        if (expression)
            out << *expression;
        out << "\n";
    }
}

// A list is represented as a clip shape by its first element alone. An empty list gives null and a
// zeroed frame.
const TSprite* CSpriteList::GetClipSprite(TScriptTable* table, int32_t moveX, int32_t moveY, TSLFrame& frame)
{
    frame = TSLFrame{};
    if (elements.empty())
        return nullptr;
    const TSprite* sprite = elements.front()->GetClipSprite(table, moveX, moveY, frame);
    frame.flags &= ~kSLDirectionBits;
    return sprite;
}

const TSprite* CSpriteList::GetSprite(TScriptTable* table, int32_t moveX, int32_t moveY, TSLFrame& frame)
{
    frame = TSLFrame{};
    if (elements.empty())
        return nullptr;
    const TSprite* sprite = elements.front()->GetSprite(table, moveX, moveY, frame);
    // Emit mixes the frame's mirror bits into the flip that a list hands to its elements. If they
    // were kept, the first element's mirroring would reach its siblings, and would cancel itself
    // when that element adds it again.
    frame.flags &= ~kSLDirectionBits;
    return sprite;
}

void CSpriteList::Draw(const TSLEmit& emit)
{
    for (const auto& element : elements) {
        element->Emit(emit);
        // The list moves depth and id once per element, on top of what a drawn image does itself.
        // From depth 100 and id 5, one drawn image leads to 99 and 6 inside, then 98 and 7 here.
        // An element that draws nothing still takes one step.
        if (emit.depth)
            --*emit.depth;
        if (emit.spriteId)
            ++*emit.spriteId;
    }
}

void CSpriteList::Print(std::ostream& out) const
{
    out << "CSpriteList : \n";
    PrintParameters(out);
    for (size_t i = 0; i < elements.size(); ++i) {
        out << "Element " << i << ": \n";
        elements[i]->Print(out);
    }
}

// Requests the resource and takes its first sprite as the starting choice. The destructor gives
// the request back. If the manager is absent, nothing is requested.
CSLImage::CSLImage(int32_t kind, int32_t index, int32_t list, int32_t drawType)
    : m_kind(kind), m_index(index), m_list(list), m_drawType(drawType)
{
    if (kind == kSLKindImage && g_ImageManager) {
        m_slot = g_ImageManager->RequestImage(index, list);
        const TImageRecord* record = g_ImageManager->GetImage(m_slot, list);
        m_chosen = record ? record->Sprite() : nullptr;
    } else if (kind == kSLKindAnimation && g_AnimationManager) {
        m_slot = g_AnimationManager->RequestAnimation(index, list, 1);
        const TAnimationRecord* record = g_AnimationManager->GetAnimation(m_slot, list);
        if (record && record->frameCount > 0) {
            const TImageRecord* image = g_AnimationManager->GetFrame(m_slot, 0, list);
            m_chosen = image ? image->Sprite() : nullptr;
        }
    } else if (kind == kSLKindPrefab) {
        const int32_t found = FindPrefab(index);
        // The generator's pointer is kept, not its id, so it must outlive this entity, and
        // registering another generator under the same id does not reach images already parsed.
        m_generator = found >= 0 ? PrefabGenerator(found) : nullptr;
        m_chosen = m_generator ? m_generator->GetImage(0) : nullptr;
    }
}

CSLImage::~CSLImage()
{
    if (m_slot < 0)
        return;
    if (m_kind == kSLKindImage && g_ImageManager) {
        g_ImageManager->ReleaseImage(m_slot, m_list);
    } else if (m_kind == kSLKindAnimation && g_AnimationManager) {
        // The record is reached through the slot, so its images are released while the slot is
        // still held.
        if (TAnimationRecord* record = g_AnimationManager->GetAnimation(m_slot, m_list))
            g_AnimationManager->ReleaseAnimationImages(record, 0);
        g_AnimationManager->ReleaseAnimation(m_slot, m_list, 0);
    }
}

// Time since this entity was first asked in this emission. The start is a hidden entry of the
// emission's table, so several emissions sharing one list each run their own clock. First asked at
// time 50, it gives 0 then and 12 at time 62. Without an emission id the result is 0, and it is
// never negative.
int32_t CSLImage::ElapsedTime(TScriptTable* table) const
{
    int32_t id = 0;
    if (!UniqueId(table, id))
        return 0;
    const float now = SymGetFloat(FindEntry(table, "%Time"));
    char name[96];
    HiddenName(name, sizeof name, id, "CSLImage", Serial(), "TimeStarted");
    bool created = false;
    TSymbol* started = EntryOrNew(*table, name, kSymFloat, created);
    if (created)
        started->value.f = now;
    return std::max(ScriptTruncate(now - SymGetFloat(started)), 0);
}

// Fills the frame with sprite, offsets, points and mirror bits, and returns false when there is no
// sprite to show. A plain image returns before the clock is read, so it leaves no start time in
// the table.
bool CSLImage::ChooseFrame(TScriptTable* table, int32_t moveX, int32_t moveY, TSLFrame& frame)
{
    frame = TSLFrame{};
    if (m_kind == kSLKindImage) {
        if (m_slot >= 0 && g_ImageManager)
            if (const TImageRecord* record = g_ImageManager->GetImage(m_slot, m_list)) {
                frame.sprite = record->Sprite();
                CopyPoints(record->points, frame.points);
            }
        return frame.sprite != nullptr;
    }
    const int32_t t = ElapsedTime(table);
    if (m_kind == kSLKindPrefab) {
        if (!m_generator)
            return false;
        frame.sprite = m_generator->GetImage(t);
        frame.deltaX = m_generator->GetDeltaX(t);
        frame.deltaY = m_generator->GetDeltaY(t);
        return frame.sprite != nullptr;
    }
    const TAnimationRecord* record =
        m_slot >= 0 && g_AnimationManager ? g_AnimationManager->GetAnimation(m_slot, m_list) : nullptr;
    if (!record || record->frameCount <= 0)
        return false;
    const int32_t chosen =
        SelectAnimationFrame(frameMode, t, record->frameCount, framesPerDirection, moveX, moveY, frame.flags);
    if (chosen < 0)
        return false;
    // chosen is a valid index here: SelectAnimationFrame was given this record's own frame count
    // and negative results have been turned away.
    const TAnimationFrame& stored = record->frames[chosen];
    frame.deltaX = stored.offset1;
    frame.deltaY = stored.offset2;
    const TImageRecord* image = g_AnimationManager->GetFrame(m_slot, chosen, m_list);
    if (image) {
        frame.sprite = image->Sprite();
        CopyPoints(image->points, frame.points);
    }
    return frame.sprite != nullptr;
}

const TSprite* CSLImage::GetSprite(TScriptTable* table, int32_t moveX, int32_t moveY, TSLFrame& frame)
{
    // The choice is remembered for Draw and GetClipSprite. A failed choice clears it, so an old
    // frame is not drawn again.
    m_chosen = ChooseFrame(table, moveX, moveY, frame) ? frame.sprite : nullptr;
    return m_chosen;
}

const TSprite* CSLImage::GetClipSprite(TScriptTable* table, int32_t moveX, int32_t moveY, TSLFrame& frame)
{
    if (m_kind == kSLKindPrefab)
        return GetSprite(table, moveX, moveY, frame);
    // Images and animations answer with the sprite of their last GetSprite, so Emit has to run
    // before this. The frame stays zeroed: no offsets, points or mirror bits come with the shape.
    frame = TSLFrame{};
    return m_chosen;
}

void CSLImage::Draw(const TSLEmit& emit)
{
    const TSprite* drawn = m_chosen;
    if (!drawn)
        return;
    TScriptTable* table = emit.table;
    TSprite* scratch = nullptr;
    if (emit.clipSprite && emit.clipSwitch) {
        const int32_t cx = emit.clipX ? ScriptTruncate(Evaluate(emit.clipX, table)) : 0;
        const int32_t cy = emit.clipY ? ScriptTruncate(Evaluate(emit.clipY, table)) : 0;
        // Bytes per pixel of the sprite to be clipped: one for the two 8-bit draw types, two for
        // the others.
        const int32_t bytes = m_drawType == kSLDraw8 || m_drawType == kSLDraw8Alpha ? 1 : 2;
        int32_t id = 0;
        // With an emission id, the clipped copy goes into a buffer kept for this emission and
        // entity, and its memory is used again at the next draw. Otherwise a scratch copy is made
        // and freed at the end of this call.
        if (emit.clipBuffers && table && UniqueId(table, id)) {
            CSLClipBuffers::TBuffer& kept = emit.clipBuffers->Get(id, Serial());
            // The buffer is about to be rewritten.
            if (kept.sprite)
                ReleaseSpriteTexture(kept.sprite, 1);
            drawn = ClipSpriteByShape(drawn, emit.clipSprite, &kept.sprite, &kept.capacity, cx, cy, emit.clipFlags,
                                      bytes);
        } else {
            int capacity = 0;
            drawn = scratch = ClipSpriteByShape(drawn, emit.clipSprite, &scratch, &capacity, cx, cy, emit.clipFlags,
                                                bytes);
        }
    }
    int32_t flags = emit.flip;
    if (m_drawType == kSLDraw8)
        flags |= kSLFlag8;
    else if (m_drawType == kSLDraw8Alpha)
        flags |= kSLFlag8Alpha;
    else if (m_drawType == kSLDraw16Add)
        flags |= kSLFlag16Add;
    int32_t alphaValue = 255, colour = 0;
    if (m_drawType == kSLDraw8 || m_drawType == kSLDraw8Alpha) {
        auto channel = [](float factor) { return int32_t(std::clamp(factor, 0.0f, 1.0f) * 255.0f); };
        // The 8-bit types take their tint from here, packed with red highest: red 1, green 0.5 and
        // blue 0 give 0xFF7F00. Factors are clamped to 0 to 1 first so that no channel spills into
        // its neighbour. The alpha factor is not used for these types.
        colour = channel(emit.red) << 16 | channel(emit.green) << 8 | channel(emit.blue);
    } else {
        // The 0.49 lets small values survive truncation: 0.003 becomes 1.255 and so 1, while 0
        // stays 0 and is not drawn. Values from 255 up are caught before the conversion.
        const float scaled = emit.alpha * 255.0f + 0.49f;
        alphaValue = scaled >= 255.0f ? 255 : ScriptTruncate(scaled);
        colour = flags;
    }
    // Depth and id move only together with a real draw, so a fully transparent image, or a clip
    // entity's image, takes no place of its own.
    if (alphaValue > 0 && emit.target && emit.depth && emit.spriteId) {
        emit.target->DrawEffect(drawn, emit.x, emit.y, *emit.depth, *emit.spriteId, kSLDrawMode, flags, alphaValue,
                                colour);
        --*emit.depth;
        ++*emit.spriteId;
    }
    if (scratch) {
        // A scratch copy goes with this draw: the target must not keep it.
        ReleaseSpriteTexture(scratch, 1);
        FreeSprite(&scratch);
    }
}

void CSLImage::Print(std::ostream& out) const
{
    out << "CSLImage : \n";
    PrintParameters(out);
    if (m_kind == kSLKindPrefab)
        out << "Prefab\n";
    else
        out << (m_kind == kSLKindAnimation ? "Animation" : "Image") << ", Index = " << m_index << " List = " << m_list
            << "\n";
}

// Maps elapsed time to a frame index from 0 to count - 1, or -1 for nothing to show. Only the
// directional mode uses the movement and changes flags. The time must not be negative, which
// ElapsedTime ensures.
int32_t SelectAnimationFrame(int32_t mode, int32_t t, int32_t count, int32_t framesPerDirection, int32_t moveX,
                             int32_t moveY, int32_t& flags)
{
    if (count <= 0)
        return -1;
    switch (mode) {
    case kSLPlayOnce:
        return std::min(t, count - 1);
    case kSLLoop:
        return t % count;
    case kSLPlayOnceReversed:
        return t < count ? count - t - 1 : 0;
    case kSLLoopReversed:
        // With 4 frames and t = 5 this gives 4 - 1 - 1 = 2, so the loop runs 3, 2, 1, 0.
        return count - t % count - 1;
    case kSLRandomFrame:
        return Rand() % count;
    case kSLDirectional: {
        // Without movement there is no direction to choose, so nothing is shown.
        if (moveX == 0 && moveY == 0)
            return -1;
        const int32_t perDirection = std::max(framesPerDirection, 1);
        const int32_t c = count / perDirection;
        // The stored directions cover a quarter of the circle and mirroring supplies the rest.
        // This turns the angle into a step d from 0 to 4c - 1. For 16 frames, 4 per direction and
        // movement (1, 0): c = 4, d = 8, e = 7. That is below 2c, so flags gets kSLMirrorY, e
        // becomes 0, and frames 0 to 3 are played.
        const int32_t d = int32_t((std::atan2(double(moveY), double(moveX)) + 3.1416) * 0.15915458 * c * 4);
        int32_t e = 4 * c - d - 1;
        if (e < c)
            flags |= kSLMirrorX | kSLMirrorY;
        else if (e < 2 * c) {
            flags |= kSLMirrorY;
            e = 2 * c - e - 1;
        } else if (e < 3 * c) {
            flags = 0;
            e -= 2 * c;
        } else if (e < 4 * c) {
            flags |= kSLMirrorX;
            e = d;
        } else
            e = c - 1;
        // The clamp keeps the index valid when count is not a multiple of perDirection, or is
        // smaller than it and c is 0.
        return std::clamp(e * perDirection + t % perDirection, 0, count - 1);
    }
    default:
        return 0;
    }
}

// --- Generators and the prefab registry ---

CSLImageGenerator::~CSLImageGenerator()
{
    // The program's generators go at its very end, after the render library.
    Free(false);
}

// Drops the sprites and returns to the state before Generate, which Element calls again on the
// next request. Sprite pointers handed out earlier by GetImage end here.
void CSLImageGenerator::Free(bool releaseTextures)
{
    for (TSprite*& image : m_images)
        if (image) {
            // The texture is released through the sprite, so this has to come before the sprite is
            // freed.
            if (releaseTextures)
                ReleaseSpriteTexture(image, 1);
            FreeSprite(&image);
        }
    m_images.clear();
    m_deltaX.clear();
    m_deltaY.clear();
    m_count = 0;
    m_lastIndex = -1;
}

// Turns any index into a valid element, or -1 if there is none. The sprites are generated on the
// first request and again after Free, and each request resets the idle counter that Step advances.
int32_t CSLImageGenerator::Element(int32_t index)
{
    if (m_images.empty()) {
        Generate(m_images, m_deltaX, m_deltaY);
        // The smallest of the declared count and the three sizes is used, so an element number is
        // valid in each of the arrays.
        m_count = std::min({GetCount(), int32_t(m_images.size()), int32_t(m_deltaX.size()), int32_t(m_deltaY.size())});
        m_lastIndex = -1;
    }
    m_idle = 0;
    if (m_count <= 0)
        return -1;
    if (index != m_lastIndex) {
        m_lastIndex = index;
        // Adding the count before the second remainder keeps negative indices in range: -3 with 8
        // elements gives 5. The result is remembered because image and both offsets are asked for
        // with the same index in a row.
        m_lastElement = ((index % m_count) + m_count) % m_count;
    }
    return m_lastElement;
}

const TSprite* CSLImageGenerator::GetImage(int32_t index)
{
    const int32_t element = Element(index);
    return element < 0 ? nullptr : m_images[size_t(element)];
}

int32_t CSLImageGenerator::GetDeltaX(int32_t index)
{
    const int32_t element = Element(index);
    return element < 0 ? 0 : m_deltaX[size_t(element)];
}

int32_t CSLImageGenerator::GetDeltaY(int32_t index)
{
    const int32_t element = Element(index);
    return element < 0 ? 0 : m_deltaY[size_t(element)];
}

void CSLImageGenerator::Step()
{
    // With m_keepAlive at 3, the fourth step after the last use frees the sprites. Testing for
    // equality means the following steps do not free again.
    if (m_idle++ == m_keepAlive)
        Free(true);
}

void RegisterPrefab(int32_t id, CSLImageGenerator* generator)
{
    std::vector<TPrefab>& prefabs = Prefabs();
    const int32_t found = FindPrefab(id);
    if (found >= 0) {
        // A known id gets the new generator in place, so ids stay unique and the positions
        // returned by FindPrefab do not shift.
        prefabs[size_t(found)].generator = generator;
        return;
    }
    if (prefabs.size() == prefabs.capacity())
        prefabs.reserve(prefabs.size() + kSLPrefabGrowth);
    prefabs.push_back({id, generator});
}

int32_t FindPrefab(int32_t id)
{
    const std::vector<TPrefab>& prefabs = Prefabs();
    for (size_t i = 0; i < prefabs.size(); ++i)
        if (prefabs[i].id == id)
            return int32_t(i);
    return -1;
}

// Removes the entry only while it still points to this generator, so one that has been replaced
// under its id cannot remove its successor. Entries behind the erased one move down, so a position
// from FindPrefab must not be kept across this call.
void UnregisterPrefab(int32_t id, CSLImageGenerator* generator)
{
    std::vector<TPrefab>& prefabs = Prefabs();
    const int32_t found = FindPrefab(id);
    if (found >= 0 && prefabs[size_t(found)].generator == generator)
        prefabs.erase(prefabs.begin() + found);
}

CSLImageGenerator* PrefabGenerator(int32_t index)
{
    const std::vector<TPrefab>& prefabs = Prefabs();
    return index >= 0 && size_t(index) < prefabs.size() ? prefabs[size_t(index)].generator : nullptr;
}

// --- Reading and drawing lists ---

std::unique_ptr<CSLAbstractSprite> ParseSpriteList(const char* file, const char* object)
{
    const std::string path = ScriptFilePath(file);
    if (!ScannerOpen(path.c_str())) {
        // The scanner is shared state, so it is closed on each way out of this function, after a
        // failed open as well.
        ScannerClose();
        return nullptr;
    }
    const char* wanted = object ? object : "";
    try {
        std::string current;
        // A name applies to the objects after it until the next name. Objects under another name
        // are skipped, and the first match is parsed and returned without reading further. Names
        // are compared with case.
        for (ScannerNextToken(); ScannerToken != kTokEnd; ScannerNextToken()) {
            if (ScannerToken == kTokKeyName) {
                ScannerNextToken();
                if (ScannerToken != kTokString)
                    SyntaxError("Expected '%s' (%d)", "Object name (string)", ScannerLine);
                current = ScannerText;
                continue;
            }
            if (ScannerToken != kTokKeyBegin)
                SyntaxError("Expected '%s' or '%s' (%d)", "begin", "name", ScannerLine);
            if (current != wanted) {
                SkipObject();
                continue;
            }
            std::unique_ptr<CSLAbstractSprite> root = ParseEntity();
            ScannerClose();
            return root;
        }
    } catch (const TSLSyntaxError& error) {
        ScannerClose();
        Warning("%s: %s; the sprite list is skipped", path.c_str(), error.text.c_str());
        return nullptr;
    }
    ScannerClose();
    if (*wanted)
        Warning("Scriptlist:Warning:Script is empty or object %s not found", wanted);
    else
        Warning("Scriptlist:Warning:Script is empty");
    return nullptr;
}

// Entry point for drawing a parsed list. Depth and sprite id are passed by reference and updated
// as images are drawn, so the caller can carry on from them with its next list.
void EmitSpriteListTree(CSLAbstractSprite& root, TScriptTable* table, CScriptDrawTarget* target, int32_t x, int32_t y,
                        int32_t& depth, int32_t& spriteId, const TSprite* objectSprite, const int32_t* objectPoints,
                        int32_t objectFlags, CSLClipBuffers* clipBuffers)
{
    TSLEmit emit;
    emit.table = table;
    emit.clipBuffers = clipBuffers;
    emit.target = target;
    emit.x = x;
    emit.y = y;
    emit.depth = &depth;
    emit.spriteId = &spriteId;
    emit.clipSprite = objectSprite;
    emit.clipPoints = objectPoints;
    emit.clipFlags = objectFlags;
    int32_t id = 0;
    if (table && UniqueId(table, id)) {
        const char* const kinds[4] = {"LastX", "LastY", "MoveX", "MoveY"};
        TSymbol* nodes[4];
        for (int i = 0; i < 4; ++i) {
            char name[96];
            HiddenName(name, sizeof name, id, "CSLAbstractSprite", root.Serial(), kinds[i]);
            bool created = false;
            nodes[i] = EntryOrNew(*table, name, kSymLong, created);
            // On the first draw the last position is set to the current one, so the movement
            // begins as 0, 0.
            if (created)
                nodes[i]->value.l = i == 0 ? x : i == 1 ? y : 0;
        }
        // The movement changes only when the position does, so an emission that stands still keeps
        // its last direction. Drawn at (10, 10), then (13, 9), it moves by (3, -1), and a further
        // draw at (13, 9) still reports (3, -1).
        if (x != SymGetLong(nodes[0]) || y != SymGetLong(nodes[1])) {
            nodes[2]->value.l = int32_t(std::clamp<int64_t>(int64_t(x) - SymGetLong(nodes[0]), INT32_MIN, INT32_MAX));
            nodes[3]->value.l = int32_t(std::clamp<int64_t>(int64_t(y) - SymGetLong(nodes[1]), INT32_MIN, INT32_MAX));
            nodes[0]->value.l = x;
            nodes[1]->value.l = y;
        }
        for (TSymbol* node : nodes)
            node->type = kSymLong;
        emit.moveX = SymGetLong(nodes[2]);
        emit.moveY = SymGetLong(nodes[3]);
    }
    root.Emit(emit);
}

void AddEmissionTable(TSymbol** root)
{
    // The address of the root is kept, not the tree, so the root must stay in place until
    // RemoveEmissionTable. Each entity's destructor walks the registered roots.
    EmissionTables().push_back(root);
}

void RemoveEmissionTable(TSymbol** root)
{
    std::erase(EmissionTables(), root);
}

namespace {

// Every instance's clip buffers, so that an entity going drops its copies.
// Never destroyed: the run time's lists go at program exit after it.
std::vector<CSLClipBuffers*>& LiveClipBuffers()
{
    static auto* live = new std::vector<CSLClipBuffers*>;
    return *live;
}

} // namespace

CSLClipBuffers::CSLClipBuffers()
{
    // Registered by address, so that DropEntity can reach the buffers of each living instance.
    LiveClipBuffers().push_back(this);
}

CSLClipBuffers::~CSLClipBuffers()
{
    Release();
    std::erase(LiveClipBuffers(), this);
}

void CSLClipBuffers::DropEntity(int32_t entity)
{
    for (CSLClipBuffers* buffers : LiveClipBuffers()) {
        for (auto at = buffers->m_buffers.begin(); at != buffers->m_buffers.end();) {
            // The key is the pair of emission and entity. The entity comes second, so a map
            // ordered by emission has to be walked through. erase returns the following position,
            // which keeps the walk valid.
            if (at->first.second != entity) {
                ++at;
                continue;
            }
            ReleaseBuffer(at->second);
            at = buffers->m_buffers.erase(at);
        }
    }
}

void CSLClipBuffers::ReleaseBuffer(TBuffer& buffer)
{
    if (!buffer.sprite)
        return;
    ReleaseSpriteTexture(buffer.sprite, 1);
    FreeSprite(&buffer.sprite);
}

const TSprite* CSLClipBuffers::Find(int32_t emission, int32_t entity) const
{
    const auto found = m_buffers.find({emission, entity});
    return found == m_buffers.end() ? nullptr : found->second.sprite;
}

void CSLClipBuffers::Release()
{
    for (auto& [key, buffer] : m_buffers)
        ReleaseBuffer(buffer);
    m_buffers.clear();
}

// Finds the slot holding this object of this file, or -1. Paths are compared after ScriptFilePath
// and without regard to case, object names with case.
int32_t CSpriteListCache::FindCached(const char* file, const char* object) const
{
    const std::string key = ScriptFilePath(file);
    const char* name = object ? object : "";
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        const TSlot& entry = m_slots[slot];
        if (entry.list && strcasecmp(entry.file.c_str(), key.c_str()) == 0 && entry.object == name)
            return slot;
    }
    return -1;
}

// Returns the parsed list, reading the file on a miss. The cache owns the result, and the pointer
// lasts until its slot is reused or Free is called. A list that fails to parse is not remembered,
// so the next call reads the file again.
CSLAbstractSprite* CSpriteListCache::Get(const char* file, const char* object)
{
    if (!object)
        object = "";
    const int32_t hit = FindCached(file, object);
    if (hit >= 0)
        return m_slots[hit].list.get();
    // Parsing comes before a slot is chosen, so a failure costs no cached list.
    std::unique_ptr<CSLAbstractSprite> list = ParseSpriteList(file, object);
    if (!list)
        return nullptr;
    int32_t chosen = -1;
    for (int32_t slot = 0; slot < kSlots && chosen < 0; ++slot)
        if (!m_slots[slot].list)
            chosen = slot;
    // With no empty slot left, the one with the lowest stamp is replaced. Stamps are given on
    // loading and a hit does not renew them, so frequent use does not keep a list in the cache.
    if (chosen < 0) {
        chosen = 0;
        for (int32_t slot = 1; slot < kSlots; ++slot)
            if (m_slots[slot].stamp < m_slots[chosen].stamp)
                chosen = slot;
    }
    if (++m_stamp > CScriptRegistry::kStampLimit)
        m_stamp = 0;
    TSlot& entry = m_slots[chosen];
    entry.file = ScriptFilePath(file);
    entry.object = object;
    // Destroys the list that held the slot, and its entities then clear their clip buffers and
    // hidden entries.
    entry.list = std::move(list);
    entry.stamp = m_stamp;
    return entry.list.get();
}

void CSpriteListCache::Free()
{
    for (TSlot& entry : m_slots)
        entry = TSlot{};
    m_stamp = 0;
}
