// Why an operation failed, in words for the person who asked for it: what was tried, on which
// file or thing, and the reason (the system's words for an errno, or ours). Each layer fills one
// in through an optional last parameter and keeps its plain result; the command line prints
// Message() and the viewer's message boxes can show the same text.
#pragma once

#include <string>

// The reason given for every allocation that fails on the input's account.
inline constexpr const char* kNotEnoughMemory = "not enough memory";

struct Failure {
    std::string operation; // "read", "write", "render"
    std::string subject;   // the file, or what was being made
    std::string reason;    // "No space left on device", "not a regular file"
    int errorNumber = 0;   // the errno behind reason, 0 when it is not a system error

    // "cannot write out.png: No space left on device"
    std::string Message() const;
};

// Each fills *failure when failure is given and returns false, so a failing path can end in
// `return Fail(...)`.
bool Fail(Failure* failure, std::string operation, std::string subject, std::string reason);
// The reason is strerror(error).
bool FailWithErrno(Failure* failure, std::string operation, std::string subject, int error);
// The reason is "not enough memory for <what>".
bool FailOutOfMemory(Failure* failure, std::string operation, std::string subject,
                     const char* what);
