#pragma once
// A process's sizes as the kernel keeps them in its status, for the benchmarks that measure what a read
// costs in memory (import_answer_bench, import_worker_bench, picture_decode_bench, texture_names_bench).
// The kernel's maximum resident size of a process (getrusage) is no use to them: it keeps the peak of the
// process that started it across exec.

#include <fstream>
#include <string>

namespace bench {

// A field of /proc/<process>/status in MB: "VmHWM:" the peak resident size, "VmRSS:" the resident size
// now. `process` is a process id or "self"; 0 when it cannot be read (the process ended).
inline double StatusMB(const std::string& field, const std::string& process = "self")
{
    std::ifstream status("/proc/" + process + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(field.size())) / 1024.0;
    }
    return 0.0;
}

}  // namespace bench
