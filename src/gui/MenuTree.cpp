/*
 * Keeps a menu as a tree of nodes, each with its texts, value, pictures, glows and an optional
 * animation. Picture numbers are only stored at first; LoadPictures turns them into handles for a
 * node and its whole subtree, and ReleasePictures gives them back the same way. The sprite getters
 * return null until the pictures are loaded. A parent owns its children, so deleting the root
 * releases and deletes the entire tree.
 */
#include "gui/MenuTree.h"

#include "effects/EffectCornerGlow.h"
#include "graphics/Sprite.h"
#include "gui/BMLookPictures.h"

#include <cstdio>

CMenuTreeNode::CMenuTreeNode(const char* name, const char* text, const char* secondText, int32_t value,
                             int32_t pictureId, int32_t effectPictureId, int32_t secondPictureId,
                             const TMenuPictureRecord* record)
    : m_name(name ? name : ""), m_text(text ? text : ""), m_secondText(secondText ? secondText : ""), m_value(value),
      m_pictureId(pictureId), m_effectPictureId(effectPictureId), m_secondPictureId(secondPictureId)
{
    if (record) {
        // The record is copied, so the caller's pointer is not kept.
        m_record = *record;
        m_hasRecord = 1;
    }
}

CMenuTreeNode::~CMenuTreeNode()
{
    // Must run while the children still exist, since it descends into them; their own destructors
    // then call it again with the handles already reset.
    ReleasePictures();
    for (CMenuTreeNode* child : m_children)
        delete child;
}

// Takes ownership: the child must come from new and belong to no other node, because the
// destructor deletes it.
void CMenuTreeNode::AddChild(CMenuTreeNode* child)
{
    if (!child)
        return;
    child->m_parent = this;
    m_children.push_back(child);
    m_leaf = 0;
}

CMenuTreeNode* CMenuTreeNode::Child(int index) const
{
    if (index < 0 || index >= ChildCount()) {
        std::fprintf(stderr, "NULL child requested, nr %d\n", index);
        return nullptr;
    }
    return m_children[size_t(index)];
}

// Numbers the subtree in preorder and returns the next free number. Starting at 0, a root with
// children A and B, where A has one child, gets 0, A 1, A's child 2, B 3, and the call returns 4.
int32_t CMenuTreeNode::Number(int32_t counter)
{
    m_number = counter++;
    for (CMenuTreeNode* child : m_children)
        counter = child->Number(counter);
    return counter;
}

void CMenuTreeNode::Request(Held& held, int32_t image)
{
    // Whatever was held goes back first, otherwise its handle would be lost when overwritten. A
    // negative image therefore just empties the slot.
    Drop(held);
    if (image < 0)
        return;
    int32_t w = 0;
    int32_t h = 0;
    held.handle = RequestLookPicture(kLookImage, image, kMenuTreeImageList, &w, &h);
    held.image = image;
}

void CMenuTreeNode::Drop(Held& held)
{
    if (held.handle >= 0)
        ReleaseLookPicture(kLookImage, held.handle, kMenuTreeImageList);
    held = Held{};
}

const TSprite* CMenuTreeNode::SpriteOf(const Held& held)
{
    if (held.handle < 0)
        return nullptr;
    int32_t x = 0;
    int32_t y = 0;
    return LookPictureSprite(kLookImage, held.handle, 0, kMenuTreeImageList, &x, &y);
}

CEffect* CMenuTreeNode::MakeGlow(const Held& held)
{
    const TSprite* sprite = SpriteOf(held);
    if (!sprite)
        return nullptr;
    auto* glow = new CEffectCornerGlow;
    glow->Init(sprite, -1, -1, -1, -1, &kMenuButtonGlow);
    return glow;
}

// Takes the pointer by reference so that the member itself becomes null and a repeated call does
// nothing.
void CMenuTreeNode::DeleteGlow(CEffect*& glow)
{
    if (!glow)
        return;
    glow->Release();
    delete glow;
    glow = nullptr;
}

