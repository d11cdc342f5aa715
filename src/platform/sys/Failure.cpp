/*
 * Fills the failure record that callers pass through an optional pointer and turns it into one
 * readable sentence; each helper returns false so a failing path can end in a tail call.
 */
#include "platform/sys/Failure.h"

#include <cerrno>
#include <cstring>
#include <utility>

std::string Failure::Message() const
{
    std::string text = "cannot " + operation;
    // Empty parts are left out: operation "read" with no subject and no reason gives "cannot
    // read".
    if (!subject.empty())
        text += " " + subject;
    if (!reason.empty())
        text += ": " + reason;
    return text;
}

bool Fail(Failure* failure, std::string operation, std::string subject, std::string reason)
{
    if (failure)
        *failure = Failure{std::move(operation), std::move(subject), std::move(reason), 0};
    return false;
}

bool FailWithErrno(Failure* failure, std::string operation, std::string subject, int error)
{
    if (failure)
        *failure = Failure{std::move(operation), std::move(subject), std::strerror(error), error};
    return false;
}

bool FailOutOfMemory(Failure* failure, std::string operation, std::string subject, const char* what)
{
    if (failure) {
        *failure = Failure{std::move(operation), std::move(subject), kNotEnoughMemory, ENOMEM};
        // A null or empty what leaves the reason as plain "not enough memory".
        if (what && *what)
            failure->reason += std::string(" for ") + what;
    }
    return false;
}
