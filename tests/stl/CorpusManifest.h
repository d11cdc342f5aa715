// Where the corpus tests find real STL files made by others: the files kept in the repository
// (tests/data/stl, each listed with its source and licence in MANIFEST.tsv), and the larger
// shared corpus, which only the sweeps read, and only when TRIGLANCE_SHARED_CORPUS names it
// (.ci/run does).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace stltest
{

// The folder of the repository's own corpus files.
inline std::string RepositoryCorpusDir()
{
    return TRIGLANCE_CORPUS_DIR;
}

// The optional shared corpus; tests that use it skip what it does not hold.
inline std::string SharedCorpusDir()
{
    const char* dir = std::getenv("TRIGLANCE_SHARED_CORPUS");
    return dir != nullptr ? dir : "";
}

inline bool SharedCorpusPresent()
{
    std::error_code ignored;
    return std::filesystem::is_directory(SharedCorpusDir(), ignored);
}

// One row of MANIFEST.tsv.
struct ManifestEntry {
    std::string file;
    std::string sourceRepo;
    std::string sourcePath;
    std::string commit;
    std::string license;
    std::string licenseText; // relative to the manifest's folder
    std::string format;      // "ascii", "binary" or "other"
};

// The rows of dir/MANIFEST.tsv after its header line; empty when it cannot be read.
inline std::vector<ManifestEntry> ReadManifest(const std::string& dir)
{
    std::vector<ManifestEntry> entries;
    std::ifstream in(dir + "/MANIFEST.tsv");
    std::string line;
    if (!std::getline(in, line))
        return entries;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        std::vector<std::string> fields;
        std::stringstream split(line);
        for (std::string field; std::getline(split, field, '\t');)
            fields.push_back(field);
        fields.resize(7);
        entries.push_back(
            {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]});
    }
    return entries;
}

} // namespace stltest
