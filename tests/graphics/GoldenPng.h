// Golden pictures: PNG files beside the tests, compared pixel for pixel.
// Run a test with KEL_UPDATE_GOLDEN=1 to write the picture it made over its
// golden file when a change of the picture is meant.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

struct RgbPicture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb; // empty when the file could not be read
};

// Reads into `picture`, keeping its buffer when the size is the same: a
// fresh buffer for every frame of a run costs the sanitizer build a large
// allocation each. On failure the picture is left empty.
inline bool ReadPngInto(const std::string& path, RgbPicture& picture)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    bool read = png_image_begin_read_from_file(&image, path.c_str()) != 0;
    if (read) {
        image.format = PNG_FORMAT_RGB;
        picture.rgb.resize(PNG_IMAGE_SIZE(image));
        read = png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
        if (!read)
            png_image_free(&image);
    }
    picture.width = read ? image.width : 0;
    picture.height = read ? image.height : 0;
    if (!read)
        picture.rgb.clear();
    return read;
}

inline RgbPicture ReadPng(const std::string& path)
{
    RgbPicture picture;
    ReadPngInto(path, picture);
    return picture;
}

inline bool UpdatingGoldenPictures()
{
    const char* update = std::getenv("KEL_UPDATE_GOLDEN");
    return update && *update && std::strcmp(update, "0") != 0;
}

// The golden file of that name, replaced by `made` first when updating.
inline std::string GoldenPath(const std::string& name, const std::string& made)
{
    const std::string path = std::string(KEL_GOLDEN_DIR) + "/" + name;
    if (UpdatingGoldenPictures())
        std::filesystem::copy_file(made, path, std::filesystem::copy_options::overwrite_existing);
    return path;
}

// A 5-6-5 picture as an 8-bit RGB picture, each channel's bits repeated
// into the low ones (as the headless library writes its frames).
inline std::vector<uint8_t> Rgb565(const std::vector<uint16_t>& pixels)
{
    std::vector<uint8_t> rgb(pixels.size() * 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t red = pixels[i] >> 11, green = pixels[i] >> 5 & 63, blue = pixels[i] & 31;
        rgb[3 * i] = uint8_t(red << 3 | red >> 2);
        rgb[3 * i + 1] = uint8_t(green << 2 | green >> 4);
        rgb[3 * i + 2] = uint8_t(blue << 3 | blue >> 2);
    }
    return rgb;
}

inline bool WritePng(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    const int ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), width * 3, nullptr);
    png_image_free(&image);
    return ok != 0;
}

// How far a picture may stray: pixels with a channel more than `channel`
// off are counted, and at most `fraction` of all pixels may be. The default
// is pixel for pixel.
struct GoldenTolerance {
    int channel = 0;
    double fraction = 0.0;
};

// A 5-6-5 picture drawn into a buffer against golden file `name`; the
// picture is written into the working folder first.
inline testing::AssertionResult MatchesGolden(const std::string& name, const std::vector<uint16_t>& pixels,
                                              int width, int height, GoldenTolerance tolerance = {})
{
    const std::vector<uint8_t> rgb = Rgb565(pixels);
    const std::string made = "made_" + name;
    if (!WritePng(made, rgb, width, height))
        return testing::AssertionFailure() << "cannot write " << made;
    const RgbPicture golden = ReadPng(GoldenPath(name, made));
    if (golden.rgb.empty())
        return testing::AssertionFailure() << "no golden picture " << name << "; KEL_UPDATE_GOLDEN=1 writes it";
    if (golden.width != uint32_t(width) || golden.height != uint32_t(height))
        return testing::AssertionFailure() << name << " is " << golden.width << " x " << golden.height;
    size_t differing = 0;
    size_t first = rgb.size();
    for (size_t i = 0; i < rgb.size(); i += 3) {
        bool differs = false;
        for (size_t c = 0; c < 3; ++c)
            differs = differs || std::abs(int(rgb[i + c]) - int(golden.rgb[i + c])) > tolerance.channel;
        if (differs && first == rgb.size())
            first = i / 3;
        differing += differs;
    }
    if (double(differing) > tolerance.fraction * double(pixels.size()))
        return testing::AssertionFailure() << name << ": " << differing << " pixels differ, the first at ("
                                           << first % size_t(width) << ", " << first / size_t(width) << ")";
    return testing::AssertionSuccess();
}
