// The one scanner of the block-structured text files (layouts, effect
// scripts, sprite lists, credits, light library). Its state is global: a
// reader opens a file, pulls tokens, may push one back, and closes the file.
#pragma once

#include <cstdint>

struct TSymbol;

// Token codes.
enum : int32_t {
    kTokIdentifier = 1,
    kTokNumber = 2,
    kTokString = 3,
    kTokInclude = 4,
    kTokCaret = 5,
    kTokStar = 6,
    kTokOpenParen = 7,
    kTokCloseParen = 8,
    kTokMinus = 9,
    kTokPlus = 10,
    kTokEquals = 11,
    kTokOpenBracket = 12,
    kTokCloseBracket = 13,
    kTokColon = 14,
    kTokSemicolon = 15,
    kTokLess = 16,
    kTokGreater = 17,
    kTokComma = 18,
    kTokPoint = 19,
    kTokSlash = 20,
    kTokAssign = 21,
    kTokLessEqual = 22,
    kTokGreaterEqual = 23,
    kTokNotEqual = 24,
    kTokRange = 25,
    kTokEnd = 26,
    kTokBang = 27,
    kTokOther = 28,
    // Keywords run from 29 ("clue") to 199 ("strength").
    kTokFirstKeyword = 29,
    kTokLastKeyword = 199,
};

// A few keyword codes that readers name often.
enum : int32_t {
    kTokKeyEnd = 35,
    kTokKeyBegin = 36,
    kTokKeyButton = 40,
    kTokKeyLeft = 103,
};

enum : int32_t {
    kValueInteger = 0,
    kValueReal = 1,
    kValueString = 2,
};

constexpr int kScannerTextSize = 1024;
constexpr int kScannerLineSize = 256;
constexpr int kScannerMaxIncludes = 15;
// The largest file an #include reads from disk.
constexpr int64_t kScannerMaxIncludeSize = 16 * 1024 * 1024;

// What an #include may read from disk: a regular file of at most
// kScannerMaxIncludeSize bytes inside the current (data) folder. A device,
// a pipe or a link out of the folder is refused before it is opened.
enum class TIncludeFile { kMissing, kRefused, kAllowed };
TIncludeFile CheckIncludePath(const char* name);
// The character that marks the end of all input.
constexpr char kScannerEndChar = 0x7F;

// The value of the current number or string; which member holds it is told
// by ScannerValueKind.
struct TScannerValue {
    int32_t l = 0;
    float f = 0.0f;
    char s[kScannerTextSize] = {};
};

extern int32_t ScannerToken;
extern char ScannerText[kScannerTextSize];
extern TScannerValue ScannerValue;
extern int32_t ScannerValueKind;
extern int32_t ScannerLine;
extern TSymbol* ScannerSymbols;

// 1 when the file is open and its first character read. Opens the flat pack
// first when the configuration says "flat files" and none is open yet.
int ScannerOpen(const char* fileName);
void ScannerNextToken();
void ScannerPushBack();
// Closes the current file (and any it included), frees ScannerSymbols; the
// flat pack stays open.
void ScannerClose();

// The steps of the scanner, callable on their own.
void ScannerNextChar();
void ScannerReadNumber();
void ScannerReadString();
void ScannerReadOperator();
// The keyword code of a word (compared in lower case), or 1 (identifier).
int32_t ScannerLookupKeyword(const char* word);
// Opens a further file as the current one (after ScannerCloseFile), without
// resetting the include depth or the character classes; 1 on success.
int ScannerOpenFile(const char* fileName);
void ScannerCloseFile();

// The current character (kScannerEndChar at the end of all input).
char ScannerCurrentChar();

// Receives the number of each malformed number (4 invalid number, 5 invalid
// fraction, 6 invalid exponent, 7 too many digits, 8 real out of range,
// 9 integer out of range). Set by the owner of the parse message log.
using ParseMessageHook = void (*)(int message);
void SetParseMessageHook(ParseMessageHook hook);

// Closes the flat pack kept open by the scanner (program end, tests).
void ScannerCloseFlatPack();
bool ScannerFlatPackOpen();
