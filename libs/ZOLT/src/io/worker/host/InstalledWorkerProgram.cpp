#include "ZOLT/src/io/worker/host/WorkerSetup.h"

#include <filesystem>

#include <dlfcn.h>

#include "ZOLT/src/PointCloud.h"

namespace zolt::worker {

#ifndef ZOLT_WORKER_FROM_LIBRARY
#error "ZOLT_WORKER_FROM_LIBRARY gives the worker's path relative to the library's folder"
#endif

std::string InstalledWorkerProgram()
{
    // A function of the shared library itself: this file is also compiled into programs that link it.
    Dl_info library{};
    if (::dladdr(reinterpret_cast<void*>(&zolt::GetDataTypeSize), &library) == 0 || library.dli_fname == nullptr) {
        return {};
    }
    return (std::filesystem::path(library.dli_fname).parent_path() / ZOLT_WORKER_FROM_LIBRARY).string();
}

}  // namespace zolt::worker
