// The viewer: opens the framework's window and shows a file's point clouds, scans, meshes, skeletons
// (with their actions) or image through the one-call modules, or a generated sample cloud when no
// file is given. With --frames N it draws N frames and closes; --screenshot PATH then saves the
// window as the user saw it (GUI included) into a PNG file.

#include <glbinding/gl/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <stb_image_write.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "NEVO/Camera.h"
#include "NEVO/Engine.h"
#include "NEVO/MessageBox.h"
#include "NEVO/Nevo.h"
#include "NEVO/ViewControl.h"
#include "NEVO/Viewarea.h"
#include "NEVO/internal/SettingsFile.h"
#include "NEVO/modules/ImageResource.h"
#include "NEVO/modules/MeshResource.h"
#include "NEVO/modules/PointCloudResource.h"
#include "NEVO/modules/ScanResource.h"
#include "NEVO/modules/SkeletonResource.h"
#include "NEVO_DRAW/src/PictureTexture.h"
#include "QOR/OpenGlInfo.h"
#include "QOR/Texture2D.h"
#include "Utils/Log.h"
#include "Utils/ReplacingFile.h"
#include "Utils/Version.h"
#include "ZOLT/src/Image.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/PointCloud.h"
#include "ZOLT/src/Scan.h"
#include "ZOLT/src/Skeleton.h"
#include "ZOLT/src/SkeletonAction.h"
#include "ZOLT/src/io/Importer.h"
#include "SettingsFolderName.h"
#include "TemporarySettingsFolder.h"

namespace {

struct Options {
    bool help = false;
    std::string file;
    int frames = -1;  // run until the window closes
    std::string screenshot;
};

void PrintUsage(std::ostream& out) {
    out << "usage: viewer [--frames N] [--screenshot PATH] [--] [FILE]\n"
                 "       viewer --help\n"
                 "  FILE         a point cloud, scan, mesh or skeleton file (zolt, PLY, OBJ, STL, COLLADA, FBX, BVH)\n"
                 "               or a picture (PNG, JPEG, GIF, BMP, TGA); without it a generated sample cloud is shown\n"
                 "  --frames N   draw N frames, then close\n"
                 "  --screenshot PATH  save the window as a PNG file after the last frame (after 10 frames\n"
                 "               without --frames)\n"
                 "  --           ends the options: what follows is the file, even when its name starts with '-'\n"
                 "  -h, --help   print this help\n";
}

// A whole number from 1 to INT_MAX in decimal; none for anything else.
std::optional<int> PositiveNumber(const char* text) {
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0' || errno == ERANGE || value < 1 || value > INT_MAX) return std::nullopt;
    return static_cast<int>(value);
}

bool ParseArguments(int argc, char** argv, Options& options) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool option = !optionsEnded && !argument.empty() && argument[0] == '-';
        if (option && argument == "--") {
            optionsEnded = true;
        } else if (option && (argument == "--frames" || argument == "--screenshot") && i + 1 == argc) {
            std::cerr << argument << (argument == "--frames" ? " needs a number of frames.\n" : " needs the path of a PNG file.\n");
            return false;
        } else if (option && argument == "--frames") {
            const std::optional<int> frames = PositiveNumber(argv[++i]);
            if (!frames) {
                std::cerr << "--frames takes a positive whole number of frames, not '" << argv[i] << "'.\n";
                return false;
            }
            options.frames = *frames;
        } else if (option && argument == "--screenshot") {
            options.screenshot = argv[++i];
        } else if (option && (argument == "--help" || argument == "-h")) {
            options.help = true;
        } else if (!option && !argument.empty() && options.file.empty()) {
            options.file = argument;
        } else if (!option && !argument.empty()) {
            std::cerr << "Only one file is shown at a time: '" << argument << "' is a second one.\n";
            return false;
        } else {
            std::cerr << "Unknown argument '" << argument << "'.\n";
            return false;
        }
    }
    if (!options.screenshot.empty() && options.frames < 0) options.frames = 10;
    return true;
}

