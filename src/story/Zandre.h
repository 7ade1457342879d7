// The story engine: compiles a story file, runs its init block and its
// event handlers, and keeps the story's state (globals, fired `once`
// handlers) across saves. The game reaches it through four callbacks.
#pragma once

#include "core/ZandreArguments.h"

#include <cstdint>
#include <memory>
#include <vector>

struct TZandreProgram;
struct TZanHandler;
struct TZanStmt;
struct TZanExpr;
struct TZanInvoke;
struct TZanSlot;

struct TZandreInitFunction {
    uint32_t (*makeId)(int32_t module, int32_t field, int32_t number) = nullptr;
    bool (*call)(uint32_t id, CZanArgumentDesc& args) = nullptr;
    bool (*query)(uint32_t id, CZanArgumentDesc& args) = nullptr;
    void (*error)(const char* text) = nullptr;
};

class CZandre {
public:
    // Statements and loop turns one handler run may take.
    static constexpr int32_t kStepBudget = 100000;

    CZandre();
    ~CZandre();
    CZandre(const CZandre&) = delete;
    CZandre& operator=(const CZandre&) = delete;

    void RegisterKELFunctions(const TZandreInitFunction& functions);
    // Replaces the story; false (no story then) on any error, each reported
    // through the error callback with file and line. The mode is not used.
    bool Compile(const char* path, const char* mode);
    // Sets the globals to their first values and runs the init block.
    bool InitGame();
    // Runs the handlers of the event in file order; false while another
    // event runs (the engine is never re-entered) or without a story.
    bool Event(uint32_t id, const CZanArgumentDesc& args);
    bool Save(const char* path);
    // The engine's state from a save; a damaged file leaves the state that
    // `DeleteAllData` gives, and false.
    bool Load(const char* path);
    // Whether a save would load whole; the state is not touched.
    bool Check(const char* path);
    // Globals back to their first values, no `once` handler fired.
    void DeleteAllData();
    bool PrepareMerge() { return false; }
    bool Merge() { return false; }
    bool ApplyPatchFile(const char*, const char*) { return false; }
    void CloseLogFile() {}

    // Drops the story and its callbacks.
    void Reset();
    bool HasStory() const { return m_program != nullptr; }
    // The line of the call that runs now, 0 outside the story's runs.
    int32_t CallLine() const { return m_running ? m_callLine : 0; }
    // Through the error callback: the event queue cut the cascade of event
    // `id` raised by the call at `line`, dropping its rest or leaving it for
    // the next tick.
    void ReportCascadeCut(uint32_t id, int32_t line, int32_t deliveries, bool dropped);
    // A global by name, null when the story has none.
    const TZanArgument* Global(const char* name) const;

private:
    struct TFrame;
    void Report(int32_t line, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void RunHandler(const TZanHandler& handler, const CZanArgumentDesc* args);
    void Exec(const std::vector<TZanStmt>& body, TFrame& frame);
    TZanArgument Eval(const TZanExpr& expr, TFrame& frame);
    bool Truth(const TZanExpr& expr, TFrame& frame);
    bool Invoke(const TZanInvoke& invoke, bool query, int32_t line, TFrame& frame);
    void Store(const TZanSlot& slot, TZanArgument value, TFrame& frame);
    bool ParseSave(const std::vector<int32_t>& words, bool commit);

    std::unique_ptr<TZandreProgram> m_program;
    std::vector<TZanArgument> m_globals;
    std::vector<uint8_t> m_fired;
    TZandreInitFunction m_functions;
    bool m_running = false;
    int32_t m_callLine = 0;
};

extern CZandre Zandre;
