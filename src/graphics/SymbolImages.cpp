#include "graphics/SymbolImages.h"
#include "core/SymbolTable.h"
#include "graphics/Sprite.h"

namespace {

// Bytes of the file form: a plain sprite's block, or a container's head and
// its members' file forms.
int64_t FileFormSize(const TSprite* sprite)
{
    if (!IsSpriteContainer(sprite))
        return sprite->size;
    int64_t size = 8;
    for (int i = 0; i < SpriteContainerCount(sprite); ++i)
        size += FileFormSize(SpriteContainerMember(sprite, i));
    return size;
}

int32_t ImageFileSize(const void* image)
{
    int64_t size = FileFormSize(static_cast<const TSprite*>(image));
    return size > INT32_MAX ? 0 : int32_t(size);
}

bool WriteImage(FILE* file, const void* image)
{
    return WriteSprite(file, static_cast<const TSprite*>(image));
}

// The sprite must take exactly the bytes the node announced.
void* ReadImage(FILE* file, int32_t size)
{
    long start = std::ftell(file);
    TSprite* sprite = ReadSprite(file);
    if (sprite && start >= 0 && std::ftell(file) - start != size)
        FreeSprite(&sprite);
    return sprite;
}

void ReleaseImageTexture(void* image)
{
    ReleaseSpriteTexture(image, 1);
}

void FreeImage(void* image)
{
    auto* sprite = static_cast<TSprite*>(image);
    FreeSprite(&sprite);
}

} // namespace

void InstallSymbolImageHooks()
{
    g_SymImageHooks.fileSize = ImageFileSize;
    g_SymImageHooks.write = WriteImage;
    g_SymImageHooks.read = ReadImage;
    g_SymImageHooks.releaseTexture = ReleaseImageTexture;
    g_SymImageHooks.free = FreeImage;
}