// A seashell of 300 000 points coloured along its turns: something to turn and light without a file.
zolt::PointCloud MakeSampleCloud() {
    constexpr std::uint32_t turns = 600, around = 500;
    zolt::PointCloud cloud;
    cloud.Resize(turns * around);
    cloud.AddNormals();
    cloud.AddColors();
    glm::vec3* positions = cloud.GetPositions();
    glm::vec3* normals = cloud.GetNormals();
    zolt::Color3f* colors = cloud.GetColors();
    for (std::uint32_t t = 0; t < turns; ++t) {
        const float s = static_cast<float>(t) / turns;
        const float angle = s * 6.0f * 3.14159265f;
        const float growth = std::exp(0.16f * angle) * 0.1f;
        const glm::vec3 centre(std::cos(angle) * growth, s * 0.6f, std::sin(angle) * growth);
        const glm::vec3 outward(std::cos(angle), 0.0f, std::sin(angle));
        const glm::vec3 up(0.0f, 1.0f, 0.0f);
        for (std::uint32_t a = 0; a < around; ++a) {
            const float phi = static_cast<float>(a) / around * 2.0f * 3.14159265f;
            const glm::vec3 normal = outward * std::cos(phi) + up * std::sin(phi);
            const std::uint32_t i = t * around + a;
            positions[i] = centre + normal * (growth * 0.45f);
            normals[i] = normal;
            colors[i] = zolt::Color3f(0.25f + 0.75f * s, 0.55f + 0.35f * std::cos(phi), 1.0f - 0.7f * s);
        }
    }
    return cloud;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Set when the viewer is asked to end (SIGTERM, SIGINT, SIGHUP) while its main loop runs: the loop then
// closes the window as the user would, so that the settings are written and a temporary settings folder
// is removed.
volatile std::sig_atomic_t closeRequested = 0;

// Set once the main loop runs. Before, nothing looks at closeRequested, and a start-up step may wait for
// good (a FIFO where a font or a skin file should be): a signal then ends the run at once, as it would
// end a program without a handler.
std::atomic<bool> mainLoopRuns{false};

// The run's temporary settings folder, opened ahead for the signal handler, which may only make
// async-signal-safe calls (no allocation, no path building). Armed once the folder is complete; the
// short time before is covered by the next start, which removes folders whose lock is free.
struct FolderRemovedOnSignal {
    std::atomic<bool> armed{false};
    int parent = -1;
    int folder = -1;
    char name[64] = {};
};
FolderRemovedOnSignal temporaryFolder;
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler reads the flags");

extern "C" void OnEndingSignal(int signal) {
    if (mainLoopRuns) {
        closeRequested = 1;
        return;
    }
    if (temporaryFolder.armed) {
        viewer_settings::RemoveFlatFolderFromSignalHandler(temporaryFolder.parent, temporaryFolder.folder,
                                                           temporaryFolder.name);
    }
    // SA_RESETHAND has put back the default action: raised again, the signal ends the process by itself,
    // so the parent sees the run killed by it. It stays pending until unblocked here, as it is blocked
    // while its handler runs.
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    raise(signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
}

// A signal that was ignored when the viewer started (nohup, a background job) stays ignored. A second
// one of the same kind ends the viewer at once, in case closing hangs. Calls interrupted by the signal
// are restarted: during start-up the handler does not return, and the main loop only needs the flag.
void CloseOnSignals() {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction former {};
        if (sigaction(signal, nullptr, &former) == 0 && former.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = OnEndingSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART | SA_RESETHAND;
        sigaction(signal, &action, nullptr);
    }
}

// Lets the signal handler remove the temporary settings folder at path, whose parent is opened here.
void RemoveOnSignal(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    const std::string name = path.substr(slash + 1);
    if (slash == std::string::npos || name.size() >= sizeof temporaryFolder.name) return;
    temporaryFolder.parent = open(path.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    temporaryFolder.folder =
        temporaryFolder.parent < 0
            ? -1
            : openat(temporaryFolder.parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    std::memcpy(temporaryFolder.name, name.c_str(), name.size() + 1);
    temporaryFolder.armed = temporaryFolder.folder >= 0;
}

void KeepOnSignal() {
    temporaryFolder.armed = false;
    if (temporaryFolder.folder >= 0) close(temporaryFolder.folder);
    if (temporaryFolder.parent >= 0) close(temporaryFolder.parent);
    temporaryFolder.folder = temporaryFolder.parent = -1;
}

// Valid UTF-8 for the caption, the look and the resources' names, which the look's reader and the GUI
// take as UTF-8 only: sequences that are UTF-8 stay, every other byte is read as the Latin-1 character
// of that value (a name written in Latin-1 shows as it was meant). The file is still opened by its bytes.
std::string ValidUtf8(const std::string& bytes) {
    const auto follows = [&bytes](std::size_t i, unsigned char low, unsigned char high) {
        if (i >= bytes.size()) return false;
        const auto c = static_cast<unsigned char>(bytes[i]);
        return c >= low && c <= high;
    };
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // The second byte's range per lead byte excludes overlong forms, surrogates and code points past U+10FFFF.
        std::size_t length = 0;
        if (lead < 0x80) {
            length = 1;
        } else if (lead >= 0xc2 && lead <= 0xdf) {
            length = follows(i + 1, 0x80, 0xbf) ? 2 : 0;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            const unsigned char low = lead == 0xe0 ? 0xa0 : 0x80, high = lead == 0xed ? 0x9f : 0xbf;
            length = follows(i + 1, low, high) && follows(i + 2, 0x80, 0xbf) ? 3 : 0;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            const unsigned char low = lead == 0xf0 ? 0x90 : 0x80, high = lead == 0xf4 ? 0x8f : 0xbf;
            length = follows(i + 1, low, high) && follows(i + 2, 0x80, 0xbf) && follows(i + 3, 0x80, 0xbf) ? 4 : 0;
        }
        if (length > 0) {
            text.append(bytes, i, length);
            i += length;
        } else {
            text += static_cast<char>(0xc0 | (lead >> 6));
            text += static_cast<char>(0x80 | (lead & 0x3f));
            ++i;
        }
    }
    return text;
}

// How many errors the libraries have logged: a refusal they explained needs no line of the viewer's.
std::atomic<unsigned> errorsLogged{0};

// Set when the framework's driver check found a driver it is not tested on; the viewer then says so in
// one line of its own (DriverNote) instead of the check's box or warning.
std::atomic<bool> untestedDriver{false};

// The framework's lines as they come, but for debugging lines, which only a debug build prints, and the
// driver check's warning on a later run, which DriverNote replaces.
class ConsoleLog : public ulog::LogHandler {
public:
    void AddMessage(ulog::Type type, ulog::Category category, const std::string& message,
                    const std::string& caller) override {
#ifdef NDEBUG
        if (type == utils::LogEntry::Debug) return;
#endif
        if (caller == "nevo::Engine::CheckGpuVersion") {
            untestedDriver = true;
            return;
        }
        if (type == utils::LogEntry::Error || type == utils::LogEntry::Critical) ++errorsLogged;
        ulog::WriteToConsole(type, std::move(category), message, caller);
    }
};

// The console as the viewer keeps it; the driver check's box of a first run goes to DriverNote too.
void QuietConsole() {
    ulog::InstallHandler(std::make_shared<ConsoleLog>());
    nevo::SetMessageBoxHandler([shown = nevo::SetMessageBoxHandler({})](nevo::MessageBoxIcon icon, const std::string& text,
                                                                      const std::string& caption) {
        if (caption == "NEVO GPU Warning") {
            untestedDriver = true;
        } else {
            shown(icon, text, caption);
        }
    });
}

// What the driver check found, in one line, with the window's context current.
std::string DriverNote() {
    // The version the framework recommends; Mesa's software renderer gives 4.5.
    const utils::Version recommended(4, 6, 0);
    const utils::Version version = qor::GetCurrentOpenGlVersion();
    const std::string renderer = qor::GetOpenGlRenderer();
    const std::string lower = Lower(renderer);
    bool software = false;
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "software"}) {
        software = software || lower.find(name) != std::string::npos;
    }
    std::string note = std::string("The viewer runs on ") + (software ? "a software renderer" : "an untested driver") +
                       ": " + renderer + " by " + qor::GetOpenGlVendor() + " with OpenGL " +
                       std::to_string(version.major) + "." + std::to_string(version.minor);
    if (version < recommended) {
        note += ", where " + std::to_string(recommended.major) + "." + std::to_string(recommended.minor) +
                " is recommended";
    }
    return note + ".";
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// What the viewer will show: the resources' names and type names, known before start-up so that the
// look can select them, and the step that hands each one to the framework once it runs.
struct Shown {
    std::string name;
    std::string type;
    std::function<bool()> add;
};

// The picture kinds that zolt::Image decodes, and so the viewer shows.
constexpr const char* SHOWN_PICTURES = "PNG, JPEG, GIF, BMP and TGA";

// Whether the file is to be shown as a picture: its first bytes are those of a kind the picture decoder
// recognises (PNG, JPEG, GIF, BMP), whatever its name, or its name says it is one. A TGA picture has no
// such bytes and is known by its name alone. A picture's name whose bytes are something else goes to the
// decoder too, which says what is wrong with it. Only a regular file is looked into, without waiting on a
// FIFO; anything else is left to the readers, which refuse it with its reason.
bool IsPicture(const std::string& path, const std::string& extension) {
    for (const char* named : {".png", ".jpg", ".jpeg", ".bmp", ".gif", ".tga"}) {
        if (extension == named) return true;
    }
    const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file < 0) return false;
    struct stat info {};
    unsigned char head[18] = {};
    const ssize_t count = fstat(file, &info) == 0 && S_ISREG(info.st_mode) ? read(file, head, sizeof head) : 0;
    close(file);
    const auto startsWith = [&](const char* signature, std::size_t length) {
        return count >= static_cast<ssize_t>(length) && std::memcmp(head, signature, length) == 0;
    };
    // Two letters alone would take any file that starts with them: a BMP file also gives the size of its
    // second header, one of a few.
    const std::uint32_t bmpHeader = head[14] | head[15] << 8 | head[16] << 16 | static_cast<std::uint32_t>(head[17]) << 24;
    const bool bmp = startsWith("BM", 2) && count == sizeof head &&
                     (bmpHeader == 12 || bmpHeader == 40 || bmpHeader == 52 || bmpHeader == 56 || bmpHeader == 108 ||
                      bmpHeader == 124);
    return bmp || startsWith("\x89PNG\r\n\x1a\n", 8) || startsWith("\xff\xd8\xff", 3) || startsWith("GIF87a", 6) ||
           startsWith("GIF89a", 6);
}

// Reads the file (the importer needs no window) and plans one resource per object in it.
bool PlanFile(const std::string& path, std::shared_ptr<zolt::Importer>& importer, std::vector<Shown>& plan) {
    // Named after the file the path resolves to, as its settings folder is: a link and the file it names
    // share their stored views, which name the parts.
    std::error_code unresolved;
    std::filesystem::path resolved = std::filesystem::absolute(path, unresolved);
    if (!unresolved) resolved = std::filesystem::weakly_canonical(resolved, unresolved);
    const std::string name =
        ValidUtf8((unresolved || resolved.filename().empty() ? std::filesystem::path(path) : resolved).filename().string());
    const std::string extension = Lower(std::filesystem::path(path).extension().string());
    // A picture kind the viewer does not show: the model reader, which only reads models, would merely say
    // that it does not know the extension.
    if (extension == ".exr") {
        std::cerr << path << " is an EXR picture, which the viewer does not show (it shows " << SHOWN_PICTURES
                  << " pictures).\n";
        return false;
    }
    if (IsPicture(path, extension)) {
        // Decoded now, in zolt's confined worker as every picture from outside, as a model file is read
        // now: a picture that cannot be shown (missing, not a file, empty, not a picture the decoder takes)
        // is reported before any window opens. Its pixels go to the GPU once the window gives a context.
        const auto start = std::chrono::steady_clock::now();
        std::cout << "Reading " << path << " ..." << std::endl;
        auto picture = std::make_shared<zolt::Image>();
        const unsigned errorsBefore = errorsLogged;
        picture->LoadFromFile(path);
        if (picture->GetWidth() == 0 || picture->GetHeight() == 0) {
            if (errorsLogged == errorsBefore) std::cerr << "Could not read the picture " << path << ".\n";
            return false;
        }
        std::cout << "Read in " << SecondsSince(start) << " s: a picture of " << picture->GetWidth() << " x "
                  << picture->GetHeight() << " pixels" << std::endl;
        plan.push_back({name, "ImageResource", [name, path, picture] {
                            const std::shared_ptr<qor::Texture2D> image =
                                nevo::draw::UploadPicture(*picture, false, path);
                            // The texture holds the pixels from here on.
                            *picture = zolt::Image();
                            if (!image) {
                                std::cerr << "Could not show the picture " << name << ".\n";
                                return false;
                            }
                            return nevo::modules::AddImage(name, image) != nullptr;
                        }});
        return true;
    }

    if (extension.empty()) {
        std::cerr << path << " has no extension and is no picture: the viewer shows block files (.zolt), models (.bvh, "
                             ".dae, .fbx, .obj, .ply, .stl) and pictures ("
                  << SHOWN_PICTURES << ").\n";
        return false;
    }

    const auto start = std::chrono::steady_clock::now();
    std::cout << "Reading " << path << " ..." << std::endl;
    importer = std::make_shared<zolt::Importer>();
    const unsigned errorsBefore = errorsLogged;
    if (!importer->LoadFile(path)) {
        if (errorsLogged == errorsBefore) std::cerr << "Could not read " << path << ".\n";
        return false;
    }
    std::cout << "Read in " << SecondsSince(start) << " s: " << importer->GetPointCloudCount() << " point cloud(s), "
              << importer->GetScanCount() << " scan(s), " << importer->GetMeshCount() << " mesh(es), "
              << importer->GetSkeletonCount() << " skeleton(s)" << std::endl;

    const zolt::Importer& file = *importer;
    for (std::uint64_t i = 0; i < file.GetPointCloudCount(); ++i) {
        const std::string label = name + " cloud " + std::to_string(i);
        plan.push_back({label, "PointCloudResource", [&file, i, label] {
                            zolt::PointCloud cloud;
                            if (!file.GetPointCloud(cloud, i)) return false;
                            std::cout << label << ": " << cloud.GetSize() << " points\n";
                            return nevo::modules::AddPointCloud(label, cloud) != nullptr;
                        }});
    }
    for (std::uint64_t i = 0; i < file.GetScanCount(); ++i) {
        const std::string label = name + " scan " + std::to_string(i);
        plan.push_back({label, "ScanResource", [&file, i, label] {
                            zolt::Scan scan;
                            if (!file.GetScan(scan, i)) return false;
                            std::cout << label << ": " << scan.GetWidth() << " x " << scan.GetHeight() << " pixels\n";
                            return nevo::modules::AddScan(label, scan) != nullptr;
                        }});
    }
    for (std::uint64_t i = 0; i < file.GetMeshCount(); ++i) {
        const std::string label = name + " mesh " + std::to_string(i);
        plan.push_back({label, "MeshResource", [&file, i, label] {
                            zolt::Mesh mesh;
                            if (!file.GetMesh(mesh, i)) return false;
                            std::cout << label << ": " << (mesh.points ? mesh.points->GetSize() : 0) << " vertices, "
                                      << (mesh.triangulation ? mesh.triangulation->GetFaceCount() : 0) << " faces\n";
                            return nevo::modules::AddMesh(label, mesh) != nullptr;
                        }});
    }
    for (std::uint64_t i = 0; i < file.GetSkeletonCount(); ++i) {
        const std::string label = name + " skeleton " + std::to_string(i);
        plan.push_back({label, "SkeletonResource", [&file, i, label] {
                            zolt::Skeleton skeleton;
                            if (!file.GetSkeleton(skeleton, i)) return false;
                            std::vector<zolt::SkeletonAction> actions;
                            file.GetAllSkeletonActions(skeleton.GetName(), actions);
                            std::cout << label << ": " << skeleton.GetBoneCount() << " bones"
                                      << (actions.empty() ? "" : ", playing its first action") << "\n";
                            return (actions.empty() ? nevo::modules::AddSkeleton(label, skeleton)
                                                    : nevo::modules::AddSkeleton(label, skeleton, actions.front())) !=
                                   nullptr;
                        }});
    }
    if (plan.empty()) std::cerr << path << " holds nothing the viewer can show.\n";
    return !plan.empty();
}

std::string JsonText(const std::string& text) {
    std::string quoted = "\"";
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            quoted += escaped;
        } else {
            quoted += static_cast<char>(c);
        }
    }
    return quoted + "\"";
}

