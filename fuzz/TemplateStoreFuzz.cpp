// The template store's binary file and its text form from outside bytes:
// a store that loads saves and loads again to the same types and counts,
// and the text form imports whatever its lines say.
#include "fuzz/FuzzSupport.h"

#include "editor/TemplateStore.h"
#include "editor/TerrainRules.h"

#include <cstdlib>

namespace {

bool SameTemplateShape(const CTemplateStore& a, const CTemplateStore& b)
{
    if (a.GetTypeCount() != b.GetTypeCount())
        return false;
    for (int32_t t = 0; t < a.GetTypeCount(); ++t) {
        if (a.GetType(t).name != b.GetType(t).name || a.GetTemplateCount(t) != b.GetTemplateCount(t))
            return false;
        for (int32_t n = 0; n < a.GetTemplateCount(t); ++n)
            if (a.GetTemplate(t, n).objects.size() != b.GetTemplate(t, n).objects.size() ||
                a.GetTemplate(t, n).cells.size() != b.GetTemplate(t, n).cells.size())
                return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    // The terrain table's logs stay in the scratch folder.
    setenv("KEL_USER_DATA", "user", 1);
    CTerrainRules rules;
    for (const char* name : {"none", "grass", "paving", "sand", "water"})
        rules.AddTerrain(name);
    g_TerrainRules = &rules;
    FuzzWriteFile("editor\\templates.000", data, size);
    FuzzWriteFile("editor\\templates.dat", data, size);

    CTemplateStore store;
    if (store.Load("editor\\templates.000")) {
        CTemplateStore again;
        if (!store.Save("editor\\copy.000") || !again.Load("editor\\copy.000") || !SameTemplateShape(store, again))
            std::abort();
    } else if (store.GetTypeCount() != 0) {
        std::abort();
    }
    if (!store.ImportText("editor\\templates.dat"))
        std::abort();
    store.ExportText("editor\\copy.dat");
    g_TerrainRules = nullptr;
    return 0;
}
