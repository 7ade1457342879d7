/*
 * Checks how configuration lines become fields of a CConfig and how the record is written back.
 * ParseLine applies one line and marks its key as seen, Read does so for the lines of a file, and
 * Write puts marked keys into "config.kel" in a fixed order. Reading a second file over the first
 * overrides only the keys it names. The tests also cover retired keys, which raise a fatal error,
 * and the file name remembered for each key.
 */
#include "core/Config.h"
#include "core/RandomTable.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>

namespace {

// The tests read and write files by relative name, so each one gets a temporary folder of its own
// that lasts until its body has ended.
class ConfigTest : public testing::Test {
protected:
    TempDir dir;
};

} // namespace

TEST_F(ConfigTest, DefaultsStayWhereTheFileIsSilent)
{
    WriteTextFile("config.lcl", "width 800\nheight 600\n");
    CConfig config;
    ASSERT_EQ(config.Read("config.lcl"), 1);
    EXPECT_EQ(config.width, 800);
    EXPECT_EQ(config.height, 600);

    CConfig fresh;
    // The default install path is the folder the program runs in, here the temporary one.
    EXPECT_STREQ(config.installPath, dir.Path().c_str());
    EXPECT_STREQ(config.programName, "kel.exe");
    EXPECT_STREQ(config.gameName, "sav");
    EXPECT_STREQ(config.mapGenMap, "mapgen\\keltaron.map");
    EXPECT_STREQ(config.macroFile, "record.000");
    EXPECT_STREQ(config.user, "Anybody");
    EXPECT_STREQ(config.dictionary, "english");
    // Optional texts have no default and stay null, so code that uses them has to test for null
    // first.
    EXPECT_EQ(config.session, nullptr);
    EXPECT_EQ(config.quickStart, nullptr);
    EXPECT_EQ(config.gameRate, 24);
    EXPECT_EQ(config.rgb565, 1);
    EXPECT_EQ(config.sound, 3);
    EXPECT_EQ(config.memoryLimit, -1);
    EXPECT_EQ(config.startThrough, -1);
    EXPECT_FLOAT_EQ(config.contrast, 1.0f);
    EXPECT_TRUE(config.voiceComments);
    // Only the width and height lines were read. Fields that merely hold defaults are not marked,
    // and this matters because Write goes by the marks.
    EXPECT_EQ(config.keysSeen, (std::set<int32_t>{17, 18}));

    // A single line can be applied to a record that has already been read, and it replaces the
    // earlier value.
    config.ParseLine("game rate 30 fps");
    EXPECT_EQ(config.gameRate, 30);
    // A missing file is reported by the result 0 and raises no fatal error.
    EXPECT_EQ(config.Read("missing.lcl"), 0);
}

