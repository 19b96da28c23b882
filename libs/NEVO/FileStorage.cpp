/*
 * Keeps a storage's fields in a settings file: a 32-bit version, then the body that the derived
 * Export writes. Load checks the version before Import sees the stream. On a mismatch it remembers
 * the present values as a body, which Save compares with the current one before it writes.
 */
#include "NEVO/FileStorage.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "NEVO/internal/EngineLink.h"
#include "NEVO/internal/SettingsFile.h"
#include "Utils/BinaryStream.h"
#include "Utils/Log.h"
#include "Utils/StreamSource.h"

namespace nevo {

bool FileStorage::Import(std::istream&) { return true; }

void FileStorage::Export(std::ostream&) {}

std::string FileStorage::GetPath() const { return internal::IntermediateDirectory() + GetFileName(); }

bool FileStorage::Load()
{
    const char* caller = "nevo::FileStorage::Load";
    const std::string path = GetPath();
    std::ifstream file;
    if (!internal::OpenSettingsFile(path, file, caller)) return false;
    // A refused value is reported with the file it came from.
    const utils::ScopedStreamSource source(file, path);
    // Forgets the body of an earlier load, which must not hold back saves once the file has the
    // current version.
    foreignFileBody_.reset();
    std::int32_t version = 0;
    if (!utils::ReadBinary(version, file)) {
        ulog::Warn("\"" + path + "\" is cut short before its version; the current settings are kept.", caller);
        return true;
    }
    if (version != GetVersion()) {
        // Another build's settings: theirs to read again, so the file stays until the user changes one.
        ulog::Warn("\"" + path + "\" is of version " + std::to_string(version) + ", not " +
                       std::to_string(GetVersion()) +
                       "; the current settings are kept and the file is left as it is until one changes.",
                   caller);
        foreignFileBody_ = ExportedBody();
        return true;
    }
    // The version is already consumed, so Import starts at the body.
    if (!Import(file)) {
        ulog::Warn("\"" + path + "\" is cut short or damaged; none of it is used, the current settings are kept.",
                   caller);
    }
    return true;
}

void FileStorage::Save()
{
    // Cleared first, so a skipped or failed write is not repeated until the next SetDirty.
    dirty_ = false;
    if (foreignFileBody_ && internal::LeavesKeptFileAlone(foreignFileBody_, ExportedBody())) return;
    internal::SaveSettingsFile(GetPath(), "nevo::FileStorage::Save", [this](std::ostream& file) {
        utils::WriteBinary(static_cast<std::int32_t>(GetVersion()), file);
        Export(file);
    });
}

bool FileStorage::FileExists() const
{
    // With an error code the query does not throw; a failed query, a missing path and a directory
    // all give false.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(GetPath(), error);
    return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

void FileStorage::KeepForeignFileWithCurrentValues()
{
    // Stays empty when no file is kept, so that Save goes on writing without a comparison.
    if (foreignFileBody_) foreignFileBody_ = ExportedBody();
}

std::string FileStorage::ExportedBody()
{
    std::ostringstream body;
    Export(body);
    return body.str();
}

}  // namespace nevo
