#pragma once
// Counts the settings files written, by name, for the life of the object: each write is seen as it
// replaces its file.

#include <string>
#include <vector>

#include "NEVO/internal/SettingsFile.h"

namespace nevo::test {

class SaveCounter {
public:
    SaveCounter() {
        internal::SetSettingsSaveObserver([this](const std::string& path) { written_.push_back(path); });
    }
    ~SaveCounter() { internal::SetSettingsSaveObserver({}); }
    SaveCounter(const SaveCounter&) = delete;
    SaveCounter& operator=(const SaveCounter&) = delete;

    int Of(const std::string& file) const {
        int count = 0;
        for (const std::string& path : written_) {
            count += path.size() >= file.size() + 1 && path.compare(path.size() - file.size() - 1, std::string::npos,
                                                                    "/" + file) == 0
                         ? 1
                         : 0;
        }
        return count;
    }
    void Clear() { written_.clear(); }

private:
    std::vector<std::string> written_;
};

}  // namespace nevo::test
