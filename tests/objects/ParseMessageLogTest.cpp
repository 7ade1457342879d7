/*
 * Checks the parse message log in two ways: messages formatted directly by number, and messages
 * the scanner reports through the installed hook. The log is shared by the tests, so both clear it
 * before they start and when they are done.
 */
#include "core/Scanner.h"
#include "objects/ParseMessageLog.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ParseMessageLogTest, MessagesByNumber)
{
    ClearParseLog();
    for (int message : {0, 4, 8, 9, 11, 12})
        FormatParseMessage(message);
    EXPECT_EQ(ParseLogLines(), (std::vector<std::string>{
                                   "Error line 0 : Syntax error",
                                   "Error line 0 : Invalid number",
                                   "Error line 0 : Float literal out of range",
                                   "Error line 0 : Integer literal out of range",
                                   "Error line 0 : Unexpected token found",
                                   "Error line 0 : Missing ; ",
                               }));
    EXPECT_EQ(ParseLogErrorCount(), 6);
    // Number 13 yields the prefix with no text behind it, yet still adds a line.
    FormatParseMessage(13);
    EXPECT_EQ(ParseLogLines().back(), "Error line 0 : ");
    ClearParseLog();
    EXPECT_TRUE(ParseLogLines().empty());
    EXPECT_EQ(ParseLogErrorCount(), 0);
}

TEST(ParseMessageLogTest, TheScannerReportsMalformedNumbersHere)
{
    TempDir dir;
    ClearParseLog();
    InstallParseMessageLog();
    WriteTextFile("bad.txt", "1.a 2e 99999999999");
    ASSERT_EQ(ScannerOpen("bad.txt"), 1);
    for (int i = 0; i < 6 && ScannerToken != kTokEnd; ++i)
        ScannerNextToken();
    ScannerClose();
    // The hook outlives the scan, so it comes off here; later scans would otherwise keep writing
    // to this log.
    SetParseMessageHook(nullptr);
    // "1.a" has no digit after the point, "2e" none after the exponent sign, and 99999999999 does
    // not fit 32 bits.
    EXPECT_EQ(ParseLogLines(), (std::vector<std::string>{
                                   "Error line 0 : Invalid fraction",
                                   "Error line 0 : Invalid exponent",
                                   "Error line 0 : Integer literal out of range",
                               }));
    ClearParseLog();
}
