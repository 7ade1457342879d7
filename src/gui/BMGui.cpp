/*
 * Runs the interface around one root control: input and drawing go to the root, with -1 as the
 * answer to input when there is none, and the tooltip is drawn after it. Fonts are first recorded
 * as descriptions and built later by Update, which also keeps the surface matched to the screen
 * size and pixel layout. The built fonts are published as a table pointing into the font list, so
 * each change to that list has to withdraw or republish the table. Objects and callbacks are
 * registered under integer ids in parallel lists for lookup, and the gui does not delete them.
 */
#include "gui/BMGui.h"

#include "core/Config.h"
#include "core/Memory.h"
#include "graphics/Font.h"
#include "graphics/ScreenFonts.h"
#include "graphics/ScreenText.h"
#include "graphics/TextBoxes.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMSurface.h"
#include "gui/BmgLayout.h"
#include "platform/win32/GamePath.h"

#include <algorithm>
#include <cstdio>
#include <memory>

CBMGui* g_BMGui = nullptr;

namespace {

constexpr int kFirstDrawDepth = -99999999;
constexpr int kFontRecordGrowth = 4;
constexpr int kTooltipOffset = 20;
constexpr int kSurfaceTooltipOffset = 16;

// Called for all parallel lists before the first push_back, so that a failed allocation leaves
// them at equal length.
template <class T>
void GrowByOne(std::vector<T>& values)
{
    values.reserve(values.size() + 1);
}

} // namespace

CBMControl* LoadBmgObject(const char* file)
{
    return LoadBmgObject(file, nullptr, 0);
}

// Only the pointer is kept and compared, not the characters, so the text must outlive its time as
// the tooltip. A null text changes nothing; ClearIfCurrent is the way to remove one.
void CBMTooltip::SetText(const char* text)
{
    if (text && text != m_text)
        m_text = text;
}

// A control passing its own text clears the tooltip only while that text is still showing, and
// leaves one set since by another control alone. A nonzero force clears whatever is there.
void CBMTooltip::ClearIfCurrent(const char* text, int force)
{
    if (force || (text && text == m_text))
        m_text = nullptr;
}

void CBMTooltip::MouseMove(int x, int y)
{
    m_x = x;
    m_y = y;
}

void CBMTooltip::Draw()
{
    if (!m_text || !*m_text)
        return;
    int width = 0;
    int height = 0;
    MeasureTextBlock(m_text, &width, &height);
    // Places are tried in order: below the pointer, to its right, and above it as the fallback. On
    // a screen 600 high with the pointer at y 570 and a text 30 high, below would end at 620, so
    // the right side is tried; if the width does not fit there either, the box starts at 540.
    int x = m_x;
    int y = m_y - height;
    if (m_y + kTooltipOffset + height <= g_ScreenHeight) {
        y = m_y + kTooltipOffset;
    } else if (m_x + kTooltipOffset + width <= g_ScreenWidth) {
        x = m_x + kTooltipOffset;
        y = m_y;
    }
    g_TextBoxList.Printf(x, y, kTooltipStyle[0], kTooltipStyle[1], kTooltipStyle[2], 0, "%s", m_text);
}

void CBMTooltip::DrawToSurface(CBMSurface*)
{
    if (!m_text || !*m_text)
        return;
    g_TextBoxList.Printf(m_x + kSurfaceTooltipOffset, m_y + kSurfaceTooltipOffset, kTooltipStyle[0],
                         kTooltipStyle[1], kTooltipStyle[2], 1, "%s", m_text);
}

CBMGui::CBMGui(int tooltipFont) : m_tooltipFont(tooltipFont) {}

CBMGui::~CBMGui()
{
    // The controls go before the fonts, since they keep font addresses.
    delete m_root;
    m_root = nullptr;
    delete m_surface;
    m_surface = nullptr;
    DestroyFonts();
    ClearFontRecords();
    if (g_BMGui == this)
        g_BMGui = nullptr;
}

// Copies the file name, so the caller's string may go. The font is not loaded until the next
// build. The result is the new record count, one more than the index GetFont takes.
int CBMGui::AddBitmapFont(const char* file, int a, int b, int c, int d)
{
    if (m_records.size() == m_records.capacity())
        m_records.reserve(m_records.size() + kFontRecordGrowth);
    FontRecord record;
    record.file = MEM_COPY_TEXT(file);
    record.values[0] = a;
    record.values[1] = b;
    record.values[2] = c;
    record.values[3] = d;
    m_records.push_back(record);
    return int(m_records.size());
}

