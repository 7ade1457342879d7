// The credits screen: a column of texts, pictures and animations read from a
// credits script scrolls up over a background picture, is shown through the
// water ripple and covered by an overlay picture. While one exists the main
// loop runs the credits frame instead of the game frame.
#pragma once

#include "menus/Scrying.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CCredits;
class CFont;
class VorskedSurface;

constexpr int kCreditsWidth = 512;
constexpr int kCreditsHeight = 384;
constexpr int kCreditsFrameRows = 512;
// Lists and xsplits inside one another, the top item counted.
constexpr int kCreditsMostNesting = 64;

enum : int32_t { kCreditAlignLeft = 0, kCreditAlignCentre = 1, kCreditAlignRight = 2 };

// What every item of one screen shares while the column draws.
struct TCreditContext {
    CFont* font = nullptr;
    int32_t alignment = kCreditAlignLeft;
    CCredits* screen = nullptr;
};

class CCreditItem {
public:
    explicit CCreditItem(TCreditContext* context) : m_context(context) {}
    virtual ~CCreditItem() = default;
    CCreditItem(const CCreditItem&) = delete;
    CCreditItem& operator=(const CCreditItem&) = delete;

    // Draws with the top left at (x, y) into a buffer of width x height
    // pixels whose rows are width + rowSkip pixels apart.
    virtual void Draw(uint16_t* buffer, int width, int height, int rowSkip, int x, int y) = 0;
    virtual void Tick() {}

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }

protected:
    // x of something iw wide in a buffer of width w from x, by the alignment.
    int AlignedX(int x, int w, int iw) const;

    TCreditContext* m_context;
    int32_t m_width = 0;
    int32_t m_height = 0;
};

class CCreditAlign final : public CCreditItem {
public:
    CCreditAlign(TCreditContext* context, int32_t alignment) : CCreditItem(context), m_alignment(alignment) {}
    void Draw(uint16_t*, int, int, int, int, int) override;

private:
    int32_t m_alignment;
};

class CCreditFont final : public CCreditItem {
public:
    CCreditFont(TCreditContext* context, CFont* font) : CCreditItem(context), m_font(font) {}
    void Draw(uint16_t*, int, int, int, int, int) override;

private:
    CFont* m_font;
};

class CCreditScrollSpeed final : public CCreditItem {
public:
    CCreditScrollSpeed(TCreditContext* context, int32_t speed) : CCreditItem(context), m_step(-speed) {}
    void Draw(uint16_t*, int width, int height, int, int x, int y) override;

private:
    int32_t m_step;
};

class CCreditPosition final : public CCreditItem {
public:
    CCreditPosition(TCreditContext* context, int32_t position) : CCreditItem(context), m_position(position) {}
    void Draw(uint16_t*, int width, int height, int, int x, int y) override;

private:
    int32_t m_position;
};

class CCreditPause final : public CCreditItem {
public:
    CCreditPause(TCreditContext* context, int32_t frames) : CCreditItem(context), m_frames(frames) {}
    void Draw(uint16_t*, int width, int height, int, int x, int y) override;

private:
    int32_t m_frames;
    bool m_triggered = false;
};

class CCreditSpace final : public CCreditItem {
public:
    CCreditSpace(TCreditContext* context, int32_t width, int32_t height);
    void Draw(uint16_t*, int, int, int, int, int) override {}
};

class CCreditImage final : public CCreditItem {
public:
    // The image is requested here and released by the destructor.
    CCreditImage(TCreditContext* context, int32_t image, int32_t list);
    ~CCreditImage() override;
    void Draw(uint16_t* buffer, int width, int height, int rowSkip, int x, int y) override;

private:
    int32_t m_slot = -1;
    int32_t m_list;
};

class CCreditAnimation final : public CCreditItem {
public:
    CCreditAnimation(TCreditContext* context, int32_t animation, int32_t list);
    ~CCreditAnimation() override;
    void Draw(uint16_t* buffer, int width, int height, int rowSkip, int x, int y) override;
    void Tick() override;

    int32_t Frame() const { return m_frame; }

private:
    int32_t m_slot = -1;
    int32_t m_list;
    int32_t m_frame = 0;
    int32_t m_frameCount = 0;
};

