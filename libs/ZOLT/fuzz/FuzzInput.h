#pragma once
// What the fuzz targets share: a log that drops every message (the readers log each refusal, and the
// fuzzer runs millions of them) and the input written to a file of this process, which the readers open.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "Utils/Log.h"

namespace zolt_fuzz {

// Drops every message logged from now on.
inline void SilenceLog()
{
    class SilentHandler : public ulog::LogHandler {
    public:
        void AddMessage(ulog::Type, ulog::Category, const std::string&, const std::string&) override {}
    };
    ulog::InstallHandler(std::make_shared<SilentHandler>());
}

// Writes the input to "/tmp/<prefix>_<process id>.<extension>", the same file for every input of the
// process (removed when the process exits), and returns its path. The first call also silences the log.
inline const std::string& WriteInput(const std::uint8_t* data, std::size_t size, const std::string& prefix,
                                     const std::string& extension)
{
    static const std::string path = "/tmp/" + prefix + "_" + std::to_string(getpid()) + "." + extension;
    // Registered once the path stands, so that the removal runs before the path is destroyed.
    static const bool prepared = [] {
        SilenceLog();
        return std::atexit([] { std::remove(path.c_str()); }) == 0;
    }();
    (void)prepared;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

}  // namespace zolt_fuzz
