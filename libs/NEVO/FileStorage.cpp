#include "NEVO/FileStorage.h"

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "NEVO/internal/EngineLink.h"
#include "NEVO/internal/SettingsFile.h"
#include "Utils/BinaryStream.h"

namespace nevo {

bool FileStorage::Import(std::istream&) { return true; }

void FileStorage::Export(std::ostream&) {}

std::string FileStorage::GetPath() const { return internal::IntermediateDirectory() + GetFileName(); }

bool FileStorage::Load()
{
    std::ifstream file;
    if (!internal::OpenSettingsFile(GetPath(), file, "nevo::FileStorage::Load")) return false;
    std::int32_t version = 0;
    if (utils::ReadBinary(version, file) && version == GetVersion()) {
        Import(file);
    }
    return true;
}

void FileStorage::Save()
{
    internal::SaveSettingsFile(GetPath(), "nevo::FileStorage::Save", [this](std::ostream& file) {
        utils::WriteBinary(static_cast<std::int32_t>(GetVersion()), file);
        Export(file);
    });
    dirty_ = false;
}

bool FileStorage::FileExists() const
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(GetPath(), error);
    return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

}  // namespace nevo
