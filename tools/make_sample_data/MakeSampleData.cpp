// Writes the sample data tree into the folder named on the command line.
#include "tools/datawriters/SampleData.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    if (!WriteSampleDataTree(argv[1])) {
        std::fprintf(stderr, "could not write the sample data into %s\n", argv[1]);
        return 1;
    }
    std::printf("sample data written into %s\n", argv[1]);
    return 0;
}
