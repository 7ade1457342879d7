// The story's small handler modules: conversations (module 6), dialog flags
// (module 11) and arithmetic (module 13).
#pragma once

#include "story/ZandreRouter.h"

// Call 1 starts a conversation without a character; queries answer false.
class CKELTARONZandreDialogFunction : public CZandreFunctionModule {
public:
    bool Call(uint32_t id) override;
    bool Query(uint32_t) override { return false; }
};

// Call 1 switches a dialog flag; queries answer false.
class CKELTARONZandreDialogEventFunction : public CZandreFunctionModule {
public:
    bool Call(uint32_t id) override;
    bool Query(uint32_t) override { return false; }
};

// Queries 1-16 compute into an argument node; calls do nothing.
class CKELTARONZandreMathFunction : public CZandreFunctionModule {
public:
    bool Query(uint32_t id) override;
};

// The integer distance of the arithmetic module's query 1.
int32_t ZandreApproximateDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
