// A menu tree of named nodes with pictures (image list 3): each node owns
// its children in insertion order, knows its parent and value, and holds
// its picture, a glowing picture for the hover (the menu buttons' corner
// glow over its effect picture), a second picture with its own glow, an
// optional animation frame, an info text and an optional record of three
// pictures that a level of icons shows around its cells.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CEffect;
class CFont;
struct TSprite;

// The pictures a level shows: the first above the grid (centred when x is
// negative, else at x, y from the grid's corner), the second behind every
// cell, the third over the grid, centred.
struct TMenuPictureBlock {
    int32_t image = -1;
    int32_t x = -1;
    int32_t y = -1;
};
struct TMenuPictureRecord {
    TMenuPictureBlock blocks[3];
};

// The node pictures' image list.
constexpr int32_t kMenuTreeImageList = 3;

class CMenuTreeNode {
public:
    CMenuTreeNode() = default;
    // Ids below 0 mean no picture; the record is copied when given.
    CMenuTreeNode(const char* name, const char* text, const char* secondText, int32_t value, int32_t pictureId,
                  int32_t effectPictureId, int32_t secondPictureId, const TMenuPictureRecord* record);
    // Deletes the subtree and releases its pictures.
    ~CMenuTreeNode();
    CMenuTreeNode(const CMenuTreeNode&) = delete;
    CMenuTreeNode& operator=(const CMenuTreeNode&) = delete;

    // Takes the child; it gets this node as parent, and this node is no
    // leaf any more.
    void AddChild(CMenuTreeNode* child);
    // Null, with a line on the error stream, outside the children.
    CMenuTreeNode* Child(int index) const;
    int ChildCount() const { return int(m_children.size()); }
    CMenuTreeNode* Parent() const { return m_parent; }
    bool IsLeaf() const { return m_leaf != 0; }
    // Numbers this node and its subtree depth-first from the counter; the
    // counter after the subtree.
    int32_t Number(int32_t counter);
    int32_t DepthFirstNumber() const { return m_number; }

    // Requests this subtree's pictures and makes their glows.
    void LoadPictures();
    // Drops the pictures and deletes the glows, children included.
    void ReleasePictures();

    void SetAnimation(int32_t animation, int32_t list, int32_t frame, int32_t x, int32_t y);
    void SetFrame(int32_t frame) { m_animationFrame = frame; }
    int32_t Frame() const { return m_animationFrame; }
    // The frame's sprite and its place in the cell; null without one.
    const TSprite* AnimationSprite(int32_t* x, int32_t* y) const;

    // A copy (null clears it), drawn at (x, y) of the cell in the font.
    void SetInfoText(const char* text, int32_t x = 0, int32_t y = 0, CFont* font = nullptr);
    const char* InfoText() const { return m_hasInfo ? m_info.c_str() : nullptr; }
    int32_t InfoX() const { return m_infoX; }
    int32_t InfoY() const { return m_infoY; }
    CFont* InfoFont() const { return m_infoFont; }

    const std::string& Name() const { return m_name; }
    const std::string& Text() const { return m_text; }
    const std::string& SecondText() const { return m_secondText; }
    int32_t Value() const { return m_value; }
    void SetValue(int32_t value) { m_value = value; }
    // 1 or more shows the second picture.
    int32_t m_state = 0;
    const TMenuPictureRecord* Record() const { return m_hasRecord ? &m_record : nullptr; }

    const TSprite* Picture() const;
    const TSprite* HoverPicture() const;
    const TSprite* SecondPicture() const;
    const TSprite* SecondHoverPicture() const;
    // The record's picture i (0 to 2), null when absent.
    const TSprite* RecordPicture(int index) const;

private:
    struct Held {
        int32_t handle = -1;
        int32_t image = -1;
    };
    static void Request(Held& held, int32_t image);
    static void Drop(Held& held);
    static const TSprite* SpriteOf(const Held& held);
    // The corner glow over the held picture; null when it has none.
    static CEffect* MakeGlow(const Held& held);
    static void DeleteGlow(CEffect*& glow);

    std::string m_name;
    std::string m_text;
    std::string m_secondText;
    std::string m_info;
    int32_t m_hasInfo = 0;
    int32_t m_infoX = 0;
    int32_t m_infoY = 0;
    CFont* m_infoFont = nullptr;
    int32_t m_leaf = 1;
    std::vector<CMenuTreeNode*> m_children;
    CMenuTreeNode* m_parent = nullptr;
    int32_t m_value = 0;
    int32_t m_pictureId = -1;
    int32_t m_effectPictureId = -1;
    int32_t m_secondPictureId = -1;
    Held m_picture;
    Held m_effectPicture;
    Held m_secondPicture;
    CEffect* m_glow = nullptr;
    CEffect* m_secondGlow = nullptr;
    int32_t m_animation = -1;
    int32_t m_animationList = 0;
    int32_t m_animationFrame = 0;
    int32_t m_animationX = 0;
    int32_t m_animationY = 0;
    int32_t m_animationHandle = -1;
    TMenuPictureRecord m_record;
    int32_t m_hasRecord = 0;
    Held m_recordPictures[3];
    int32_t m_number = -1;
};