int CBMGui::AddSystemFont(const char* face, int pointSize, int red, int green, int blue, int red2, int green2,
                          int blue2)
{
    if (m_records.size() == m_records.capacity())
        m_records.reserve(m_records.size() + kFontRecordGrowth);
    FontRecord record;
    record.face = MEM_COPY_TEXT(face);
    record.size = pointSize;
    const int parts[6] = {red, green, blue, red2, green2, blue2};
    const int maxima[6] = {31, 63, 31, 31, 63, 31};
    // Scales 0..255 parts to 5, 6 and 5 bits, rounding down: green 128 becomes 128 * 63 / 255 =
    // 31, and 255 becomes the full 63.
    for (int i = 0; i < 6; ++i)
        record.colours[i] = uint8_t(parts[i] * maxima[i] / 255);
    m_records.push_back(record);
    return int(m_records.size());
}

void CBMGui::BuildFonts(int is565)
{
    if (m_records.empty())
        return;
    // One slot per record, so font numbers match record numbers. A record of the kind not in use
    // leaves its slot null, and GetFont then returns null for that number.
    m_fonts.assign(m_records.size(), nullptr);
    // Without a configuration the system fonts are used.
    const bool bitmapFonts = g_Config && g_Config->use8BitFont;
    for (size_t i = 0; i < m_records.size(); ++i) {
        const FontRecord& record = m_records[i];
        if (bitmapFonts && record.file) {
            auto font = std::make_unique<CFont>();
            font->Load(record.file);
            font->SetCharInfo(' ', record.values[0], record.values[1], record.values[2], record.values[3]);
            if (!is565)
                font->ConvertTo555();
            m_fonts[i] = font.release();
        } else if (!bitmapFonts && record.face) {
            auto* font = new CFont(record.face, record.size, 0, 0, 0, 0);
            font->SetColours(record.colours[0], record.colours[1], record.colours[2], record.colours[3],
                             record.colours[4], record.colours[5]);
            font->BuildAllGlyphs();
            m_fonts[i] = font;
        }
    }
    // Counts the null slots too. Update compares this with the record count, and a lower number
    // would make it rebuild on each call.
    m_builtCount = int(m_records.size());
    PublishFonts();
}

void CBMGui::PublishFonts()
{
    SetScreenFontTable(m_fonts.data(), m_builtCount);
}

void CBMGui::DestroyFonts()
{
    // The table is withdrawn first so that it never points at deleted fonts.
    SetScreenFontTable(nullptr, 0);
    for (CFont* font : m_fonts)
        delete font;
    m_fonts.clear();
    m_builtCount = 0;
}

void CBMGui::RebuildFonts(int is565)
{
    // Controls keep the fonts' addresses: a font built anew moves into the
    // object of the font it replaces.
    std::vector<std::unique_ptr<CFont>> kept;
    // Takes over the old fonts; those not put back below are deleted when the function ends.
    for (CFont* font : m_fonts)
        kept.emplace_back(font);
    m_fonts.clear();
    m_builtCount = 0;
    SetScreenFontTable(nullptr, 0);
    BuildFonts(is565);
    for (size_t i = 0; i < m_fonts.size() && i < kept.size(); ++i) {
        if (!m_fonts[i] || !kept[i])
            continue;
        // The old object receives the new contents and returns to the list, while the object just
        // built, now holding the old contents, is deleted. This changes the list's pointers, and
        // the table is published again afterwards.
        kept[i]->Swap(*m_fonts[i]);
        delete m_fonts[i];
        m_fonts[i] = kept[i].release();
    }
    PublishFonts();
}

void CBMGui::ReleaseFonts()
{
    DestroyFonts();
}

void CBMGui::ClearFontRecords()
{
    for (FontRecord& record : m_records) {
        MemFree(record.file);
        MemFree(record.face);
    }
    m_records.clear();
}

CFont* CBMGui::GetFont(int n) const
{
    return n >= 0 && n < m_builtCount ? m_fonts[size_t(n)] : nullptr;
}

void CBMGui::Update()
{
    const int is565 = g_VorskedDisplay565;
    // Both flags are taken before the surface is replaced, because the new one would already match
    // the display.
    const bool hadSurface = m_surface != nullptr;
    const bool layoutChanged = hadSurface && m_surface->is565 != is565;
    if (!m_surface || m_surface->width != g_ScreenWidth || m_surface->height != g_ScreenHeight || layoutChanged) {
        delete m_surface;
        m_surface = (new CBMSurface)->Init(nullptr, 0, 0, g_ScreenWidth, g_ScreenHeight, 0, is565);
    }
    // Fonts are rebuilt on the first call, on a change of pixel layout, or when records were added
    // since the last build. A change of screen size alone replaces only the surface.
    if (!hadSurface || layoutChanged || int(m_records.size()) != m_builtCount)
        RebuildFonts(is565);
    if (m_root)
        m_root->Refresh();
}