TEST_F(ConfigTest, EveryKeyAppliesItsAction)
{
    struct Case {
        const char* line;
        // The number under which the key is marked. Write, MarkKey and KeySource go by the same
        // numbers, so changing one affects more than this table.
        int key;
        std::function<bool(const CConfig&)> check;
    };
    // Some rows show rules that are easy to miss. Letter case does not matter, and quotes keep
    // blanks inside one value. "exhibition 0" still sets the field to 1. "contrast bright" counts
    // as a contrast line and gives 0, unlike "width wide" further down, which matches nothing.
    const Case cases[] = {
        {"path \"/games/kel dir\"", 0, [](const CConfig& c) { return !strcmp(c.installPath, "/games/kel dir"); }},
        {"game mygame", 3, [](const CConfig& c) { return !strcmp(c.gameName, "mygame"); }},
        {"mapgen map m.map", 5, [](const CConfig& c) { return !strcmp(c.mapGenMap, "m.map"); }},
        {"mapgen key k.dat", 6, [](const CConfig& c) { return !strcmp(c.mapGenKey, "k.dat"); }},
        {"macro play", 8, [](const CConfig& c) { return c.macroMode == 2; }},
        {"macro record", 9, [](const CConfig& c) { return c.macroMode == 1; }},
        {"macro file rec.001", 10, [](const CConfig& c) { return !strcmp(c.macroFile, "rec.001"); }},
        {"rgb 555", 11, [](const CConfig& c) { return c.rgb565 == 0; }},
        {"debug on", 13, [](const CConfig& c) { return c.debug == 1; }},
        {"DEBUG ON", 13, [](const CConfig& c) { return c.debug == 1; }},
        {"line of sight off", 15, [](const CConfig& c) { return c.lineOfSight == 0; }},
        {"convert eol", 16, [](const CConfig& c) { return c.convertEol == 1; }},
        {"multiplayer", 21, [](const CConfig& c) { return c.multiplayer == 1; }},
        {"client", 23, [](const CConfig& c) { return c.server == 0; }},
        {"connection 4", 24, [](const CConfig& c) { return c.connection == 4; }},
        {"session lan", 25, [](const CConfig& c) { return !strcmp(c.session, "lan"); }},
        {"max players 8", 26, [](const CConfig& c) { return c.maxPlayers == 8; }},
        {"update speed 250", 28, [](const CConfig& c) { return c.updateSpeed == 250; }},
        {"strong debug", 29, [](const CConfig& c) { return c.strongDebug == 1; }},
        {"memory limit 64", 30, [](const CConfig& c) { return c.memoryLimit == 64; }},
        {"direct move 1", 31, [](const CConfig& c) { return c.directMove == 1; }},
        {"direct input 0", 32, [](const CConfig& c) { return c.directInput == 0; }},
        {"sound 0", 33, [](const CConfig& c) { return c.sound == 0; }},
        {"smooth 0", 34, [](const CConfig& c) { return c.smooth == 0; }},
        {"explain 0", 35, [](const CConfig& c) { return c.explain == 0; }},
        {"use8bitfont 1", 36, [](const CConfig& c) { return c.use8BitFont; }},
        {"dictionary german", 37, [](const CConfig& c) { return !strcmp(c.dictionary, "german"); }},
        {"quickstart \"start one\"", 38, [](const CConfig& c) { return !strcmp(c.quickStart, "start one"); }},
        {"quicksave q1", 39, [](const CConfig& c) { return !strcmp(c.quickSave, "q1"); }},
        {"role 2 user \"Jan de Vries\"", 40, [](const CConfig& c) { return c.role == 2 && !strcmp(c.user, "Jan de Vries"); }},
        {"vorskdebug 1", 41, [](const CConfig& c) { return c.renderDebug == 1; }},
        {"ztunnel 0", 42, [](const CConfig& c) { return c.zTunnel == 0; }},
        {"set monster generation 9", 43, [](const CConfig& c) { return c.monsterGenerationLevel == 9; }},
        {"contrast 1.25", 44, [](const CConfig& c) { return c.contrast == 1.25f; }},
        {"contrast bright", 44, [](const CConfig& c) { return c.contrast == 0.0f; }},
        {"exhibition 0", 45, [](const CConfig& c) { return c.exhibition == 1; }},
        {"no decompress", 46, [](const CConfig& c) { return c.noDecompress == 1; }},
        {"no fog", 47, [](const CConfig& c) { return c.noFog == 1; }},
        {"no warning", 48, [](const CConfig& c) { return c.warnings == 0; }},
        {"egg editing", 49, [](const CConfig& c) { return c.eggEditing == 1; }},
        {"map merge", 50, [](const CConfig& c) { return c.mapMerge == 1; }},
        {"egg merge", 51, [](const CConfig& c) { return c.eggMerge == 1; }},
        {"images compressed", 52, [](const CConfig& c) { return c.imagesCompressed == 1; }},
        {"compile start", 53, [](const CConfig& c) { return c.compileStart == 1; }},
        {"flat files", 54, [](const CConfig& c) { return c.flatFiles == 1; }},
        {"memory log startup", 55, [](const CConfig& c) { return c.memoryLogStartup == 1; }},
        {"memory log game", 56, [](const CConfig& c) { return c.memoryLogGame == 1; }},
        {"startup logo 0", 57, [](const CConfig& c) { return c.startupLogo == 0; }},
        {"resolution switch 0", 58, [](const CConfig& c) { return c.resolutionSwitch == 0; }},
        {"generate all eggs", 59, [](const CConfig& c) { return c.generateAllEggs == 1; }},
        {"fog speed 3", 60, [](const CConfig& c) { return c.fogSpeed == 3; }},
        {"merge inventories", 61, [](const CConfig& c) { return c.mergeInventories == 1; }},
        {"language 2", 62, [](const CConfig& c) { return c.language == 2; }},
        {"commit to disk 1", 63, [](const CConfig& c) { return c.commitToDisk == 1; }},
        {"startthrough 3", 64, [](const CConfig& c) { return c.startThrough == 3; }},
        {"voice comments 0", 65, [](const CConfig& c) { return !c.voiceComments; }},
    };
    for (const Case& c : cases) {
        // A new record for each line, so neither a value nor a mark left by another row can make a
        // check pass.
        CConfig config;
        config.ParseLine(c.line);
        EXPECT_TRUE(c.check(config)) << c.line;
        EXPECT_TRUE(config.IsKeyMarked(c.key)) << c.line;
    }

    // Comments and unknown lines change nothing.
    CConfig config;
    // "debug off" is among the lines without effect: only "debug on" is recognised, so a debug
    // flag already set cannot be cleared by a line.
    for (const char* line : {"// debug on", "#debug on", "debug off", "width wide", "colour 5", ""})
        config.ParseLine(line);
    EXPECT_EQ(config.debug, 0);
    EXPECT_EQ(config.width, 0);
    EXPECT_TRUE(config.keysSeen.empty());
}

