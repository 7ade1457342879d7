#include "core/SavedGameName.h"

bool WriteSavedGameName(const char*, const char*)
{
    return false;
}

TSavedGameNameState ReadSavedGameName(const char*, std::string&)
{
    return TSavedGameNameState::Missing;
}

bool IsSameGameName(const std::string&, const char*)
{
    return true;
}
