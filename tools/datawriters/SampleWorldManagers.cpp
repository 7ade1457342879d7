/*
 * Builds the managers in the order of their members, as later ones take earlier ones, and lends
 * them out as plain pointers.
 */
#include "tools/datawriters/SampleWorldManagers.h"
#include "graphics/ImageManager.h"
#include "objects/ObjectManager.h"
#include "world/CellManager.h"
#include "world/CubeManager.h"

TSampleWorldManagers::TSampleWorldManagers()
    : images(MakeGameImageManager(0)), cubes(MakeGameCubeManager(images.get())),
      objects(std::make_unique<CObjectManager>(kParentsFile, images.get(), cubes.get(), nullptr)),
      cells(std::make_unique<CCellManager>(cubes.get(), objects.get()))
{
}

// Defaulted here, where the managers' types are complete, as deleting through unique_ptr needs.
TSampleWorldManagers::~TSampleWorldManagers() = default;

// The result owns nothing: this object must outlive its use.
TWorldManagers TSampleWorldManagers::World() const
{
    TWorldManagers managers;
    managers.cells = cells.get();
    managers.objects = objects.get();
    managers.images = images.get();
    return managers;
}
