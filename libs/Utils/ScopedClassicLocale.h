#pragma once
// Switches the C library to the "C" locale for a scope and restores the caller's locale afterwards. The
// GUI toolkit reads the numbers of skins and layouts with the C library, so those are read under it.

#include <clocale>
#include <string>

namespace utils {

class ScopedClassicLocale {
public:
    ScopedClassicLocale() : saved_(std::setlocale(LC_ALL, nullptr)) { std::setlocale(LC_ALL, "C"); }
    ~ScopedClassicLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
    ScopedClassicLocale(const ScopedClassicLocale&) = delete;
    ScopedClassicLocale& operator=(const ScopedClassicLocale&) = delete;

private:
    std::string saved_;
};

}  // namespace utils
