/*
 * Parses a script of light definitions into binary records, one per light, and hands them to the
 * renderer on request. Read walks the `begin` ... `end` blocks, and ReadLight fills a zeroed
 * record option by option, with byte offsets that depend on the light's kind. Callers find a light
 * by name and emit it by index; Emit adjusts the stored record for the length of the call and then
 * restores it. Parsing goes through the global scanner state, so only one file can be read at a
 * time.
 */
#include "graphics/LightLibrary.h"

#include "core/Error.h"
#include "core/Scanner.h"
#include "graphics/VorskedBinding.h"

#include <cstring>

CLightLibrary* g_LightLibrary = nullptr;

namespace {

int32_t Keyword(const char* word)
{
    return ScannerLookupKeyword(word);
}

// Holds the scanner's token for each word, so the parser compares integers instead of text. The
// entries of `kinds` must follow the order of the kLight kind constants, because ReadKind returns
// the index as the kind.
struct TLightWords {
    int32_t begin = Keyword("begin"), end = Keyword("end"), name = Keyword("name");
    int32_t kinds[kLightKindCount] = {Keyword("normal"), Keyword("shockwave"), Keyword("noise"),
                                      Keyword("periodic"), Keyword("polar"), Keyword("cylinder")};
    int32_t position = Keyword("position"), position2 = Keyword("position2"), color = Keyword("color");
    int32_t power = Keyword("power"), inside = Keyword("inside"), outside = Keyword("outside");
    int32_t radius = Keyword("radius"), block = Keyword("block"), bridge = Keyword("bridge");
    int32_t ignore = Keyword("ignore"), width = Keyword("width"), fadestart = Keyword("fadestart");
    int32_t fadelength = Keyword("fadelength"), absorb = Keyword("absorb"), scale = Keyword("scale");
    int32_t shift = Keyword("shift"), amplitude = Keyword("amplitude"), phase = Keyword("phase");
    int32_t arms = Keyword("arms"), armwidth = Keyword("armwidth"), twist = Keyword("twist");
    int32_t offset = Keyword("offset");
};

// The words are looked up on the first call and not during static initialisation, then kept for
// the rest of the run.
const TLightWords& Words()
{
    static const TLightWords words;
    return words;
}

// Indexed by kind like TLightWords::kinds, so both need the same order. Used for the error text
// when the word after `end` is wrong.
const char* const kKindWords[kLightKindCount] = {"normal", "shockwave", "noise", "periodic", "polar", "cylinder"};

[[noreturn]] void Expected(const char* what)
{
    FatalError("CCredits:Expected '%s' (%d)", what, ScannerLine);
}

// Moves on to the next token and then compares, so the matched token is the current one afterwards
// and ScannerValue belongs to it.
void Expect(int32_t token, const char* what)
{
    ScannerNextToken();
    if (ScannerToken != token)
        Expected(what);
}

// A number, with a leading minus when `allowSign`.
double ReadNumber(bool allowSign)
{
    ScannerNextToken();
    bool negative = false;
    // The scanner delivers a minus as a token of its own, so -2.5 arrives as two tokens. Without
    // allowSign the minus fails the number test below.
    if (allowSign && ScannerToken == kTokMinus) {
        negative = true;
        ScannerNextToken();
    }
    if (ScannerToken != kTokNumber)
        FatalError("CCredits:Expected a number (%d)", ScannerLine);
    double value = ScannerValueKind == kValueReal ? double(ScannerValue.f) : double(ScannerValue.l);
    return negative ? -value : value;
}

// Whole numbers are stored as int32; none of a light's comes near this.
constexpr int32_t kLightNumberLimit = 1000000;

// A signed number, truncated to a whole one.
int32_t ReadWhole()
{
    const double value = ReadNumber(true);
    // Checked before the cast, because converting a double that doesn't fit into int32 is
    // undefined. The negated form also rejects NaN. The cast drops the fraction towards zero, so
    // -2.7 becomes -2.
    if (!(value >= -kLightNumberLimit && value <= kLightNumberLimit))
        FatalError("CCredits:Expected a number in range %d - %d (line %d)", -kLightNumberLimit, kLightNumberLimit,
                   ScannerLine);
    return int32_t(value);
}

int32_t ReadAtLeast(int32_t bound)
{
    int32_t value = ReadWhole();
    if (value < bound)
        FatalError("CCredits:Expected a number > %d (line %d)", bound, ScannerLine);
    return value;
}

// Reads without a sign, so a leading minus is already refused by ReadNumber.
float ReadUnit()
{
    double value = ReadNumber(false);
    if (value < 0.0 || value > 1.0)
        FatalError("CCredits:Expected a number in range 0.0 - 1.0 (line %d)", ScannerLine);
    return float(value);
}

// The record under construction, written by byte offset.
class TRecordBuilder {
public:
    // Offsets are in bytes and are not checked here; they must leave room for four bytes within
    // kLightRecordMaxSize. Copying the bytes lets whole numbers and floats share one buffer.
    void Int(int32_t offset, int32_t value) { std::memcpy(m_bytes + offset, &value, 4); }
    void Float(int32_t offset, float value) { std::memcpy(m_bytes + offset, &value, 4); }
    const uint8_t* Bytes() const { return m_bytes; }

private:
    // Starts as zeros, so an option the script leaves out reads as 0 unless ReadLight has preset
    // it.
    alignas(4) uint8_t m_bytes[kLightRecordMaxSize] = {};
};

// Reads "(a, b, c)" into three consecutive words: with offset 60 they land at 60, 64 and 68.
void ReadIntTriple(TRecordBuilder& record, int32_t offset)
{
    Expect(kTokOpenParen, "(");
    for (int i = 0; i < 3; ++i) {
        record.Int(offset + 4 * i, ReadWhole());
        Expect(i < 2 ? kTokComma : kTokCloseParen, i < 2 ? "," : ")");
    }
}

// The inner radius serves as the lower bound of the outer one: (10, 25) is stored, while (25, 10)
// ends the program. The offsets are passed separately because the outer radius lies before the
// inner one in the record.
void ReadRadiusPair(TRecordBuilder& record, int32_t innerOffset, int32_t outerOffset)
{
    Expect(kTokOpenParen, "(");
    int32_t inner = ReadAtLeast(0);
    Expect(kTokComma, ",");
    int32_t outer = ReadAtLeast(inner);
    Expect(kTokCloseParen, ")");
    record.Int(innerOffset, inner);
    record.Int(outerOffset, outer);
}

// Offsets of a kind's options; -1 where the kind does not take one.
struct TKindLayout {
    int32_t radius, block, bridge, ignoreInside;
};
// Rows are picked by kind and must keep the order of the kind constants. The -1 radius entries are
// never used as offsets, because ReadOption handles those two kinds before it looks at this field.
constexpr TKindLayout kLayouts[kLightKindCount] = {
    {-1, 56, 60, -1}, // normal: the radius pair at 52 / 48
    {52, -1, -1, 64}, // shockwave
    {48, -1, -1, 52}, // noise
    {60, -1, -1, 64}, // periodic shockwave
    {68, -1, -1, 72}, // polar
    {-1, 68, 72, -1}, // cylinder: the radius pair at 64 / 60
};

// One option of a light of the kind: false when the word is not one.
bool ReadOption(TRecordBuilder& record, int32_t kind, int32_t word)
{
    // The order of the tests matters for `radius`: the two kinds that take a pair come first, so
    // the general case is reached only by kinds with a real offset. A word that exists but doesn't
    // belong to the kind falls through to false. An option given twice keeps its last value.
    const TLightWords& w = Words();
    const TKindLayout& layout = kLayouts[kind];
    if (word == w.position) {
        ReadIntTriple(record, kLightX);
    } else if (word == w.position2 && kind == kLightCylinder) {
        ReadIntTriple(record, kLightX2);
    } else if (word == w.color) {
        Expect(kTokOpenParen, "(");
        for (int i = 0; i < 3; ++i) {
            record.Float(kLightRed + 4 * i, ReadUnit());
            Expect(i < 2 ? kTokComma : kTokCloseParen, i < 2 ? "," : ")");
        }
    } else if (word == w.power) {
        record.Int(kLightPower, 1);
    } else if (word == w.inside || word == w.outside) {
        record.Int(kLightInside, word == w.inside ? 1 : 0);
    } else if (word == w.radius && kind == kLightNormal) {
        ReadRadiusPair(record, 52, 48);
    } else if (word == w.radius && kind == kLightCylinder) {
        ReadRadiusPair(record, 64, 60);
    } else if (word == w.radius) {
        record.Int(layout.radius, ReadAtLeast(0));
    } else if (word == w.block && layout.block >= 0) {
        record.Int(layout.block, 1);
    } else if (word == w.bridge && layout.bridge >= 0) {
        record.Int(layout.bridge, 1);
    } else if (word == w.ignore && layout.ignoreInside >= 0) {
        Expect(w.inside, "inside");
        record.Int(layout.ignoreInside, 1);
    } else if (word == w.width && kind == kLightShockwave) {
        // Both shockwave kinds keep their width at 48, but this one as a whole number and the
        // periodic one as a float.
        record.Int(48, ReadAtLeast(0));
    } else if (word == w.width && kind == kLightPeriodicShockwave) {
        record.Float(48, float(ReadNumber(false)));
    } else if ((word == w.fadestart || word == w.fadelength) && kind == kLightShockwave) {
        record.Int(word == w.fadestart ? 56 : 60, ReadAtLeast(0));
    } else if (word == w.absorb && kind == kLightNoise) {
        record.Int(56, 1);
    } else if ((word == w.scale || word == w.shift) && kind == kLightNoise) {
        // The two triples fill 60 to 71 and 76 to 87. The word between them, at 72, is preset by
        // ReadLight and has no option.
        ReadIntTriple(record, word == w.scale ? 60 : 76);
    } else if (word == w.amplitude && (kind == kLightPeriodicShockwave || kind == kLightPolar)) {
        record.Float(kind == kLightPolar ? 64 : 52, ReadUnit());
    } else if (word == w.phase && kind == kLightPeriodicShockwave) {
        record.Float(56, float(ReadNumber(true)));
    } else if ((word == w.arms || word == w.armwidth) && kind == kLightPolar) {
        record.Int(word == w.arms ? 48 : 52, ReadAtLeast(1));
    } else if (word == w.twist && kind == kLightPolar) {
        record.Float(56, float(ReadNumber(false)));
    } else if (word == w.offset && kind == kLightPolar) {
        record.Int(60, ReadWhole());
    } else {
        return false;
    }
    return true;
}

// The kind named after `begin` (the current token), -1 for a word that names
// none; reads the second word of "periodic shockwave".
int32_t ReadKind()
{
    const TLightWords& w = Words();
    for (int32_t kind = 0; kind < kLightKindCount; ++kind) {
        if (ScannerToken != w.kinds[kind])
            continue;
        if (kind != kLightPeriodicShockwave)
            return kind;
        ScannerNextToken();
        if (ScannerToken == w.kinds[kLightShockwave])
            return kind;
        ScannerPushBack();
        return -1;
    }
    return -1;
}

} // namespace

