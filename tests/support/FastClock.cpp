// Preloaded into the program a recorded run starts (LD_PRELOAD), this makes
// every clock the C library reads run KEL_CLOCK_SCALE times as fast as the
// real one, as a machine that many times as busy would show it: a recorded
// run whose frames take anything from a wall clock, a real-time timer or a
// sleep then draws other frames, and its golden hashes fail. Only the
// program ("kel") is affected; the test programs that start it keep the
// real clocks for their time-outs.
#include <dlfcn.h>
#include <sys/time.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

using ClockGetTime = int (*)(clockid_t, timespec*);

constexpr int kClockIds = 16;
constexpr int64_t kNanoseconds = 1000000000;

int64_t Scale()
{
    static const int64_t scale = [] {
        if (std::strcmp(program_invocation_short_name, "kel") != 0)
            return int64_t(1);
        const char* text = std::getenv("KEL_CLOCK_SCALE");
        const long long value = text ? std::atoll(text) : 1;
        return int64_t(value > 1 ? value : 1);
    }();
    return scale;
}

} // namespace

extern "C" {

int clock_gettime(clockid_t id, timespec* now)
{
    static const auto real = reinterpret_cast<ClockGetTime>(dlsym(RTLD_NEXT, "clock_gettime"));
    static int64_t start[kClockIds];
    static bool started[kClockIds];
    const int result = real(id, now);
    if (result != 0 || id < 0 || id >= kClockIds || Scale() == 1)
        return result;
    const int64_t real_ns = int64_t(now->tv_sec) * kNanoseconds + now->tv_nsec;
    if (!started[id]) {
        started[id] = true;
        start[id] = real_ns;
    }
    const int64_t scaled = start[id] + (real_ns - start[id]) * Scale();
    now->tv_sec = time_t(scaled / kNanoseconds);
    now->tv_nsec = long(scaled % kNanoseconds);
    return result;
}

int gettimeofday(timeval* now, void*)
{
    timespec exact{};
    const int result = clock_gettime(CLOCK_REALTIME, &exact);
    now->tv_sec = exact.tv_sec;
    now->tv_usec = suseconds_t(exact.tv_nsec / 1000);
    return result;
}

time_t time(time_t* out)
{
    timespec exact{};
    clock_gettime(CLOCK_REALTIME, &exact);
    if (out)
        *out = exact.tv_sec;
    return exact.tv_sec;
}

} // extern "C"
