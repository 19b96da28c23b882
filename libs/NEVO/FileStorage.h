#pragma once
// An Exportable kept in its own versioned file in the intermediate directory, with a dirty flag.
// The general options ("options.bin") and the window manager ("window.bin") are FileStorages.

#include <cstdint>
#include <string>

#include "NEVO/Exportable.h"
#include "nevo_export.h"

namespace nevo {

class NEVO_EXPORT FileStorage : public Exportable {
public:
    // The file name inside the intermediate directory, and the version written before the body.
    virtual std::string GetFileName() const = 0;
    virtual std::int32_t GetVersion() const = 0;

    // The engine's intermediate directory followed by the file name, computed on every use.
    std::string GetPath() const;
    // False when the file cannot be opened. Otherwise the body is imported only when the stored version
    // equals GetVersion, and the result is true either way. The dirty flag is left alone.
    bool Load();
    // Writes the version and the body (when the file opens) and clears the dirty flag in every case, so
    // a file that cannot be written is not retried until the next change.
    void Save();
    // Whether the path names an existing file that is not a directory.
    bool FileExists() const;

    bool IsDirty() const;
    void SetDirty();

private:
    bool dirty_ = false;
};

}  // namespace nevo
