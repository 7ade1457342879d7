/*
 * Turns configuration lines into the fields of a CConfig and writes chosen fields back as text.
 * Each line is compared with a fixed table of patterns, and each pattern that matches runs a small
 * function that stores the line's values in the record. The key's number, its index in that table,
 * is then marked as seen, and when the line came from a file, the file's name is kept with it.
 * Write goes by those marks, so defaults that no line or MarkKey call touched stay out of the
 * written file. The same key numbers are used in the table, the marks and Write, so all three have
 * to agree.
 */
#include "core/Config.h"
#include "core/Error.h"
#include "core/Memory.h"
#include "core/ParseSentence.h"
#include "core/RandomTable.h"
#include "core/TextLines.h"
#include "platform/win32/GamePath.h"
#include "platform/win32/Win32.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

CConfig* g_Config = nullptr;

// False as long as no configuration exists, so it can be asked before start-up has built one.
bool StrongDebugOn()
{
    return g_Config && g_Config->strongDebug;
}

namespace {

using Tokens = TParseSentence;

// Replaces an owned text with a fresh copy. The old text is freed first, so `value` must not point
// into `field`. Fields such as session start as null, so MemFree gets a null on their first line.
void SetText(char*& field, const char* value)
{
    MemFree(field);
    field = strdup(value);
}

// For keys that are still recognised but no longer accepted: a line with one ends in FatalError,
// instead of passing unnoticed as a line that matches nothing.
[[noreturn]] void Retired(const Tokens&)
{
    FatalError("%s", "@#|@#\xE9");
}

// One row of the key table. The lambdas below capture nothing, so they convert to plain function
// pointers. They pick values by word position in the pattern, counted from 0: in "game rate # fps"
// the number is tokens[2], so "game rate 30 fps" stores 30.
struct KeyEntry {
    const char* pattern;
    void (*apply)(CConfig&, const Tokens&);
};

// Key number = index. Every pattern that matches a line is applied.
const KeyEntry kKeys[kConfigKeyCount] = {
    {"path $", [](CConfig& c, const Tokens& t) { SetText(c.installPath, t.tokens[1]); }},
    {"exe name $", [](CConfig&, const Tokens& t) { Retired(t); }},
    {"exe path $", [](CConfig&, const Tokens&) { FatalError("%s", "@#|@#\xE9" "2"); }},
    {"game $", [](CConfig& c, const Tokens& t) { SetText(c.gameName, t.tokens[1]); }},
    {"map mode #", [](CConfig&, const Tokens& t) { Retired(t); }},
    {"mapgen map $", [](CConfig& c, const Tokens& t) { SetText(c.mapGenMap, t.tokens[2]); }},
    {"mapgen key $", [](CConfig& c, const Tokens& t) { SetText(c.mapGenKey, t.tokens[2]); }},
    {"macro inactive", [](CConfig&, const Tokens& t) { Retired(t); }},
    {"macro play", [](CConfig& c, const Tokens&) { c.macroMode = 2; }},
    {"macro record", [](CConfig& c, const Tokens&) { c.macroMode = 1; }},
    {"macro file $", [](CConfig& c, const Tokens& t) { SetText(c.macroFile, t.tokens[2]); }},
    {"rgb 555", [](CConfig& c, const Tokens&) { c.rgb565 = 0; }},
    {"rgb 565", [](CConfig& c, const Tokens&) { c.rgb565 = 1; }},
    {"debug on", [](CConfig& c, const Tokens&) { c.debug = 1; }},
    {"line of sight on", [](CConfig& c, const Tokens&) { c.lineOfSight = 1; }},
    {"line of sight off", [](CConfig& c, const Tokens&) { c.lineOfSight = 0; }},
    {"convert eol", [](CConfig& c, const Tokens&) { c.convertEol = 1; }},
    {"width #", [](CConfig& c, const Tokens& t) { c.width = std::atoi(t.tokens[1]); }},
    {"height #", [](CConfig& c, const Tokens& t) { c.height = std::atoi(t.tokens[1]); }},
    {"game rate # fps", [](CConfig& c, const Tokens& t) { c.gameRate = std::atoi(t.tokens[2]); }},
    {"pathfinding power #", [](CConfig&, const Tokens& t) { Retired(t); }},
    {"multiplayer", [](CConfig& c, const Tokens&) { c.multiplayer = 1; }},
    {"server", [](CConfig& c, const Tokens&) { c.server = 1; }},
    {"client", [](CConfig& c, const Tokens&) { c.server = 0; }},
    {"connection #", [](CConfig& c, const Tokens& t) { c.connection = std::atoi(t.tokens[1]); }},
    {"session $", [](CConfig& c, const Tokens& t) { SetText(c.session, t.tokens[1]); }},
    {"max players #", [](CConfig& c, const Tokens& t) { c.maxPlayers = std::atoi(t.tokens[2]); }},
    {"guaranteed messaging", [](CConfig&, const Tokens& t) { Retired(t); }},
    {"update speed #", [](CConfig& c, const Tokens& t) { c.updateSpeed = std::atoi(t.tokens[2]); }},
    {"strong debug", [](CConfig& c, const Tokens&) { c.strongDebug = 1; }},
    {"memory limit #", [](CConfig& c, const Tokens& t) { c.memoryLimit = std::atoi(t.tokens[2]); }},
    {"direct move #", [](CConfig& c, const Tokens& t) { c.directMove = std::atoi(t.tokens[2]); }},
    {"direct input #", [](CConfig& c, const Tokens& t) { c.directInput = std::atoi(t.tokens[2]); }},
    {"sound #", [](CConfig& c, const Tokens& t) { c.sound = int32_t(std::atol(t.tokens[1])); }},
    {"smooth #", [](CConfig& c, const Tokens& t) { c.smooth = std::atoi(t.tokens[1]); }},
    {"explain #", [](CConfig& c, const Tokens& t) { c.explain = std::atoi(t.tokens[1]); }},
    {"use8bitfont #", [](CConfig& c, const Tokens& t) { c.use8BitFont = std::atoi(t.tokens[1]) != 0; }},
    {"dictionary $", [](CConfig& c, const Tokens& t) { SetText(c.dictionary, t.tokens[1]); }},
    {"quickstart $", [](CConfig& c, const Tokens& t) { SetText(c.quickStart, t.tokens[1]); }},
    {"quicksave $", [](CConfig& c, const Tokens& t) { SetText(c.quickSave, t.tokens[1]); }},
    {"role # user $", [](CConfig& c, const Tokens& t) {
         // The one key that sets two fields. In a line such as "role 2 user Guest" the words are
         // numbered 0 to 3, so the role is tokens[1] and the name tokens[3].
         c.role = std::atoi(t.tokens[1]);
         SetText(c.user, t.tokens[3]);
     }},
    {"vorskdebug #", [](CConfig& c, const Tokens& t) { c.renderDebug = std::atoi(t.tokens[1]); }},
    {"ztunnel #", [](CConfig& c, const Tokens& t) { c.zTunnel = std::atoi(t.tokens[1]); }},
    {"set monster generation #", [](CConfig& c, const Tokens& t) { c.monsterGenerationLevel = std::atoi(t.tokens[3]); }},
    {"contrast $", [](CConfig& c, const Tokens& t) { c.contrast = float(std::atof(t.tokens[1])); }},
    {"exhibition #", [](CConfig&, const Tokens&) {}},
    {"no decompress", [](CConfig& c, const Tokens&) { c.noDecompress = 1; }},
    {"no fog", [](CConfig& c, const Tokens&) { c.noFog = 1; }},
    {"no warning", [](CConfig& c, const Tokens&) { c.warnings = 0; }},
    {"egg editing", [](CConfig& c, const Tokens&) { c.eggEditing = 1; }},
    {"map merge", [](CConfig& c, const Tokens&) { c.mapMerge = 1; }},
    {"egg merge", [](CConfig& c, const Tokens&) { c.eggMerge = 1; }},
    {"images compressed", [](CConfig& c, const Tokens&) { c.imagesCompressed = 1; }},
    {"compile start", [](CConfig& c, const Tokens&) { c.compileStart = 1; }},
    {"flat files", [](CConfig& c, const Tokens&) { c.flatFiles = 1; }},
    {"memory log startup", [](CConfig& c, const Tokens&) { c.memoryLogStartup = 1; }},
    {"memory log game", [](CConfig& c, const Tokens&) { c.memoryLogGame = 1; }},
    {"startup logo #", [](CConfig& c, const Tokens& t) { c.startupLogo = int32_t(std::atol(t.tokens[2])); }},
    {"resolution switch #", [](CConfig& c, const Tokens& t) { c.resolutionSwitch = int32_t(std::atol(t.tokens[2])); }},
    {"generate all eggs", [](CConfig& c, const Tokens&) { c.generateAllEggs = 1; }},
    {"fog speed #", [](CConfig& c, const Tokens& t) { c.fogSpeed = std::atoi(t.tokens[2]); }},
    {"merge inventories", [](CConfig& c, const Tokens&) { c.mergeInventories = 1; }},
    {"language #", [](CConfig& c, const Tokens& t) { c.language = std::atoi(t.tokens[1]); }},
    {"commit to disk #", [](CConfig& c, const Tokens& t) { c.commitToDisk = std::atoi(t.tokens[3]); }},
    {"startthrough #", [](CConfig& c, const Tokens& t) {
         c.startThrough = std::atoi(t.tokens[1]);
         // Values up to 5 are kept as given. A larger one, such as 9, asks for a random pick and
         // is replaced at once by Rand() % 6, so the number from the line is not kept.
         if (c.startThrough > 5)
             c.startThrough = Rand() % 6;
     }},
    {"voice comments #", [](CConfig& c, const Tokens& t) { c.voiceComments = std::atoi(t.tokens[2]) != 0; }},
};

// Prefix for keys that are bare words without a value. Such a key can only be switched off by its
// absence, so an off switch is written behind "//", like the descriptions in the file: "//no fog"
// instead of "no fog".
const char* OnOff(bool on)
{
    return on ? "" : "//";
}

} // namespace

