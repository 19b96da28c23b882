#pragma once
// One typed block of a block file and the factory that makes blocks of one type. The block writer and
// reader create blocks by type name and point them at the object to write or fill.

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "zolt_export.h"

namespace zolt::io {

class ZOLT_EXPORT DataBlock {
public:
    explicit DataBlock(std::uint64_t index) : index_(index) {}
    virtual ~DataBlock() = default;

    virtual std::string GetType() const = 0;
    // The body format version this class writes.
    virtual std::uint8_t GetVersion() const = 0;
    virtual bool IsVersionSupported(std::uint8_t version) const = 0;
    // Reads one body of the given version from the current stream position into the target.
    virtual bool Import(std::istream& stream, std::uint8_t version) = 0;
    // Writes the body of the source at the current stream position.
    virtual bool Export(std::ostream& stream) = 0;

    // Position among the blocks of the same type in one file.
    std::uint64_t GetIndex() const { return index_; }

private:
    std::uint64_t index_;
};

class ZOLT_EXPORT DataBlockFactory {
public:
    virtual ~DataBlockFactory() = default;
    virtual std::unique_ptr<DataBlock> Create(std::uint64_t index) const = 0;
};

// A factory for any block class constructible from its index.
template <typename Block>
class DataBlockFactoryOf : public DataBlockFactory {
public:
    std::unique_ptr<DataBlock> Create(std::uint64_t index) const override { return std::make_unique<Block>(index); }
};

}  // namespace zolt::io
