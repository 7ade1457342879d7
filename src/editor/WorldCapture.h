// A rectangle of the world, larger than the screen, captured into one PNG
// picture: the map view is moved over it strip by strip, one screen per
// frame; each drawn frame is reduced by a whole-number scale with a box
// filter and collected into a band of picture rows, which is written
// through libpng when the band is complete.
//
// The picture is written under a temporary name and renamed only once it
// is whole: a capture that fails or is deleted before its end (Escape)
// leaves no picture behind.
#pragma once

#include "core/ReplacementFile.h"

#include <cstdint>
#include <memory>
#include <vector>

class CEditorMapView;
struct TCapturePng;

// Bands are at most this many world rows high.
constexpr int32_t kCaptureBandRows = 512;

class CWorldCapture {
public:
    CWorldCapture();
    virtual ~CWorldCapture();
    CWorldCapture(const CWorldCapture&) = delete;
    CWorldCapture& operator=(const CWorldCapture&) = delete;

    // Starts the picture of (x, y, width, height) world units, width and
    // height raised to the next multiple of `scale` (world units per
    // picture pixel). False when the sizes are not positive, the screen is
    // smaller than one block, the file cannot be created or libpng cannot
    // be set up.
    bool Start(CEditorMapView* view, int32_t x, int32_t y, int32_t width, int32_t height, const char* path,
               int32_t scale);
    // Moves the view's origin to the next strip.
    void NextStrip();
    // Takes the drawn frame from the screen; true when the picture is
    // complete (or the capture was abandoned).
    virtual bool Step();
    // True when no picture is being written: finished, abandoned or never
    // started. Step and IsDone are virtual for the tests' stand-in captures.
    virtual bool IsDone() const;
    // The picture was completed and put in place.
    virtual bool Written() const { return m_written; }

    // Takes one drawn frame of `screenWidth` × `screenHeight` 16-bit pixels
    // (5-6-5, else 5-5-5) whose top-left pixel shows world (viewX, viewY):
    // what Step does after copying the screen.
    bool TakeFrame(const uint16_t* pixels, int32_t screenWidth, int32_t screenHeight, int32_t viewX, int32_t viewY,
                   bool is565 = true);

    int32_t PictureWidth() const { return m_width / (m_scale > 0 ? m_scale : 1); }
    int32_t PictureHeight() const { return m_height / (m_scale > 0 ? m_scale : 1); }
    int32_t RowsWritten() const { return m_rowsWritten; }
    int32_t CurrentX() const { return m_currentX; }
    int32_t CurrentY() const { return m_currentY; }
    int32_t StripWidth() const { return m_stripWidth; }
    int32_t BandHeight() const { return m_bandHeight; }

private:
    // Closes the PNG state; with `keep` the file is renamed into place,
    // else removed. False when keeping failed.
    bool Finish(bool keep);
    void FilterStrip(const uint16_t* pixels, int32_t screenWidth, int32_t screenHeight, int32_t sourceX,
                     int32_t sourceY, int32_t stripWidth, int32_t bandRows, bool is565);
    bool WriteBandRows(int32_t count);

    CEditorMapView* m_view = nullptr;
    TReplacementFile m_file;
    int32_t m_startX = 0;
    int32_t m_startY = 0;
    int32_t m_currentX = 0;
    int32_t m_currentY = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_scale = 1;
    std::unique_ptr<TCapturePng> m_png;
    int32_t m_rowsWritten = 0;
    int32_t m_bandHeight = 0;
    bool m_written = false;
    // Strips are this many world columns wide (a multiple of the scale).
    int32_t m_stripWidth = 0;
    // One band of picture rows, RGB, back to back.
    std::vector<uint8_t> m_rows;
};

// The running capture, null when none runs.
extern CWorldCapture* g_WorldCapture;
