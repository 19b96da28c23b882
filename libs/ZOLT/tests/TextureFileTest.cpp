// Texture files as the host opens them, from the model's folder: the same files whatever the spelling of
// the model's path, and never a descriptor through the kernel's process files, whether the kernel can
// open without following those links or only the names are judged.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "ScratchFolderTestSupport.h"
#include "Utils/tests/LogTestSupport.h"
#include "WorkerTestSupport.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/io/AssimpImporter.h"
#include "ZOLT/src/io/internal/ModelFile.h"
#include "ZOLT/src/io/internal/SystemCalls.h"
#include "Utils/PathNames.h"
#include "ZOLT/src/io/internal/TextureFile.h"

namespace {

namespace fs = std::filesystem;
using utils::testing::ScopedLogCapture;

// The working folder for one scope, restored however the scope ends.
class WorkingFolder {
public:
    explicit WorkingFolder(const fs::path& folder) : before_(fs::current_path()) { fs::current_path(folder); }
    ~WorkingFolder() { fs::current_path(before_); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    fs::path before_;
};

// A model whose four materials name textures beside it, in a folder below it, in a sibling folder and by
// absolute path, each of its own colour: one import reads them all, however the model's path is spelt
// (relative with a folder, with "./", with ".." inside, absolute, bare from its folder, through a
// relative link, through a link in another folder).
TEST(TextureFileTest, AModelHasTheSameTexturesWhateverTheSpellingOfItsPath)
{
    const zolt_test::ScratchFolder scratch("texture_file_spellings");
    const fs::path root = scratch.Folder();
    scratch.Folder("proj/models/maps");
    scratch.Folder("proj/textures");
    scratch.Folder("elsewhere");
    const struct {
        std::string named;  // as the model names it
        std::string file;   // where it lies in the scratch folder
        zolt::Color3b color;
    } places[] = {
        {"same.png", "proj/models/same.png", zolt::Color3b(10, 0, 0)},
        {"maps/sub.png", "proj/models/maps/sub.png", zolt::Color3b(0, 20, 0)},
        {"../textures/up.png", "proj/textures/up.png", zolt::Color3b(0, 0, 30)},
        {(root / "elsewhere" / "abs.png").string(), "elsewhere/abs.png", zolt::Color3b(40, 40, 0)},
    };
    std::string library;
    std::string text = "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\n";
    for (std::size_t i = 0; i < std::size(places); ++i) {
        zolt_test::WritePicture(scratch, places[i].file, places[i].color);
        library += "newmtl m" + std::to_string(i) + "\nmap_Kd " + places[i].named + "\n";
        text += "g part" + std::to_string(i) + "\nusemtl m" + std::to_string(i) + "\nf 1/1 2/2 3/3\n";
    }
    scratch.Write("proj/models/m.mtl", library);
    const std::string model = scratch.Write("proj/models/m.obj", text);
    fs::create_symlink("proj/models/m.obj", root / "linked.obj");
    fs::create_symlink(model, scratch.Folder("links") / "far.obj");
    const struct {
        std::string model;
        fs::path working_folder;
    } spellings[] = {
        {"proj/models/m.obj", root},
        {"./proj/models/m.obj", root},
        {"proj/../proj/models/m.obj", root},
        {model, root},
        {"m.obj", root / "proj" / "models"},
        {"linked.obj", root},
        {"links/far.obj", root},
    };
    for (const auto& spelling : spellings) {
        SCOPED_TRACE(spelling.model);
        const WorkingFolder working(spelling.working_folder);
        ScopedLogCapture capture;
        zolt::AssimpImporter importer;
        ASSERT_TRUE(importer.LoadFile(spelling.model));
        ASSERT_EQ(importer.GetMeshCount(), std::size(places));
        for (std::size_t i = 0; i < std::size(places); ++i) {
            SCOPED_TRACE(places[i].named);
            zolt::Mesh mesh;
            ASSERT_TRUE(importer.GetMesh(mesh, i));
            const auto picture = mesh.material->GetEmbeddedTexture(zolt::MaterialTextures::Diffuse);
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(picture->GetPixel(0, 0), zolt::Color4b(places[i].color));
        }
        for (const auto& line : capture.Messages()) EXPECT_LT(line.type, ulog::Type::Warning) << line.message;
    }
}

// What opening the texture file makes of a name from the model's folder: "opened", "refused: <why>" or
// "not opened: <the system's words>", the same whether it is opened as a path to be looked at or to be read
// (or both outcomes when they differ).
std::string Outcome(const zolt::worker::ModelFile& model, const std::string& name)
{
    const std::string path = zolt::worker::TexturePath(zolt::worker::ModelDirectory(model.ReadPath()), name);
    std::string outcomes[2];
    for (const zolt::pictures::OpenFor purpose : {zolt::pictures::OpenFor::Looking, zolt::pictures::OpenFor::Reading}) {
        std::string refused;
        const int fd = zolt::worker::OpenTextureFile(model, name, path, purpose, refused);
        const int error = errno;
        if (fd >= 0) ::close(fd);
        outcomes[static_cast<int>(purpose)] = fd >= 0            ? std::string("opened")
                                              : refused.empty() ? std::string("not opened: ") + std::strerror(error)
                                                                : "refused: " + refused;
    }
    return outcomes[0] == outcomes[1] ? outcomes[0] : outcomes[0] + " / " + outcomes[1];
}

// Leaves this process a kernel that seems to lack openat2, as kernels before Linux 5.6 do.
bool WithoutOpenat2()
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// The outcome of each name, one a line.
std::string Outcomes(const zolt::worker::ModelFile& model, const std::vector<std::string>& names)
{
    std::string lines;
    for (const std::string& name : names) lines += Outcome(model, name) + "\n";
    return lines;
}

// Names of the host's open files through the kernel's process files, directly or through a link beside
// the model, are refused before any descriptor is made; other names open as files do, or fail as they
// would. A kernel without openat2 refuses by the name's text: what lies under /proc, /dev/fd and /dev/std*.
TEST(TextureFileTest, NoNameOpensThroughTheKernelsProcessFiles)
{
    const zolt_test::ScratchFolder scratch("texture_file_process_files");
    const std::string path = scratch.Write("m.obj", "v 0 0 0\n");
    const std::string held_file = scratch.Write("held.png", "the host's file");
    const zolt_test::StandardInputFrom input(scratch.Write("input.png", "the host's input"));
    const int held = zolt::system_calls::AboveStandardStreams(::open(held_file.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_GE(held, 0);
    const std::string fd = std::to_string(held);
    fs::create_symlink("/proc/self/fd/" + fd, scratch.Folder() / "to_held.png");
    fs::create_symlink("loop.png", scratch.Folder() / "loop.png");
    const zolt::worker::ModelFile model(path);
    ASSERT_EQ(model.Problem(), "");
    // Up from the model's folder to the root, and a working folder deeper than the model's, where the same
    // climb would end elsewhere: a name is judged by where it leads from the model's folder.
    std::string to_root;
    for (const auto& part : fs::path(path).parent_path().relative_path()) to_root += part.empty() ? "" : "../";
    const WorkingFolder deeper(scratch.Folder("deeper/than/the/model"));
    // Names as the model reader gives them: from the model's folder, or absolute.
    const std::string refused = std::string("refused: ") + zolt::worker::THROUGH_PROCESS_FILES;
    const struct {
        std::string name;
        std::string outcome;
        std::string without_openat2;
    } cases[] = {
        {"/proc/self/fd/" + fd, refused, refused},
        {"/proc/thread-self/fd/" + fd, refused, refused},
        {"/dev/fd/" + fd, refused, refused},
        {"/dev/stdin", refused, refused},
        {to_root + "proc/self/fd/" + fd, refused, refused},
        // A link beside the model into them: where it leads is seen by openat2 only.
        {"to_held.png", refused, "opened"},
        {"held.png", "opened", "opened"},
        {held_file, "opened", "opened"},
        // A file of /proc that is no link opens; the picture's own look at it refuses it.
        {"/proc/self/environ", "opened", refused},
        {"loop.png", std::string("not opened: ") + std::strerror(ELOOP),
         std::string("not opened: ") + std::strerror(ELOOP)},
        {"missing.png", std::string("not opened: ") + std::strerror(ENOENT),
         std::string("not opened: ") + std::strerror(ENOENT)},
    };
    std::vector<std::string> names;
    std::string expected;
    std::string expected_without_openat2;
    for (const auto& c : cases) {
        names.push_back(c.name);
        expected += c.outcome + "\n";
        expected_without_openat2 += c.without_openat2 + "\n";
    }
    EXPECT_EQ(Outcomes(model, names), expected);
    EXPECT_EQ(zolt_test::TextFromChild([&] {
                  return WithoutOpenat2() ? Outcomes(model, names) : std::string("openat2 stays");
              }),
              expected_without_openat2);
    ::close(held);
}

// Where a path's file name starts and the model's directory, at the last separator of either kind ("./"
// without one); a texture's path from the working folder, the model's directory and its name from the
// model's folder, whatever that directory's spelling; an absolute name as it is.
TEST(TextureFileTest, APathSplitsAtItsLastSeparatorAndANameJoinsTheModelsDirectory)
{
    const struct {
        std::string path;
        std::size_t name_start;
        std::string directory;
    } splits[] = {
        {"m.obj", 0, "./"},
        {"", 0, "./"},
        {"/m.obj", 1, ""},
        {"proj/models/m.obj", 12, "proj/models"},
        {"proj\\models\\m.obj", 12, "proj\\models"},
        {"proj/models\\m.obj", 12, "proj/models"},
        {"proj\\models/m.obj", 12, "proj\\models"},
        {"d//m.obj", 3, "d/"},
        {"d/sub/", 6, "d/sub"},
        {"../m.obj", 3, ".."},
    };
    for (const auto& c : splits) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(utils::FileNameOf(c.path, utils::PathSeparators::SlashOrBackslash), c.path.substr(c.name_start));
        EXPECT_EQ(zolt::worker::ModelDirectory(c.path), c.directory);
    }
    const struct {
        std::string model;
        std::string from_folder;
        std::string path;
    } joins[] = {
        {"proj/models/m.obj", "../textures/up.png", "proj/models/../textures/up.png"},
        {"./proj/models/m.obj", "maps/sub.png", "./proj/models/maps/sub.png"},
        {"proj/../proj/models/m.obj", "same.png", "proj/../proj/models/same.png"},
        {"/abs/proj/m.obj", "../up.png", "/abs/proj/../up.png"},
        {"/abs/proj/m.obj", "/elsewhere/abs.png", "/elsewhere/abs.png"},
        {"m.obj", "same.png", ".//same.png"},
        {"m.obj", "/elsewhere/abs.png", "/elsewhere/abs.png"},
        {"/m.obj", "same.png", "/same.png"},
        {"proj\\models\\m.obj", "same.png", "proj\\models/same.png"},
    };
    for (const auto& c : joins) {
        SCOPED_TRACE(c.model + " " + c.from_folder);
        EXPECT_EQ(zolt::worker::TexturePath(zolt::worker::ModelDirectory(c.model), c.from_folder), c.path);
    }
}

}  // namespace