void CLightLibrary::Read(const char* fileName)
{
    if (!ScannerOpen(fileName))
        FatalError("%s : file not found", fileName);
    const TLightWords& w = Words();
    ScannerNextToken();
    while (ScannerToken != kTokEnd) {
        if (ScannerToken != w.begin)
            Expected("begin");
        ScannerNextToken();
        const int32_t kind = ReadKind();
        if (kind >= 0)
            ReadLight(kind);
        // After ReadLight the current token is the closing kind word, so this moves on to the next
        // `begin` or the end of the file.
        ScannerNextToken();
    }
    ScannerClose();
}

void CLightLibrary::ReadLight(int32_t kind)
{
    const TLightWords& w = Words();
    Expect(w.name, "name");
    Expect(kTokString, "a string");
    // Copied at once, because reading on replaces ScannerValue.
    std::string name = ScannerValue.s;

    TRecordBuilder record;
    // -1 marks a light that named neither `inside` nor `outside`; the options store 1 and 0.
    record.Int(kLightInside, -1);
    if (kind == kLightNoise)
        record.Int(72, 1);
    for (;;) {
        ScannerNextToken();
        if (ScannerToken == w.end)
            break;
        if (!ReadOption(record, kind, ScannerToken))
            FatalError("Unknown light option (%d)", ScannerLine);
    }
    // A block closes with its kind repeated, as in "end polar" or "end periodic shockwave"; the
    // latter takes two tokens.
    Expect(w.kinds[kind], kKindWords[kind]);
    if (kind == kLightPeriodicShockwave)
        Expect(w.kinds[kLightShockwave], "shockwave");

    // Only the size of this kind is kept from the larger build buffer. Sizes must be multiples of
    // 4, or the copy would run past the vector. Storing int32 words gives Emit aligned access.
    TEntry entry{std::move(name), std::vector<int32_t>(size_t(kLightRecordSizes[kind] / 4)), kind};
    std::memcpy(entry.record.data(), record.Bytes(), size_t(kLightRecordSizes[kind]));
    m_entries.push_back(std::move(entry));
}