// A known id has its object replaced in place and returns its index; a new id is appended and
// returns the new count.
int CBMGui::RegisterObject(int id, void* object)
{
    for (size_t i = 0; i < m_objectIds.size(); ++i) {
        if (m_objectIds[i] == id) {
            m_objects[i] = object;
            return int(i);
        }
    }
    GrowByOne(m_objects);
    GrowByOne(m_objectIds);
    m_objects.push_back(object);
    m_objectIds.push_back(id);
    return int(m_objects.size());
}

void* CBMGui::FindObject(int id)
{
    if (id < 0 || m_objectIds.empty())
        return nullptr;
    // Remembers the last id found. The index stays right because registering only replaces in
    // place or appends, and reading through it picks up a replaced object. Misses are not
    // remembered.
    if (id == m_cachedId)
        return m_objects[size_t(m_cachedIndex)];
    for (size_t i = 0; i < m_objectIds.size(); ++i) {
        if (m_objectIds[i] == id) {
            m_cachedId = id;
            m_cachedIndex = int(i);
            return m_objects[i];
        }
    }
    return nullptr;
}

int CBMGui::RegisterCallback(int id, TBMCallback function, void* data, intptr_t value)
{
    for (size_t i = 0; i < m_callbackIds.size(); ++i) {
        if (m_callbackIds[i] == id) {
            m_callbacks[i] = function;
            m_callbackData[i] = data;
            m_callbackValues[i] = value;
            return int(i);
        }
    }
    GrowByOne(m_callbacks);
    GrowByOne(m_callbackIds);
    GrowByOne(m_callbackData);
    GrowByOne(m_callbackValues);
    m_callbacks.push_back(function);
    m_callbackIds.push_back(id);
    m_callbackData.push_back(data);
    m_callbackValues.push_back(value);
    return int(m_callbacks.size());
}

// Either output may be null. When the id is negative or unknown, neither output is written, so
// callers must check the returned function first.
TBMCallback CBMGui::FindCallback(int id, void** data, intptr_t* value) const
{
    if (id < 0)
        return nullptr;
    for (size_t i = 0; i < m_callbackIds.size(); ++i) {
        if (m_callbackIds[i] == id) {
            if (data)
                *data = m_callbackData[i];
            if (value)
                *value = m_callbackValues[i];
            return m_callbacks[i];
        }
    }
    return nullptr;
}

int CBMGui::MouseMove(int x, int y)
{
    m_tooltip.MouseMove(x, y);
    return m_root ? m_root->MouseMove(x, y) : -1;
}

int CBMGui::MouseDown(int button, int x, int y)
{
    return m_root ? m_root->MouseDown(button, x, y) : -1;
}

int CBMGui::MouseUp(int button, int x, int y)
{
    return m_root ? m_root->MouseUp(button, x, y) : -1;
}

int CBMGui::HotkeyTest(int virtualKey, int modifiers)
{
    return m_root ? m_root->HotkeyTest(virtualKey, modifiers) : -1;
}

int CBMGui::KeyBindingInput(int virtualKey, int modifiers)
{
    return m_root ? m_root->KeyBindingInput(virtualKey, modifiers) : -1;
}

int CBMGui::KeyChar(int character, int second)
{
    return m_root ? m_root->KeyChar(character, second) : -1;
}

void CBMGui::Draw(VorskedRenderer* renderer)
{
    // Starts over on each draw and is passed by address, so the whole control tree works on one
    // running depth.
    int depth = kFirstDrawDepth;
    if (m_root)
        m_root->Draw(renderer, 0, 0, &depth, kDrawNormal, 0);
    m_tooltip.Draw();
}

void CBMGui::DrawToSurface()
{
    if (!m_surface)
        return;
    if (m_root)
        m_root->DrawToSurface(m_surface, 0, 0, kDrawNormal);
    m_tooltip.DrawToSurface(m_surface);
}

void CBMGui::DrawObjectToSurface(CBMControl* control, int x, int y)
{
    if (m_surface && control)
        control->DrawToSurface(m_surface, x, y, kDrawNormal);
}

void CBMGui::WriteFontLogs()
{
    GameMakeFolder("logs");
    for (int i = 0; i < m_builtCount; ++i) {
        if (!m_fonts[size_t(i)])
            continue;
        char name[32];
        std::snprintf(name, sizeof name, "logs\\font%02d.log", i);
        m_fonts[size_t(i)]->WriteMissingCharsLog(name);
    }
}

void CBMGui::LoadRoot(const char* file)
{
    // The new tree is loaded while the old one still exists, and only then does SetRoot delete the
    // old. If loading gives null, the gui is left without a root.
    SetRoot(LoadBmgObject(file, nullptr, 0));
}

// Takes ownership. The old root is deleted before the new one is stored, so the control passed in
// must not be the current root or part of its tree.
void CBMGui::SetRoot(CBMControl* root)
{
    delete m_root;
    m_root = root;
}
