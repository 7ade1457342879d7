// A world capture in progress: the editor shell frame steps it once per frame.
#pragma once

class CWorldCapture {
public:
    virtual ~CWorldCapture() = default;

    virtual void Step() {}
};

// Set while a capture runs.
extern CWorldCapture* g_WorldCapture;
