#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Utils/LogEntry.h"
#include "Utils/tests/LogTestSupport.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/Scan.h"
#include "ZOLT/src/io/DataBlockImporter.h"

namespace {

// The fuzz target's seeds are written by a script from the documented layout; every seed must be a
// valid block file, or the fuzzer starts from files the reader refuses at once.
TEST(FuzzSeedsTest, ScriptWritesValidBlockFiles) {
    namespace fs = std::filesystem;
    // The data folder need not exist, so the path is shortened by text.
    const fs::path script =
        (fs::path(NEVO_TEST_DATA_DIR) / ".." / ".." / ".." / ".." / "scripts" / "fuzz-seeds.sh").lexically_normal();
    const fs::path out = fs::path(::testing::TempDir()) / "zolt_fuzz_seeds";
    fs::remove_all(out);
    ASSERT_EQ(std::system(("bash '" + script.string() + "' '" + out.string() + "'").c_str()), 0);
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

}  // namespace