// Null for a number outside the table, so the index is checked before the table is touched.
const char* ConfigKeyPattern(int key)
{
    return key >= 0 && key < kConfigKeyCount ? kKeys[key].pattern : nullptr;
}

CConfig::CConfig()
{
    char folder[2048];
    // A return of 0 means the folder could not be read and the buffer holds nothing usable. It is
    // made an empty text so that the copies below stay valid.
    if (!GetCurrentDirectoryA(sizeof folder, folder))
        folder[0] = 0;
    // Each default is a copy of its own, even where two fields hold the same folder, because
    // SetText and the destructor free each field separately. A literal or a shared pointer here
    // would break that. The session, quickstart and quicksave texts have no default and stay null.
    installPath = strdup(folder);
    programName = strdup("kel.exe");
    programPath = strdup(folder);
    gameName = strdup("sav");
    mapGenMap = strdup("mapgen\\keltaron.map");
    mapGenKey = strdup("mapgen\\trans.dat");
    macroFile = strdup("record.000");
    user = strdup("Anybody");
    dictionary = strdup("english");
}

CConfig::~CConfig()
{
    // Holds each char* field of the record. A new text field has to be added here as well, or its
    // text leaks.
    for (char* text : {installPath, programName, programPath, gameName, mapGenMap, mapGenKey, macroFile, session,
                       user, quickStart, quickSave, dictionary})
        MemFree(text);
    // StrongDebugOn and Warning test g_Config before they use it, so clearing it lets them go on
    // as if no configuration existed. Another record that was built on the side leaves the global
    // alone.
    if (g_Config == this)
        g_Config = nullptr;
}

