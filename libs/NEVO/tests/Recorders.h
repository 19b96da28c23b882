#pragma once
// Test helpers: a log recorder and a message-box handler that keep what they are given, and a fresh
// directory per test. Used by the headless and the window tests of the framework.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "NEVO/MessageBox.h"
#include "Utils/Log.h"
#include "Utils/tests/LogTestSupport.h"

namespace nevo::test {

// The shared capturing handler, with the questions the start-up tests ask of it.
class LogRecorder : public utils::testing::CapturingHandler {
public:
    bool Has(ulog::Type type, const std::string& message, const std::string& caller) const {
        for (const auto& line : messages) {
            if (line.type == type && line.message == message && line.caller == caller) {
                return true;
            }
        }
        return false;
    }
    bool HasFromCaller(const std::string& caller) const {
        for (const auto& line : messages) {
            if (line.caller == caller) {
                return true;
            }
        }
        return false;
    }
};

struct ShownBox {
    MessageBoxIcon icon;
    std::string text;
    std::string caption;
};

// Installs both recorders for the life of the object.
class Recorders {
public:
    Recorders() : log(std::make_shared<LogRecorder>()) {
        ulog::InstallHandler(log);
        SetMessageBoxHandler([this](MessageBoxIcon icon, const std::string& text, const std::string& caption) {
            boxes.push_back({icon, text, caption});
        });
    }
    ~Recorders() {
        SetMessageBoxHandler({});
        ulog::ResetHandler();
    }
    std::shared_ptr<LogRecorder> log;
    std::vector<ShownBox> boxes;
};

// An empty directory named after the running test, removed afterwards. Each one of a test gets its own
// path, so a test can hold several (state and assets) without the second wiping the first.
class FreshDirectory {
public:
    FreshDirectory() {
        static int created = 0;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Parameterised tests carry "/" in their names; one flat directory is removed whole.
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        path_ = std::filesystem::temp_directory_path() /
                ("nevo-" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(++created));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~FreshDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // With a trailing "/".
    std::string Path() const { return path_.string() + "/"; }

private:
    std::filesystem::path path_;
};

inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Little-endian bytes of a trivially copyable value, for building expected file contents.
template <typename T>
std::string Bytes(T value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof(T));
}

}  // namespace nevo::test
