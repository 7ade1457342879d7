// Test entry: fatal errors throw, boxes are recorded and answered, the
// password prompt takes queued answers, and every test ends with the hooks
// it found.
#include "support/HookRestorer.h"
#include "support/TestSupport.h"

#include "core/Error.h"
#include "core/Hook.h"
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

namespace {

[[noreturn]] void ThrowFatal(const char* text)
{
    throw FatalErrorThrown{text};
}

int RecordBox(const char* text, const char* caption, UINT type)
{
    Boxes().shown.push_back({text ? text : "", caption ? caption : "", type});
    if (!Boxes().answers.empty()) {
        int answer = Boxes().answers.front();
        Boxes().answers.pop_front();
        return answer;
    }
    return DefaultMessageBoxAnswer(type);
}

bool AnswerPrompt(const char*, char* out, int outSize, bool)
{
    if (PromptAnswers().empty())
        return false;
    std::snprintf(out, size_t(outSize), "%s", PromptAnswers().front().c_str());
    PromptAnswers().pop_front();
    return true;
}

// Every test starts with an empty box log.
class ResetBoxes : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        Boxes().shown.clear();
        Boxes().answers.clear();
        PromptAnswers().clear();
    }
};

// The tests of a program share one process: a hook a test installs is put
// back when it ends, fixture and all, so it cannot reach the next test.
class HookRestorer : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { m_snapshot.emplace(); }
    void OnTestEnd(const testing::TestInfo&) override { m_snapshot.reset(); }

    std::optional<CHookSnapshot> m_snapshot;
};

} // namespace

testing::TestEventListener* NewHookRestorer()
{
    return new HookRestorer;
}

// Tests ask for impossible sizes on purpose: the allocator must see null.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}

// fontconfig leaves a few bytes of its configuration parse unreachable once,
// when it first loads its configuration.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    SetFatalErrorHandler(ThrowFatal);
    SetMessageBoxHook(RecordBox);
    SetPromptTextHook(AnswerPrompt);
    testing::UnitTest::GetInstance()->listeners().Append(new ResetBoxes);
    testing::UnitTest::GetInstance()->listeners().Append(NewHookRestorer());
    return RUN_ALL_TESTS();
}