void CMenuTreeNode::LoadPictures()
{
    // Makes a reload possible without holding any picture twice.
    ReleasePictures();
    Request(m_picture, m_pictureId);
    Request(m_effectPicture, m_effectPictureId);
    // The glow is built from the sprite of the picture requested just before, so this order
    // matters; if there is no sprite, the glow stays null and so does the hover picture.
    m_glow = MakeGlow(m_effectPicture);
    Request(m_secondPicture, m_secondPictureId);
    m_secondGlow = MakeGlow(m_secondPicture);
    if (m_hasRecord)
        for (int i = 0; i < 3; ++i)
            Request(m_recordPictures[i], m_record.blocks[i].image);
    if (m_animation >= 0) {
        int32_t w = 0;
        int32_t h = 0;
        m_animationHandle = RequestLookPicture(kLookAnimation, m_animation, m_animationList, &w, &h);
    }
    for (CMenuTreeNode* child : m_children)
        child->LoadPictures();
}

void CMenuTreeNode::ReleasePictures()
{
    // The glows go before the pictures they were made from.
    DeleteGlow(m_glow);
    DeleteGlow(m_secondGlow);
    Drop(m_picture);
    Drop(m_effectPicture);
    Drop(m_secondPicture);
    for (Held& held : m_recordPictures)
        Drop(held);
    if (m_animationHandle >= 0)
        ReleaseLookPicture(kLookAnimation, m_animationHandle, m_animationList);
    m_animationHandle = -1;
    for (CMenuTreeNode* child : m_children)
        child->ReleasePictures();
}

void CMenuTreeNode::SetAnimation(int32_t animation, int32_t list, int32_t frame, int32_t x, int32_t y)
{
    // The old handle has to be released with the list it was requested from, so this comes before
    // m_animationList changes. The new animation gets its handle only at the next LoadPictures.
    if (m_animationHandle >= 0)
        ReleaseLookPicture(kLookAnimation, m_animationHandle, m_animationList);
    m_animationHandle = -1;
    m_animation = animation;
    m_animationList = list;
    m_animationFrame = frame;
    m_animationX = x;
    m_animationY = y;
}

const TSprite* CMenuTreeNode::AnimationSprite(int32_t* x, int32_t* y) const
{
    if (m_animationHandle < 0)
        return nullptr;
    const int32_t frames = LookFrameCount(kLookAnimation, m_animationHandle, m_animationList);
    // On this and the previous early return, x and y are left unwritten, so callers must check for
    // null before using them.
    if (m_animationFrame < 0 || m_animationFrame >= frames)
        return nullptr;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    const TSprite* sprite =
        LookPictureSprite(kLookAnimation, m_animationHandle, m_animationFrame, m_animationList, &offsetX, &offsetY);
    *x = m_animationX + offsetX;
    *y = m_animationY + offsetY;
    return sprite;
}

void CMenuTreeNode::SetInfoText(const char* text, int32_t x, int32_t y, CFont* font)
{
    // Null means no info text, while an empty string still counts as one.
    m_hasInfo = text ? 1 : 0;
    m_info = text ? text : "";
    m_infoX = x;
    m_infoY = y;
    m_infoFont = font;
}

const TSprite* CMenuTreeNode::Picture() const
{
    return SpriteOf(m_picture);
}

const TSprite* CMenuTreeNode::HoverPicture() const
{
    // The image comes from the glow, which a reload deletes and makes anew, so fetch it again
    // after LoadPictures.
    return m_glow ? m_glow->m_newImage : nullptr;
}

const TSprite* CMenuTreeNode::SecondPicture() const
{
    return SpriteOf(m_secondPicture);
}

const TSprite* CMenuTreeNode::SecondHoverPicture() const
{
    return m_secondGlow ? m_secondGlow->m_newImage : nullptr;
}

const TSprite* CMenuTreeNode::RecordPicture(int index) const
{
    return m_hasRecord && index >= 0 && index < 3 ? SpriteOf(m_recordPictures[index]) : nullptr;
}
