// Writes the sample data tree into the folder named on the command line;
// with --fonts first, only its bitmap fonts; with --tree first, only the
// tree without the fonts (as the tests place it).
#include "tools/datawriters/SampleData.h"
#include "tools/datawriters/SampleFonts.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    const bool fontsOnly = argc == 3 && std::strcmp(argv[1], "--fonts") == 0;
    const bool treeOnly = argc == 3 && std::strcmp(argv[1], "--tree") == 0;
    if (argc != 2 && !fontsOnly && !treeOnly) {
        std::fprintf(stderr, "usage: %s [--fonts | --tree] folder\n", argv[0]);
        return 2;
    }
    const char* folder = argv[argc - 1];
    if (!fontsOnly && !WriteSampleDataTree(folder)) {
        std::fprintf(stderr, "could not write the sample data into %s\n", folder);
        return 1;
    }
    if (!treeOnly && !WriteSampleFonts(folder)) {
        std::fprintf(stderr, "could not write the sample fonts into %s\n", folder);
        return 1;
    }
    std::printf("sample %s written into %s\n", fontsOnly ? "fonts" : treeOnly ? "tree" : "data", folder);
    return 0;
}
