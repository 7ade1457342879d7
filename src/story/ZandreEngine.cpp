/*
 * Passes story saving, loading and checking to the Zandre engine, emptying its data before a load.
 */
#include "story/ZandreEngine.h"

#include "story/Zandre.h"

TZandreEngineState g_ZandreEngine;

bool SaveZandre(const char* file)
{
    return Zandre.Save(file);
}

bool LoadZandre(const char* file)
{
    Zandre.DeleteAllData();
    return Zandre.Load(file);
}

bool CheckZandre(const char* file)
{
    return Zandre.Check(file);
}
