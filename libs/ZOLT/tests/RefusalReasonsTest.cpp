// Every refusal of a file says why, at error level, so that a host that shows only errors shows it: the
// reader's own reason after the line that the file cannot be loaded, and the system's reason for a name
// that leads to no file the user may read.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "SampleModelsTestSupport.h"
#include "ScratchFolderTestSupport.h"
#include "Utils/tests/LogTestSupport.h"
#include "WorkerTestSupport.h"
#include "ZOLT/src/PointCloud.h"
#include "ZOLT/src/io/Exporter.h"
#include "ZOLT/src/io/Importer.h"

namespace {

namespace fs = std::filesystem;
using utils::testing::LoggedMessage;
using utils::testing::ScopedLogCapture;

// What the importer logs for the path: one line per message, "<type> <text>".
std::string RefusalOf(const std::string& path)
{
    ScopedLogCapture capture;
    zolt::Importer importer;
    std::string said = importer.LoadFile(path) ? "loaded\n" : "";
    for (const LoggedMessage& line : capture.Messages()) {
        said += std::to_string(static_cast<int>(line.type)) + " " + line.message + "\n";
    }
    return said;
}

// A line of RefusalOf for an error.
std::string ErrorLine(const std::string& text)
{
    return std::to_string(static_cast<int>(ulog::Type::Error)) + " " + text + "\n";
}

// Assimp's reason follows the line that the file cannot be loaded, at error level.
TEST(RefusalReasonsTest, AssimpsReasonFollowsTheRefusalAsAnError)
{
    const zolt_test::ScratchFolder scratch("refusal_reasons_assimp");
    const fs::path models = zolt::testing::FindSampleModels();
    struct Case {
        std::string path;
        const char* reason;
    };
    std::vector<Case> cases = {
        // A PLY text under a name that makes it an OBJ file.
        {scratch.Write("cloud.obj", "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                                    "property float z\nelement face 1\nproperty list uchar int vertex_indices\n"
                                    "end_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n"),
         "Invalid face index"},
    };
    if (!models.empty()) {
        cases.push_back({(models / "invalid" / "empty.obj").string(), "OBJ-file is too small"});
        cases.push_back({(models / "invalid" / "malformed.obj").string(), "Invalid face index"});
        cases.push_back({(models / "Collada" / "cube_UTF16LE.dae").string(), "malformed XML"});
        cases.push_back({(models / "Collada" / "library_animation_clips.dae").string(), "as a real number"});
        cases.push_back({(models / "FBX" / "transparentTest.fbx").string(), "block offset is out of range"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string said = RefusalOf(c.path);
        const std::string refusal = ErrorLine("File \"" + c.path + "\" cannot be loaded.");
        const std::size_t refused = said.find(refusal);
        ASSERT_NE(refused, std::string::npos) << said;
        // The next line is Assimp's reason, an error too.
        const std::size_t reason = refused + refusal.size();
        const std::string next = said.substr(reason, said.find('\n', reason) + 1 - reason);
        const std::string assimp = ErrorLine("Assimp: ");
        EXPECT_EQ(next.compare(0, assimp.size() - 1, assimp, 0, assimp.size() - 1), 0) << said;
        EXPECT_NE(next.find(c.reason), std::string::npos) << said;
    }
    if (models.empty()) GTEST_SKIP() << "the assimp-testmodels package is not installed: only the PLY named .obj ran";
}

// A name the user may not reach, a loop of links and a block file the user may not read are refused with
// the system's reason, not as missing. Permissions bind no root: as root, the cases run in a child that
// takes the user nobody.
TEST(RefusalReasonsTest, ANameThatLeadsToNoReadableFileSaysTheSystemsReason)
{
    const zolt_test::ScratchFolder scratch("refusal_reasons_system");
    const fs::path folder = scratch.Folder();
    const fs::path locked = scratch.Folder("locked");
    const std::string hidden = scratch.Write("locked/cube.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    const std::string loop = (folder / "loop.obj").string();
    fs::create_symlink("round.obj", loop);
    fs::create_symlink("loop.obj", folder / "round.obj");
    const std::string box = (folder / "box.zolt").string();
    {
        zolt::Exporter exporter;
        zolt::PointCloud cloud;
        cloud.Resize(1);
        cloud.GetPositions()[0] = glm::vec3(1.0f, 2.0f, 3.0f);
        exporter.AddPointCloud(cloud);
        ASSERT_TRUE(exporter.SaveToFile(box));
    }
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    ASSERT_EQ(::chmod(box.c_str(), 0), 0);
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {hidden, "Permission denied"},
        {loop, "Too many levels of symbolic links"},
        {box, "Permission denied"},
        // Missing stays missing.
        {(folder / "missing.obj").string(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string said = zolt_test::TextFromChild([&] {
            if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
                return std::string("cannot take the user nobody");
            }
            return RefusalOf(c.path);
        });
        const std::string expected = c.reason.empty() ? "File '" + c.path + "' does not exist"
                                                      : "File '" + c.path + "' cannot be opened: " + c.reason;
        EXPECT_EQ(said, ErrorLine(expected));
    }
    ::chmod(locked.c_str(), 0700);
}

}  // namespace