// Can be called for several files in a row; nothing is reset in between, so a later file overrides
// only the keys it names. With "width 640" in the first and "width 800" in the second, width ends
// as 800 and KeySource(17) gives the second file's name.
int CConfig::Read(const char* fileName)
{
    // Tells ParseLine which file the lines come from. It is cleared after the reading, so that a
    // line parsed on its own is not credited to this file.
    m_reading = fileName;
    const bool read = ReadTextLines(fileName, 2048, [this](char* line) { return ParseLine(line) != 0; });
    m_reading = nullptr;
    return read ? 1 : 0;
}

// The text belongs to the record's map. Copy it if it must outlast the record or another reading
// of the same key, which assigns a new name to it.
const char* CConfig::KeySource(int key) const
{
    const auto found = m_keySources.find(key);
    return found == m_keySources.end() ? nullptr : found->second.c_str();
}

// Applies one line and returns 1 whether or not a pattern matched, so an unknown key does not stop
// Read. The search does not end at the first match: where a line fits several patterns, they are
// applied in table order and the last one decides a field they share.
int CConfig::ParseLine(const char* line)
{
    TParseSentence sentence(line, "\n", false);
    for (int key = 0; key < kConfigKeyCount; ++key) {
        if (sentence.Match(kKeys[key].pattern)) {
            kKeys[key].apply(*this, sentence);
            // Marked only after the value is stored, so a key that ends in FatalError is not
            // recorded, even when the fatal handler throws and the program goes on.
            keysSeen.insert(key);
            // The map stores a std::string copy, so the name stays readable after the caller's
            // file name is gone. Outside Read the key keeps the source it had before.
            if (m_reading)
                m_keySources[key] = m_reading;
        }
    }
    return 1;
}

// Makes Write include a key whose field was set by code and not by a line. KeySource is not
// affected.
void CConfig::MarkKey(int key)
{
    keysSeen.insert(key);
}

bool CConfig::IsKeyMarked(int key) const
{
    return keysSeen.count(key) != 0;
}