class CCreditText final : public CCreditItem {
public:
    explicit CCreditText(TCreditContext* context) : CCreditItem(context) {}
    void Append(const char* text) { m_text += text; }
    void AppendLineBreak() { m_text += '\n'; }
    // Measures the text at `width` with the context's font.
    void Close(int width);
    void Draw(uint16_t* buffer, int width, int height, int rowSkip, int x, int y) override;

    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

class CCreditList final : public CCreditItem {
public:
    explicit CCreditList(TCreditContext* context) : CCreditItem(context) {}
    void Add(std::unique_ptr<CCreditItem> item);
    void Draw(uint16_t* buffer, int width, int height, int rowSkip, int x, int y) override;
    void Tick() override;

    int32_t Count() const { return int32_t(m_items.size()); }
    CCreditItem* Item(int32_t n) const { return m_items[size_t(n)].get(); }

private:
    std::vector<std::unique_ptr<CCreditItem>> m_items;
};

class CCreditXSplit final : public CCreditItem {
public:
    struct TPart {
        std::unique_ptr<CCreditItem> item;
        int32_t horizontal = kCreditAlignCentre;
        // 0 top, 1 centre, 2 bottom.
        int32_t vertical = 1;
    };

    CCreditXSplit(TCreditContext* context, int32_t percentage, TPart left, TPart right);
    void Draw(uint16_t* buffer, int width, int height, int rowSkip, int x, int y) override;
    void Tick() override;

    int32_t LeftWidth() const { return kCreditsWidth * m_percentage / 100; }
    const TPart& Left() const { return m_left; }
    const TPart& Right() const { return m_right; }

private:
    void DrawPart(const TPart& part, uint16_t* buffer, int width, int height, int rowSkip, int x, int y);

    int32_t m_percentage;
    TPart m_left;
    TPart m_right;
};

// Milliseconds of the clock the frame rate is measured on.
using CreditsClock = int64_t (*)();
// The steady clock.
int64_t CreditsSteadyClock();

class CCredits {
public:
    // `font` measures texts until the first frame is drawn; `position` is
    // where the column starts; `is565` chooses the background's pixels.
    CCredits(CFont* font, int32_t position, int32_t is565);
    virtual ~CCredits();
    CCredits(const CCredits&) = delete;
    CCredits& operator=(const CCredits&) = delete;

    // Reads a credits script; every error ends the program.
    void Parse(const char* fileName);
    virtual void Draw(VorskedSurface* surface);
    virtual void Advance();

    int32_t ScrollPosition() const { return m_position; }
    int32_t ScrollStep() const { return m_step; }
    int32_t PauseCounter() const { return m_pause; }
    void SetScrollPosition(int32_t position) { m_position = position; }
    void SetScrollStep(int32_t step) { m_step = step; }
    void SetPauseCounter(int32_t frames) { m_pause = frames; }
    CCreditItem* TopItem() const { return m_top.get(); }
    bool HasBackground() const { return !m_background.empty(); }
    const std::vector<uint16_t>& Background() const { return m_background; }
    // 512 x 512 pixels.
    const uint16_t* FrameBuffer() const { return m_frame; }
    TCreditContext& Context() { return m_context; }
    CLiqWarp& Ripple() { return m_ripple; }
    const std::string& FrameRateText() const { return m_rateText; }
    // Tests and playbacks measure the frame rate on a clock of their own.
    void SetClock(CreditsClock clock)
    {
        m_clock = clock;
        m_rateStarted = false;
    }

protected:
    CCredits();

private:
    void ReleaseOverlay();
    void ReadBackground(const char* name);

    int32_t m_width = kCreditsWidth;
    int32_t m_height = kCreditsHeight;
    int32_t m_position = 0;
    int32_t m_step = -1;
    int32_t m_pause = 0;
    int32_t m_is565 = 1;
    std::unique_ptr<CCreditItem> m_top;
    TCreditContext m_context;
    std::vector<uint16_t> m_background;
    uint16_t* m_frame = nullptr;
    int32_t m_overlayImage = -1;
    int32_t m_overlaySlot = -1;
    int32_t m_overlayList = 0;
    CLiqWarp m_ripple;
    CreditsClock m_clock = CreditsSteadyClock;
    int32_t m_frames = 0;
    int64_t m_lastRateTime = 0;
    bool m_rateStarted = false;
    std::string m_rateText;
};

extern CCredits* g_Credits;
