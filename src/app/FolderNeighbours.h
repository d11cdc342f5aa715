// Stepping through the STL files of a folder: the files are ordered by name as people count
// ("part2" before "part10"), letters compared without case, and the step wraps at the ends.
#pragma once

#include <string>
#include <vector>

// True when a comes before b: runs of digits compare by their value, other characters
// without case; names equal that way fall back to plain byte order.
bool NaturalLess(const std::string& a, const std::string& b);

// The names of the regular files in folder whose name ends in ".stl" in any case, in natural
// order; empty when the folder cannot be read.
std::vector<std::string> StlFilesInFolder(const std::string& folder);

// The STL file step places after (step > 0) or before (step < 0) path in its folder,
// wrapping at the ends; empty when the folder holds no STL file. A path that is not in the
// folder's list (deleted since) steps from where it would stand.
std::string NeighbourStlFile(const std::string& path, int step);
