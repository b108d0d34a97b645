#include "Benchmarks/BenchmarkChildRun.h"
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// A child process longer than this is stuck, not slow: it is killed and the run reported.
constexpr int kChildLimitSeconds = 300;

std::string JoinedCommand(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const std::string& argument : arguments)
        line += (line.empty() ? "" : " ") + argument;
    return line;
}
} // namespace

ChildRun RunChild(const std::vector<std::string>& arguments)
{
    ChildRun run;
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const auto begin = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
    {
        run.error = "could not start " + arguments[0] + ": " + strerror(spawned);
        return run;
    }
    // The process descriptor turns readable when the child ends, so the wait has a limit and
    // wakes at the exit itself. The system call directly: glibc 2.36's <sys/pidfd.h> declares
    // pidfd_open without C linkage for C++.
    const int descriptor = int(syscall(SYS_pidfd_open, pid, 0));
    int waitError = descriptor < 0 ? errno : 0;
    bool ended = false;
    if (descriptor >= 0)
    {
        pollfd ready = {descriptor, POLLIN, 0};
        int polled;
        do
            polled = poll(&ready, 1, kChildLimitSeconds * 1000);
        while (polled < 0 && errno == EINTR);
        waitError = polled < 0 ? errno : 0;
        ended = polled > 0;
        close(descriptor);
    }
    if (!ended)
        kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const std::string command = JoinedCommand(arguments);
    if (waitError != 0)
        run.error = "could not wait for it with a limit (" + std::string(strerror(waitError)) + "), so it was killed: " + command;
    else if (!ended)
        run.error = "still running after " + std::to_string(kChildLimitSeconds) + " s, so it was killed: " + command;
    else if (WIFSIGNALED(status))
        run.error = "ended by signal " + std::to_string(WTERMSIG(status)) + ": " + command;
    else if (WEXITSTATUS(status) != 0)
        run.error = "exited with status " + std::to_string(WEXITSTATUS(status)) + ": " + command;
    return run;
}

