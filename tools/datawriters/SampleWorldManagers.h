// The managers a world over the sample tree needs (no animations, no quick
// grid), made from the tree in the current folder.
#pragma once

#include "world/World.h"

#include <memory>

class CCellManager;
class CCubeManager;
class CImageManager;
class CObjectManager;

struct TSampleWorldManagers {
    TSampleWorldManagers();
    ~TSampleWorldManagers();
    TSampleWorldManagers(const TSampleWorldManagers&) = delete;
    TSampleWorldManagers& operator=(const TSampleWorldManagers&) = delete;

    // The set a CWorld is made with.
    TWorldManagers World() const;

    std::unique_ptr<CImageManager> images;
    std::unique_ptr<CCubeManager> cubes;
    std::unique_ptr<CObjectManager> objects;
    std::unique_ptr<CCellManager> cells;
};
