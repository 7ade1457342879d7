// Lens flares: five flare and ten shine bitmaps (one alpha byte a pixel)
// added straight into the render library's drawing surface.
#pragma once

#include <cstdint>

class CLensFlares {
public:
    CLensFlares() = default;
    ~CLensFlares();
    CLensFlares(const CLensFlares&) = delete;
    CLensFlares& operator=(const CLensFlares&) = delete;

    // Reads "static\lenz\flare%d.bmp" (0..4) and "static\lenz\shine%d.bmp"
    // (0..9); a file that cannot be read ends the program.
    void Load();
    // Flare n (modulo 5) at (x, y - z), flipped at random, and three shines
    // picked at random over it.
    void Draw(int32_t x, int32_t y, int32_t z, int32_t n);

    struct TBitmap {
        uint8_t* pixels;
        int32_t width;
        int32_t height;
    };

    int32_t FlareCount() const { return m_flareCount; }
    int32_t ShineCount() const { return m_shineCount; }

private:
    void Free();

    TBitmap* m_flares = nullptr;
    int32_t m_flareCount = 0;
    TBitmap* m_shines = nullptr;
    int32_t m_shineCount = 0;
};
