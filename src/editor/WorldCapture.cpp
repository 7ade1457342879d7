/*
 * Saves a rectangle of the world, larger than the screen if need be, as a scaled-down PNG picture.
 * Start fixes the sizes and opens the file; then, for each frame, NextStrip moves the view to the
 * next strip and Step copies the drawn screen and hands it to TakeFrame. The strips run left to
 * right and fill one band of picture rows in m_rows, which is written out when the band is
 * complete, so the whole picture is never held in memory. m_png exists exactly while a capture
 * runs, and Finish ends it by keeping or abandoning the file.
 */
#include "editor/WorldCapture.h"

#include "editor/EditorMapView.h"
#include "graphics/VorskedBinding.h"
#include "platform/win32/Win32Files.h"

#include <algorithm>
#include <csetjmp>
#include <string>

#include <png.h>

CWorldCapture* g_WorldCapture = nullptr;

// libpng's state for one picture. Its error handler jumps back only into
// CaptureGuardedPng, whose frame holds nothing to destroy, so no C++
// destructor is ever skipped.
struct TCapturePng {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Valid just while CaptureGuardedPng is running, so libpng calls that may report an error
    // belong inside it.
    std::jmp_buf jump;
    bool failed = false;

    ~TCapturePng()
    {
        // The info structure may be missing when its creation failed, hence the null in its place.
        if (png)
            png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

namespace {

[[noreturn]] void CaptureOnPngError(png_structp png, png_const_charp)
{
    // libpng requires that an error handler does not return.
    std::longjmp(static_cast<TCapturePng*>(png_get_error_ptr(png))->jump, 1);
}

// A warning abandons the picture too.
void CaptureOnPngWarning(png_structp png, png_const_charp)
{
    static_cast<TCapturePng*>(png_get_error_ptr(png))->failed = true;
}

// Runs libpng calls; false when one of them reported an error or a warning.
template <typename Call>
bool CaptureGuardedPng(TCapturePng& state, Call call)
{
    if (setjmp(state.jump))
        return false;
    call();
    // The flag is never cleared, so after one warning the later calls on the same picture fail
    // too.
    return !state.failed;
}

// The world's folder of a path ("capture\x.png" → "capture"), made when it
// is missing: a fresh tree has no capture folder.
void CaptureMakeFolder(const char* path)
{
    // Makes the last folder of the path and not its parents. The result is ignored because an
    // existing folder also counts as a failure; a folder that is really missing shows up when the
    // file is opened.
    const std::string text = path;
    const size_t cut = text.find_last_of("\\/");
    if (cut != std::string::npos && cut > 0)
        CreateDirectoryA(text.substr(0, cut).c_str(), nullptr);
}

// The screen is kept from the first step on, for every capture.
std::vector<uint16_t>& CaptureScreenBuffer()
{
    static std::vector<uint16_t> buffer;
    return buffer;
}

} // namespace

CWorldCapture::CWorldCapture() = default;

CWorldCapture::~CWorldCapture()
{
    // A capture still running is abandoned, not saved.
    Finish(false);
}

bool CWorldCapture::Start(CEditorMapView* view, int32_t x, int32_t y, int32_t width, int32_t height,
                          const char* path, int32_t scale)
{
    Finish(false);
    // The picture may not pass libpng's limits nor the world's size many times over.
    constexpr int32_t kMaxCaptureUnits = 0x40000;
    if (!path || !*path || scale <= 0 || width <= 0 || height <= 0 || width > kMaxCaptureUnits ||
        height > kMaxCaptureUnits || scale > kMaxCaptureUnits)
        return false;
    // Strips and bands are whole blocks, so every picture pixel averages
    // exactly one scale × scale block of the world.
    const int32_t stripWidth = g_ScreenWidth - g_ScreenWidth % scale;
    int32_t band = std::min(kCaptureBandRows, g_ScreenHeight - scale + 1);
    band -= band % scale;
    if (stripWidth <= 0 || band <= 0)
        return false;
    // Rounded up, so the requested area is covered in full: 1005 at scale 10 gives 101 columns,
    // and m_width becomes 1010.
    const int32_t columns = (width + scale - 1) / scale;
    const int32_t rows = (height + scale - 1) / scale;
    m_view = view;
    m_scale = scale;
    m_width = columns * scale;
    m_height = rows * scale;
    m_startX = m_currentX = x;
    m_startY = m_currentY = y;
    m_stripWidth = stripWidth;
    m_bandHeight = band;
    m_rowsWritten = 0;
    m_rows.assign(size_t(band / scale) * size_t(columns) * 3, 0);

    CaptureMakeFolder(path);
    if (!m_file.Open(path))
        return false;
    m_png = std::make_unique<TCapturePng>();
    TCapturePng& state = *m_png;
    // libpng keeps the address of state for its handlers, so the object lives on the heap and must
    // not move while the picture is being written.
    state.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, CaptureOnPngError, CaptureOnPngWarning);
    if (state.png)
        state.info = png_create_info_struct(state.png);
    FILE* file = m_file.File();
    const bool ready = state.png && state.info && CaptureGuardedPng(state, [&state, file, columns, rows] {
        png_set_compression_level(state.png, 1);
        png_init_io(state.png, file);
        png_set_IHDR(state.png, state.info, png_uint_32(columns), png_uint_32(rows), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(state.png, state.info);
    });
    if (!ready) {
        Finish(false);
        return false;
    }
    return true;
}

// To be called before the frame is drawn, since Step takes whatever the screen then shows.
void CWorldCapture::NextStrip()
{
    if (m_view && m_png)
        m_view->SetOrigin(m_currentX, m_currentY);
}

// True means that the capture is over, whether it succeeded or failed; false asks for another
// frame.
bool CWorldCapture::Step()
{
    if (!m_png)
        return true;
    VorskedSurface* surface = g_VorskedSurface;
    if (!surface || surface->Width() <= 0 || surface->Height() <= 0 || !m_view) {
        Finish(false);
        return true;
    }
    const int32_t width = surface->Width();
    const int32_t height = surface->Height();
    std::vector<uint16_t>& screen = CaptureScreenBuffer();
    screen.resize(size_t(width) * size_t(height));
    surface->Lock();
    const bool copied = surface->CopyPixels(screen.data(), 0, 0, -1, -1) != 0;
    surface->Unlock();
    if (!copied) {
        Finish(false);
        return true;
    }
    // The view's actual origin is passed on, because it may differ from the one NextStrip asked
    // for.
    return TakeFrame(screen.data(), width, height, m_view->GetOriginX(), m_view->GetOriginY(),
                     g_VorskedDisplay565 != 0);
}

bool CWorldCapture::IsDone() const
{
    return !m_png;
}

bool CWorldCapture::TakeFrame(const uint16_t* pixels, int32_t screenWidth, int32_t screenHeight, int32_t viewX,
                              int32_t viewY, bool is565)
{
    if (!m_png)
        return true;
    // The last strip and band may be smaller. A width of 2050 with strips of 1020 is taken as
    // 1020, 1020 and 10, still whole blocks at scale 10.
    const int32_t stripWidth = std::min(m_stripWidth, m_startX + m_width - m_currentX);
    const int32_t bandRows = std::min(m_bandHeight, m_startY + m_height - m_currentY);
    // A view clamped at the world's edge shows the strip further into the
    // screen; what lies off the screen counts as black.
    FilterStrip(pixels, screenWidth, screenHeight, m_currentX - viewX, m_currentY - viewY, stripWidth, bandRows,
                is565);
    // Advanced after FilterStrip, which works out its first picture column from m_currentX.
    m_currentX += stripWidth;
    if (m_currentX < m_startX + m_width)
        return false;

    m_currentX = m_startX;
    m_currentY += bandRows;
    if (!WriteBandRows(bandRows / m_scale)) {
        Finish(false);
        return true;
    }
    if (m_currentY < m_startY + m_height)
        return false;

    // Rows still lacking would be written black, because libpng must receive as many rows as the
    // header announced.
    std::fill(m_rows.begin(), m_rows.end(), uint8_t(0));
    while (m_rowsWritten < PictureHeight()) {
        if (!WriteBandRows(1)) {
            Finish(false);
            return true;
        }
    }
    TCapturePng& state = *m_png;
    const bool ended = CaptureGuardedPng(state, [&state] { png_write_end(state.png, state.info); });
    m_currentX = m_startX;
    m_currentY = m_startY;
    Finish(ended);
    return true;
}

void CWorldCapture::FilterStrip(const uint16_t* pixels, int32_t screenWidth, int32_t screenHeight, int32_t sourceX,
                                int32_t sourceY, int32_t stripWidth, int32_t bandRows, bool is565)
{
    const int32_t scale = m_scale;
    const int32_t columns = PictureWidth();
    const int32_t firstColumn = (m_currentX - m_startX) / scale;
    // Moves each colour to the top of a byte. In 565 the full red 0xF800 >> 8 gives 0xF8 and the
    // full green 0x07E0 >> 3 gives 0xFC; in 555, 0x7C00 >> 7 and 0x03E0 >> 2 both give 0xF8.
    const int redShift = is565 ? 8 : 7;
    const int greenShift = is565 ? 3 : 2;
    const uint32_t greenMask = is565 ? 0xFC : 0xF8;
    for (int32_t row = 0; row < bandRows / scale; ++row) {
        const int32_t y0 = std::max(sourceY + row * scale, 0);
        const int32_t y1 = std::min(sourceY + (row + 1) * scale, screenHeight);
        uint8_t* out = m_rows.data() + (size_t(row) * size_t(columns) + size_t(firstColumn)) * 3;
        for (int32_t column = 0; column < stripWidth / scale; ++column, out += 3) {
            const int32_t x0 = std::max(sourceX + column * scale, 0);
            const int32_t x1 = std::min(sourceX + (column + 1) * scale, screenWidth);
            uint32_t red = 0;
            uint32_t green = 0;
            uint32_t blue = 0;
            for (int32_t y = y0; y < y1; ++y) {
                const uint16_t* source = pixels + size_t(y) * size_t(screenWidth);
                for (int32_t x = x0; x < x1; ++x) {
                    const uint32_t p = source[x];
                    red += (p >> redShift) & 0xF8;
                    green += (p >> greenShift) & greenMask;
                    blue += (p << 3) & 0xF8;
                }
            }
            // Counts just the pixels on the screen, so a block cut by the edge averages what is
            // visible. Off the screen a range can be negative; it is taken as 0, and the block
            // turns black without a division by zero.
            const int32_t count = std::max(y1 - y0, 0) * std::max(x1 - x0, 0);
            out[0] = count ? uint8_t(red / uint32_t(count)) : 0;
            out[1] = count ? uint8_t(green / uint32_t(count)) : 0;
            out[2] = count ? uint8_t(blue / uint32_t(count)) : 0;
        }
    }
}

bool CWorldCapture::WriteBandRows(int32_t count)
{
    const int32_t columns = PictureWidth();
    // Never more rows than the header announced.
    count = std::min(count, PictureHeight() - m_rowsWritten);
    TCapturePng& state = *m_png;
    uint8_t* rows = m_rows.data();
    const bool written = CaptureGuardedPng(state, [&state, rows, columns, count] {
        for (int32_t row = 0; row < count; ++row)
            png_write_row(state.png, rows + size_t(row) * size_t(columns) * 3);
    });
    if (written)
        m_rowsWritten += count;
    return written;
}

// The PNG state is destroyed before the file is committed or abandoned, as libpng writes through
// that file. Start and the destructor also call this when no capture is running.
bool CWorldCapture::Finish(bool keep)
{
    m_png.reset();
    if (keep) {
        m_written = m_file.Commit();
        return m_written;
    }
    m_file.Abandon();
    return false;
}
