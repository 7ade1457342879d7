// The story's calls on characters (module 4); argument 0 is the character.
#pragma once

#include "story/ZandreRouter.h"

class CKELTARONZandreNpcFunction : public CZandreFunctionModule {
public:
    bool Call(uint32_t id) override;
    bool Query(uint32_t id) override;
};
