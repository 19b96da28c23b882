#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ScratchFolderTestSupport.h"
#include "Utils/LogEntry.h"
#include "Utils/tests/LogTestSupport.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/Scan.h"
#include "ZOLT/src/io/DataBlockImporter.h"
#include "ZOLT/src/io/Importer.h"

namespace {

namespace fs = std::filesystem;

// The data folder need not exist, so the path is shortened by text.
fs::path SeedScript()
{
    return (fs::path(NEVO_TEST_DATA_DIR) / ".." / ".." / ".." / ".." / "scripts" / "fuzz-seeds.sh").lexically_normal();
}

// Writes the seeds of one format into a fresh folder of this process (the test also runs beside the
// whole program at once) and returns it.
fs::path WriteSeeds(const zolt_test::ScratchFolder& scratch, const std::string& format)
{
    const fs::path out = scratch.Folder() / format;
    fs::remove_all(out);
    const std::string command = "bash '" + SeedScript().string() + "' '" + out.string() + "' " + format;
    EXPECT_EQ(std::system(command.c_str()), 0);
    return out;
}

// The fuzz target's seeds are written by a script from the documented layout; every seed must be a
// valid block file, or the fuzzer starts from files the reader refuses at once.
TEST(FuzzSeedsTest, ScriptWritesValidBlockFiles) {
    const zolt_test::ScratchFolder scratch("zolt_fuzz_seeds");
    const fs::path out = WriteSeeds(scratch, "zolt");
    int files = 0;
    for (const auto& entry : fs::directory_iterator(out)) {
        SCOPED_TRACE(entry.path().string());
        ++files;
        utils::testing::ScopedLogCapture capture;
        zolt::io::DataBlockImporter importer;
        ASSERT_TRUE(importer.OpenFile(entry.path().string()));
        zolt::PointCloud cloud;
        zolt::Scan scan;
        zolt::Mesh mesh;
        for (std::uint64_t i = 0; i < importer.GetPointCloudCount(); ++i) EXPECT_TRUE(importer.ReadPointCloud(cloud, i));
        for (std::uint64_t i = 0; i < importer.GetScanCount(); ++i) EXPECT_TRUE(importer.ReadScan(scan, i));
        for (std::uint64_t i = 0; i < importer.GetMeshCount(); ++i) EXPECT_TRUE(importer.ReadMesh(mesh, i));
        for (const auto& line : capture.Messages()) {
            EXPECT_LT(line.type, ulog::Type::Error) << line.message;
        }
    }
    EXPECT_EQ(files, 6);
}

// Whether a model file imports without an error being logged.
bool ImportsCleanly(const fs::path& path)
{
    utils::testing::ScopedLogCapture capture;
    zolt::Importer importer;
    const bool loaded = importer.LoadFile(path.string());
    for (const auto& line : capture.Messages()) {
        if (line.type >= ulog::Type::Error) return false;
    }
    return loaded;
}

// The model import targets start from the sample models, cut down for the fuzzer (motions to two frames,
// XML without indentation): cutting must not break a sample, or the fuzzer mutates files refused at once.
TEST(FuzzSeedsTest, ScriptWritesModelSeedsThatImportAsTheirSamples) {
    const fs::path models = "/usr/share/assimp/models";
    if (!fs::is_directory(models)) GTEST_SKIP() << "the assimp-testmodels package is not installed";
    const zolt_test::ScratchFolder scratch("zolt_fuzz_seeds");
    struct Case {
        std::string format;
        std::string folder;
    };
    for (const Case& format : {Case{"bvh", "BVH"}, Case{"ply", "PLY"}, Case{"dae", "Collada"}}) {
        SCOPED_TRACE(format.format);
        int imported = 0;
        for (const auto& entry : fs::directory_iterator(WriteSeeds(scratch, format.format))) {
            SCOPED_TRACE(entry.path().string());
            EXPECT_LE(fs::file_size(entry.path()), 16384u);
            const bool seed_imports = ImportsCleanly(entry.path());
            EXPECT_EQ(seed_imports, ImportsCleanly(models / format.folder / entry.path().filename()));
            imported += seed_imports ? 1 : 0;
        }
        EXPECT_GE(imported, 3);
    }
}

}  // namespace