// A look with one view that always shows every resource and selects the first (the view frames it). The
// selection is an entry of its own: picking another part in the inspector never hides a permanent one.
std::string LookText(const std::string& caption, const std::vector<Shown>& plan) {
    std::ostringstream look;
    look << "{\"nevo\": {\"version\": \"1.0\", \"caption\": " << JsonText(caption)
         << ", \"width\": 1280, \"height\": 800,\n  \"views\": [{\"position\": \"0,0;0,0\", \"size\": "
            "\"1,0;1,0\", \"units\": [";
    for (std::size_t i = 0; i < plan.size(); ++i) {
        look << (i ? ",\n    " : "\n    ") << "{\"id\": " << JsonText(plan[i].type + ":" + plan[i].name)
             << ", \"permanent\": true}";
    }
    if (!plan.empty()) {
        look << ",\n    {\"id\": " << JsonText(plan[0].type + ":" + plan[0].name) << ", \"auto-select\": true}";
    }
    look << "]}]}}\n";
    return look.str();
}

// Writes the look as every settings file is written, through a complete temporary file that then
// replaces it; why it was not goes to reason, for the caller's one message.
bool WriteLook(const std::string& path, const std::string& caption, const std::vector<Shown>& plan,
               std::string& reason) {
    const std::string text = LookText(caption, plan);
    const auto write = [&text](std::ostream& look) { return static_cast<bool>(look << text); };
    return utils::TryWriteReplacing(path, write, utils::LinkAtTarget::Follow, reason);
}

