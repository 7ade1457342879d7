// The writer of pack archives: collects files and writes them, sorted by
// name, into one pack that TPackFile reads.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class TPackBuilder {
public:
    // Adds a file under its path as the entry name; 0 when it cannot be opened.
    int AddFile(const char* path);
    // Writes the pack. Entry names are the prefix (if any) followed by the
    // file's path; with `scramble` every entry's data is stored scrambled.
    // 0 when the output or one of the files cannot be opened or read.
    int Build(const char* outputPath, int verbose, const char* prefix, int scramble);

    int FileCount() const { return int(m_files.size()); }

private:
    struct File {
        std::string path;
        int32_t offset = 0;
        int32_t size = 0;
        int32_t flags = 0;
    };
    bool WriteDirectory(FILE* out, const char* prefix) const;

    std::vector<File> m_files;
};
