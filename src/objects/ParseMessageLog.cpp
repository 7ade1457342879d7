#include "objects/ParseMessageLog.h"
#include "core/Scanner.h"

#include <iterator>

namespace {

struct ParseLog {
    std::vector<std::string> lines;
    int32_t errors = 0;
};

ParseLog& Log()
{
    static ParseLog log;
    return log;
}

const char* const kMessages[] = {
    "Syntax error",
    "Too many syntax errors",
    "Failed to open source file",
    "Unexpected end of file encountered",
    "Invalid number",
    "Invalid fraction",
    "Invalid exponent",
    "Too many digits",
    "Float literal out of range",
    "Integer literal out of range",
    "Missing right parenthesis",
    "Unexpected token found",
    "Missing ; ",
};

} // namespace

void FormatParseMessage(int message)
{
    std::string line = "Error line 0 : ";
    if (message >= 0 && message < int(std::size(kMessages)))
        line += kMessages[message];
    ++Log().errors;
    Log().lines.push_back(line);
}

void ClearParseLog()
{
    Log() = ParseLog{};
}

const std::vector<std::string>& ParseLogLines()
{
    return Log().lines;
}

int32_t ParseLogErrorCount()
{
    return Log().errors;
}

void InstallParseMessageLog()
{
    SetParseMessageHook(FormatParseMessage);
}
