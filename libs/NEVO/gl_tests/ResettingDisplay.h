#pragma once
// A display server of a test's own that resets whenever its last client leaves (Xvfb as xvfb-run starts
// it, without -noreset) and logs every connection. The start-up tests of the framework and the viewer
// start programs on it and count the connections each one made.

#include <poll.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace display_testing {

// How often what appears in text.
inline int Occurrences(const std::string& text, const std::string& what) {
    int count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

class ResettingDisplay {
public:
    // Starts the server on a display number it finds free itself (parallel tests do not race for one),
    // its log in log.
    explicit ResettingDisplay(std::filesystem::path log) : log_(std::move(log)) {
        int ready[2];
        if (pipe(ready) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            const int output = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (output < 0) _exit(127);
            dup2(output, STDOUT_FILENO);
            dup2(output, STDERR_FILENO);
            close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            // Audit level 2 logs each connection and each disconnection.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-audit", "2", "-screen", "0", "1280x1024x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        // The server writes its display number once it takes connections; a server that fails closes the pipe.
        std::string number;
        pollfd wait{ready[0], POLLIN, 0};
        char c = 0;
        while (pid_ > 0 && poll(&wait, 1, 30000) == 1 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        close(ready[0]);
        if (!number.empty() && c == '\n') name_ = ":" + number;
    }
    ResettingDisplay(const ResettingDisplay&) = delete;
    ResettingDisplay& operator=(const ResettingDisplay&) = delete;
    ~ResettingDisplay() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }

    // ":N"; empty when the server did not start.
    const std::string& Name() const { return name_; }

    // The connections the server has taken so far, counted once every client has left again; -1 when
    // clients are still connected after the limit.
    int ConnectionsOnceAllLeft(std::chrono::seconds limit = std::chrono::seconds(20)) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        do {
            std::ifstream in(log_);
            std::stringstream text;
            text << in.rdbuf();
            const int connected = Occurrences(text.str(), " connected from ");
            if (connected == Occurrences(text.str(), " disconnected")) return connected;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < end);
        return -1;
    }

private:
    std::filesystem::path log_;
    pid_t pid_ = -1;
    std::string name_;
};

}  // namespace display_testing
