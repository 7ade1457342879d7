/*
 * Writes one string to a file in a single call and succeeds only if writing and closing both do.
 */
#include "tools/datawriters/SampleTextFile.h"

#include "platform/win32/GamePath.h"

#include <cstdio>

bool WriteSampleTextFile(const char* path, const char* mode, const std::string& text)
{
    FILE* file = GameFopen(path, mode);
    if (!file)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}
