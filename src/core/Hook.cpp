#include "core/Hook.h"

namespace {

// Constant-initialised, so hooks of other files may link themselves in
// during static initialisation in any order.
constinit CHookBase* g_firstHook = nullptr;

} // namespace

CHookBase::CHookBase(const char* table, const char* name, RawFunction initial)
    : m_function(initial), m_table(table), m_name(name), m_default(initial)
{
    Link();
}

CHookBase::CHookBase(const CHookBase& other)
    : m_function(other.m_function), m_table(other.m_table), m_name(other.m_name), m_default(other.m_default)
{
    Link();
}

CHookBase::~CHookBase()
{
    if (m_prev)
        m_prev->m_next = m_next;
    else
        g_firstHook = m_next;
    if (m_next)
        m_next->m_prev = m_prev;
}

void CHookBase::Link()
{
    m_next = g_firstHook;
    if (m_next)
        m_next->m_prev = this;
    g_firstHook = this;
}

CHookBase* CHookBase::First()
{
    return g_firstHook;
}

CHookSnapshot::CHookSnapshot()
{
    ForEachHook([this](CHookBase& hook) { m_saved.push_back({&hook, hook.Raw()}); });
}

CHookSnapshot::~CHookSnapshot()
{
    // Only hooks that still live are put back; a hook made since keeps its
    // function.
    ForEachHook([this](CHookBase& hook) {
        for (const TSaved& saved : m_saved)
            if (saved.hook == &hook) {
                hook.SetRaw(saved.function);
                break;
            }
    });
}