// Each file keeps its own settings, view layout and camera between runs, in a folder of its own.
std::string SettingsFolderFor(const std::string& file) {
    if (file.empty()) return "./nevo/viewer/sample/";
    return "./nevo/viewer/" + viewer_settings::SettingsFolderName(std::filesystem::absolute(file)) + "/";
}

// Where this run keeps its settings and its look. Normally the file's own folder; when that cannot hold
// them (not writable, something else in its place, a look path that is not a regular file, a full
// disk, a folder that others control), a temporary folder that starts from a copy of whatever settings
// could be read there, and that is removed at exit; when no temporary folder can be made either, the
// process's memory, starting from the defaults. The file is shown all the same, but changes made in
// this run are not kept. The temporary folder stays locked while the run lives; one that a killed run
// left is removed at the next start.
class SettingsPlace {
public:
    SettingsPlace() = default;
    SettingsPlace(const SettingsPlace&) = delete;
    SettingsPlace& operator=(const SettingsPlace&) = delete;
    ~SettingsPlace() {
        if (memoryLook_ >= 0) close(memoryLook_);
        if (temporary_.empty()) return;
        KeepOnSignal();
        // Removed while still locked, so that no other start takes it for a leftover meanwhile.
        viewer_settings::RemoveFolderAt(temporary_);
        close(lock_);
    }

