// The diary's text files: read whole from the pack archive, in the folder
// of the configured language where a file has language variants, or from
// "dat\" on disk when the pack archive does not hold the file.
#pragma once

#include <string>

// "dat\<name>", or for languages 1 to 3 with variants
// "dat\english\<name>", "dat\german\<name>" or "dat\french\<name>".
std::string DiaryTextPath(const char* name, bool languageVariants, int language);
// The file's whole text; false when it cannot be opened or is too large.
bool ReadDiaryTextFile(const char* name, bool languageVariants, std::string& text);
// The next line of `text` from `at` without its line end, at most
// `maxLength` characters (a longer line continues as the next one); false
// at the end of the text.
bool NextDiaryLine(const std::string& text, size_t& at, std::string& line, size_t maxLength);
