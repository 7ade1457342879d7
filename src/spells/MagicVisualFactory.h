// Visuals saved with their class name, for loaders that cannot tell the
// class beforehand (the visuals a projectile carries): the name is written
// before the visual's own record, and a fixed table turns it back into a new,
// unbound, unstarted object of that class.
#pragma once

class CMagicVisual;
class TSaveStream;

// An int32 length and the class name's bytes; the caller then saves the
// visual's own record.
void WriteMagicVisual(TSaveStream& stream, const CMagicVisual& visual);
// Null for a name the table does not know (compared exactly) or whose class
// is not built; a length beyond 255 or below 0 is a damaged save.
CMagicVisual* ReadMagicVisual(TSaveStream& stream);
// The object for a class name, or null.
CMagicVisual* MakeMagicVisualByName(const char* name);
