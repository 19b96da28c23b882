#pragma once
// Assimp's file access for an import: every file opens through zolt::worker::ModelFolder, so that in the
// model reader worker Assimp reads the model the host opened and regular files below its folder only.
// Notes the files an import opens besides the model (an OBJ file's material libraries). Used by
// zolt::AssimpImporter.

#include <set>
#include <string>
#include <vector>

#include <assimp/IOSystem.hpp>

namespace ai_utils {

class PassedBytes;

class ModelFileSystem : public Assimp::IOSystem {
public:
    // `opened` must outlive the Assimp importer that owns this object.
    ModelFileSystem(std::string model, std::set<std::string>& opened) : model_(std::move(model)), opened_(opened) {}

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

private:
    std::string model_;
    std::set<std::string>& opened_;
    const std::vector<char>* model_bytes_ = nullptr;
    const PassedBytes* model_passed_ = nullptr;
};

}  // namespace ai_utils
