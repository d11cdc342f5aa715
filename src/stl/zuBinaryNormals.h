// zuBinaryNormals: reads a binary model's facet normals back from its file once the weld is
// done, so that the weld's scratch space and the normals are never held together. It keeps
// its own handle on the file, which records gave facets (a bit per record, or the runs of
// those that gave none when they take less: most files have none), which of those the weld
// dropped, and a digest of those records, so that a file changed meanwhile is noticed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/sys/LargeArray.h"

class zuTwoThreads;

class zuBinaryNormals
{
  public:
    // fd: a descriptor of the file's own, closed with this object. kept: a bit per record of
    // the first records ones, set for a record that gave a facet; digest: the sum of those
    // records' zuBinaryRecords::Digest.
    zuBinaryNormals(int fd, int64_t fileSize, LargeArray<uint64_t> kept, int64_t records,
                    uint64_t digest);
    ~zuBinaryNormals();
    zuBinaryNormals(const zuBinaryNormals&) = delete;
    zuBinaryNormals& operator=(const zuBinaryNormals&) = delete;

    // The weld dropped these facets (their numbers as read, ascending).
    void Drop(std::vector<std::size_t> facets);

    // The normals of the facets kept, three floats each, facets of them. Returns 0, or the
    // errno that kept them from being read (ESTALE: the file no longer holds what it held).
    // Throws std::bad_alloc.
    int Read(LargeArray<float>& normals, std::size_t facets, zuTwoThreads& threads);

  private:
    bool Kept(int64_t record, std::size_t& gap) const;
    // Records before record that gave facets.
    std::size_t KeptBefore(int64_t record) const;

    int fd;
    int64_t fileSize;
    LargeArray<uint64_t> kept;
    std::vector<int64_t> gaps; // begin, end of each run of records without a facet
    int64_t records;
    uint64_t digest;
    std::vector<std::size_t> dropped;
};
