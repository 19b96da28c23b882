#pragma once
// An Exportable kept in its own file of the intermediate directory behind a signed 32-bit version, with
// a dirty flag; the engine saves dirty storages at the start of the next frame.

#include <string>

#include "NEVO/Exportable.h"
#include "nevo_export.h"

namespace nevo {

class NEVO_EXPORT FileStorage : public Exportable {
public:
    bool Import(std::istream& stream) override;
    void Export(std::ostream& stream) override;
    // Name inside the intermediate directory.
    virtual std::string GetFileName() const = 0;
    virtual int GetVersion() const = 0;

    // The intermediate directory (with its trailing "/") and the file name, looked up on every call.
    std::string GetPath() const;
    // False when the file cannot be opened or is not a regular file. A stored version other than ours
    // imports nothing but still counts as loaded.
    bool Load();
    // Writes version and body through a temporary file that replaces the former one only when complete;
    // a failure is logged and keeps the former file. The dirty flag is cleared even then.
    void Save();
    bool FileExists() const;

    bool IsDirty() const { return dirty_; }
    void SetDirty() { dirty_ = true; }

private:
    bool dirty_ = false;
};

}  // namespace nevo
