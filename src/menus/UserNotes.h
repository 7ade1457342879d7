// The player's automap notes, kept with a save ("mapflags.000"). Made on
// first use. The automap does not place notes yet, so a save holds none.
#pragma once

class CUserNotes {
public:
    // False when the file cannot be written whole.
    bool SaveFile(const char* file) const;
    // False, the notes untouched, when the file is missing or damaged.
    bool Load(const char* file);
};

extern CUserNotes* g_UserNotes;
// The notes object, made when absent.
CUserNotes& UserNotes();
void DestroyUserNotes();
