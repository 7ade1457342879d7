// JPEG files read back by libjpeg's own decompressor.
#pragma once

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

// The manager must stay the first member: libjpeg hands back only a pointer to it, which
// TestJpegStop casts to the whole struct to reach the jump buffer.
struct TTestJpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf resume;
};

// libjpeg expects error_exit not to return, so this jumps to the setjmp in DecodeTestJpeg, which
// cleans up and answers false.
[[noreturn]] inline void TestJpegStop(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<TTestJpegErrors*>(info->err)->resume, 1);
}

// The file as red, green, blue rows from the top; false when it is no JPEG.
inline bool DecodeTestJpeg(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    jpeg_decompress_struct info;
    TTestJpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    // Set after jpeg_std_error, which fills in the default handlers and would overwrite it.
    errors.manager.error_exit = TestJpegStop;
    if (setjmp(errors.resume)) {
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // Reading the header picks a default output colour space, so RGB is set after it and before
    // decompression starts.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    width = int(info.output_width);
    height = int(info.output_height);
    rgb.assign(size_t(width) * size_t(height) * 3, 0);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rgb.data() + size_t(info.output_scanline) * size_t(width) * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return true;
}
