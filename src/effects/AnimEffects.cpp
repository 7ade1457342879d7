#include "effects/AnimEffects.h"

std::vector<TAnimEffectRecord>& CAnimEffectList::Effects()
{
    static std::vector<TAnimEffectRecord> effects;
    return effects;
}

CSimpleAnimEffect::CSimpleAnimEffect(int32_t x, int32_t y, int32_t z, int32_t animation, int32_t list, int32_t owner,
                                     int32_t value, int32_t flags)
{
    TAnimEffectRecord record;
    record.kind = EAnimEffectKind::kSimple;
    record.x = x;
    record.y = y;
    record.z = z;
    record.animation = animation;
    record.list = list;
    record.owner = owner;
    record.value = value;
    record.flags = flags;
    CAnimEffectList::Effects().push_back(record);
    m_record = CAnimEffectList::Effects().size() - 1;
}

void CSimpleAnimEffect::SetKind(int32_t kind, int32_t value)
{
    std::vector<TAnimEffectRecord>& effects = CAnimEffectList::Effects();
    if (m_record < effects.size()) {
        effects[m_record].effectKind = kind;
        effects[m_record].value = value;
    }
}

TAnimEffectRecord* CSimpleAnimEffect::Record()
{
    std::vector<TAnimEffectRecord>& effects = CAnimEffectList::Effects();
    return m_record < effects.size() ? &effects[m_record] : nullptr;
}

CLitAnimEffect::CLitAnimEffect(const char* light, int32_t x, int32_t y, int32_t z, int32_t animation, int32_t list,
                               int32_t owner, int32_t value, int32_t flags)
{
    TAnimEffectRecord record;
    record.kind = EAnimEffectKind::kLit;
    record.light = light ? light : "";
    record.x = x;
    record.y = y;
    record.z = z;
    record.animation = animation;
    record.list = list;
    record.owner = owner;
    record.value = value;
    record.flags = flags;
    CAnimEffectList::Effects().push_back(record);
}

CLightEffect::CLightEffect(const char* light, int32_t x, int32_t y, int32_t z, int32_t frames, int32_t flags)
{
    TAnimEffectRecord record;
    record.kind = EAnimEffectKind::kLight;
    record.light = light ? light : "";
    record.x = x;
    record.y = y;
    record.z = z;
    record.frames = frames;
    record.flags = flags;
    CAnimEffectList::Effects().push_back(record);
}
