#pragma once
// Assimp's file access for an import: every file opens through zolt::worker::ModelFolder, so that in the
// model reader worker Assimp reads the model the host opened and regular files below its folder only.
// Keeps the text of the files an import reads besides the model (an OBJ file's material libraries), so
// that what is said of them walks the bytes Assimp read. Used by zolt::AssimpImporter.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include <assimp/IOSystem.hpp>

namespace ai_utils {

class PassedBytes;

class ModelFileSystem : public Assimp::IOSystem {
public:
    // Bytes of the files besides the model kept in all: many times what material libraries hold.
    static constexpr std::size_t KEPT_TEXT_BYTES = std::size_t(16) << 20;

    explicit ModelFileSystem(std::string model) : model_(std::move(model)) {}

    // From now on the model opens as these bytes, which must outlive this object (a text the checks
    // completed); empty for the file again.
    void ServeModelAs(const std::vector<char>* bytes) { model_bytes_ = bytes; }
    // From now on a read of the model waits until the check running beside has passed the bytes it asks
    // for, and fails once the check refused the file; null for no waiting again.
    void ReadModelBehind(const PassedBytes* passed) { model_passed_ = passed; }

    bool Exists(const char* file) const override;
    char getOsSeparator() const override { return '/'; }
    // Read-only: any other mode opens nothing.
    Assimp::IOStream* Open(const char* file, const char* mode) override;
    void Close(Assimp::IOStream* stream) override;

    // The text of each file read besides the model by its name, as far as Assimp read it on from its start
    // (a file opened again starts again); together at most KEPT_TEXT_BYTES, the rest left out.
    const std::map<std::string, std::string>& TextsReadBeside() const { return read_beside_; }

private:
    std::string model_;
    std::map<std::string, std::string> read_beside_;
    std::size_t kept_room_ = KEPT_TEXT_BYTES;
    const std::vector<char>* model_bytes_ = nullptr;
    const PassedBytes* model_passed_ = nullptr;
};

}  // namespace ai_utils
