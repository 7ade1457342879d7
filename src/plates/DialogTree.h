// A tree of dialog texts: each node holds a name, a text and two further
// texts, and its child nodes; it is written to and read from a binary file
// and can count the wrapped lines of its texts.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class CFont;

class CDialogTreeNode {
public:
    CDialogTreeNode() = default;
    // A leaf with its four texts.
    CDialogTreeNode(const char* name, const char* text, const char* third, const char* fourth);

    // Each text as int32 length and its bytes, the int32 child count, then
    // each child the same way; false when a write failed.
    bool Write(FILE* file) const;
    // Replaces the node by the file's; false (the node emptied) when the
    // file ends early or holds counts beyond what is left of it.
    bool Read(FILE* file);

    void AddChild(std::unique_ptr<CDialogTreeNode> child);
    int32_t ChildCount() const { return int32_t(m_children.size()); }
    // Null for an index out of range, which is reported.
    CDialogTreeNode* GetChild(int32_t index) const;

    // Wrapped lines of the node's text, of one child's text and of all
    // children's texts for the width; without a font every text line
    // counts once.
    int32_t CountTextLines(CFont* font, int32_t width) const;
    int32_t CountChildLines(int32_t index, CFont* font, int32_t width) const;
    int32_t CountChildrenLines(CFont* font, int32_t width) const;

    std::string name;
    std::string text;
    std::string third;
    std::string fourth;
    int32_t leaf = 0;

private:
    bool ReadNode(FILE* file, long end, int depth);

    std::vector<std::unique_ptr<CDialogTreeNode>> m_children;
};
