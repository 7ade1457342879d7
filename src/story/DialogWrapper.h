// The conversation bridge: the conversation state that goes with a save
// ("dialogs.000"). The conversation library is not built yet, so a save
// holds no conversation records.
#pragma once

#include <cstdint>

class CDialogWrapper {
public:
    // False when the file cannot be written whole.
    bool Save(const char* file) const;
    // False, the state untouched, when the file is missing or damaged.
    bool Load(const char* file);

    // The running conversation, -1 none; a save is made between
    // conversations, so it is not kept.
    int32_t m_currentDialog = -1;
};

extern CDialogWrapper g_DialogWrapper;
