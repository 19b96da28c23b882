// A host that quits while it imports, for tests only: as a window closed during background imports
// does, it starts threads (as many as its first argument says) that each import the files of its further
// arguments in turn, over and over, and calls exit(7) from another thread after the microseconds of its
// second argument. A program of its own, linking the library alone, so that its exit runs the library's
// and its dependencies' teardown as a real host's does, no more.

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/io/Importer.h"

namespace {

void ImportForEver(const std::vector<std::string>& files)
{
    for (;;) {
        for (const std::string& file : files) {
            zolt::Importer importer;
            zolt::Mesh mesh;
            if (importer.LoadFile(file)) importer.GetMesh(mesh, 0);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) return 2;
    const int threads = std::atoi(argv[1]);
    const long after_us = std::atol(argv[2]);
    const std::vector<std::string> files(argv + 3, argv + argc);
    for (int t = 0; t < threads; ++t) std::thread(ImportForEver, files).detach();
    std::thread([after_us] {
        std::this_thread::sleep_for(std::chrono::microseconds(after_us));
        std::exit(7);
    }).detach();
    for (;;) ::pause();
}
