// Where the views keep their stream sockets, and how a sender finds them: one folder per
// user, $XDG_RUNTIME_DIR/triglance (or triglance-UID in the temporary folder when that is not
// set), mode 0700, holding one socket per view named after its process id.
#pragma once

#include <string>
#include <sys/types.h>
#include <sys/un.h>
#include <vector>

// The folder, without touching the file system.
std::string ViewSocketDirectoryPath();

// The folder, made when missing (with create) and checked: a real folder, not a link, owned
// by us, mode 0700. Empty, with the reason, when it is missing or fails a check.
std::string OpenViewSocketDirectory(bool create, std::string* reason);

// "view-PID.sock", and back; zero when name is not of that form.
std::string ViewSocketName(pid_t pid);
pid_t ViewSocketPid(const std::string& name);
// A process id written in plain decimal; zero when digits is anything else.
pid_t ParseViewPid(const std::string& digits);

struct RunningView {
    pid_t pid = 0;
    std::string path;
};

// The views whose socket takes a connection, in order of process id. A socket left by a
// process that died refuses it and is left out.
std::vector<RunningView> ListRunningViews();

// Removes from directory the view sockets whose process is gone and on which no one listens;
// returns how many.
int RemoveStaleViewSockets(const std::string& directory);

// The socket address of path; false, with the reason, when the path is too long for one.
bool MakeViewSocketAddress(const std::string& path, sockaddr_un* address, std::string* reason);

// A blocking connection to the socket at path, listened on by a process of our own user;
// -1 with the reason. The folder's checks alone cannot promise that: it may be swapped
// between the check and the connection.
int ConnectViewSocket(const std::string& path, std::string* reason);

// True when a process listens on the socket at path (a probe connection, closed at once).
bool ViewSocketListens(const std::string& path);
