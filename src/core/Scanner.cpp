/*
 * Turns text files into tokens through one global state. Text comes in a line at a time from a
 * disk file or a flat pack entry; ScannerNextChar folds tabs, line ends and brace comments into
 * blanks, and ScannerNextToken picks a reader by the class of the current character. The reader
 * leaves its result in the Scanner globals. An #include puts the current file on a stack, and
 * NextLine takes it back when the included file ends. ScannerOpen has to run before tokens are
 * read, because it fills the character classes.
 */
#include "core/Scanner.h"
#include "core/Config.h"
#include "core/Error.h"
#include "core/PackFile.h"
#include "core/SymbolTable.h"
#include "platform/win32/GamePath.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

int32_t ScannerToken = 0;
char ScannerText[kScannerTextSize] = {};
TScannerValue ScannerValue;
int32_t ScannerValueKind = kValueInteger;
int32_t ScannerLine = 0;
TSymbol* ScannerSymbols = nullptr;

namespace {

enum CharClass : int32_t { kLetter = 0, kDigit = 1, kQuote = 2, kOther = 3, kEndClass = 4 };

struct Keyword {
    const char* word;
    int32_t code;
};

// In code order; the lookup table below orders them by length.
const Keyword kKeywords[] = {
    {"include", kTokInclude},
    {"clue", 29}, {"quest", 30}, {"animation", 31}, {"image", 32}, {"list", 33}, {"index", 34},
    {"end", 35}, {"begin", 36}, {"name", 37}, {"title", 38}, {"description", 39}, {"button", 40},
    {"normal", 41}, {"highlight", 42}, {"pressed", 43}, {"hotarea", 44}, {"hotkey", 45}, {"clicksound", 46},
    {"highlsound", 47}, {"row", 48}, {"column", 49}, {"xspacing", 50}, {"yspacing", 51}, {"interx", 52},
    {"intery", 53}, {"size", 54}, {"showlast", 55}, {"showselect", 56}, {"tab", 57}, {"primary", 58},
    {"secondary", 59}, {"position", 60}, {"cycletab", 61}, {"cycle", 62}, {"position2", 63}, {"cylinder", 64},
    {"custom", 65}, {"id", 66}, {"form", 67}, {"floatform", 68}, {"mouseclick", 69}, {"callback", 70},
    {"tooltip", 71}, {"up", 72}, {"down", 73}, {"scrollspeed", 74}, {"area", 75}, {"content", 76},
    {"vertscroll", 77}, {"horizscroll", 78}, {"simplevs", 79}, {"scroller", 80}, {"ctrl", 81}, {"alt", 82},
    {"shift", 83}, {"multibutton", 84}, {"weight", 85}, {"multicontrol", 86}, {"subwindow", 87}, {"reverse", 88},
    {"autohide", 89}, {"autodelay", 90}, {"autoarea", 91}, {"autofill", 92}, {"spacefill", 93}, {"disabledlook", 94},
    {"clipbutton", 95}, {"static", 96}, {"checkbox", 97}, {"edit", 98}, {"dynamic", 99}, {"background", 100},
    {"overlay", 101}, {"align", 102}, {"left", 103}, {"right", 104}, {"center", 105}, {"top", 106},
    {"bottom", 107}, {"font", 108}, {"pause", 109}, {"space", 110}, {"text", 111}, {"newline", 112},
    {"xsplit", 113}, {"percentage", 114}, {"xsize", 115}, {"ysize", 116}, {"shockwave", 117}, {"periodic", 118},
    {"polar", 119}, {"noise", 120}, {"power", 121}, {"color", 122}, {"radius", 123}, {"inside", 124},
    {"outside", 125}, {"block", 126}, {"bridge", 127}, {"ignore", 128}, {"absorb", 129}, {"scale", 130},
    {"width", 131}, {"fadestart", 132}, {"fadelength", 133}, {"amplitude", 134}, {"phase", 135}, {"arms", 136},
    {"armwidth", 137}, {"twist", 138}, {"offset", 139}, {"spell", 140}, {"general", 141}, {"note", 142},
    {"min", 143}, {"max", 144}, {"filename", 145}, {"buried", 146}, {"location", 147}, {"npc", 148},
    {"zoom", 149}, {"link", 150}, {"level", 151}, {"waypoint", 152}, {"sensitivity", 153}, {"sin", 154},
    {"cos", 155}, {"abs", 156}, {"delay", 157}, {"xpos", 158}, {"ypos", 159}, {"clip", 160},
    {"clipxpos", 161}, {"clipypos", 162}, {"flipx", 163}, {"flipy", 164}, {"clipflipx", 165}, {"clipflipy", 166},
    {"clipentity", 167}, {"red", 168}, {"green", 169}, {"blue", 170}, {"alpha", 171}, {"bpp8", 172},
    {"bpp8alpha", 173}, {"bpp16add", 174}, {"rand", 175}, {"signrand", 176}, {"not", 177}, {"and", 178},
    {"or", 179}, {"if", 180}, {"then", 181}, {"else", 182}, {"while", 183}, {"const", 184},
    {"distance", 185}, {"sqrt", 186}, {"floor", 187}, {"ceil", 188}, {"do", 189}, {"prefab", 190},
    {"spline5", 191}, {"once", 192}, {"directional", 193}, {"require", 194}, {"research", 195}, {"cost", 196},
    {"intelligence", 197}, {"dexterity", 198}, {"strength", 199},
};

// One file being read: from disk or from the flat pack.
struct ScanFile {
    // At most one of file and entry is set, depending on whether a flat pack is open. Copying a
    // ScanFile copies the bare handle, so the source has to be cleared or overwritten.
    FILE* file = nullptr;
    TPackStream* entry = nullptr;
    char name[kScannerLineSize] = {};
    int32_t line = 0;
};

struct ScannerState {
    int32_t classes[256] = {};
    ScanFile current;
    ScanFile includes[kScannerMaxIncludes];
    int includeDepth = 0;
    char lineBuffer[kScannerLineSize] = {};
    size_t position = 0;
    int32_t column = 0;
    char currentChar = ' ';
    // Tells the real end of input from a 0x7F byte that merely stands in the text.
    bool atEnd = false;
    bool pushedBack = false;
    TPackFile* flatPack = nullptr;
};

ScannerState g_scan;
ParseMessageHook g_parseMessageHook = nullptr;

// Everything starts as kOther and the ranges are then cut out of it. An underscore stays kOther,
// so a_b gives an identifier, a kTokOther and another identifier.
void InitClasses()
{
    for (int i = 0; i < 256; ++i)
        g_scan.classes[i] = kOther;
    for (int c = 'A'; c <= 'Z'; ++c)
        g_scan.classes[c] = kLetter;
    for (int c = 'a'; c <= 'z'; ++c)
        g_scan.classes[c] = kLetter;
    for (int c = '0'; c <= '9'; ++c)
        g_scan.classes[c] = kDigit;
    g_scan.classes[int('"')] = kQuote;
    g_scan.classes[0x7F] = kEndClass;
}

int32_t ClassOf(char c)
{
    // Without the cast a signed char would index below the table: byte 0xE9 would become -23.
    return g_scan.classes[static_cast<unsigned char>(c)];
}

bool IsDigit(char c)
{
    return ClassOf(c) == kDigit;
}

void ReportNumberError(int message)
{
    if (g_parseMessageHook)
        g_parseMessageHook(message);
}

// Both handles are cleared, so closing twice does nothing the second time. An entry is closed
// through the pack it came from, which therefore has to be still open.
void CloseScanFile(ScanFile& file)
{
    if (file.file)
        std::fclose(file.file);
    if (file.entry && g_scan.flatPack)
        g_scan.flatPack->CloseEntry(file.entry);
    // The name stays for messages about the end of the file.
    file.file = nullptr;
    file.entry = nullptr;
}

// Overwrites the record without closing what it held; callers close or move the old handle first.
// The name is set only on success.
bool OpenScanFile(ScanFile& file, const char* name)
{
    file = ScanFile{};
    if (!name)
        return false;
    if (g_scan.flatPack) {
        file.entry = g_scan.flatPack->OpenEntry(name, "rt");
        if (!file.entry)
            return false;
    } else {
        file.file = GameFopen(name, "r");
        if (!file.file)
            return false;
    }
    std::snprintf(file.name, sizeof file.name, "%s", name);
    return true;
}

// At most 255 characters come per call, so a line of 300 arrives as 255 and then 45; a token cut
// there goes on, since no blank is put between the pieces.
bool ReadLineOf(ScanFile& file)
{
    int size = kScannerLineSize;
    if (file.file)
        return std::fgets(g_scan.lineBuffer, size, file.file) != nullptr;
    return file.entry && PackGets(g_scan.lineBuffer, size, file.entry) != nullptr;
}

// Reads the next line of the current file; at its end, goes back to the file
// that included it. False at the end of all input.
bool NextLine()
{
    if (ReadLineOf(g_scan.current)) {
        ++ScannerLine;
        g_scan.position = 0;
        g_scan.column = 0;
        return true;
    }
    CloseScanFile(g_scan.current);
    if (g_scan.includeDepth == 0)
        return false;
    --g_scan.includeDepth;
    g_scan.current = g_scan.includes[g_scan.includeDepth];
    g_scan.includes[g_scan.includeDepth] = ScanFile{};
    ScannerLine = g_scan.current.line;
    // The end of an included file ends its last token, like a line end; the
    // rest of the line that held the #include is not read again.
    std::snprintf(g_scan.lineBuffer, sizeof g_scan.lineBuffer, "\n");
    g_scan.position = 0;
    return true;
}

// The next character of the input, or the end marker.
char RawChar()
{
    if (g_scan.atEnd)
        return kScannerEndChar;
    // An empty buffer asks for a line, which is how the first read after ResetInput starts. It is
    // a loop because the fetched line may itself begin with a zero byte.
    while (g_scan.lineBuffer[g_scan.position] == 0) {
        if (!NextLine()) {
            g_scan.atEnd = true;
            g_scan.lineBuffer[0] = 0;
            g_scan.position = 0;
            return kScannerEndChar;
        }
    }
    return g_scan.lineBuffer[g_scan.position++];
}

// The character after the current one when it is on the same line; 0 otherwise.
char PeekChar()
{
    if (g_scan.atEnd)
        return 0;
    return g_scan.lineBuffer[g_scan.position];
}

// Keeps room for the zero: 1023 characters are stored and the rest dropped, while the caller goes
// on consuming its token to the end.
void AppendText(char* text, size_t& length, char c)
{
    if (length + 1 < size_t(kScannerTextSize))
        text[length++] = c;
    text[length] = 0;
}

// The emptied buffer makes the next RawChar fetch a line. ScannerLine and a pushed-back token are
// left alone.
void ResetInput()
{
    g_scan.lineBuffer[0] = 0;
    g_scan.position = 0;
    g_scan.column = 0;
    g_scan.atEnd = false;
    g_scan.currentChar = ' ';
}

void CloseAllFiles()
{
    CloseScanFile(g_scan.current);
    while (g_scan.includeDepth > 0) {
        --g_scan.includeDepth;
        CloseScanFile(g_scan.includes[g_scan.includeDepth]);
    }
}

struct KeywordTable {
    Keyword entries[sizeof kKeywords / sizeof kKeywords[0]];
    // Index of the first entry of each length; lengths run 2 to 12.
    int start[14] = {};
    int count = 0;
};

const KeywordTable& Keywords()
{
    static const KeywordTable table = [] {
        KeywordTable built;
        built.count = int(sizeof kKeywords / sizeof kKeywords[0]);
        std::copy(std::begin(kKeywords), std::end(kKeywords), built.entries);
        std::stable_sort(built.entries, built.entries + built.count,
                         [](const Keyword& a, const Keyword& b) { return std::strlen(a.word) < std::strlen(b.word); });
        // The start of a length is the first word of at least that length. Lengths 0 to 2 give 0,
        // as the shortest words have two letters, and 13 gives count, as none is longer than 12.
        for (int length = 0; length < 14; ++length) {
            int first = 0;
            while (first < built.count && int(std::strlen(built.entries[first].word)) < length)
                ++first;
            built.start[length] = first;
        }
        return built;
    }();
    return table;
}

// Expects a letter as the current character; digits may follow, as in position2. ScannerText keeps
// the spelling of the file, and only the lookup ignores case.
void ReadIdentifier()
{
    size_t length = 0;
    ScannerText[0] = 0;
    while (ClassOf(g_scan.currentChar) == kLetter || ClassOf(g_scan.currentChar) == kDigit) {
        AppendText(ScannerText, length, g_scan.currentChar);
        ScannerNextChar();
    }
    ScannerToken = ScannerLookupKeyword(ScannerText);
}

// Reads a string from its opening quote up to its closing quote, which stays
// the current character; a doubled quote stands for one quote.
void CollectString()
{
    size_t length = 0;
    ScannerText[0] = 0;
    ScannerNextChar();
    // Characters come through ScannerNextChar, so a line end or a brace comment inside the quotes
    // becomes one blank: "a{b}c" yields a c. A string that is never closed runs to the end of all
    // input.
    for (;;) {
        char c = g_scan.currentChar;
        if (c == kScannerEndChar && g_scan.atEnd)
            break;
        if (c == '"') {
            // For "say ""hi""" the first quote of each pair is stepped over and the second stored,
            // giving say "hi".
            if (PeekChar() != '"')
                break;
            ScannerNextChar();
        }
        AppendText(ScannerText, length, g_scan.currentChar);
        ScannerNextChar();
    }
    std::snprintf(ScannerValue.s, sizeof ScannerValue.s, "%s", ScannerText);
    ScannerValueKind = kValueString;
    ScannerToken = kTokString;
}

// CheckIncludeFile relies on this not returning: its refused case would otherwise fall through to
// the allowed one.
[[noreturn]] void IncludeFault(const char* what)
{
    FatalError("%s in %s (%d)", what, g_scan.current.name, ScannerLine);
}

bool CheckIncludeFile(const char* name)
{
    switch (CheckIncludePath(name)) {
    case TIncludeFile::kMissing:
        return false;
    case TIncludeFile::kRefused:
        IncludeFault("Malformed #include");
    case TIncludeFile::kAllowed:
        break;
    }
    return true;
}

// Reads `include "name"` after a number sign and makes the named file the
// current one, its first character read. Never reads a token through
// ScannerNextToken, so a run of number signs cannot nest calls.
void ReadInclude()
{
    ScannerNextChar();
    while (g_scan.currentChar == ' ')
        ScannerNextChar();
    if (ClassOf(g_scan.currentChar) != kLetter)
        IncludeFault("Malformed #include");
    ReadIdentifier();
    if (ScannerToken != kTokInclude)
        IncludeFault("Malformed #include");
    // The name is taken without moving past its closing quote: the rest of
    // this line is dropped, and reading on could already fetch the next line.
    while (g_scan.currentChar == ' ')
        ScannerNextChar();
    if (g_scan.currentChar != '"')
        IncludeFault("Malformed #include");
    CollectString();
    if (g_scan.currentChar != '"')
        IncludeFault("Malformed #include");
    // Checked before the push, because includes has 15 slots, 0 to 14.
    if (g_scan.includeDepth >= kScannerMaxIncludes)
        IncludeFault("Too many nested #include files");
    char name[kScannerTextSize];
    std::snprintf(name, sizeof name, "%s", ScannerValue.s);
    // Pack entries are bounded by the pack; files on disk are checked.
    if (!g_scan.flatPack && !CheckIncludeFile(name))
        FatalError("Include file %s not found (%d)", name, ScannerLine);
    // The line number is saved before the record goes to the stack, and current is cleared before
    // OpenScanFile fills it. ScannerLine changes only after the open has worked, so the message
    // below names the including line.
    g_scan.current.line = ScannerLine;
    g_scan.includes[g_scan.includeDepth++] = g_scan.current;
    g_scan.current = ScanFile{};
    if (!OpenScanFile(g_scan.current, name))
        FatalError("Include file %s not found (%d)", name, ScannerLine);
    ScannerLine = 0;
    ResetInput();
    ScannerNextChar();
}

} // namespace

