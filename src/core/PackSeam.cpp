/*
 * Keeps one process-wide copy of the caller's function table and hands out its address while
 * installed.
 */
#include "core/PackSeam.h"

namespace {

TPackTextAccess g_access{};
bool g_installed = false;

} // namespace

void SetPackTextAccess(const TPackTextAccess* access)
{
    g_installed = access != nullptr;
    g_access = access ? *access : TPackTextAccess{};
}

const TPackTextAccess* GetPackTextAccess()
{
    return g_installed ? &g_access : nullptr;
}