TEST_F(ConfigTest, RetiredKeysStopWithTheirBox)
{
    struct Case {
        const char* line;
        // The second row's literal is split before the 2 because a hex escape takes in every hex
        // digit that follows it; written together, the 2 would become part of the escape.
        const char* text;
    } cases[] = {
        {"exe name kel.exe", "@#|@#\xE9"},
        {"exe path c:\\kel", "@#|@#\xE9" "2"},
        {"map mode 1", "@#|@#\xE9"},
        {"macro inactive", "@#|@#\xE9"},
        {"pathfinding power 3", "@#|@#\xE9"},
        {"guaranteed messaging", "@#|@#\xE9"},
    };
    for (const Case& c : cases) {
        CConfig config;
        // The fatal error is caught here and comes back as its text, so the loop can go on to the
        // next retired key.
        FatalResult fatal = CatchFatal([&] { config.ParseLine(c.line); });
        EXPECT_TRUE(fatal.raised) << c.line;
        EXPECT_EQ(fatal.text, c.text) << c.line;
    }

    WriteTextFile("config.kel", "width 800\nguaranteed messaging\n");
    CConfig config;
    // The same error also comes out of Read, even though the line before it was a good one.
    EXPECT_TRUE(CatchFatal([&] { config.Read("config.kel"); }).raised);
}

TEST_F(ConfigTest, PatchFileOverridesKeyByKey)
{
    // Lines here end in CR LF, while the second file uses LF alone. The game rate of 20 can only
    // come from this file, so the extra CR must not keep a line from matching.
    WriteTextFile("config.lcl", "width 1024\r\nheight 768\r\ngame rate 20 fps\r\ngame first\r\n");
    WriteTextFile("config.kel", "width 800\nheight 600\ngame second\n");
    CConfig config;
    // The order decides the result: the file read last wins for each key it names, and a key it
    // leaves out, such as the game rate, keeps its earlier value.
    config.Read("config.lcl");
    config.Read("config.kel");
    EXPECT_EQ(config.width, 800);
    EXPECT_EQ(config.height, 600);
    EXPECT_EQ(config.gameRate, 20);
    EXPECT_STREQ(config.gameName, "second");
}

