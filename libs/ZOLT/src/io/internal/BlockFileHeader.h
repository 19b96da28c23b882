#pragma once
// The fixed header of a block file: magic text, architecture marker, format version and, from version 1,
// the offset of the navigation table.

#include <cstdint>

namespace zolt::io::internal {

// "ZOLT FILE" with its terminating zero.
constexpr char kMagic[10] = {'Z', 'O', 'L', 'T', ' ', 'F', 'I', 'L', 'E', '\0'};
constexpr std::uint16_t kArchitectureMarker = 8;
constexpr std::uint8_t kHighestReadableVersion = 1;
// Magic, marker and version; version 1 adds the u64 navigation offset.
constexpr std::uint64_t kVersion0HeaderSize = 13;
constexpr std::uint64_t kVersion1HeaderSize = 21;
// Smallest navigation entry: an empty type name, the version byte and the offset.
constexpr std::uint64_t kMinNavigationEntrySize = 4 + 1 + 8;

}  // namespace zolt::io::internal
