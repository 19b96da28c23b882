// A small host program that shows what the family does so far: logging to the console and to a file,
// a progress subscriber, and a scanner-parameter record written and read back as JSON.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

#include "Utils/JsonRecords.h"
#include "Utils/Log.h"
#include "Utils/Progress.h"

int main() {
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

    const std::string log_path = "example_host.log";
    ulog::InstallHandler(std::make_shared<ulog::FileLogHandler>(log_path, utils::LogEntry::Info));
    ulog::Info("This line goes to the log file.", "example::main");
    ulog::WarnC(ulog::Category{"Example"}, "So does this warning, with its category.", "example::main");
    ulog::Debug("Debug lines are below the file's minimum and dropped.", "example::main");
    ulog::ResetHandler();

    std::ifstream file(log_path);
    std::cout << "contents of " << log_path << ":\n" << file.rdbuf();
    ulog::Info("Example host finished.", "example::main");
    return 0;
}
