// Elements of a list menu that edit an int32 somewhere else: a choice among
// named values and a slider over evenly spaced values. Each is two lines
// high: the title, and right after it the current option or the slider's
// marker.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CFont;

struct TChoiceOption {
    const char* text;
    int32_t value;
};
struct TChoiceDescription {
    const char* title;
    int32_t count;
    const TChoiceOption* options;
};
struct TSliderDescription {
    const char* title;
    int32_t minimum;
    int32_t step;
    // Positions, and the pixels they spread over.
    int32_t count;
    int32_t pixelWidth;
};

class CListMenuElement {
public:
    virtual ~CListMenuElement() = default;
    // True when the key was the element's.
    virtual bool Key(int virtualKey) = 0;
    // True when the point (relative to the element) hit it.
    virtual bool Click(int x, int y) = 0;
    // The description's type belongs to the element.
    virtual void Build(const void* description, int32_t* target, CFont* font) = 0;
    void SetTarget(int32_t* target) { m_target = target; }
    virtual void Draw(int x, int y, int depth) = 0;
    // Takes the position from the target's value.
    virtual void Sync() = 0;
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }

protected:
    int TextWidth(const char* text) const;
    int LineHeight() const;

    std::string m_title;
    int32_t* m_target = nullptr;
    CFont* m_font = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
};

class CChoiceElement : public CListMenuElement {
public:
    // Enter, Space, PageDown, Right, Down and numpad + the next option
    // (after the last the first), PageUp, Left, Up and numpad - the one
    // before; the target then holds the option's value.
    bool Key(int virtualKey) override;
    // Inside the element it acts as Enter.
    bool Click(int x, int y) override;
    // A TChoiceDescription.
    void Build(const void* description, int32_t* target, CFont* font) override;
    void Draw(int x, int y, int depth) override;
    // The option holding the target's value; unchanged when none does.
    void Sync() override;

    int Current() const { return m_current; }

private:
    struct Option {
        std::string text;
        int32_t value;
    };
    std::vector<Option> m_options;
    int m_current = 0;
};

class CSliderElement : public CListMenuElement {
public:
    // PageUp, Left, Up, numpad - one down; PageDown, Right, Down, numpad +
    // one up; Home and End to the ends; the target then holds minimum +
    // step x position.
    bool Key(int virtualKey) override;
    // Right of the title: the nearest position left of the point.
    bool Click(int x, int y) override;
    // A TSliderDescription.
    void Build(const void* description, int32_t* target, CFont* font) override;
    void Draw(int x, int y, int depth) override;
    void Sync() override;

    int Position() const { return m_position; }

private:
    void Store();

    int32_t m_minimum = 0;
    int32_t m_step = 1;
    int32_t m_count = 1;
    int32_t m_pixelWidth = 0;
    int32_t m_position = 0;
    int32_t m_titleWidth = 0;
    int32_t m_pixelsPerPosition = 0;
    int32_t m_halfStep = 0;
};
