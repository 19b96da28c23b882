// A small host program that shows what the family does so far: logging to the console and to a file,
// a progress subscriber, a scanner-parameter record written and read back as JSON, and a point cloud
// built, edited, moved between two standard spaces and stored in a block file. Given a file on its
// command line (any supported format), it prints what the file holds and saves it as ".zolt" (exit 1,
// nothing written, when the file holds nothing a block file keeps or the save fails; exit 2 for
// arguments it does not take).

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

#include "Utils/JsonRecords.h"
#include "Utils/Log.h"
#include "Utils/Progress.h"
#include "Utils/SpaceDefinition.h"
#include "ZOLT/src/PointCloud.h"
#include "ZOLT/src/io/DataBlockExporter.h"
#include "ZOLT/src/io/DataBlockImporter.h"
#include "ZOLT/src/io/Exporter.h"
#include "ZOLT/src/io/Importer.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/Scan.h"
#include "ZOLT/src/Skeleton.h"

namespace {

void Print(const char* what, const zolt::PointCloud& cloud) {
    std::cout << what << ": " << cloud.GetSize() << " points in space '" << cloud.GetSpaceId() << "'";
    if (cloud.GetSize() > 0) {
        const glm::vec3 p = cloud.GetPositions()[0];
        std::cout << ", first at (" << p.x << ", " << p.y << ", " << p.z << ")";
    }
    std::cout << "\n";
}

// A 10 x 10 grid of points one millimetre apart in the "Mevta Camera" space, edited and converted.
bool ShowPointCloud() {
    zolt::PointCloud cloud;
    cloud.Resize(100);
    cloud.AddNormals();
    for (std::uint32_t i = 0; i < cloud.GetSize(); ++i) {
        cloud.GetPositions()[i] = glm::vec3(static_cast<float>(i % 10), static_cast<float>(i / 10), 500.0f);
        cloud.GetNormals()[i] = glm::vec3(0.0f, 0.0f, -1.0f);
    }
    cloud.SetSpace(utils::MEVTA_CAMERA_SPACE);
    Print("built", cloud);

    cloud.Erase([](const glm::vec3& position, const glm::vec3&) { return position.x >= 5.0f; });
    Print("right half erased", cloud);

    cloud.TransformToSpace(utils::ZOLT_CAMERA_SPACE);
    Print("in the ZOLT camera space (metres)", cloud);

    // A file that could not be written has been reported by the writer, with the system's reason; only a
    // file that was written can fail to give the cloud back.
    const std::string path = "example_cloud.zolt";
    zolt::io::DataBlockExporter exporter;
    if (!exporter.OpenFile(path, true)) return false;
    const bool written = exporter.WritePointCloud(cloud) == 0;
    if (!exporter.CloseFile() || !written) return false;
    std::cout << "written to " << path << "\n";
    zolt::io::DataBlockImporter importer;
    zolt::PointCloud read_back;
    if (!importer.OpenFile(path) || !importer.ReadPointCloud(read_back, 0) || read_back.GetSize() != cloud.GetSize()) {
        ulog::Fail("Point cloud did not survive its block file.", "example::main");
        return false;
    }
    Print("read back from the block file", read_back);
    return true;
}

// Loads any supported file, lists its objects and writes them all into "<path>.zolt".
bool ConvertToZolt(const std::string& path) {
    zolt::Importer importer;
    if (!importer.LoadFile(path)) return false;
    std::cout << path << " holds " << importer.GetPointCloudCount() << " point cloud(s), " << importer.GetScanCount()
              << " scan(s), " << importer.GetMeshCount() << " mesh(es) and " << importer.GetSkeletonCount()
              << " skeleton(s)\n";
    zolt::Exporter exporter;
    // What the block file will keep: a file of skeletons alone would become one that holds nothing.
    std::uint64_t kept = 0;
    for (std::uint64_t i = 0; i < importer.GetPointCloudCount(); ++i) {
        zolt::PointCloud cloud;
        if (importer.GetPointCloud(cloud, i)) {
            std::cout << "  point cloud " << i << ": " << cloud.GetSize() << " points\n";
            exporter.AddPointCloud(cloud);
            ++kept;
        }
    }
    for (std::uint64_t i = 0; i < importer.GetScanCount(); ++i) {
        zolt::Scan scan;
        if (importer.GetScan(scan, i)) {
            std::cout << "  scan " << i << ": " << scan.GetSize() << " points on " << scan.GetWidth() << " x "
                      << scan.GetHeight() << " pixels\n";
            exporter.AddScan(scan);
            ++kept;
        }
    }
    for (std::uint64_t i = 0; i < importer.GetMeshCount(); ++i) {
        zolt::Mesh mesh;
        if (importer.GetMesh(mesh, i)) {
            std::cout << "  mesh " << i << ": " << (mesh.points ? mesh.points->GetSize() : 0) << " vertices, "
                      << (mesh.triangulation ? mesh.triangulation->GetFaceCount() : 0) << " faces\n";
            exporter.AddMesh(mesh);
            ++kept;
        }
    }
    for (std::uint64_t i = 0; i < importer.GetSkeletonCount(); ++i) {
        zolt::Skeleton skeleton;
        if (importer.GetSkeleton(skeleton, i)) {
            std::cout << "  skeleton " << i << " '" << skeleton.GetName() << "': " << skeleton.GetBoneCount()
                      << " bones\n";
        }
    }
    if (kept == 0) {
        std::cerr << path << " holds nothing a block file keeps (skeletons are not stored)\n";
        return false;
    }
    // A save that fails has been reported by the writer, with the system's reason; nothing was written.
    const std::string target = path + ".zolt";
    if (!exporter.SaveToFile(target)) return false;
    std::cout << "saved as " << target << "\n";
    return true;
}

void PrintUsage(std::ostream& out) {
    out << "usage: example_host [--] [FILE]\n"
           "       example_host --help\n"
           "  FILE        a point cloud, scan, mesh or skeleton file (zolt, PLY, OBJ, STL, COLLADA, FBX, BVH): prints\n"
           "              what it holds and saves it as FILE.zolt\n"
           "              without FILE: logging, progress, a scanner record and a point cloud in a block file, which\n"
           "              writes example_cloud.zolt and example_host.log in the working folder\n"
           "  --          ends the options: what follows is the file, even when its name starts with '-'\n"
           "  -h, --help  print this help\n";
}

// The file named on the command line (empty for none); false, with the reason said, for arguments the
// host does not take.
bool ParseArguments(int argc, char** argv, std::string& file, bool& help) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool option = !optionsEnded && argument.size() > 1 && argument[0] == '-';
        if (option && argument == "--") {
            optionsEnded = true;
        } else if (option && (argument == "--help" || argument == "-h")) {
            help = true;
        } else if (option) {
            std::cerr << "Unknown option '" << argument << "'.\n";
            return false;
        } else if (!file.empty()) {
            std::cerr << "One file at a time: '" << argument << "' is a second one.\n";
            return false;
        } else if (argument.empty()) {
            std::cerr << "An empty name is no file.\n";
            return false;
        } else {
            file = argument;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string file;
    bool help = false;
    if (!ParseArguments(argc, argv, file, help)) {
        PrintUsage(std::cerr);
        return 2;
    }
    if (help) {
        PrintUsage(std::cout);
        return 0;
    }
    if (!file.empty()) return ConvertToZolt(file) ? 0 : 1;

    ulog::Info("Example host started.", "example::main");

    uprogress::Subscribe([] { std::cout << "progress " << uprogress::Get() * 100.0f << " %\n"; }, "console");
    uprogress::Reset(true);
    for (int step = 0; step < 4; ++step) uprogress::Add(0.25f);
    uprogress::UnSubscribeAll();

    utils::ScannerParams scanner;
    scanner.fx = scanner.fy = 1400.0f;
    scanner.cx = 959.5f;
    scanner.cy = 599.5f;
    scanner.resolution = {1920, 1200};
    const std::string json = scanner.Serialize();
    std::cout << "scanner record: " << json << "\n";
    utils::ScannerParams read_back;
    if (!read_back.Deserialize(json) || read_back != scanner || !read_back.IsValid()) {
        ulog::Fail("Scanner record did not survive its round trip.", "example::main");
        return 1;
    }

    if (!ShowPointCloud()) return 1;

    const std::string log_path = "example_host.log";
    try {
        ulog::InstallHandler(std::make_shared<ulog::FileLogHandler>(log_path, utils::LogEntry::Info));
    } catch (const std::runtime_error& error) {
        const int reason = errno;  // the failed open's
        std::cerr << error.what() << " " << std::strerror(reason) << ".\n";
        return 1;
    }
    ulog::Info("This line goes to the log file.", "example::main");
    ulog::WarnC(ulog::Category{"Example"}, "So does this warning, with its category.", "example::main");
    ulog::Debug("Debug lines are below the file's minimum and dropped.", "example::main");
    ulog::ResetHandler();

    std::ifstream log_file(log_path);
    std::cout << "contents of " << log_path << ":\n" << log_file.rdbuf();
    ulog::Info("Example host finished.", "example::main");
    return 0;
}
