// A world capture in progress: the editor shell frame steps it once per frame.
#pragma once

#include <cstdint>

class CEditorMapView;

class CWorldCapture {
public:
    virtual ~CWorldCapture() = default;

    // False when the file cannot be made.
    virtual bool Start(CEditorMapView*, int32_t, int32_t, int32_t, int32_t, const char*, int32_t) { return false; }
    // Moves the view to the next strip.
    virtual void NextStrip() {}
    // Takes the frame; true when the picture is complete.
    virtual bool Step() { return true; }
    // No file open: finished, or never started.
    virtual bool IsDone() const { return true; }
};

// Set while a capture runs.
extern CWorldCapture* g_WorldCapture;
