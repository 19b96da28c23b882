/*
 * Keeps a pointer to a file name in a stream's pword slot and reads it back for messages. Scopes
 * on one stream must end in reverse order, since each puts back the pointer it found.
 */
#include "Utils/StreamSource.h"

#include <utility>

namespace utils {

namespace {

// One slot for the whole process: every library asks this one function.
int SourceSlot() {
    static const int slot = std::ios_base::xalloc();
    return slot;
}

}  // namespace

ScopedStreamSource::ScopedStreamSource(std::ios_base& stream, std::string name)
    : stream_(stream), name_(std::move(name)), previous_(stream.pword(SourceSlot())) {
    // pword holds a plain void*, so const is cast away; StreamSource only reads through it.
    stream_.pword(SourceSlot()) = const_cast<void*>(static_cast<const void*>(&name_));
}

ScopedStreamSource::~ScopedStreamSource() {
    stream_.pword(SourceSlot()) = previous_;
}

std::string StreamSource(std::ios_base& stream) {
    const auto* name = static_cast<const std::string*>(stream.pword(SourceSlot()));
    return name ? *name : std::string();
}

std::string InStreamSource(std::ios_base& stream) {
    const std::string name = StreamSource(stream);
    return name.empty() ? std::string() : " in '" + name + "'";
}

}  // namespace utils