void CLightLibrary::ReadNames(const char* fileName)
{
    if (!ScannerOpen(fileName))
        FatalError("%s : file not found", fileName);
    for (;;) {
        ScannerNextToken();
        if (ScannerToken == kTokEnd)
            break;
        if (ScannerToken != kTokString)
            Expected("a string");
        // Room is added 32 names at a time: on reaching 32 names the capacity goes to 64.
        if (int32_t(m_names.size()) == m_nameCapacity) {
            m_nameCapacity += 32;
            m_names.reserve(size_t(m_nameCapacity));
        }
        m_names.emplace_back(ScannerValue.s);
    }
    ScannerClose();
}

// Compares exactly, including case, and returns the first match, so a later light with the same
// name is reachable only by index. Null and unknown names give -1, which the other methods accept
// as an index and ignore.
int32_t CLightLibrary::FindLight(const char* name) const
{
    if (!name)
        return -1;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].name == name)
            return int32_t(i);
    return -1;
}

// Gives the library's own record and not a copy, so what a caller writes there affects later
// emissions.
void* CLightLibrary::Definition(int32_t index)
{
    if (index < 0 || index >= EntryCount())
        return nullptr;
    return m_entries[size_t(index)].record.data();
}

int32_t CLightLibrary::Kind(int32_t index) const
{
    return index >= 0 && index < EntryCount() ? m_entries[size_t(index)].kind : -1;
}

