// Golden pictures: PNG files beside the tests, compared pixel for pixel.
// Run a test with KEL_UPDATE_GOLDEN=1 to write the picture it made over its
// golden file when a change of the picture is meant.
#pragma once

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

inline RgbPicture ReadPng(const std::string& path)
{
    RgbPicture picture;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return picture;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return picture;
    }
    picture.width = image.width;
    picture.height = image.height;
    picture.rgb = std::move(rgb);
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
