/*
 * Gives the program a handful of Windows calls on a POSIX system: sleeping, named semaphores,
 * closing handles, the open file limit and a check for a display. A named semaphore is a file
 * under an exclusive flock, so holding the name means keeping the descriptor in its
 * SemaphoreHandle open. CreateSemaphoreA ignores the counts it is given, and CloseHandle gives the
 * name up again.
 */
#include "platform/win32/Win32.h"
#include "platform/win32/Win32Files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

struct SemaphoreHandle {
    // -1 when the handle holds no lock: the semaphore has no name, or the name was already held.
    int fd;
};

// Only letters, digits, '.', '-' and '_' reach the file name.
std::string LockFileName(const char* name)
{
    std::string safe;
    for (const char* c = name; *c; ++c) {
        const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
                           *c == '.' || *c == '-' || *c == '_';
        safe += plain ? *c : '_';
    }
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    if (!folder || !*folder)
        folder = std::getenv("TMPDIR");
    if (!folder || !*folder)
        folder = "/tmp";
    return std::string(folder) + "/kel-" + safe + ".lock";
}

} // namespace

void Sleep(DWORD milliseconds)
{
    usleep(useconds_t(milliseconds) * 1000);
}

HANDLE CreateSemaphoreA(void*, LONG, LONG, const char* name)
{
    if (!name || !*name) {
        SetLastError(0);
        return new SemaphoreHandle{-1};
    }
    // O_CLOEXEC keeps a program started from here from inheriting the descriptor, which would keep
    // the lock alive after CloseHandle.
    const int fd = open(LockFileName(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        SetLastError(DWORD(errno));
        return nullptr;
    }
    // LOCK_NB makes a held lock fail at once with EWOULDBLOCK. The caller then still gets a
    // handle, so only ERROR_ALREADY_EXISTS tells it that the name was taken.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        close(fd);
        if (!held) {
            SetLastError(DWORD(errno));
            return nullptr;
        }
        SetLastError(ERROR_ALREADY_EXISTS);
        return new SemaphoreHandle{-1};
    }
    SetLastError(0);
    return new SemaphoreHandle{fd};
}

BOOL CloseHandle(HANDLE handle)
{
    if (!handle || handle == INVALID_HANDLE_VALUE)
        return FALSE;
    auto* semaphore = static_cast<SemaphoreHandle*>(handle);
    if (semaphore->fd >= 0)
        close(semaphore->fd);
    delete semaphore;
    return TRUE;
}

int _setmaxstdio(int wanted)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return -1;
    // Only the soft limit is raised, and at most to the hard one: asking for 2048 under a hard
    // limit of 1024 sets and returns 1024.
    if (limit.rlim_cur < rlim_t(wanted)) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= rlim_t(wanted) ? rlim_t(wanted)
                                                                                              : limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return limit.rlim_cur >= rlim_t(wanted) ? wanted : int(limit.rlim_cur);
}

bool DisplayAvailable()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}