// A start that fails on the game names the file its "game" line came from.
TEST_F(ConfigTest, AKeyKnowsTheFileItWasLastReadFrom)
{
    WriteTextFile("config.lcl", "width 800\ngame first\n");
    WriteTextFile("config.kel", "game second\n");
    CConfig config;
    // With no line read for the key there is no source, so the answer is null; a message that
    // names the file must allow for that.
    EXPECT_EQ(config.KeySource(kConfigKeyGame), nullptr) << "the default";
    config.Read("config.lcl");
    EXPECT_STREQ(config.KeySource(kConfigKeyGame), "config.lcl");
    config.Read("config.kel");
    EXPECT_STREQ(config.KeySource(kConfigKeyGame), "config.kel");
    // The second file does not mention the width, so its source is still the first file. Sources
    // are kept for each key and not for the record as a whole.
    EXPECT_STREQ(config.KeySource(17), "config.lcl") << "the width";
    // Setting a value directly leaves the recorded source alone, so the name still refers to the
    // last file that held the key.
    config.ParseLine("game third");
    EXPECT_STREQ(config.KeySource(kConfigKeyGame), "config.kel") << "a line set by the program is no file's";
    EXPECT_STREQ(ConfigKeyPattern(kConfigKeyGame), "game $");
}

TEST_F(ConfigTest, StartThroughAboveFiveDrawsAHero)
{
    CConfig config;
    // The seed fixes the random sequence, whose first two values are 41 and 18467.
    SeedRand(1);
    config.ParseLine("startthrough 9");
    // A number above 5 is not stored but replaced by a random value modulo 6. As 41 is 6 * 6 + 5,
    // the result is 5.
    EXPECT_EQ(config.startThrough, 41 % 6);
    config.ParseLine("startthrough 9");
    // The second line takes the next number of the sequence: 18467 is 3077 * 6 + 5, which gives 5
    // again.
    EXPECT_EQ(config.startThrough, 18467 % 6);
}

TEST_F(ConfigTest, WriteProducesCommentedEntriesInTheFixedOrder)
{
    CConfig config;
    config.ParseLine("no fog");
    ASSERT_EQ(config.Write(), 1);
    // An entry is a comment line, the setting and a blank line. Nothing is written for keys that
    // were not marked, whatever their fields hold.
    EXPECT_EQ(ReadWholeFile("config.kel"), "// disables fog rendering\nno fog\n\n");

    CConfig sight;
    // Line of sight is set before the width but comes out after it. The order is not that of the
    // key numbers either: width is 17, debug 13 and line of sight 15.
    sight.ParseLine("line of sight off");
    sight.ParseLine("width 640");
    // A bare switch has no wording for off, so a marked key whose field is 0 is written behind
    // "//". Reading skips that line and the default stays.
    sight.MarkKey(29); // strong debug, switched off
    // Debug does have an off wording in the file. When read back the line matches nothing, which
    // leaves debug at its default of 0.
    sight.MarkKey(13); // debug, off
    sight.Write();
    EXPECT_EQ(ReadWholeFile("config.kel"),
              "// display width\nwidth 640\n\n"
              "// debug mode on/off\ndebug off\n\n"
              "// line of sight on/off\nline of sight off\n\n"
              "// activates detailed debugging information\n//strong debug\n\n");

    // Keys outside the written list stay in the main file only.
    CConfig tools;
    tools.ParseLine("merge inventories");
    tools.ParseLine("language 2");
    // At 5 or below the number is taken as it is, with no random draw.
    tools.ParseLine("startthrough 2");
    tools.Write();
    EXPECT_EQ(ReadWholeFile("config.kel"), "");
}