    // Makes folder (below the working folder) the place and writes the look into it; on failure says why
    // in reason.
    bool UseFolder(const std::string& folder, const std::string& caption, const std::vector<Shown>& plan,
                   std::string& reason) {
        if (!MakeOwnFolders(folder, reason)) return false;
        const std::string problem = WriteProblem(folder);
        if (!problem.empty()) {
            reason = "it cannot be written: " + problem;
            return false;
        }
        const std::string look = folder + LOOK_FILE;
        // A link in the look's place is replaced, not followed: the file it names is not the viewer's.
        struct stat link {};
        if (lstat(look.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && unlink(look.c_str()) != 0) {
            reason = "its " + std::string(LOOK_FILE) + " is a link that cannot be removed: " + std::strerror(errno);
            return false;
        }
        // A FIFO would block the writer until someone reads it; a device is no place for a look either.
        if (utils::IsNonRegularFile(look)) {
            reason = "its " + std::string(LOOK_FILE) + " is not a regular file";
            return false;
        }
        std::string why;
        if (!WriteLook(look, caption, plan, why)) {
            if (!why.empty() && why.back() == '.') why.pop_back();
            reason = "its " + std::string(LOOK_FILE) + " could not be written: " + why;
            return false;
        }
        folder_ = folder;
        look_ = look;
        return true;
    }

    // Whether a temporary copy starts from the settings found in the folder UseFolder refused: not when
    // others control it, as its settings would then steer this run (where screenshots go, for one).
    bool CopiesRefusedSettings() const { return !othersControl_; }

    // Makes a temporary folder the place, with copies of the regular files found in from; on failure says
    // why in reason.
    bool UseTemporaryCopy(const std::string& from, const std::string& caption, const std::vector<Shown>& plan,
                          std::string& reason) {
        std::error_code error;
        const std::string temp = std::filesystem::temp_directory_path(error).string();
        if (error) {
            reason = "the temporary folder " + TemporaryFolderNamed() + ": " + error.message();
            return false;
        }
        temporary_ = viewer_settings::MakeLockedTemporaryFolder(temp, lock_);
        if (temporary_.empty()) {
            reason = "'" + temp + "': " + std::strerror(errno);
            return false;
        }
        RemoveOnSignal(temporary_);
        const std::string folder = temporary_ + "/";
        std::filesystem::directory_iterator entry, end;
        if (CopiesRefusedSettings()) entry = std::filesystem::directory_iterator(from, error);
        for (; !error && entry != end; entry.increment(error)) {
            const std::string name = entry->path().filename().string();
            const bool settings = name != LOOK_FILE && name != viewer_settings::RUN_LOCK;
            if (!settings || !utils::IsRegularFile(entry->path().string())) continue;
            std::error_code skipped;  // a settings file that cannot be read starts from its defaults
            std::filesystem::copy_file(entry->path(), folder + name, skipped);
        }
        if (!WriteLook(folder + LOOK_FILE, caption, plan, reason)) return false;
        folder_ = folder;
        look_ = folder + LOOK_FILE;
        return true;
    }

    // Keeps the settings in the process's memory, named as if in folder, which is never touched; the look
    // is a file in memory too. On failure says why in reason.
    bool UseMemory(const std::string& folder, const std::string& caption, const std::vector<Shown>& plan,
                   std::string& reason) {
        memoryLook_ = memfd_create(LOOK_FILE, MFD_CLOEXEC);
        const std::string text = LookText(caption, plan);
        if (memoryLook_ < 0 || !WriteAll(memoryLook_, text)) {
            reason = std::string("the look cannot be kept in memory: ") + std::strerror(errno);
            return false;
        }
        nevo::internal::KeepSettingsInMemory(true);
        folder_ = folder;
        look_ = "/proc/self/fd/" + std::to_string(memoryLook_);
        return true;
    }

    // For a run that shows nothing: removes the settings folder it made, and the folders above it that it
    // made when they are empty (another file's settings may be beside it). Nothing is followed through a
    // link, and a folder that was there before the run stays.
    void RemoveWhatThisRunMade() {
        for (auto made = made_.rbegin(); made != made_.rend(); ++made) {
            if (*made == madePlace_) {
                viewer_settings::RemoveFolderAt(*made);
            } else {
                rmdir(made->c_str());
            }
        }
        made_.clear();
        madePlace_.clear();
    }

    const std::string& Folder() const { return folder_; }
    const std::string& Look() const { return look_; }

private:
    static constexpr const char* LOOK_FILE = "viewer.look.json";

    // The variable that names the system's temporary folder, as the user set it.
    static std::string TemporaryFolderNamed() {
        const char* named = std::getenv("TMPDIR");
        return named && *named ? "'" + std::string(named) + "' (TMPDIR)" : "'/tmp'";
    }

    static bool WriteAll(int descriptor, const std::string& text) {
        for (std::size_t written = 0; written < text.size();) {
            const ssize_t step = write(descriptor, text.data() + written, text.size() - written);
            if (step < 0 && errno == EINTR) continue;
            if (step <= 0) return false;
            written += static_cast<std::size_t>(step);
        }
        return true;
    }

    // Makes the folders of folder's path one at a time, each checked before anything is made in it.
    // Whoever may write in one of them may replace what the viewer keeps below it, or put a link there
    // that leads its writes elsewhere, so a folder that belongs to another user or that others may write
    // in is refused, the place as well as each folder above it up to the working folder.
    bool MakeOwnFolders(const std::string& folder, std::string& reason) {
        const std::filesystem::path relative = std::filesystem::path(folder).lexically_normal();
        std::string path;
        for (auto part = relative.begin(); part != relative.end(); ++part) {
            if (part->empty()) continue;
            path += (path.empty() ? "" : "/") + part->string();
            const bool last = std::next(part) == relative.end() || std::next(part)->empty();
            const std::string which = last ? "it" : "'" + path + "/'";
            struct stat info {};
            if (stat(path.c_str(), &info) != 0) {
                // 0755: never writable by others, whatever the umask; the check below would refuse it.
                if (errno != ENOENT || mkdir(path.c_str(), 0755) != 0 || stat(path.c_str(), &info) != 0) {
                    const int failure = errno;
                    reason = failure == EEXIST ? which + " is a link to nothing"
                                               : (last ? "" : which + ": ") + std::strerror(failure);
                    return false;
                }
                made_.push_back(path);
                if (last) madePlace_ = path;
            }
            if (!S_ISDIR(info.st_mode)) {
                reason = which + " is not a folder";
                return false;
            }
            const bool foreign = info.st_uid != geteuid();
            if (foreign || OthersMayWrite(info)) {
                othersControl_ = true;
                reason = foreign ? which + " belongs to another user" : "others may write in " + which;
                return false;
            }
        }
        return true;
    }

    // Many systems give each user a group of their own and a umask of 002: that group may then write in
    // the user's folders, and it is the user alone. Only the write of another group is someone else's.
    static bool OthersMayWrite(const struct stat& info) {
        return (info.st_mode & S_IWOTH) || ((info.st_mode & S_IWGRP) && info.st_gid != getegid());
    }

    // Why no new file can be made in folder (empty when one can), as every settings file is saved
    // through one beside it. The permission bits alone do not tell (a privileged user, a read-only
    // mount), so one is made and removed.
    static std::string WriteProblem(const std::string& folder) {
        std::string probe = folder + ".probe-XXXXXX";
        const int descriptor = mkstemp(probe.data());
        if (descriptor < 0) return std::strerror(errno);
        close(descriptor);
        unlink(probe.c_str());
        return {};
    }

    std::string folder_;
    std::string look_;
    std::string temporary_;
    int lock_ = -1;
    int memoryLook_ = -1;  // the look's file in memory, when the settings are kept there
    std::vector<std::string> made_;  // the folders this run made, outermost first
    std::string madePlace_;           // the settings folder itself when this run made it
    bool othersControl_ = false;
};

// A view's camera and clipping planes, kept across the resources' arrival: selecting the first
// resource frames it, which would replace what the user left.
struct ViewCamera {
    nevo::Camera::Pose pose;
    bool fixedRotationEnabled = false;
    glm::vec3 fixedRotationAxis{0.0f, 1.0f, 0.0f};
    std::pair<float, float> nearFar;
};

// The cameras of the stored view layout ("viewareas.bin" of an earlier run), as the start-up applied
// them; none for a view that has no stored camera (a file opened for the first time, a layout that could
// not be read, a stored camera refused as damaged).
std::vector<std::optional<ViewCamera>> StoredViewCameras() {
    const nevo::Engine* engine = nevo::Engine::GetInstance();
    nevo::ViewControl* views = engine ? engine->GetViewControl() : nullptr;
    std::vector<std::optional<ViewCamera>> cameras;
    if (!views) return cameras;
    for (std::size_t id = 0; id < views->GetViewareaCount(); ++id) {
        if (!engine->IsViewCameraRestored(id)) {
            cameras.emplace_back();
            continue;
        }
        const std::shared_ptr<nevo::Viewarea> view = views->GetViewarea(static_cast<unsigned char>(id));
        const nevo::Camera& camera = *view->GetCamera();
        cameras.push_back(ViewCamera{camera.GetPose(), camera.IsFixedRotationEnabled(), camera.GetFixedRotationAxis(),
                                     view->GetNearFar()});
    }
    return cameras;
}

// A view with a stored camera gets back the camera the user left; any other is framed on the whole file,
// all of its parts together.
void SettleViewCameras(const std::vector<std::optional<ViewCamera>>& stored) {
    const nevo::Engine* engine = nevo::Engine::GetInstance();
    nevo::ViewControl* views = engine ? engine->GetViewControl() : nullptr;
    if (!views) return;
    for (std::size_t id = 0; id < views->GetViewareaCount(); ++id) {
        const std::shared_ptr<nevo::Viewarea> view = views->GetViewarea(static_cast<unsigned char>(id));
        if (id >= stored.size() || !stored[id]) {
            view->ResetCamera();
            continue;
        }
        const ViewCamera& kept = *stored[id];
        nevo::Camera& camera = *view->GetCamera();
        camera.SetPose(kept.pose);
        camera.SetFixedRotationAxis(kept.fixedRotationAxis);
        camera.SetFixedRotationEnabled(kept.fixedRotationEnabled);
        view->SetNear(kept.nearFar.first);
        view->SetFar(kept.nearFar.second);
    }
}

// Reads the window's back buffer (the frame just drawn, GUI included) into a PNG file.
bool SaveWindow(const std::string& path) {
    int width = 0, height = 0;
    glfwGetFramebufferSize(glfwGetCurrentContext(), &width, &height);
    if (width <= 0 || height <= 0) return false;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    gl::glPixelStorei(gl::GL_PACK_ALIGNMENT, 1);
    gl::glReadBuffer(gl::GL_BACK);
    gl::glReadPixels(0, 0, width, height, gl::GL_RGBA, gl::GL_UNSIGNED_BYTE, pixels.data());
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    std::error_code ignored;
    const auto folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
    stbi_flip_vertically_on_write(1);
    return stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseArguments(argc, argv, options)) {
        PrintUsage(std::cerr);
        return 2;
    }
    if (options.help) {
        PrintUsage(std::cout);
        return 0;
    }
    CloseOnSignals();
    QuietConsole();
    {
        std::error_code error;
        const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
        if (!error) viewer_settings::RemoveLeftoverFolders(temp.string());
    }

