// A text list of sounds read one entry at a time: named integer variables,
// then per sound a four-number key, a name line and an optional "3d" line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

struct TSoundListEntry {
    int32_t key[4] = {0, 0, 0, 0};
    std::string name;
    bool is3D = false;
};

class CSoundListReader {
public:
    explicit CSoundListReader(const char* file);
    ~CSoundListReader();
    CSoundListReader(const CSoundListReader&) = delete;
    CSoundListReader& operator=(const CSoundListReader&) = delete;

    // False at the end of the file (or when it did not open).
    bool ReadEntry(TSoundListEntry& entry);
    // One line into the buffer without its line end; false at the end.
    bool ReadLine();
    const char* Line() const { return m_line; }

private:
    static constexpr int kLineBytes = 300;

    char m_line[kLineBytes] = {};
    FILE* m_file = nullptr;
    std::map<std::string, int32_t> m_variables;
};