TEST_F(ConfigTest, WriteThenReadGivesTheSameRecord)
{
    CConfig original;
    // Many of the values differ from the defaults, for example a game rate of 30 against 24, sound
    // 2 against 3 and contrast 1.5 against 1. An entry lost on the way would therefore show up as
    // a default in the copy. A key added to the written list needs a line here and a row in the
    // table of fields below.
    const char* lines[] = {
        "path \"/opt/kel game\"", "game other", "width 1024", "height 768", "debug on", "line of sight off",
        "game rate 30 fps", "update speed 120", "strong debug", "direct move 1", "direct input 0", "sound 2",
        "smooth 0", "contrast 1.5", "startup logo 0", "no warning", "set monster generation 7",
        "role 1 user \"Ann Lee\"", "quickstart \"fast start\"", "images compressed", "flat files", "egg editing",
        "ztunnel 0", "memory limit 32", "use8bitfont 1", "dictionary german", "exhibition 1", "no fog",
        "resolution switch 0", "rgb 555", "explain 0", "fog speed 4", "voice comments 0",
    };
    for (const char* line : lines)
        original.ParseLine(line);
    ASSERT_EQ(original.Write(), 1);

    // Starts from the defaults and gets its values only through the file.
    CConfig copy;
    ASSERT_EQ(copy.Read("config.kel"), 1);
    EXPECT_STREQ(copy.installPath, original.installPath);
    EXPECT_STREQ(copy.gameName, original.gameName);
    EXPECT_STREQ(copy.user, original.user);
    EXPECT_STREQ(copy.quickStart, original.quickStart);
    EXPECT_STREQ(copy.dictionary, original.dictionary);
    // The getters return double so that int, bool and float fields can share one table. These
    // values, 1.5 included, are exact in a double, so comparing with plain equality is sound.
    const std::pair<const char*, std::function<double(const CConfig&)>> fields[] = {
        {"width", [](const CConfig& c) { return c.width; }},
        {"height", [](const CConfig& c) { return c.height; }},
        {"debug", [](const CConfig& c) { return c.debug; }},
        {"lineOfSight", [](const CConfig& c) { return c.lineOfSight; }},
        {"gameRate", [](const CConfig& c) { return c.gameRate; }},
        {"updateSpeed", [](const CConfig& c) { return c.updateSpeed; }},
        {"strongDebug", [](const CConfig& c) { return c.strongDebug; }},
        {"directMove", [](const CConfig& c) { return c.directMove; }},
        {"directInput", [](const CConfig& c) { return c.directInput; }},
        {"sound", [](const CConfig& c) { return c.sound; }},
        {"smooth", [](const CConfig& c) { return c.smooth; }},
        {"contrast", [](const CConfig& c) { return c.contrast; }},
        {"startupLogo", [](const CConfig& c) { return c.startupLogo; }},
        {"warnings", [](const CConfig& c) { return c.warnings; }},
        {"monsterGenerationLevel", [](const CConfig& c) { return c.monsterGenerationLevel; }},
        {"role", [](const CConfig& c) { return c.role; }},
        {"imagesCompressed", [](const CConfig& c) { return c.imagesCompressed; }},
        {"flatFiles", [](const CConfig& c) { return c.flatFiles; }},
        {"eggEditing", [](const CConfig& c) { return c.eggEditing; }},
        {"zTunnel", [](const CConfig& c) { return c.zTunnel; }},
        {"memoryLimit", [](const CConfig& c) { return c.memoryLimit; }},
        {"use8BitFont", [](const CConfig& c) { return c.use8BitFont; }},
        {"exhibition", [](const CConfig& c) { return c.exhibition; }},
        {"noFog", [](const CConfig& c) { return c.noFog; }},
        {"resolutionSwitch", [](const CConfig& c) { return c.resolutionSwitch; }},
        {"rgb565", [](const CConfig& c) { return c.rgb565; }},
        {"explain", [](const CConfig& c) { return c.explain; }},
        {"fogSpeed", [](const CConfig& c) { return c.fogSpeed; }},
        {"voiceComments", [](const CConfig& c) { return c.voiceComments; }},
    };
    for (const auto& [name, get] : fields)
        EXPECT_EQ(get(copy), get(original)) << name;

    // Written a second time, the file is the same.
    std::string first = ReadWholeFile("config.kel");
    // Reading marks the keys it meets, so the copy must write the same entries as the original
    // did. This also catches a key whose value came back right but whose mark was lost, since its
    // entry would then be absent.
    copy.Write();
    EXPECT_EQ(ReadWholeFile("config.kel"), first);
}
