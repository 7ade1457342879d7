// The water ripple and the scrying picture. `CLiqWarp` is a small height
// field of waves through which a 512-pixel-wide picture is drawn; the
// credits and the scrying picture use it. `CScrying` is the picture a
// monologue shows full screen: while it is open the monologue frame runs
// and draws it through the ripple.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CLiqWarp {
public:
    static constexpr int kColumns = 256;
    static constexpr int kRows = 192;
    // The drawn area: 510 x 380 pixels from (x + 1, y + 1).
    static constexpr int kDrawnWidth = 510;
    static constexpr int kDrawnHeight = 380;
    static constexpr int kSourceSide = 512;

    CLiqWarp();

    // One wave step: the grids swap and the new heights are computed.
    void Step();
    // One splash of three rand() values.
    void Disturb();
    // With the three values a, b and c a splash would take from rand().
    void DisturbWith(int a, int b, int c);
    // Draws the 512 x 512 source through the current grid; destination
    // pixels outside width x height are not written.
    void Apply(uint16_t* destination, int rowLength, int x, int y, const uint16_t* source, int width,
               int height) const;

    uint8_t& Current(int row, int column) { return m_current[size_t(row * kColumns + column)]; }
    uint8_t Current(int row, int column) const { return m_current[size_t(row * kColumns + column)]; }

private:
    std::vector<uint8_t> m_current;
    std::vector<uint8_t> m_previous;
};

class CScrying {
public:
    CScrying();
    virtual ~CScrying() = default;
    CScrying(const CScrying&) = delete;
    CScrying& operator=(const CScrying&) = delete;

    // Non-zero when a picture was opened: 0 for the name already open (in
    // any letter case), for a file that cannot be read, or for null, which
    // only closes.
    int Open(const char* file);
    int Close();
    // Once per monologue frame: the picture through the ripple, then the
    // ripple moves on.
    virtual void Draw();

    bool IsOpen() const { return m_open; }
    // 512 x 512 pixels; empty when closed.
    const std::vector<uint16_t>& Picture() const { return m_picture; }
    CLiqWarp& Ripple() { return m_ripple; }

    static constexpr int kSide = 512;

protected:
    bool m_open = false;

private:
    std::string m_name;
    std::vector<uint16_t> m_picture;
    CLiqWarp m_ripple;
};

// Turns 24-bit Targa pixels (blue, green, red) of width x height into the
// 512 x 512 scrying picture for a screen of the size: nearest-pixel scaled
// from the screen-sized image, darkened towards the edge in a circle, with
// no pixel left 0.
std::vector<uint16_t> MakeScryingPicture(const uint8_t* pixels, int width, int height, int screenWidth,
                                         int screenHeight, bool is565);

extern CScrying* g_Scrying;
