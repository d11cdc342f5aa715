// Reading the model named on the command line while the toolkit starts and the window is
// made: the read and the weld run on a worker thread, and the document's first reload takes
// the result instead of reading the file again. Nothing else runs off the interface thread,
// and a reload of any other path, or any later reload, reads the file itself.
#pragma once

#include <memory>
#include <string>

class zuReadSTL;

namespace ModelPrefetch
{

// Starts reading path (as LoadModelLikeDocument does) on a worker thread.
void Start(const std::string& path);

// When a read of path was started and not yet taken: waits for it and hands over the reader,
// with *opened telling whether the file could be opened. Otherwise nullptr.
std::unique_ptr<zuReadSTL> Take(const std::string& path, bool* opened);

// Waits for a read nobody took and frees it.
void Discard();

} // namespace ModelPrefetch
