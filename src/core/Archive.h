// The simple archive of the game file and the inventory master: an optional
// header block (int32 size, then its bytes), the int32 member count, one
// 264-byte directory entry per member {int32 size, int32 offset from the
// start of the file, char name[256]}, then the members' bytes in order.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

constexpr int kArchiveEntrySize = 264;
constexpr int kArchiveNameSize = 256;

// Archives `count` open member files under the given names. Each member's
// file position is kept. An output that cannot be created ends the program
// ("Can't open %s"), as do a name of 256 characters or more, a member that
// is not open or cannot be read ("Can't read archive member %s") and an
// output that cannot be written.
void WriteArchive(const char* outputPath, FILE* const* members, const char* const* names, int count,
                  const void* header, int headerSize);
// The same, but a failure is returned: false, with the text WriteArchive
// would end the program with in *error. A partly written output is left to
// the caller to remove.
bool TryWriteArchive(const char* outputPath, FILE* const* members, const char* const* names, int count,
                     const void* header, int headerSize, std::string* error);

// Writes every member of an archive image (starting at its count; a header
// block is skipped by the caller) to its own file under the current folder:
// named by the member's name, or with `stripFolders` by the part after its
// last folder separator. Members are taken one after another from the data
// behind the directory; their stored offsets are not consulted. The image is
// checked first: a directory or member that does not fit `imageSize`, or a
// name that is empty, absolute or leaves the folder end the program before
// any file is written; so does a file that cannot be written ("Can't write
// %s").
void ExtractArchive(const void* image, size_t imageSize, int stripFolders);
// As ExtractArchive, with every member written inside `folder` (a game path
// under the current folder; null or empty: the current folder itself).
void ExtractArchiveInto(const char* folder, const void* image, size_t imageSize, int stripFolders);
