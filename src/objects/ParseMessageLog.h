// The log of messages from the readers of text data: lines of text with an
// error counter and a warning counter. It is only written during play.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One log: its lines and its two counters.
class ParseLogObject {
public:
    // Appends "Error line <n> : <text>" (is error non-zero) or "Warning line
    // <n> : <text>" and counts it.
    void Add(const char* text, int isError, int32_t line);
    void Clear();

    const std::vector<std::string>& Lines() const { return m_lines; }
    int32_t ErrorCount() const { return m_errors; }
    int32_t WarningCount() const { return m_warnings; }

private:
    std::vector<std::string> m_lines;
    int32_t m_errors = 0;
    int32_t m_warnings = 0;
};

// The process-wide log.
void AddParseMessage(const char* text, int isError, int32_t line);
// Appends "Error line 0 : " and message n of the table (0 "Syntax error" to
// 12 "Missing ; ") and counts an error. Other numbers name no message.
void FormatParseMessage(int message);
void ClearParseLog();

const std::vector<std::string>& ParseLogLines();
int32_t ParseLogErrorCount();
int32_t ParseLogWarningCount();

// Sends the shared scanner's number errors to this log.
void InstallParseMessageLog();
