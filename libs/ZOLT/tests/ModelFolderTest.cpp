// The reader's file access below the model's folder, however the model's path is spelt: ".." that leaves
// the folder is refused as outside, and a file or folder in it that the reader may not read is said to be
// unreadable, never outside.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "ScratchFolderTestSupport.h"
#include "Utils/tests/LogTestSupport.h"
#include "WorkerTestSupport.h"
#include "ZOLT/src/io/AssimpImporter.h"

namespace {

namespace fs = std::filesystem;
using utils::testing::LoggedMessage;
using utils::testing::ScopedLogCapture;

// What the reader makes of one name the model gives, put after the model's folder as Assimp does.
struct Name {
    std::string name;
    std::string read;     // the first line of the file read, or empty when nothing is read
    std::string warning;  // the reader's warning after "File \"<path>\" ", or empty for none
};

const Name NAMES[] = {
    {"beside.mtl", "beside", ""},
    {"../outside.mtl", "", "lies outside the model's folder"},
    // Down and then further up than it went: outside, whether the file is there or not.
    {"sub/../../above.mtl", "", "lies outside the model's folder"},
    {"sub/../../model/../outside.mtl", "", ""},  // the same file as "../outside.mtl", warned of once
    {"..", "", "lies outside the model's folder"},
    // Down and back up, within the folder.
    {"sub/../beside.mtl", "beside", ""},
    {"sub/./deep.mtl", "deep", ""},
    // A folder is looked for quietly.
    {"sub/", "", ""},
    // The reader works without any privilege, whoever runs the host: a file or folder that its mode keeps
    // from being read is unreadable, not outside.
    {"secret.mtl", "", "cannot be opened: Permission denied"},
    {"locked/inner.mtl", "", "cannot be opened: Permission denied"},
};

// The model the stand-in reads: the names, one a line, after the way it behaves.
std::string ModelText(const std::vector<Name>& names)
{
    std::string text = "open-beside\n";
    for (const Name& name : names) text += name.name + "\n";
    return text;
}

std::vector<LoggedMessage> Expected(const std::string& folder, const std::vector<Name>& names)
{
    const char* const standin = "model reader";
    std::vector<LoggedMessage> expected = {
        {ulog::Type::Warning, "The stand-in behaves as \"open-beside\".", standin}};
    for (const Name& name : names) {
        if (!name.warning.empty()) {
            expected.push_back({ulog::Type::Warning,
                                "File \"" + folder + name.name + "\" " + name.warning + "; it is not read.",
                                "zolt::worker::ModelFolder"});
        }
        expected.push_back({ulog::Type::Warning, name.name + ": " + (name.read.empty() ? "not opened" : name.read),
                            standin});
    }
    return expected;
}

TEST(ModelFolderTest, NamesLeavingTheFolderAreOutsideAndUnreadableFilesAreSaidToBeSo)
{
    const zolt_test::ScratchFolder scratch("model_folder_names");
    const fs::path folder = scratch.Folder("model");
    scratch.Write("model/beside.mtl", "beside\n");
    scratch.Write("model/outside.mtl", "inside\n");
    scratch.Write("outside.mtl", "outside\n");
    scratch.Folder("model/sub");
    scratch.Write("model/sub/deep.mtl", "deep\n");
    ::chmod(scratch.Write("model/secret.mtl", "secret\n").c_str(), 0);
    scratch.Folder("model/locked");
    scratch.Write("model/locked/inner.mtl", "inner\n");
    ::chmod((folder / "locked").c_str(), 0);

    const std::string f = folder.string();
    const std::string outside = (scratch.Folder() / "outside.mtl").string();
    const struct {
        std::string model;
        fs::path working_folder;
        std::string asked_folder;  // what each name is put after
        std::vector<Name> more;    // names of this spelling alone
    } spellings[] = {
        {f + "/open-beside.obj", scratch.Folder(), f + "/", {}},
        {"model/open-beside.obj", scratch.Folder(), "model/", {}},
        // A bare name: the model's folder is the working one, which an absolute name leaves too.
        {"open-beside.obj", folder, "", {{outside, "", "lies outside the model's folder"}}},
        {f + "/sub/../open-beside.obj", scratch.Folder(), f + "/sub/../", {}},
        {"./model//open-beside.obj", scratch.Folder(), "./model//", {}},
    };
    const zolt_test::WorkerSetup setup(zolt_test::StandIn());
    const fs::path before = fs::current_path();
    for (const auto& spelling : spellings) {
        SCOPED_TRACE(spelling.model);
        std::vector<Name> names(std::begin(NAMES), std::end(NAMES));
        names.insert(names.end(), spelling.more.begin(), spelling.more.end());
        scratch.Write("model/open-beside.obj", ModelText(names));
        fs::current_path(spelling.working_folder);
        ScopedLogCapture capture;
        zolt::AssimpImporter importer;
        EXPECT_FALSE(importer.LoadFile(spelling.model));
        EXPECT_EQ(capture.Messages(), Expected(spelling.asked_folder, names));
    }
    fs::current_path(before);
    ::chmod((folder / "locked").c_str(), 0700);
}

// A texture in a folder the reader may not search is said to be out of its reach, not missing; one whose
// mode keeps the host's user from reading it is one error saying so from the host, which decodes it.
TEST(ModelFolderTest, TexturesTheReaderMayNotReachAreSaidToBeSo)
{
    const zolt_test::ScratchFolder scratch("model_folder_textures");
    const fs::path folder = scratch.Folder("model");
    scratch.Folder("model/locked");
    zolt_test::WritePicture(scratch, "model/locked/inner.png", zolt::Color3b(1, 2, 3));
    ::chmod((folder / "locked").c_str(), 0);
    const std::string secret = zolt_test::WritePicture(scratch, "model/secret.png", zolt::Color3b(1, 2, 3));
    ::chmod(secret.c_str(), 0);
    zolt_test::WritePicture(scratch, "model/good.png", zolt::Color3b(1, 2, 3));
    scratch.Write("model/m.mtl", "newmtl a\nmap_Kd locked/inner.png\nnewmtl b\nmap_Kd secret.png\n"
                                 "newmtl c\nmap_Kd good.png\n");
    const std::string model = scratch.Write("model/m.obj", "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\n"
                                                           "usemtl a\nf 1/1 2/1 3/1\nusemtl b\nf 1/1 2/1 3/1\n"
                                                           "usemtl c\nf 1/1 2/1 3/1\n");
    ScopedLogCapture capture;
    zolt::AssimpImporter importer;
    EXPECT_TRUE(importer.LoadFile(model));
    ::chmod((folder / "locked").c_str(), 0700);
    std::vector<LoggedMessage> expected = {
        {ulog::Type::Warning,
         "Texture file 'locked/inner.png' named by the model cannot be looked at (Permission denied) and is not used.",
         "ai_utils::ImportMaterial"}};
    std::vector<std::string> loaded;
    for (std::size_t i = 0; i < importer.GetMeshCount(); ++i) {
        zolt::Mesh mesh;
        ASSERT_TRUE(importer.GetMesh(mesh, i));
        if (mesh.material->GetEmbeddedTexture(zolt::MaterialTextures::Diffuse) != nullptr) {
            loaded.push_back(fs::path(mesh.material->GetTextureFile(zolt::MaterialTextures::Diffuse)).filename());
        }
    }
    // The host's user decodes what it may read: every file, for a privileged one.
    if (::geteuid() == 0) {
        EXPECT_EQ(capture.Messages(), expected);
        EXPECT_EQ(loaded, (std::vector<std::string>{"secret.png", "good.png"}));
        GTEST_SKIP() << "a privileged host reads the file its mode keeps from others";
    }
    expected.push_back({ulog::Type::Error,
                        "Texture file '" + secret +
                            "' named by the model can not be loaded. It cannot be opened: Permission denied.",
                        "zolt::worker::DecodeTextureFiles"});
    EXPECT_EQ(capture.Messages(), expected);
    EXPECT_EQ(loaded, (std::vector<std::string>{"good.png"}));
}

}  // namespace