// Writes the current field values of the marked keys, each below a line that describes it. The
// order is that of the branches here and not of the key numbers. Marking a new key is not enough
// to have it written: it also needs a branch with its table index. Inserting a row in the middle
// of the table shifts the numbers used here.
int CConfig::Write(const char* fileName) const
{
    FILE* f = GameFopen(fileName, "wt");
    if (!f)
        return 0;
    auto seen = [this](int key) { return IsKeyMarked(key); };

    if (seen(0))
        std::fprintf(f, "// path to the installation directory\npath \"%s\"\n\n", installPath);
    if (seen(3))
        std::fprintf(f, "// name of the game extension to start keltaron up with (compressed file)\ngame %s\n\n", gameName);
    if (seen(17))
        std::fprintf(f, "// display width\nwidth %d\n\n", width);
    if (seen(18))
        std::fprintf(f, "// display height\nheight %d\n\n", height);
    if (seen(13))
        std::fprintf(f, "// debug mode on/off\ndebug %s\n\n", debug ? "on" : "off");
    // Two keys set this one field, so either mark calls for the line and the field's value decides
    // which of the two is written. The color mode below works the same way.
    if (seen(14) || seen(15))
        std::fprintf(f, "// line of sight on/off\nline of sight %s\n\n", lineOfSight ? "on" : "off");
    if (seen(19))
        std::fprintf(f, "// game rate in frames per second\ngame rate %d fps\n\n", gameRate);
    if (seen(28))
        std::fprintf(f, "// agent udate speed in miliseconds\nupdate speed %d\n\n", updateSpeed);
    if (seen(29))
        std::fprintf(f, "// activates detailed debugging information\n%sstrong debug\n\n", OnOff(strongDebug));
    if (seen(31))
        std::fprintf(f, "// activate direct move\ndirect move %d\n\n", directMove);
    if (seen(32))
        std::fprintf(f, "// activate direct input\ndirect input %d\n\n", directInput);
    if (seen(33))
        std::fprintf(f, "// enable music\nsound %d\n\n", sound);
    if (seen(34))
        std::fprintf(f, "// activate smooth mode\nsmooth %d\n\n", smooth);
    // Written with six decimals, so a contrast of 1.5 appears as 1.500000.
    if (seen(44))
        std::fprintf(f, "// global contrast\ncontrast %f\n\n", double(contrast));
    // Reduced to 0 or 1: a logo value of 3 is written back as 1.
    if (seen(57))
        std::fprintf(f, "// show the intro movies\nstartup logo %d\n\n", startupLogo ? 1 : 0);
    // The key names the opposite of the field, so the test is reversed: the line is active when
    // warnings is 0 and is written behind "//" when it is not 0.
    if (seen(48))
        std::fprintf(f, "// disables startup warning messages\n%sno warning\n\n", OnOff(!warnings));
    if (seen(43))
        std::fprintf(f, "// set the monster generation level\nset monster generation %d\n\n", monsterGenerationLevel);
    if (seen(40))
        std::fprintf(f, "// user identification\nrole %d user \"%s\"\n\n", role, user);
    // quickStart is null until a line sets it, and a key can be marked without one. Passing null
    // to "%s" is undefined, so an empty text stands in.
    if (seen(38))
        std::fprintf(f, "// enable quickstart\nquickstart \"%s\"\n\n", quickStart ? quickStart : "");
    if (seen(52))
        std::fprintf(f, "// use compressed image lists\n%simages compressed\n\n", OnOff(imagesCompressed));
    if (seen(54))
        std::fprintf(f, "// use flat file system\n%sflat files\n\n", OnOff(flatFiles));
    if (seen(49))
        std::fprintf(f, "// enable egg editing\n%segg editing\n\n", OnOff(eggEditing));
    if (seen(42))
        std::fprintf(f, "// enable/disable z-tunneling\nztunnel %d\n\n", zTunnel);
    if (seen(30))
        std::fprintf(f, "// set the memory limit\nmemory limit %d\n\n", memoryLimit);
    if (seen(36))
        std::fprintf(f, "// enable/disable the use of bitmapped fonts\nuse8bitfont %d\n\n", use8BitFont ? 1 : 0);
    if (seen(37))
        std::fprintf(f, "// set the dictionary to use\ndictionary %s\n\n", dictionary);
    if (seen(45))
        std::fprintf(f, "// enable/disable exhibition mods\nexhibition %d\n\n", exhibition);
    if (seen(47))
        std::fprintf(f, "// disables fog rendering\n%sno fog\n\n", OnOff(noFog));
    if (seen(58))
        std::fprintf(f, "// enable/disable resolution switches when playing cutscenes\nresolution switch %d\n\n", resolutionSwitch);
    if (seen(11) || seen(12))
        std::fprintf(f, "// set the color mode\nrgb %s\n\n", rgb565 ? "565" : "555");
    if (seen(35))
        std::fprintf(f, "// enable/disable verbose object descriptions\nexplain %d\n\n", explain);
    if (seen(60))
        std::fprintf(f, "// sets the fog update speed\nfog speed %d\n\n", fogSpeed);
    if (seen(65))
        std::fprintf(f, "// enable/disable voice player comments\nvoice comments %d\n\n", voiceComments ? 1 : 0);
    std::fclose(f);
    return 1;
}
