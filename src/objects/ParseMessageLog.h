// The log of messages from the readers of text data: lines of text with an
// error counter. It is only written during play.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Appends "Error line 0 : " and message n of the table (0 "Syntax error" to
// 12 "Missing ; ") and counts an error. Other numbers name no message.
void FormatParseMessage(int message);
void ClearParseLog();

const std::vector<std::string>& ParseLogLines();
int32_t ParseLogErrorCount();

// Sends the shared scanner's number errors to this log.
void InstallParseMessageLog();
