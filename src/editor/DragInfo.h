// The meta object the object editor holds in hand: which one, where its
// origin is, and the semantics each part gets when it is placed.
#pragma once

#include "world/ObjectSemantics.h"

#include <cstdint>
#include <memory>
#include <vector>

class CMetaObject;
class CObjectInstance;

class CDragInfo {
public:
    CDragInfo() = default;
    ~CDragInfo();
    CDragInfo(const CDragInfo&) = delete;
    CDragInfo& operator=(const CDragInfo&) = delete;

    // False for -1 or a failed load of the defaults; without defaults the
    // parts get their types' own on placement.
    bool SetMeta(int32_t meta, bool withDefaults);
    // The meta object the instance belongs to, with the semantics its parts
    // have in the world; removes its instances (protected ones too) when
    // asked. A failed pick-up removes nothing.
    bool PickUp(const CObjectInstance* instance, int32_t worldX, int32_t worldY, bool remove);

    int32_t GetPartCount() const { return m_partCount; }
    int32_t GetMetaIndex() const { return m_meta; }
    int32_t GetFirstType() const;
    // Null without semantics or past the parts.
    const ObjectSemantics* GetPartSemantics(int32_t n) const;
    ObjectSemantics* PartSemanticsForEdit(int32_t n);
    bool HasStoryObject() const;

    void MoveTo(int32_t x, int32_t y, bool snap);
    void Snap();
    // Onto the ground at the attached position when set, else at (x, y).
    int32_t Place();
    void SetAttached(int32_t x, int32_t y);
    void ClearAttached() { m_attached = false; }

    bool LoadDefaultSemantics();
    bool LoadWorldSemantics();
    void RequestImages();
    void ReleaseImages();

    int32_t GetX() const { return m_x; }
    int32_t GetY() const { return m_y; }
    bool IsAttached() const { return m_attached; }
    int32_t GetGrabX() const { return m_grabX; }
    int32_t GetGrabY() const { return m_grabY; }

private:
    int32_t m_grabX = 0;
    int32_t m_grabY = 0;
    int32_t m_x = -1;
    int32_t m_y = -1;
    bool m_attached = false;
    int32_t m_attachedX = 0;
    int32_t m_attachedY = 0;
    int32_t m_meta = -1;
    const CMetaObject* m_object = nullptr;
    int32_t m_partCount = 0;
    std::vector<int32_t> m_images;
    std::unique_ptr<ObjectSemantics[]> m_semantics;
};

// Moves (x, y) so a footprint `width` wide and `depth` deep (both as the
// sizes minus one, depth halved) stays inside one 32-unit cell; `originX`
// and `originY` are added before the remainders are taken.
void SnapFootprint(int32_t& x, int32_t& y, int32_t width, int32_t depth, int32_t originX = 0, int32_t originY = 0);
// The same for a screen point, with the map view's origin.
void SnapFootprintToCell(int32_t& x, int32_t& y, int32_t width, int32_t depth);
// Places the map view's held object type at the absolute point when its
// cube fits: the creation's result, else 0.
int32_t PlaceHeldObject(int32_t x, int32_t y);
