// Golden pictures: small PNG files under tests/ that a drawn 5-6-5 picture
// must match. Run a test with KEL_UPDATE_GOLDEN=1 in the environment to
// write the pictures it draws over its golden files instead (when a change
// of the drawing is meant), then look at them and commit them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// How far a picture may stray: pixels whose red, green or blue (0 to 255)
// differ by more than `channel` are counted, and at most `fraction` of all
// pixels may be. The default is pixel for pixel.
struct GoldenTolerance {
    int channel = 0;
    double fraction = 0.0;
};

// `path` is relative to the tests folder, for example
// "graphics/golden/fixture_text.png".
testing::AssertionResult MatchesGolden(const std::string& path, const std::vector<uint16_t>& pixels, int width,
                                       int height, GoldenTolerance tolerance = {});

// A 5-6-5 picture as an 8-bit RGB PNG and back (bits expanded and cut, so
// a round trip keeps every pixel); false when the file cannot be written
// or read.
bool WritePng565(const std::string& path, const std::vector<uint16_t>& pixels, int width, int height);
bool ReadPng565(const std::string& path, std::vector<uint16_t>& pixels, int* width, int* height);
