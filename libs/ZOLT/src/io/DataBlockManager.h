#pragma once
// Registry of data-block factories by type name: the block reader creates a block for every navigation
// entry it can read, the writer one for every object it stores.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "Utils/Log.h"
#include "ZOLT/src/io/DataBlock.h"
#include "zolt_export.h"

namespace zolt::io {

class ZOLT_EXPORT DataBlockManager {
public:
    static const std::string POINTCLOUD_DTB_TYPE;
    static const std::string SCAN_DTB_TYPE;
    static const std::string MESH_DTB_TYPE;
    static const std::string TRIANGULATION_DTB_TYPE;

    // Registers the four block types of the format.
    DataBlockManager();

    // Refuses, with a message, a type that already has a factory.
    template <typename Factory>
    void AddFactoryFor(const std::string& type) {
        if (HasFactoryFor(type)) {
            ulog::Fail("Cannot create DataBlockFactory for type '" + type + "'. Another factory for that type already exists.",
                       "zolt::io::DataBlockManager::AddFactoryFor");
            return;
        }
        factories_.emplace(type, std::make_unique<Factory>());
    }

    bool HasFactoryFor(const std::string& type) const;
    // Empty when no factory is registered for the type.
    std::unique_ptr<DataBlock> Create(const std::string& type, std::uint64_t index) const;

private:
    std::unordered_map<std::string, std::unique_ptr<DataBlockFactory>> factories_;
};

}  // namespace zolt::io
