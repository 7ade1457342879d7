// Two controls programs build in code: the chooser, which shows one value
// of a list between a next and a previous button and steps through the
// list on their clicks, and the placeholder file list of the editor's
// file-open window.
#pragma once

#include "gui/BMControl.h"

#include <cstdint>
#include <string>
#include <vector>

class CBMChooserControl : public CBMControl {
public:
    struct Size {
        int32_t width, height;
    };

    // The count and the tables belong to the caller and outlive the chooser.
    CBMChooserControl(CBMControl* next, CBMControl* previous, const int32_t* count, const char* const* const* texts);
    CBMChooserControl(CBMControl* next, CBMControl* previous, const int32_t* count, const Size* const* sizes);
    ~CBMChooserControl() override;

    void SetLabel(const char* label);
    const std::string& Label() const { return m_label; }
    // The index shown, within the values (0 when there are none).
    int Current();
    const char* const* const* Texts() const { return m_texts; }

    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int x, int y) override;
    int MouseMove(int x, int y) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last) override;
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int Refresh() override;
    int HitTest(int x, int y) override;

    int32_t m_current = 0;
    int32_t m_enabled = 1;
    int32_t m_nextX = 0, m_nextY = 0;
    int32_t m_previousX = 0, m_previousY = 0;
    int32_t m_valueX = 0, m_valueY = 0;
    int32_t m_labelX = 0, m_labelY = 0;

private:
    int Count() const { return m_count ? *m_count : 0; }
    // The value's text into `text` (20 bytes), "-" when none is shown.
    const char* ValueText(char* text, int size);
    int ButtonState();

    CBMControl* m_next;
    CBMControl* m_previous;
    const int32_t* m_count;
    const char* const* const* m_texts = nullptr;
    const Size* const* m_sizes = nullptr;
    std::string m_label;
    bool m_hasLabel = false;
};

class CBMTextListControl : public CBMControl {
public:
    static constexpr int kItemCount = 10;

    CBMTextListControl();
    ~CBMTextListControl() override;

    // Ten placeholder texts for any text, none for null.
    void SetItems(const char* text);

    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int x, int y) override;
    int MouseMove(int x, int y) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last) override;
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int Refresh() override { return 1; }
    int HitTest(int x, int y) override;

    int ItemUnderPointer() const { return m_under; }
    int ChosenItem() const { return m_chosen; }
    int ItemCount() const { return int(m_items.size()); }
    const char* Item(int index) const { return m_items[std::size_t(index)].c_str(); }

private:
    int ItemAt(int x, int y) const;

    int m_under = -1;
    int m_pressed = -1;
    std::vector<std::string> m_items;
    int m_chosen = -1;
};
