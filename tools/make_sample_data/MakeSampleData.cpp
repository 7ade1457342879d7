// Writes the sample data tree into the folder named on the command line;
// with --fonts first, only its bitmap fonts.
#include "tools/datawriters/SampleData.h"
#include "tools/datawriters/SampleFonts.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    const bool fontsOnly = argc == 3 && std::strcmp(argv[1], "--fonts") == 0;
    if (argc != 2 && !fontsOnly) {
        std::fprintf(stderr, "usage: %s [--fonts] folder\n", argv[0]);
        return 2;
    }
    const char* folder = argv[argc - 1];
    if (!fontsOnly && !WriteSampleDataTree(folder)) {
        std::fprintf(stderr, "could not write the sample data into %s\n", folder);
        return 1;
    }
    if (!WriteSampleFonts(folder)) {
        std::fprintf(stderr, "could not write the sample fonts into %s\n", folder);
        return 1;
    }
    std::printf("sample %s written into %s\n", fontsOnly ? "fonts" : "data", folder);
    return 0;
}