void SetParseMessageHook(ParseMessageHook hook)
{
    g_parseMessageHook = hook;
}

char ScannerCurrentChar()
{
    return g_scan.currentChar;
}

void ScannerNextChar()
{
    char c = RawChar();
    if (c == '\t') {
        // Moves to the next multiple of eight: column 3 goes to 8, and 8 to 16.
        g_scan.column = (g_scan.column / 8 + 1) * 8;
        g_scan.currentChar = ' ';
        return;
    }
    if (c == '\n') {
        g_scan.column = 0;
        g_scan.currentChar = ' ';
        return;
    }
    if (c == '{') {
        // A comment, nested braces included, is one blank; it may span lines.
        int depth = 1;
        // For {a{b}c} the depth runs 1, 2, 1, 0. RawChar shows each brace singly, where
        // ScannerNextChar would take an inner comment whole. A comment left open swallows all the
        // input that remains.
        while (depth > 0) {
            char inner = RawChar();
            if (inner == kScannerEndChar && g_scan.atEnd) {
                g_scan.currentChar = kScannerEndChar;
                return;
            }
            if (inner == '{')
                ++depth;
            else if (inner == '}')
                --depth;
        }
        g_scan.currentChar = ' ';
        return;
    }
    ++g_scan.column;
    g_scan.currentChar = c;
}

