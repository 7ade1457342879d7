// The game's side of the story engine: the router that sends each story call
// or query to the handler module of its module number, the callbacks the
// engine is given, the story-calls-suspended flag and the start-up.
#pragma once

#include "core/ZandreArguments.h"

#include <cstdint>
#include <memory>

// One handler module. Call and Query see the current list through
// `m_arguments`; by convention argument 0 is a handle of the module's kind.
class CZandreFunctionModule {
public:
    virtual ~CZandreFunctionModule() = default;
    virtual bool Call(uint32_t id);
    virtual bool Query(uint32_t id);

    int32_t Count() const { return m_count; }
    // Argument i; a missing one reads as the integer 0.
    const TZanArgument& Argument(int32_t i) const;
    int32_t Int(int32_t i) const { return Argument(i).value; }
    // A query's answer node; null when the story gave no node there.
    TZanArgument* Result(int32_t i) const;

    CZanArgumentDesc* m_arguments = nullptr;
    int32_t m_count = 0;
};

// Modules 0-3 and 8: calls and queries answer true.
class CKELTARONZandreDefaultFunction : public CZandreFunctionModule {};

// Module 9: calls refused, queries true.
class CZandreRefusingFunction : public CZandreFunctionModule {
public:
    bool Call(uint32_t) override { return false; }
};

class CZandreRouter {
public:
    static constexpr int kModuleCount = 14;

    CZandreRouter();
    CZandreFunctionModule& Module(int32_t module) { return *m_modules[module]; }
    bool Call(uint32_t id, CZanArgumentDesc& args);
    bool Query(uint32_t id, CZanArgumentDesc& args);

private:
    std::unique_ptr<CZandreFunctionModule> m_modules[kModuleCount];
};

// Made by the loader before the engine starts; lives to the end of the program.
extern CZandreRouter* g_ZandreRouter;
void CreateZandreRouter();

// Set and cleared only by engine call 86.
extern int32_t ZandreCallsSuspended;

// The callbacks given to the engine.
bool ZandreCallCallback(uint32_t id, CZanArgumentDesc& args);
bool ZandreQueryCallback(uint32_t id, CZanArgumentDesc& args);
void ZandreErrorCallback(const char* text);
// The story event queue's hooks: the line of the story's call that raises
// an event, and the report of a cascade the queue cut (through the error
// callback, naming the story file and that line).
int32_t ZandreRaisingPlace();
void ZandreCascadeCut(uint32_t id, int32_t place, int32_t deliveries, int32_t dropped);

// Registers the callbacks; with a path compiles it and starts the story.
bool InitZandre(const char* storyFile);
bool MergeZandre(const char* storyFile, const char* savedState, const char* patchFile);
void CloseZandreLog();

constexpr char kStoryFile[] = "storyeditor\\story.kel";
constexpr char kNoStoryFile[] = "storyeditor\\nostory.kel";
// The loader's step: the story file (the fallback file in single-map mode or
// when it fails), "Error starting zandre" when none starts.
void StartZandre(bool multiMap);
