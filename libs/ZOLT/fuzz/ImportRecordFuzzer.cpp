// libFuzzer entry point: any bytes, read as an import record (what the import worker sends its host), are
// refused or give parts that are used as a host uses them, without crashing, hanging or allocating beyond
// what the bytes back. They are read first within a tight budget, which what bones and channels take once
// built soon passes (a refusal must leave no parts), then without one, so that parts of every size are
// used. Parts that read are written and read again, which must give no refusal.
// Run as `zolt_import_record_fuzzer -write_seeds=<folder> <model files>`, it writes the records of the
// models' in-process imports instead (scripts/fuzz-seeds.sh calls it so).

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "ZOLT/src/Image.h"
#include "ZOLT/src/Skeleton.h"
#include "ZOLT/src/SkeletonAction.h"
#include "ZOLT/src/SkeletonPose.h"
#include "ZOLT/src/io/AssimpImporter.h"
#include "ZOLT/src/io/worker/host/ImportRecord.h"
#include "ZOLT/tests/ImportRecordTestSupport.h"

namespace {

// Records longer than this are not written as seeds; the test command fuzzes with this -max_len.
constexpr std::size_t MAX_SEED = 65536;

std::string Record(const ai_utils::ImportedParts& parts)
{
    std::string bytes;
    zolt::worker::WriteImportRecord(parts, [&bytes](const void* data, std::size_t size) {
        bytes.append(static_cast<const char*>(data), size);
        return true;
    });
    return bytes;
}

void WriteSeeds(const std::string& folder, int count, char** files)
{
    for (int i = 0; i < count; ++i) {
        zolt::AssimpImporter importer;
        if (!importer.LoadFile(files[i])) continue;
        const std::string record = Record(importer.GetImportedParts());
        if (record.size() > MAX_SEED) continue;
        const std::string name = std::filesystem::path(files[i]).filename().string() + ".record";
        std::ofstream(std::filesystem::path(folder) / name, std::ios::binary).write(record.data(), record.size());
    }
}

// Reads what a host reads: the vertices every face names, every normal, the bones and the actions' poses.
float Use(const ai_utils::ImportedParts& parts)
{
    float sum = 0.0f;
    for (std::size_t m = 0; m < parts.meshes.Size(); ++m) {
        const zolt::Mesh mesh = parts.meshes.Build(m);
        const glm::vec3* positions = mesh.points->GetPositions();
        for (const glm::uvec3& face : mesh.triangulation->GetFaces()) {
            sum += positions[face.x].x + positions[face.y].y + positions[face.z].z;
        }
        if (const glm::vec3* normals = mesh.points->GetNormals()) {
            for (std::uint32_t i = 0; i < mesh.points->GetSize(); ++i) sum += normals[i].x;
        }
    }
    for (std::size_t m = 0; m < parts.materials.size(); ++m) {
        if (const auto picture = parts.MaterialOf(m).GetEmbeddedTexture(zolt::MaterialTextures::Diffuse)) {
            sum += picture->GetPixel(picture->GetWidth() - 1, picture->GetHeight() - 1).r;
        }
    }
    for (const ai_utils::ImportedSkeleton& imported : parts.skeletons) {
        zolt::Skeleton skeleton;
        imported.CopyTo(skeleton);
        for (const zolt::Bone* bone : skeleton.GetAllBones()) sum += bone->GetTail().x;
        for (const ai_utils::ImportedAction& imported : parts.actions) {
            if (imported.GetSkeletonName() != skeleton.GetName()) continue;
            zolt::SkeletonAction action;
            imported.CopyTo(action);
            zolt::SkeletonPose pose;
            for (float time : {0.0f, 0.5f * action.GetDuration(), action.GetDuration()}) {
                action.AdjustPoseToTime(time, skeleton, &pose);
            }
        }
    }
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    zolt_fuzz::SilenceLog();
    const char* flag = "-write_seeds=";
    if (*argc >= 2 && std::strncmp((*argv)[1], flag, std::strlen(flag)) == 0) {
        WriteSeeds((*argv)[1] + std::strlen(flag), *argc - 2, *argv + 2);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ai_utils::ImportedParts parts;
    const std::uint64_t tight = 2 * std::uint64_t{size};
    if (!zolt::worker::ReadImportRecord(data, size, parts, zolt::worker::SMALL_PARTS_ALLOWANCE, tight).empty()) {
        if (!parts.meshes.Empty() || !parts.materials.empty() || parts.pictures.Size() != 0 ||
            !parts.skeletons.empty() || !parts.actions.empty() || !parts.point_clouds.empty()) {
            std::abort();
        }
        if (!zolt::worker::ReadImportRecord(data, size, parts).empty()) return 0;
    }
    volatile float used = Use(parts);
    (void)used;
    const std::string again = Record(parts);
    ai_utils::ImportedParts reread;
    if (!zolt::worker::ReadImportRecord(again.data(), again.size(), reread).empty()) std::abort();
    return 0;
}
