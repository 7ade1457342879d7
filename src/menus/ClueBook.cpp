#include "menus/ClueBook.h"

CClueBook* g_ClueBook = nullptr;
