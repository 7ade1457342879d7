/*
 * Stores a tree of dialog nodes in a binary file and counts the lines its texts take when wrapped.
 * A node is written as four length-prefixed texts, a child count and then its children, depth
 * first, so reading must follow exactly that order. Reading checks lengths and counts against the
 * file's end before trusting them, and a failure anywhere empties the root.
 */
#include "plates/DialogTree.h"

#include "core/ByteOrder.h"
#include "graphics/Font.h"

namespace {

// Deeper trees are damage, not dialogs.
constexpr int kDialogTreeMaxDepth = 256;
// Four empty texts and a child count.
constexpr long kDialogTreeNodeMinBytes = 5 * 4;

bool WriteTreeText(FILE* file, const std::string& text)
{
    return WriteLE32(file, int32_t(text.size())) &&
           (text.empty() || std::fwrite(text.data(), 1, text.size(), file) == text.size());
}

bool ReadTreeText(FILE* file, long end, std::string& text)
{
    int32_t length = 0;
    if (!ReadLE32(file, length) || length < 0)
        return false;
    const long at = std::ftell(file);
    // Checked before the text is sized, so a damaged length can't ask for more memory than the
    // file has bytes left.
    if (at < 0 || length > end - at)
        return false;
    text.assign(size_t(length), '\0');
    return length == 0 || std::fread(text.data(), 1, size_t(length), file) == size_t(length);
}

int32_t CountWrappedLines(const std::string& text, CFont* font, int32_t width)
{
    if (text.empty())
        return 0;
    if (!font) {
        // Without a font the width is ignored and only line feeds count: "a\nb" gives 2, and so
        // does "a\n".
        int32_t lines = 1;
        for (char c : text)
            lines += c == '\n' ? 1 : 0;
        return lines;
    }
    int32_t lines = 0;
    const char* p = text.c_str();
    while (p && *p) {
        const char* next = nullptr;
        font->BreakLine(p, width, &next, nullptr);
        ++lines;
        // A line that takes nothing ends the count.
        p = next == p ? nullptr : next;
    }
    return lines;
}

} // namespace

CDialogTreeNode::CDialogTreeNode(const char* nodeName, const char* nodeText, const char* thirdText,
                                 const char* fourthText)
    : name(nodeName ? nodeName : ""), text(nodeText ? nodeText : ""), third(thirdText ? thirdText : ""),
      fourth(fourthText ? fourthText : ""), leaf(1)
{
}

bool CDialogTreeNode::Write(FILE* file) const
{
    bool ok = WriteTreeText(file, name) && WriteTreeText(file, text) && WriteTreeText(file, third) &&
              WriteTreeText(file, fourth) && WriteLE32(file, int32_t(m_children.size()));
    // After the first failure no further child is written, but what already reached the file stays
    // there.
    for (const auto& child : m_children)
        ok = ok && child->Write(file);
    return ok;
}

bool CDialogTreeNode::Read(FILE* file)
{
    // The end is measured once and handed down, then the position is restored, so a node can start
    // anywhere in the file.
    const long start = std::ftell(file);
    bool ok = start >= 0 && std::fseek(file, 0, SEEK_END) == 0;
    const long end = ok ? std::ftell(file) : -1;
    ok = ok && end >= start && std::fseek(file, start, SEEK_SET) == 0 && ReadNode(file, end, 0);
    // Children read before the failure are dropped too, so callers never see half a tree; leaf is
    // left as it was.
    if (!ok) {
        name.clear();
        text.clear();
        third.clear();
        fourth.clear();
        m_children.clear();
    }
    return ok;
}

bool CDialogTreeNode::ReadNode(FILE* file, long end, int depth)
{
    m_children.clear();
    int32_t count = 0;
    if (depth > kDialogTreeMaxDepth || !ReadTreeText(file, end, name) || !ReadTreeText(file, end, text) ||
        !ReadTreeText(file, end, third) || !ReadTreeText(file, end, fourth) || !ReadLE32(file, count) || count < 0)
        return false;
    const long at = std::ftell(file);
    // Each child needs at least 20 bytes: with 50 left, a count of 3 is refused before any child
    // is read.
    if (at < 0 || count > (end - at) / kDialogTreeNodeMinBytes)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        auto child = std::make_unique<CDialogTreeNode>();
        if (!child->ReadNode(file, end, depth + 1))
            return false;
        m_children.push_back(std::move(child));
    }
    return true;
}

void CDialogTreeNode::AddChild(std::unique_ptr<CDialogTreeNode> child)
{
    if (child)
        m_children.push_back(std::move(child));
}

CDialogTreeNode* CDialogTreeNode::GetChild(int32_t index) const
{
    if (index < 0 || index >= ChildCount()) {
        std::fprintf(stderr, "NULL child requested, nr %d\n", int(index));
        return nullptr;
    }
    // The node keeps ownership; the pointer is good only while the child lives.
    return m_children[size_t(index)].get();
}

int32_t CDialogTreeNode::CountTextLines(CFont* font, int32_t width) const
{
    return CountWrappedLines(text, font, width);
}

int32_t CDialogTreeNode::CountChildLines(int32_t index, CFont* font, int32_t width) const
{
    const CDialogTreeNode* child = GetChild(index);
    return child ? child->CountTextLines(font, width) : 0;
}

int32_t CDialogTreeNode::CountChildrenLines(CFont* font, int32_t width) const
{
    int32_t lines = 0;
    // Direct children only, not their descendants; a child with empty text adds 0.
    for (const auto& child : m_children)
        lines += child->CountTextLines(font, width);
    return lines;
}
