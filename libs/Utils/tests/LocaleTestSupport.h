#pragma once
// Runs a test under a host locale that writes and reads decimal commas ("1,5"), built on the fly with
// glibc's localedef so no system locale needs installing. Used by the writer and reader tests.

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

namespace utils::testing {

class ScopedCommaLocale {
public:
    ScopedCommaLocale() {
        namespace fs = std::filesystem;
        const fs::path folder = fs::path(::testing::TempDir()) / "nevo_locales";
        const fs::path locale = folder / "de_DE.UTF-8";
        if (!fs::exists(locale / "LC_NUMERIC")) {
            // Built beside and renamed into place, so test processes running at once never see half a locale.
            const fs::path building = folder / ("building-" + std::to_string(::getpid()));
            fs::create_directories(folder);
            const std::string command = "localedef -i de_DE -f UTF-8 '" + building.string() + "' >/dev/null 2>&1";
            if (std::system(command.c_str()) == 0 || fs::exists(building / "LC_NUMERIC")) {
                std::error_code error;
                fs::rename(building, locale, error);
                fs::remove_all(building, error);
            }
        }
        ::setenv("LOCPATH", folder.c_str(), 1);
        active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ScopedCommaLocale(const ScopedCommaLocale&) = delete;
    ScopedCommaLocale& operator=(const ScopedCommaLocale&) = delete;
    ~ScopedCommaLocale() {
        std::setlocale(LC_ALL, "C");
        ::unsetenv("LOCPATH");
    }

    // False when the locale could not be built (localedef or the locale sources missing).
    bool Active() const { return active_; }

private:
    bool active_ = false;
};

}  // namespace utils::testing