    std::shared_ptr<zolt::Importer> importer;
    std::vector<Shown> plan;
    if (options.file.empty()) {
        std::cout << "No file given: showing a generated sample cloud.\n";
        plan.push_back({"Sample seashell", "PointCloudResource",
                        [] { return nevo::modules::AddPointCloud("Sample seashell", MakeSampleCloud()) != nullptr; }});
    } else if (!PlanFile(options.file, importer, plan)) {
        return 1;
    }
    const std::string caption =
        "nevo viewer - " + (options.file.empty() ? std::string("sample") : ValidUtf8(options.file));
    const std::string folder = SettingsFolderFor(options.file);
    SettingsPlace settings;
    std::string reason;
    if (!settings.UseFolder(folder, caption, plan, reason)) {
        // One warning says where this run keeps them instead.
        std::string instead;
        std::string temporaryReason;
        if (settings.UseTemporaryCopy(folder, caption, plan, temporaryReason)) {
            instead = settings.CopiesRefusedSettings() ? "a temporary copy of them" : "the defaults in a temporary folder";
        } else {
            std::string memoryReason;
            if (!settings.UseMemory(folder, caption, plan, memoryReason)) {
                std::cerr << "The settings of this file cannot be kept in '" << folder << "' (" << reason
                          << "), nor in a temporary folder (" << temporaryReason << "), nor in memory ("
                          << memoryReason << ").\n";
                return 1;
            }
            instead = "the defaults kept in memory, as no temporary folder can be made either (" + temporaryReason + ")";
        }
        ulog::Warn("The settings of this file cannot be kept in '" + folder + "' (" + reason +
                       "); this run starts from " + instead + ", and changes are not kept.",
                   "viewer::SettingsPlace");
    }
    const char* assets = std::getenv("NEVO_ASSETS");
    nevo::SetAssetDirectory(assets ? assets : NEVO_ASSET_DIR);
    nevo::SetIntermediateDirectory(settings.Folder());
    if (!nevo::Initialize(settings.Look())) {
        std::cerr << "The viewer could not start (see the messages above).\n";
        nevo::Terminate();
        settings.RemoveWhatThisRunMade();
        return 1;
    }
    if (untestedDriver) ulog::Info(DriverNote(), "viewer");

