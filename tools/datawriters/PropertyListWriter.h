// Writes a property-list file ("dat\props.dat" and the files it includes)
// in the lines the property lists read: "list", "entry", "skilllist" and
// "include".
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

class CPropertyListWriter {
public:
    // Creates (or empties) the file at the game path; with `append`, adds
    // to its end.
    explicit CPropertyListWriter(const char* path, bool append = false);
    ~CPropertyListWriter();
    CPropertyListWriter(const CPropertyListWriter&) = delete;
    CPropertyListWriter& operator=(const CPropertyListWriter&) = delete;

    bool IsOpen() const { return m_file != nullptr; }
    void Comment(const char* text);
    // "list name" and an "entry" line per value.
    void List(const char* name, const std::vector<int32_t>& values);
    // One value per band of 20 levels, then further "entry" lines.
    void SkillList(const char* name, const std::array<int32_t, 5>& bands, const std::vector<int32_t>& more = {});
    void Include(const char* path);
    // False when any line could not be written.
    bool Close();

private:
    FILE* m_file;
    bool m_ok;
};
