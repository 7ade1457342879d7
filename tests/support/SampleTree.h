// The sample data tree (tools/datawriters) in a test's folder. Writing it
// takes seconds in the sanitizer build, and a test only reads the tree or
// lets the program write its saves into it: CTest writes the tree once (the
// fixture SampleTree) and names it in KEL_SAMPLE_TREE, and each test copies
// it. A test program run by hand, without that variable, writes the tree.
#pragma once

#include "tools/datawriters/SampleData.h"

#include <cstdlib>
#include <filesystem>

constexpr const char* kSampleTreeVariable = "KEL_SAMPLE_TREE";

inline bool PlaceSampleTree(const char* folder)
{
    const char* shared = std::getenv(kSampleTreeVariable);
    if (!shared || !*shared)
        return WriteSampleDataTree(folder);
    std::error_code error;
    if (!std::filesystem::is_directory(shared, error))
        return false;
    std::filesystem::copy(shared, folder,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          error);
    return !error;
}
