// The smallest clipboard manager that keeps a copied PNG picture alive after its program ends:
// it owns CLIPBOARD_MANAGER, answers a SAVE_TARGETS request by fetching image/png from the
// clipboard's owner, then owns the clipboard itself and serves that picture. Runs on a thread
// with its own connection to the given display.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

class MiniClipboardManager
{
  public:
    explicit MiniClipboardManager(const std::string& display);
    ~MiniClipboardManager();
    MiniClipboardManager(const MiniClipboardManager&) = delete;
    MiniClipboardManager& operator=(const MiniClipboardManager&) = delete;

    // True once it owns CLIPBOARD_MANAGER and waits for requests.
    bool Running() const { return running; }
    // True once a program handed its picture over.
    bool Stored() const { return stored; }
    size_t StoredBytes() const { return storedBytes; }

  private:
    void Run(std::string display);

    std::atomic<bool> running{false};
    std::atomic<bool> stop{false};
    std::atomic<bool> stored{false};
    std::atomic<size_t> storedBytes{0};
    std::thread thread;
};
