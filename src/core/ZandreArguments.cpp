/*
 * Packs story ids, masking each part to its bit width, and appends nodes to length-capped argument
 * lists.
 */
#include "core/ZandreArguments.h"

uint32_t MakeZandreFunctionId(int32_t module, int32_t field, int32_t number)
{
    return (uint32_t(number) & 0x3FF) << 20 | (uint32_t(field) & 0xFFFF) << 4 | (uint32_t(module) & 0xF);
}

bool CZanArgumentDesc::Add(TZanArgument node)
{
    if (Count() >= kMaxArguments)
        return false;
    m_nodes.push_back(std::move(node));
    return true;
}
