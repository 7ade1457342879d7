// Tells whether an object of the world belongs to a meta object that does
// not stand complete around it: one whose other parts are missing or
// displaced. Works on g_World, g_ObjectManager and g_MetaObjectList.
#pragma once

#include "world/ExternalObjectInfo.h"

#include <cstdint>
#include <vector>

class CMetaObject;

class CMetaIntegrityCheck {
public:
    CMetaIntegrityCheck() = default;
    ~CMetaIntegrityCheck();
    CMetaIntegrityCheck(const CMetaIntegrityCheck&) = delete;
    CMetaIntegrityCheck& operator=(const CMetaIntegrityCheck&) = delete;

    // True when a meta object with a part of the object's type is not
    // complete around it; false also for an object without a record.
    bool CheckObject(int32_t external);
    // The records of the candidates' part types on the tiles of the box,
    // each moved by its type's cube offsets.
    void GatherNearby(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    bool IsCompleteAt(const CMetaObject& meta, int32_t x, int32_t y, int32_t height, int32_t type) const;

    const std::vector<const CMetaObject*>& Candidates() const { return m_candidates; }
    const std::vector<ExternalObjectInfo>& Records() const { return m_records; }

private:
    std::vector<const CMetaObject*> m_candidates;
    std::vector<ExternalObjectInfo> m_records;
};
