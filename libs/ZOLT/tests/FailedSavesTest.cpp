/*
 * Runs one table of writers through two situations: saving while a ScopedFullDisk is alive, and
 * saving normally. Each table entry pairs a file name with a function that saves to a given path
 * and returns whether it succeeded. Both tests first get a folder that already holds a file of
 * that name, then call the writer on its path and check the file's content and the folder.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "FullDiskTestSupport.h"
#include "Utils/tests/LogTestSupport.h"
#include "ZOLT/src/Image.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/ScalePreservingTransformSerializer.h"
#include "ZOLT/src/io/Exporter.h"

namespace {

using utils::testing::ScopedLogCapture;

// Point 0 keeps whatever Resize gives it; only points 1 and 2 are set, one unit along x and y.
zolt::PointCloud ThreePoints() {
    zolt::PointCloud cloud;
    cloud.Resize(3);
    cloud.GetPositions()[1] = {1, 0, 0};
    cloud.GetPositions()[2] = {0, 1, 0};
    return cloud;
}

bool SaveCloud(const std::string& path) {
    zolt::Exporter exporter;
    exporter.AddPointCloud(ThreePoints());
    return exporter.SaveToFile(path);
}

bool SaveMesh(const std::string& path) {
    zolt::Mesh mesh;
    mesh.points = std::make_shared<zolt::PointCloud>(ThreePoints());
    mesh.triangulation = std::make_shared<zolt::Triangulation>();
    // The one face uses indices 0 to 2, so it needs exactly the three points above.
    mesh.triangulation->SetFaces({{0, 1, 2}});
    zolt::Exporter exporter;
    exporter.AddMesh(mesh);
    return exporter.SaveToFile(path);
}

struct Writer {
    const char* file_name;
    std::function<bool(const std::string&)> save;
};

// Entries sharing a save function differ only in the path they pass, so the extension is all that
// tells the exporter which format to write.
const Writer kWriters[] = {
    {"cloud.zolt", SaveCloud},
    {"cloud.ply", SaveCloud},
    {"cloud.obj", SaveCloud},
    {"cloud.fbx", SaveCloud},
    {"mesh.stl", SaveMesh},
    {"mesh.dae", SaveMesh},
    {"picture.png", [](const std::string& path) { return zolt::Image(4, 4).SaveToFile(path); }},
    {"transforms.json",
     [](const std::string& path) {
         return zolt::ScalePreservingTransformSerializer().ToJsonFile({zolt::ScalePreservingTransform()}, path);
     }},
};

// On a full disk every writer reports failure with a message, and the file that was there before is
// left whole, with no temporary file beside it.
TEST(FailedSavesTest, FullDiskKeepsTheFormerFile) {
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.file_name);
        const auto path = zolt_test::FolderWithFormerFile("zolt_failed_saves", writer.file_name);
        // Starts after the folder is set up and outlives the save, so the messages checked below
        // exclude those of the set-up.
        ScopedLogCapture capture;
        {
            // The inner block ends this before the file is read back and the folder is checked.
            zolt_test::ScopedFullDisk full;
            EXPECT_FALSE(writer.save(path.string()));
        }
        EXPECT_EQ(zolt_test::ReadFile(path), "former contents");
        EXPECT_TRUE(zolt_test::OnlyFileInFolder(path));
        EXPECT_FALSE(capture.Messages().empty());
    }
}

// A save that succeeds replaces the former file and leaves nothing else behind.
TEST(FailedSavesTest, SuccessfulSaveReplacesTheFormerFile) {
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.file_name);
        const auto path = zolt_test::FolderWithFormerFile("zolt_replacing_saves", writer.file_name);
        EXPECT_TRUE(writer.save(path.string()));
        EXPECT_NE(zolt_test::ReadFile(path), "former contents");
        EXPECT_TRUE(zolt_test::OnlyFileInFolder(path));
    }
}

}  // namespace