// The pointer belongs to the entry, and a later Read that adds lights can invalidate it.
const char* CLightLibrary::Name(int32_t index) const
{
    return index >= 0 && index < EntryCount() ? m_entries[size_t(index)].name.c_str() : nullptr;
}

void CLightLibrary::EmitLight(int32_t index, int32_t dx, int32_t dy, int32_t dz, int32_t intensity)
{
    if (index >= 0 && index < EntryCount())
        Emit(m_entries[size_t(index)], dx, dy, dz, intensity, nullptr);
}

void CLightLibrary::EmitColouredLight(int32_t index, int32_t dx, int32_t dy, int32_t dz, int32_t intensity,
                                      float red, float green, float blue)
{
    // Replaces the light's own colour for this emission only.
    const float colour[3] = {red, green, blue};
    if (index >= 0 && index < EntryCount())
        Emit(m_entries[size_t(index)], dx, dy, dz, intensity, colour);
}

// Patches the stored record in place, calls the renderer method for the kind and puts the old
// words back. With no renderer the record is still changed and restored, but nothing is drawn.
void CLightLibrary::Emit(TEntry& entry, int32_t dx, int32_t dy, int32_t dz, int32_t intensity, const float* colour)
{
    // Words 0-6 (position, colour, intensity) and the cylinder's second
    // position change for the call only.
    int32_t* words = entry.record.data();
    int32_t saved[7];
    int32_t saved2[3];
    std::memcpy(saved, words, sizeof saved);
    std::memcpy(saved2, words + kLightX2 / 4, sizeof saved2);
    const int32_t move[3] = {dx, dy, dz};
    for (int i = 0; i < 3; ++i) {
        words[i] += move[i];
        // A cylinder has two end positions, and both must shift by the same amount or it would
        // change length and direction.
        if (entry.kind == kLightCylinder)
            words[kLightX2 / 4 + i] += move[i];
    }
    words[kLightIntensity / 4] = intensity;
    // With no colour given, the one from the script stays. The floats are copied as raw bytes into
    // the int32 words.
    if (colour)
        std::memcpy(words + kLightRed / 4, colour, 3 * sizeof(float));

    if (VorskedRenderer* renderer = g_VorskedRenderer) {
        switch (entry.kind) {
        case kLightNormal: renderer->EmitNormalLight(words); break;
        case kLightShockwave: renderer->EmitShockwaveLight(words); break;
        case kLightNoise: renderer->EmitNoiseLight(words); break;
        case kLightPeriodicShockwave: renderer->EmitPeriodicShockwaveLight(words); break;
        case kLightPolar: renderer->EmitPolarLight(words); break;
        case kLightCylinder: renderer->EmitCylinderLight(words); break;
        }
    }

    // Without this the offsets would add up: a light at x 100 emitted twice with dx 20 would
    // appear at 120 and then at 140, instead of at 120 both times.
    std::memcpy(words, saved, sizeof saved);
    if (entry.kind == kLightCylinder)
        std::memcpy(words + kLightX2 / 4, saved2, sizeof saved2);
}
