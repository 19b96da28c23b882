#pragma once
// The name of the file a stream reads, carried by the stream itself, so that a reader deep inside a
// record can say which file holds a value it refuses. Whoever opens the file names it.

#include <ios>
#include <string>

#include "utils_export.h"

namespace utils {

// Names the stream's source while this object lives. The name is copied, so a temporary will do.
class UTILS_EXPORT ScopedStreamSource {
public:
    ScopedStreamSource(std::ios_base& stream, std::string name);
    ~ScopedStreamSource();
    ScopedStreamSource(const ScopedStreamSource&) = delete;
    ScopedStreamSource& operator=(const ScopedStreamSource&) = delete;

private:
    std::ios_base& stream_;
    // The stream holds this string's address, so the object is never copied or moved.
    const std::string name_;
    void* previous_;
};

// The stream's source name, or an empty string when nobody named it.
UTILS_EXPORT std::string StreamSource(std::ios_base& stream);

// " in '<name>'" for a named stream, nothing otherwise: the tail of a message about a stored value.
UTILS_EXPORT std::string InStreamSource(std::ios_base& stream);

}  // namespace utils
