/*
 * Starts a private Xvfb in a child process and learns its display number. The parent passes the
 * write end of a pipe with -displayfd, then reads the number one byte at a time until a newline,
 * end of file or a 20-second deadline. The destructor stops the child and reaps it.
 */
#include "PrivateXServer.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

PrivateXServer::PrivateXServer(int width, int height)
{
    int pipeFds[2];
    // On failure pid stays -1, so the destructor does nothing.
    if (::pipe(pipeFds) != 0)
        return;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string fd = std::to_string(pipeFds[1]);
    pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        // The server's output is sent to /dev/null so it does not mix with the test output.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        // -displayfd: the server picks a free display and writes its number to the pipe.
        std::vector<const char*> args = {"Xvfb",     "-displayfd",   fd.c_str(),  "-screen",
                                         "0",        screen.c_str(), "-nolisten", "tcp",
                                         "-noreset", nullptr};
        ::execvp("Xvfb", const_cast<char* const*>(args.data()));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    // A failed fork: the write end is already closed and nothing is running.
    if (pid < 0) {
        ::close(pipeFds[0]);
        return;
    }
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd poller{pipeFds[0], POLLIN, 0};
        // The 100 ms poll lets the loop check the deadline even when the server writes nothing.
        if (::poll(&poller, 1, 100) <= 0)
            continue;
        char c = 0;
        // Since the parent closed its write end, the read returns 0 if the server exits without
        // writing, which ends the loop.
        if (::read(pipeFds[0], &c, 1) != 1)
            break;
        if (c == '\n')
            break;
        number += c;
    }
    ::close(pipeFds[0]);
    if (!number.empty())
        display = ":" + number;
}

PrivateXServer::~PrivateXServer()
{
    // pid is -1 when the pipe or fork failed.
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    // waitpid reaps the child after SIGTERM.
    int status = 0;
    ::waitpid(pid, &status, 0);
}
