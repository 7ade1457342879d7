/*
 * Turns message numbers and texts into lines of one shared log and counts errors and warnings
 * apart. Each new line is built by ParseLogObject::Add, reached through AddParseMessage for free
 * text or through FormatParseMessage for numbered messages. InstallParseMessageLog hands the
 * latter to the scanner as its hook.
 */
#include "objects/ParseMessageLog.h"
#include "core/Scanner.h"

#include <iterator>

namespace {

ParseLogObject& Log()
{
    // Built on the first call, so code that logs during static initialisation elsewhere still
    // finds a constructed log.
    static ParseLogObject log;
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

void ParseLogObject::Add(const char* text, int isError, int32_t line)
{
    std::string entry = isError ? "Error" : "Warning";
    entry += " line ";
    entry += std::to_string(line);
    entry += " : ";
    entry += text ? text : "";
    if (isError)
        ++m_errors;
    else
        ++m_warnings;
    m_lines.push_back(std::move(entry));
}

void ParseLogObject::Clear()
{
    m_lines.clear();
    m_errors = 0;
    m_warnings = 0;
}

void AddParseMessage(const char* text, int isError, int32_t line)
{
    Log().Add(text, isError, line);
}

void FormatParseMessage(int message)
{
    // Message 12 gives "Missing ; ", while -1 or 13 gives an empty text but still adds a line and
    // counts an error.
    const bool known = message >= 0 && message < int(std::size(kMessages));
    Log().Add(known ? kMessages[message] : "", 1, 0);
}

void ClearParseLog()
{
    Log().Clear();
}

const std::vector<std::string>& ParseLogLines()
{
    return Log().Lines();
}

int32_t ParseLogErrorCount()
{
    return Log().ErrorCount();
}

int32_t ParseLogWarningCount()
{
    return Log().WarningCount();
}

void InstallParseMessageLog()
{
    SetParseMessageHook(FormatParseMessage);
}
