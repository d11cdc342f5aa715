// Running part of a test in a child process, waited for with a deadline: for code that may hang
// (a FIFO opened for reading), die (an allocation under a lowered address-space limit) or must
// run with limits the test itself should not have (a small file-size limit, as a full disk);
// and running a program with its output caught (RunCapturing).
#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "FileText.h"

struct ChildOutcome {
    bool finished = false; // false: still running at the deadline, and killed
    bool exited = false;   // exited rather than killed by a signal
    int status = -1;       // the exit status, or the signal
};

inline std::string Describe(const ChildOutcome& outcome)
{
    if (!outcome.finished)
        return "still running at the deadline";
    return (outcome.exited ? "exit status " : "killed by signal ") + std::to_string(outcome.status);
}

// Waits for child until the deadline; kills it if it is still running then. While it runs,
// turn() is called over and over (for a test that serves the child's peer meanwhile); without
// one, the wait sleeps a little between looks.
inline ChildOutcome WaitWithDeadline(pid_t child, std::chrono::seconds deadline,
                                     const std::function<void()>& turn = {})
{
    ChildOutcome outcome;
    if (child < 0)
        return outcome;
    const auto end = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child)
            break;
        if (done < 0 || std::chrono::steady_clock::now() >= end) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return outcome;
        }
        if (turn)
            turn();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    outcome.finished = true;
    outcome.exited = WIFEXITED(status);
    outcome.status = outcome.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    return outcome;
}

// AddressSanitizer reserves terabytes of shadow memory up front, so nothing runs under a limit
// of the address space in a sanitized build.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSpaceCanBeLimited = false;
#else
inline constexpr bool kAddressSpaceCanBeLimited = true;
#endif

// Limits a child takes on before it runs its body or program.
struct ChildLimits {
    std::optional<rlim_t> addressSpace; // RLIMIT_AS, bytes
    std::optional<rlim_t> fileSize;     // RLIMIT_FSIZE, bytes; SIGXFSZ is ignored, so a write
                                        // past it fails with EFBIG as on a full disk
};

inline void ApplyLimits(const ChildLimits& limits)
{
    if (limits.addressSpace) {
        const rlimit limit{*limits.addressSpace, *limits.addressSpace};
        ::setrlimit(RLIMIT_AS, &limit);
    }
    if (limits.fileSize) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{*limits.fileSize, *limits.fileSize};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
}

// Runs body in a forked child; its result is the child's exit status (125 when it throws).
inline ChildOutcome RunInChild(const std::function<int()>& body, std::chrono::seconds deadline,
                               const ChildLimits& limits = {})
{
    const pid_t child = ::fork();
    if (child == 0) {
        ApplyLimits(limits);
        int status = 125;
        try {
            status = body();
        } catch (...) {
        }
        ::_exit(status);
    }
    return WaitWithDeadline(child, deadline);
}

// Starts a program with the given arguments (argv[0] is the program's path), its environment
// changed by environment ("NAME=value" sets, "NAME" alone removes), limits, standard input
// from /dev/null, and its standard output and error in files; -1 when it cannot fork.
inline pid_t StartProgram(const std::vector<std::string>& arguments,
                          const std::vector<std::string>& environment, const std::string& outFile,
                          const std::string& errFile, const ChildLimits& limits = {})
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
            ::dup2(err, 2) < 0)
            ::_exit(126);
        for (const std::string& entry : environment) {
            if (entry.find('=') == std::string::npos)
                ::unsetenv(entry.c_str());
            else
                ::putenv(const_cast<char*>(entry.c_str()));
        }
        ApplyLimits(limits);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return child;
}

// Runs a program as StartProgram starts it and waits for it until the deadline.
inline ChildOutcome RunProgram(const std::vector<std::string>& arguments,
                               const std::vector<std::string>& environment,
                               const std::string& outFile, const std::string& errFile,
                               std::chrono::seconds deadline, const ChildLimits& limits = {})
{
    return WaitWithDeadline(StartProgram(arguments, environment, outFile, errFile, limits),
                            deadline);
}

// What a program printed, and how it ended.
struct ProgramOutput {
    int status = -1; // the exit status; -1 when killed by a signal or still running at the deadline
    bool timedOut = false;
    std::string out, err;
};

// Runs a program as RunProgram does, its output caught in two files of the folder scratch that
// are read back and removed; turn() as for WaitWithDeadline.
inline ProgramOutput RunCapturing(const std::vector<std::string>& arguments,
                                  const std::vector<std::string>& environment,
                                  const std::string& scratch,
                                  std::chrono::seconds deadline = std::chrono::seconds(60),
                                  const std::function<void()>& turn = {})
{
    const std::string outFile = scratch + "/.run-stdout", errFile = scratch + "/.run-stderr";
    const ChildOutcome outcome =
        WaitWithDeadline(StartProgram(arguments, environment, outFile, errFile), deadline, turn);
    ProgramOutput output;
    output.timedOut = !outcome.finished;
    if (outcome.finished && outcome.exited)
        output.status = outcome.status;
    output.out = ReadFileText(outFile);
    output.err = ReadFileText(errFile);
    ::unlink(outFile.c_str());
    ::unlink(errFile.c_str());
    return output;
}

// Runs body in a fresh copy of the test program that runs only the current test: for bodies
// that need a process of their own (no threads or freed memory left by other tests, as a
// fork would inherit). The copy finds the variable below naming its test and runs the body.
inline ChildOutcome RunInFreshProcess(const std::function<int()>& body,
                                      std::chrono::seconds deadline)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    const char* marked = std::getenv("TRIGLANCE_FRESH_TEST");
    if (marked != nullptr && name == marked) {
        int status = 125;
        try {
            status = body();
        } catch (...) {
        }
        ::_exit(status);
    }
    const std::string filter = "--gtest_filter=" + name;
    const std::string mark = "TRIGLANCE_FRESH_TEST=" + name;
    return RunProgram({"/proc/self/exe", filter}, {mark}, "/dev/null", "/dev/null", deadline);
}
