#include "NEVO/FileStorage.h"

#include <filesystem>
#include <fstream>

#include "NEVO/Engine.h"
#include "Utils/BinaryStream.h"

namespace nevo {

std::string FileStorage::GetPath() const {
    return Engine::GetInstance().GetIntermediateDirectory() + GetFileName();
}

bool FileStorage::Load() {
    std::ifstream stream(GetPath(), std::ios::binary);
    if (!stream.is_open()) {
        return false;
    }
    std::int32_t version = 0;
    // A file shorter than its version field imports nothing.
    if (utils::ReadBinary(version, stream) && version == GetVersion()) {
        Import(stream);
    }
    return true;
}

void FileStorage::Save() {
    std::ofstream stream(GetPath(), std::ios::binary | std::ios::trunc);
    if (stream.is_open()) {
        utils::WriteBinary(GetVersion(), stream);
        Export(stream);
    }
    dirty_ = false;
}

bool FileStorage::FileExists() const {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(GetPath(), error);
    return std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

bool FileStorage::IsDirty() const {
    return dirty_;
}

void FileStorage::SetDirty() {
    dirty_ = true;
}

}  // namespace nevo
