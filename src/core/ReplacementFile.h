// A file rewritten whole: the new contents go to a temporary file in the
// same folder, which is renamed over the old file only once every byte is
// written, so a crash or a full disk leaves the old file as it was.
#pragma once

#include <cstdio>
#include <string>

class TReplacementFile {
public:
    TReplacementFile() = default;
    ~TReplacementFile() { Abandon(); }
    TReplacementFile(const TReplacementFile&) = delete;
    TReplacementFile& operator=(const TReplacementFile&) = delete;

    // Creates the temporary file beside `path`: named `tempName` when given,
    // else the file's own name with ".tmp" added. False when it cannot be made.
    bool Open(const char* path, const char* tempName = nullptr);
    FILE* File() const { return m_file; }
    // Closes the temporary file and renames it over the target. False (and
    // the temporary file removed, the target untouched) on any write error.
    bool Commit();
    // Drops the temporary file; the target stays as it was.
    void Abandon();

private:
    FILE* m_file = nullptr;
    std::string m_path;
    std::string m_tempPath;
};

// The game path of `name` in the folder of `path`.
std::string SiblingPath(const char* path, const char* name);
