// A private Xvfb for one test process, so that windows, screenshots and the clipboard of tests
// running side by side never meet. Stopped (by its own pid) when the object goes.
#pragma once

#include <string>

#include <sys/types.h>

class PrivateXServer
{
  public:
    // Starts Xvfb with a screen of width x height; Display() is empty when it failed.
    PrivateXServer(int width = 1280, int height = 1024);
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // ":N", or empty.
    const std::string& Display() const { return display; }

  private:
    pid_t pid = -1;
    std::string display;
};
