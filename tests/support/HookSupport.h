// Hook tables in tests: a fixture gives a table the functions of its own
// copy and puts back the ones it had.
#pragma once

#include "core/Hook.h"

// Gives `table` the functions of `hooks`; answers the functions it had.
template <typename Table>
Table ReplaceHooks(Table& table, const Table& hooks)
{
    Table previous = table;
    table = hooks;
    return previous;
}