int32_t ScannerLookupKeyword(const char* word)
{
    size_t length = std::strlen(word);
    // These bounds keep the index into table.start and the copy into lower in range: twelve
    // letters and the zero need 13 of the 16 bytes.
    if (length < 2 || length > 12)
        return kTokIdentifier;
    char lower[16];
    for (size_t i = 0; i <= length; ++i) {
        char c = word[i];
        lower[i] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    const KeywordTable& table = Keywords();
    for (int i = table.start[length]; i < table.count; ++i)
        if (std::strcmp(table.entries[i].word, lower) == 0)
            return table.entries[i].code;
    return kTokIdentifier;
}

// Reads an unsigned number; a minus sign before it is a token of its own. Two sums run side by
// side: whole for an integer, mantissa for a real with the point left out. For 12.5e3 the mantissa
// is 125 and the scale 3 - 1 = 2, so the value is 12500.
void ScannerReadNumber()
{
    size_t length = 0;
    ScannerText[0] = 0;
    int64_t whole = 0;  // exact while it fits; only the range test reads it beyond
    double mantissa = 0.0;
    int integerDigits = 0;
    int fractionDigits = 0;
    int exponentDigits = 0;
    int64_t exponent = 0;
    bool real = false;
    int error = 0;

    auto takeDigit = [&] {
        int digit = g_scan.currentChar - '0';
        mantissa = mantissa * 10.0 + digit;
        // Stops growing past INT64_MAX / 100, so ten times it plus a digit cannot overflow; the
        // value is by then far above INT32_MAX and still fails the range test.
        if (whole <= INT64_MAX / 100)
            whole = whole * 10 + digit;
        AppendText(ScannerText, length, g_scan.currentChar);
        ScannerNextChar();
    };

    while (IsDigit(g_scan.currentChar)) {
        takeDigit();
        ++integerDigits;
    }
    // A second point makes this a range: 1..5 gives the number 1, then kTokRange, then 5. A lone
    // point needs a digit behind it, so 1. is error 5.
    if (g_scan.currentChar == '.' && PeekChar() != '.') {
        AppendText(ScannerText, length, '.');
        ScannerNextChar();
        if (IsDigit(g_scan.currentChar)) {
            real = true;
            while (IsDigit(g_scan.currentChar)) {
                takeDigit();
                ++fractionDigits;
            }
        } else {
            error = 5;
        }
    }
    // An e directly behind the digits is taken as an exponent, so 12end is error 6 and not a
    // number followed by a keyword.
    if (!error && (g_scan.currentChar == 'E' || g_scan.currentChar == 'e')) {
        real = true;
        AppendText(ScannerText, length, g_scan.currentChar);
        ScannerNextChar();
        bool negative = false;
        if (g_scan.currentChar == '+' || g_scan.currentChar == '-') {
            negative = g_scan.currentChar == '-';
            AppendText(ScannerText, length, g_scan.currentChar);
            ScannerNextChar();
        }
        if (!IsDigit(g_scan.currentChar))
            error = 6;
        while (IsDigit(g_scan.currentChar)) {
            if (exponent < 100000)
                exponent = exponent * 10 + (g_scan.currentChar - '0');
            ++exponentDigits;
            AppendText(ScannerText, length, g_scan.currentChar);
            ScannerNextChar();
        }
        if (negative)
            exponent = -exponent;
    }

    int64_t scale = exponent - fractionDigits;
    // The first error found is the one reported. Leading zeros count among the 20 digits.
    if (!error && integerDigits + fractionDigits + exponentDigits > 20)
        error = 7;
    if (!error && (scale + integerDigits < -37 || scale + integerDigits > 37))
        error = 8;
    if (!error && !real && whole > INT32_MAX)
        error = 9;
    if (error) {
        // The characters are already consumed, and ScannerValue and its kind keep what an earlier
        // token left there.
        ReportNumberError(error);
        ScannerToken = kTokOther;
        return;
    }
    ScannerToken = kTokNumber;
    if (real) {
        ScannerValueKind = kValueReal;
        ScannerValue.f = float(mantissa * std::pow(10.0, double(scale)));
    } else {
        ScannerValueKind = kValueInteger;
        ScannerValue.l = int32_t(whole);
    }
}

void ScannerReadString()
{
    CollectString();
    ScannerNextChar();
}

void ScannerReadOperator()
{
    struct Single {
        char c;
        int32_t token;
    };
    static const Single kSingles[] = {
        {'^', kTokCaret}, {'*', kTokStar},      {'(', kTokOpenParen},    {')', kTokCloseParen}, {'-', kTokMinus},
        {'+', kTokPlus},  {'=', kTokEquals},    {'[', kTokOpenBracket},  {']', kTokCloseBracket}, {':', kTokColon},
        {';', kTokSemicolon}, {'<', kTokLess},  {'>', kTokGreater},      {',', kTokComma},     {'.', kTokPoint},
        {'/', kTokSlash}, {'!', kTokBang},
    };
    struct Double {
        char first, second;
        int32_t token;
    };
    static const Double kDoubles[] = {
        {':', '=', kTokAssign}, {'<', '=', kTokLessEqual}, {'>', '=', kTokGreaterEqual},
        {'!', '=', kTokNotEqual}, {'.', '.', kTokRange},
    };

    size_t length = 0;
    ScannerText[0] = 0;
    char first = g_scan.currentChar;
    AppendText(ScannerText, length, first);
    ScannerNextChar();
    // A character in neither table is consumed all the same, so a stray sign gives kTokOther and
    // the scan moves on.
    ScannerToken = kTokOther;
    for (const Single& single : kSingles)
        if (single.c == first)
            ScannerToken = single.token;
    // A pair replaces the single token: <= is first kTokLess, then kTokLessEqual. The two signs
    // have to touch, because a blank between them would be the current character by now.
    for (const Double& pair : kDoubles) {
        if (pair.first == first && g_scan.currentChar == pair.second) {
            AppendText(ScannerText, length, pair.second);
            ScannerNextChar();
            ScannerToken = pair.token;
            break;
        }
    }
}

void ScannerNextToken()
{
    if (g_scan.pushedBack) {
        g_scan.pushedBack = false;
        return;
    }
    // An include gives the first token of the included file: the loop goes
    // on there instead of calling itself.
    for (;;) {
        while (g_scan.currentChar == ' ')
            ScannerNextChar();
        char c = g_scan.currentChar;
        switch (ClassOf(c)) {
        case kLetter:
            ReadIdentifier();
            return;
        case kDigit:
            ScannerReadNumber();
            return;
        case kQuote:
            ScannerReadString();
            return;
        case kEndClass:
            ScannerText[0] = 0;
            ScannerToken = kTokEnd;
            return;
        default:
            if (c == '#') {
                ReadInclude();
                continue;
            }
            ScannerReadOperator();
            return;
        }
    }
}

// Just a flag: one token can be put back, and the Scanner globals must not be changed before the
// next ScannerNextToken.
void ScannerPushBack()
{
    g_scan.pushedBack = true;
}

int ScannerOpenFile(const char* fileName)
{
    CloseScanFile(g_scan.current);
    ResetInput();
    ScannerLine = 0;
    if (!OpenScanFile(g_scan.current, fileName)) {
        g_scan.atEnd = true;
        g_scan.currentChar = kScannerEndChar;
        return 0;
    }
    ScannerNextChar();
    return 1;
}

void ScannerCloseFile()
{
    CloseScanFile(g_scan.current);
}

int ScannerOpen(const char* fileName)
{
    CloseAllFiles();
    InitClasses();
    g_scan.includeDepth = 0;
    g_scan.pushedBack = false;
    ScannerLine = 0;
    ResetInput();
    if (!fileName)
        return 0;
    if (!g_scan.flatPack && g_Config && g_Config->flatFiles) {
        auto* pack = new TPackFile;
        // A pack that does not open fails the whole call, with no attempt on disk; flatPack stays
        // null, so the next ScannerOpen tries again.
        if (!pack->Open("dat\\flat.cmp")) {
            delete pack;
            return 0;
        }
        g_scan.flatPack = pack;
    }
    return ScannerOpenFile(fileName);
}

void ScannerClose()
{
    CloseAllFiles();
    // A token put back must not turn up as the first one of the next file.
    g_scan.pushedBack = false;
    SymClear();
}

void ScannerCloseFlatPack()
{
    // Pack entries are closed through flatPack, so this has to come before the delete.
    CloseAllFiles();
    delete g_scan.flatPack;
    g_scan.flatPack = nullptr;
}

bool ScannerFlatPackOpen()
{
    return g_scan.flatPack != nullptr;
}

// Judges the path after links and dot-dot parts are resolved, so what counts is where the file
// really lies. The error_code overloads report file system failures as results instead of
// throwing.
TIncludeFile CheckIncludePath(const char* name)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path path = MapGamePath(name);
    if (!fs::exists(path, error))
        return TIncludeFile::kMissing;
    const fs::path real = fs::canonical(path, error);
    // The root is looked up only if the first call worked, since a later success would clear the
    // error.
    const fs::path root = error ? fs::path() : fs::canonical(fs::current_path(error), error);
    if (error)
        return TIncludeFile::kRefused;
    // Compares whole path parts: with the root C:\game, C:\game2\a.txt differs at game2, where a
    // plain text prefix would match. The folder itself is refused as well.
    const auto [rootEnd, realAt] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    if (rootEnd != root.end() || realAt == real.end() || !fs::is_regular_file(real, error))
        return TIncludeFile::kRefused;
    const uintmax_t bytes = fs::file_size(real, error);
    return error || bytes > uintmax_t(kScannerMaxIncludeSize) ? TIncludeFile::kRefused : TIncludeFile::kAllowed;
}
