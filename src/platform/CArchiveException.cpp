/*
 * Turns archive failure causes into readable text. Each cause maps to a fixed phrase, and an
 * exception's message is that phrase, followed by a colon and the detail when a detail is given.
 */
#include "platform/CArchiveException.h"

#include <utility>

const char* CArchiveCauseName(CArchiveException::Cause cause)
{
    switch (cause) {
    case CArchiveException::none:
        return "no error";
    case CArchiveException::genericException:
        return "archive error";
    case CArchiveException::readOnly:
        return "storing into an archive that is loading";
    case CArchiveException::endOfFile:
        return "unexpected end of archive";
    case CArchiveException::writeOnly:
        return "loading from an archive that is storing";
    case CArchiveException::badIndex:
        return "class reference to no class seen so far";
    case CArchiveException::badClass:
        return "unknown or unexpected class";
    case CArchiveException::badSchema:
        return "unsupported schema";
    case CArchiveException::badData:
        return "invalid object data";
    case CArchiveException::writeFailed:
        return "writing the archive failed";
    }
    // This is reached only for a value outside the enumerators, such as one cast from an integer.
    return "archive error";
}

CArchiveException::CArchiveException(Cause cause, std::string detail)
    : m_cause(cause), message(CArchiveCauseName(cause))
{
    // For example, badIndex with the detail "class reference 7" reads "class reference to no class
    // seen so far: class reference 7". An empty detail leaves just the phrase.
    if (!detail.empty()) {
        message += ": ";
        message += std::move(detail);
    }
}
