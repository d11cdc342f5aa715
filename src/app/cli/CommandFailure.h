// How the headless commands report a failure: "triglance: " and the failure's message on
// standard error, and the exit status the command gives that kind of failure.
#pragma once

#include "platform/sys/Failure.h"

// Prints the failure and returns status.
int ReportFailure(const Failure& failure, int status);
// Prints "triglance: warning: ..." for a failure the command goes on after.
void ReportWarning(const Failure& failure, const char* consequence);
