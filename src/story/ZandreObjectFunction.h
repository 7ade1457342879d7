// The story's calls on story objects (module 5), regions of the story region
// set (module 7) and object classes (module 10). Argument 0 is the subject.
#pragma once

#include "story/ZandreRouter.h"

class CKELTARONZandreObjectFunction : public CZandreFunctionModule {
public:
    bool Call(uint32_t id) override;
    bool Query(uint32_t id) override;
};

class CKELTARONZandreRegionFunction : public CZandreFunctionModule {
public:
    bool Call(uint32_t id) override;
    bool Query(uint32_t id) override;
};

// Calls answer true and do nothing.
class CKELTARONZandreModule10Function : public CZandreFunctionModule {
public:
    bool Query(uint32_t id) override;
};
