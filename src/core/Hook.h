// Hooks: the functions through which a lower library calls code of a higher
// one. A hook belongs to a table and has a name; every live hook can be
// listed, so the program and its tests can tell which are still empty. The
// shell installs them all in one place.
//
// A table is a struct of hooks that names itself:
//
//     struct TExampleHooks {
//         static constexpr char kHookTable[] = "example";
//         KEL_HOOK(died, void(CAgent& agent, int32_t how));
//     };
//
// An empty hook does nothing and answers a value-initialised result.
#pragma once

#include <type_traits>
#include <utility>
#include <vector>

class CHookBase {
public:
    // Any function pointer, stored without its type.
    using RawFunction = void (*)();

    const char* Table() const { return m_table; }
    const char* Name() const { return m_name; }
    bool IsSet() const { return m_function != nullptr; }
    RawFunction Raw() const { return m_function; }
    void SetRaw(RawFunction function) { m_function = function; }
    // Back to the function the hook was declared with (none for most).
    void Reset() { m_function = m_default; }

    // Every live hook, in no particular order.
    static CHookBase* First();
    CHookBase* Next() const { return m_next; }

protected:
    CHookBase(const char* table, const char* name, RawFunction initial);
    // A copy is a hook of its own with the same table, name and function.
    CHookBase(const CHookBase& other);
    // Assignment takes the function only.
    CHookBase& operator=(const CHookBase& other)
    {
        m_function = other.m_function;
        return *this;
    }
    ~CHookBase();

    RawFunction m_function;

private:
    void Link();

    const char* m_table;
    const char* m_name;
    RawFunction m_default;
    CHookBase* m_prev = nullptr;
    CHookBase* m_next = nullptr;
};

template <typename Signature>
class THook;

template <typename R, typename... Args>
class THook<R(Args...)> : public CHookBase {
public:
    using Function = R (*)(Args...);

    THook(const char* table, const char* name, Function initial = nullptr)
        : CHookBase(table, name, reinterpret_cast<RawFunction>(initial))
    {
    }
    THook(const THook&) = default;
    THook& operator=(const THook&) = default;
    ~THook() = default;

    THook& operator=(Function function)
    {
        m_function = reinterpret_cast<RawFunction>(function);
        return *this;
    }
    Function Get() const { return reinterpret_cast<Function>(m_function); }
    explicit operator bool() const { return m_function != nullptr; }
    bool operator==(Function function) const { return Get() == function; }

    R operator()(Args... args) const
    {
        if (const Function function = Get())
            return function(std::forward<Args>(args)...);
        if constexpr (!std::is_void_v<R>)
            return R{};
    }
};

// A member hook of a table struct that declares `kHookTable`.
#define KEL_HOOK(name, ...) THook<__VA_ARGS__> name{kHookTable, #name}

// Calls `visit(hook)` for every live hook.
template <typename Visit>
void ForEachHook(Visit&& visit)
{
    for (CHookBase* hook = CHookBase::First(); hook; hook = hook->Next())
        visit(*hook);
}

// Keeps the functions of every hook alive at its making and puts them back
// when it ends; a test that installs its own hooks holds one.
class CHookSnapshot {
public:
    CHookSnapshot();
    ~CHookSnapshot();
    CHookSnapshot(const CHookSnapshot&) = delete;
    CHookSnapshot& operator=(const CHookSnapshot&) = delete;

private:
    struct TSaved {
        CHookBase* hook;
        CHookBase::RawFunction function;
    };
    std::vector<TSaved> m_saved;
};
