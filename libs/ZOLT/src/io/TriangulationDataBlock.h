/*
 * Declares the data block for triangle indices and its factory; a caller sets a target before
 * Import or a source before Export.
 */
#pragma once
// The block that stores a mesh's faces as the flat array of vertex indices, three per triangle.

#include <cstdint>

#include "ZOLT/src/io/DataBlock.h"
#include "zolt_export.h"

namespace zolt {
class Triangulation;
}

namespace zolt::io {

class ZOLT_EXPORT TriangulationDataBlock : public DataBlock {
public:
    static constexpr std::uint8_t VERSION = 0;

    explicit TriangulationDataBlock(std::uint64_t index) : DataBlock(index) {}

    std::string GetType() const override;
    std::uint8_t GetVersion() const override { return VERSION; }
    // With VERSION at 0 and an unsigned argument, this accepts version 0 alone.
    bool IsVersionSupported(std::uint8_t version) const override { return version <= VERSION; }
    bool Import(std::istream& stream, std::uint8_t version) override;
    bool Export(std::ostream& stream) override;

    void SetTarget(Triangulation* target) { target_ = target; }
    void SetSource(const Triangulation* source) { source_ = source; }

private:
    // Both pointers are borrowed: the class does not delete them, so the objects must outlive the
    // import or export that uses them.
    Triangulation* target_ = nullptr;
    const Triangulation* source_ = nullptr;
};

class ZOLT_EXPORT TriangulationDataBlockFactory : public DataBlockFactoryOf<TriangulationDataBlock> {};

}  // namespace zolt::io
