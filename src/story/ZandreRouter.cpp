/*
 * Connects the story engine to the game. The engine gets plain callback functions, which make the
 * router on first use and pass it the id and the argument list. The router picks a module by the
 * number inside the id, points it at the list and runs its Call or Query, and the bool goes
 * straight back to the engine. InitZandre registers the callbacks before it compiles and starts a
 * story; StartZandre adds the fallback file.
 */
#include "story/ZandreRouter.h"

#include "core/Error.h"
#include "core/StoryEvents.h"
#include "story/Zandre.h"
#include "story/ZandreDialogFunction.h"
#include "story/ZandreEngineFunction.h"
#include "story/ZandreNpcFunction.h"
#include "story/ZandreObjectFunction.h"

#include <cstdio>

CZandreRouter* g_ZandreRouter = nullptr;
int32_t ZandreCallsSuspended = 0;

namespace {

constexpr int32_t kEngineModule = 12;
constexpr int32_t kSuspendCall = 86;

const TZanArgument kMissingArgument = TZanArgument::Int(0);

// A module number of 14 or more goes to module 0, whose default handler answers true.
int32_t RoutedModule(uint32_t id)
{
    const int32_t module = ZandreModule(id);
    return module >= CZandreRouter::kModuleCount ? 0 : module;
}

void Fill(CZandreFunctionModule& module, CZanArgumentDesc& args)
{
    // The list stays the caller's, and the pointer is left in the module afterwards, so Argument()
    // and Result() count only while the call runs; a nested call to the same module replaces it.
    module.m_arguments = &args;
    module.m_count = args.Count();
}

} // namespace

bool CZandreFunctionModule::Call(uint32_t)
{
    return true;
}

bool CZandreFunctionModule::Query(uint32_t)
{
    return true;
}

const TZanArgument& CZandreFunctionModule::Argument(int32_t i) const
{
    if (!m_arguments || i < 0 || i >= m_count)
        return kMissingArgument;
    return (*m_arguments)[i];
}

TZanArgument* CZandreFunctionModule::Result(int32_t i) const
{
    if (!m_arguments || i < 0 || i >= m_count)
        return nullptr;
    return &(*m_arguments)[i];
}

// Each of the 14 slots must be filled, because Call and Query use the chosen one without a null
// test.
CZandreRouter::CZandreRouter()
{
    for (int32_t module : {0, 1, 2, 3, 8})
        m_modules[module] = std::make_unique<CKELTARONZandreDefaultFunction>();
    m_modules[9] = std::make_unique<CZandreRefusingFunction>();
    // Characters, story objects, regions, object classes; dialogs and dialog
    // flags; arithmetic.
    m_modules[4] = std::make_unique<CKELTARONZandreNpcFunction>();
    m_modules[5] = std::make_unique<CKELTARONZandreObjectFunction>();
    m_modules[7] = std::make_unique<CKELTARONZandreRegionFunction>();
    m_modules[10] = std::make_unique<CKELTARONZandreModule10Function>();
    m_modules[6] = std::make_unique<CKELTARONZandreDialogFunction>();
    m_modules[11] = std::make_unique<CKELTARONZandreDialogEventFunction>();
    m_modules[13] = std::make_unique<CKELTARONZandreMathFunction>();
    m_modules[kEngineModule] = std::make_unique<CKELTARONZandreEngineFunction>();
}

bool CZandreRouter::Call(uint32_t id, CZanArgumentDesc& args)
{
    const int32_t module = RoutedModule(id);
    // While calls are suspended they answer true without running. Call 86 of the engine module
    // still gets through, so that it can end the suspension; queries are not held back.
    if (ZandreCallsSuspended && !(ZandreModule(id) == kEngineModule && ZandreNumber(id) == kSuspendCall))
        return true;
    Fill(*m_modules[module], args);
    return m_modules[module]->Call(id);
}

bool CZandreRouter::Query(uint32_t id, CZanArgumentDesc& args)
{
    const int32_t module = RoutedModule(id);
    Fill(*m_modules[module], args);
    return m_modules[module]->Query(id);
}

void CreateZandreRouter()
{
    if (!g_ZandreRouter)
        g_ZandreRouter = new CZandreRouter;
}

bool ZandreCallCallback(uint32_t id, CZanArgumentDesc& args)
{
    CreateZandreRouter();
    return g_ZandreRouter->Call(id, args);
}

bool ZandreQueryCallback(uint32_t id, CZanArgumentDesc& args)
{
    CreateZandreRouter();
    return g_ZandreRouter->Query(id, args);
}

void ZandreErrorCallback(const char* text)
{
    // Printed as well, so a story that fails to start shows why before the
    // fatal box.
    std::fprintf(stderr, "Zandre error is %s\n", text);
    Warning("Zandre error is %s\n", text);
}

int32_t ZandreRaisingPlace()
{
    return Zandre.CallLine();
}

void ZandreCascadeCut(uint32_t id, int32_t place, int32_t deliveries, int32_t dropped)
{
    Zandre.ReportCascadeCut(id, place, deliveries, dropped != 0);
}

bool InitZandre(const char* storyFile)
{
    TZandreInitFunction functions;
    functions.makeId = MakeZandreFunctionId;
    functions.call = ZandreCallCallback;
    functions.query = ZandreQueryCallback;
    functions.error = ZandreErrorCallback;
    Zandre.RegisterKELFunctions(functions);
    // With no path only the callbacks are registered, and that counts as success.
    if (!storyFile)
        return true;
    return Zandre.Compile(storyFile, "r+") && Zandre.InitGame();
}

bool MergeZandre(const char* storyFile, const char* savedState, const char* patchFile)
{
    Zandre.DeleteAllData();
    // The || chain fixes the order and stops at the first failure. The old data is deleted by
    // then, so a false leaves no earlier story to go on with.
    if (!Zandre.Load(savedState) || !Zandre.PrepareMerge() || !Zandre.Compile(storyFile, "r") || !Zandre.InitGame() ||
        !Zandre.Merge())
        return false;
    return !patchFile || Zandre.ApplyPatchFile(patchFile, "r");
}

void CloseZandreLog()
{
    Zandre.CloseLogFile();
}

void StartZandre(bool multiMap)
{
    CreateZandreRouter();
    if (multiMap) {
        if (InitZandre(kStoryFile))
            return;
        Warning("Can't compile zandre | using nostory.kel");
    }
    // Reached in single-map mode and after a failed story file; if this one fails too, there is
    // nothing left to try.
    if (!InitZandre(kNoStoryFile))
        FatalError("Error starting zandre");
}
