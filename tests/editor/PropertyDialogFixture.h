// The property dialog's world: the world tests' managers and types, the
// GUI with the sample's editor layouts and pictures, a plate manager, and
// the object manager and world as the dialog finds them.
#pragma once

#include "world/WorldTestSupport.h"

#include "EditorMessages.h"

#include "core/Persist.h"
#include "editor/PropertyDialog.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMGui.h"
#include "objects/ObjectManager.h"
#include "plates/PlateManager.h"
#include "tools/datawriters/SampleEditorLayouts.h"
#include "tools/datawriters/SampleLayouts.h"
#include "tools/datawriters/SamplePictures.h"
#include "world/World.h"

#include <filesystem>
#include <memory>
#include <vector>

// The sample's GUI pictures as sprites, drawn once for the test program;
// the image lists take copies.
class PropertyGuiSprites {
public:
    // The set is made at the first call and lives until the program ends. Callers get the pointers
    // but must not free them.
    static const std::vector<TSprite*>& Get()
    {
        static const PropertyGuiSprites set;
        return set.m_sprites;
    }
    ~PropertyGuiSprites()
    {
        for (TSprite*& sprite : m_sprites)
            FreeSprite(&sprite);
    }
    // The destructor frees the sprites, so a copy would free them a second time.
    PropertyGuiSprites(const PropertyGuiSprites&) = delete;
    PropertyGuiSprites& operator=(const PropertyGuiSprites&) = delete;

private:
    PropertyGuiSprites()
    {
        for (const CPicture& picture : DrawSampleGuiPictures())
            m_sprites.push_back(picture.ToSprite());
    }
    std::vector<TSprite*> m_sprites;
};

// Points the globals at the world test's managers for the length of one test. The GUI and the
// plate manager are made and deleted here; the images, world and objects stay with the base
// fixture, so their globals are only cleared.
class PropertyDialogFixture : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        m_screenWidth = g_ScreenWidth;
        m_screenHeight = g_ScreenHeight;
        g_ScreenWidth = 640;
        g_ScreenHeight = 480;
        // Deleted before and after each test, so nothing kept there passes from one test to the
        // next.
        DeletePersist();
        std::filesystem::create_directories("bmg");
        std::filesystem::create_directories("editor");
        ASSERT_TRUE(WriteSampleEditorLayouts("."));
        g_BMGui = new CBMGui(0);
        // The same font 25 times, which gives the indices 0 to 24.
        for (int n = 0; n <= 24; ++n)
            g_BMGui->AddSystemFont("Helmet", 12, 255, 255, 255, 0, 0, 0);
        g_BMGui->BuildFonts(1);
        g_PlateManager = new CPlateManager;
        StartManagers(Types());
        for (TSprite* sprite : PropertyGuiSprites::Get())
            m_images->AddImage(sprite, kSampleGuiList, nullptr, -1);
        g_ImageManager = m_images.get();
        g_World = &OpenWorld();
        m_world->CenterOn(0, 0);
        g_ObjectManager = m_objects.get();
        // The clipboard and the remembered tab are static and outlive a dialog, so a test has to
        // start by clearing them.
        CPropertyDialog::ForgetClipboard();
        CPropertyDialog::SetRememberedTab(0);
    }
    void TearDown() override
    {
        // Plates go before the GUI, and both while the world, object and image globals are still
        // set, so that a dialog left open can still reach them as it is destroyed.
        delete g_PlateManager;
        g_PlateManager = nullptr;
        delete g_BMGui;
        g_BMGui = nullptr;
        DeletePersist();
        CPropertyDialog::ForgetClipboard();
        g_ObjectManager = nullptr;
        g_World = nullptr;
        g_ImageManager = nullptr;
        g_ScreenWidth = m_screenWidth;
        g_ScreenHeight = m_screenHeight;
        WorldTest::TearDown();
    }
    // The world tests' types with names.
    static std::vector<CParentObject> Types()
    {
        // The names are matched by position: each default type needs an entry in the list, so a
        // type added there needs a name here.
        std::vector<CParentObject> types = DefaultTypes();
        const char* const names[] = {"Block", "Door", "Step", "Lamp", "Barrel"};
        for (size_t n = 0; n < types.size(); ++n)
            std::snprintf(types[n].name, sizeof types[n].name, "%s", names[n]);
        return types;
    }
    // A live instance of the type at window (x, y), placed with its record.
    CObjectInstance* PlaceLive(int32_t parent, int32_t x, int32_t y)
    {
        CObjectInstance* instance = m_objects->NewInstance(parent);
        // The position is set before the world is told of the object, and the record then gets the
        // same x and y.
        instance->x = x;
        instance->y = y;
        m_world->UpdateObject(kUpdateAdd, 0, 0, instance, false);
        m_objects->StoreInstanceInfo(instance, x, y, 0, parent);
        return instance;
    }
    // A failed read marks the test as failed but still returns, with the record zeroed beforehand.
    ExternalObjectInfo RecordOf(int32_t external)
    {
        ExternalObjectInfo record{};
        EXPECT_TRUE(m_objects->ReadExternalRecord(external, &record));
        return record;
    }

    int m_screenWidth = 0;
    int m_screenHeight = 0;
    CHookSnapshot m_hooks;
};
