// The one exception an archive throws: what went wrong, as a cause code and a
// readable message. Thrown by value; the catcher owns nothing else.
#pragma once

#include <exception>
#include <string>

class CArchiveException : public std::exception
{
  public:
    enum Cause {
        none,
        genericException,
        readOnly,    // something was stored into an archive that is loading
        endOfFile,   // the stream ended, or cannot hold what a count announces
        writeOnly,   // something was loaded from an archive that is storing
        badIndex,    // a class back-reference names no class seen so far
        badClass,    // unknown class name, or an object of an unexpected class
        badSchema,   // the archived schema is not the one this program writes
        badData,     // values that cannot describe a valid object
        writeFailed, // the stream refused the bytes (disk full, closed pipe)
    };

    explicit CArchiveException(Cause cause, std::string detail = {});

    const char* what() const noexcept override { return message.c_str(); }

    Cause m_cause;

  private:
    std::string message;
};

// The fixed description of a cause, without detail.
const char* CArchiveCauseName(CArchiveException::Cause cause);