    const std::vector<std::optional<ViewCamera>> storedCameras = StoredViewCameras();
    const auto start = std::chrono::steady_clock::now();
    std::size_t shown = 0;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        std::cout << "[" << i + 1 << "/" << plan.size() << "] " << plan[i].name << " ..." << std::endl;
        if (plan[i].add()) ++shown;
    }
    importer.reset();
    SettleViewCameras(storedCameras);
    std::cout << "Uploaded in " << SecondsSince(start) << " s.\n";
    if (shown == 0) {
        nevo::Terminate();
        settings.RemoveWhatThisRunMade();
        return 1;
    }

    mainLoopRuns = true;
    if (options.frames < 0) {
        std::cout << "Left drag turns the view, Control and left drag rolls it, middle drag pans, right drag and the "
                     "wheel move closer; Tab chooses the view layout, S shows or hides the sidebar, F11 goes full "
                     "screen. Close the window to quit."
                  << std::endl;
    }
    for (int frame = 0; !closeRequested && nevo::IsOpen() && (options.frames < 0 || frame < options.frames); ++frame) {
        nevo::Update();
    }
    int status = 0;
    if (!options.screenshot.empty()) {
        if (SaveWindow(options.screenshot)) {
            std::cout << "Screenshot saved: " << std::filesystem::absolute(options.screenshot).string() << "\n";
        } else {
            std::cerr << "Could not save the screenshot " << options.screenshot << ".\n";
            status = 1;
        }
    }
    nevo::Terminate();
    return status;
}
