#pragma once
// An Exportable kept in its own file of the intermediate directory behind a signed 32-bit version, with
// a dirty flag; the engine saves dirty storages at the start of the next frame.

#include <optional>
#include <string>

#include "NEVO/Exportable.h"
#include "nevo_export.h"

namespace nevo {

class NEVO_EXPORT FileStorage : public Exportable {
public:
    // A derived Import reads its whole body before it applies any of it: false, with nothing applied and
    // nothing logged, when the body is cut short or structurally damaged. Load then says so once.
    bool Import(std::istream& stream) override;
    void Export(std::ostream& stream) override;
    // Name inside the intermediate directory.
    virtual std::string GetFileName() const = 0;
    virtual int GetVersion() const = 0;

    // The intermediate directory (with its trailing "/") and the file name, looked up on every call.
    std::string GetPath() const;
    // False when the file cannot be opened or is not a regular file. A damaged file (cut short, a body
    // its Import refuses) and a file of another version import nothing but still count as loaded; each
    // is reported with one warning naming the file and saying that the current values are kept. A file
    // of another version is left as it is until a save would write something else than what this
    // storage held when it was loaded.
    bool Load();
    // Writes version and body through a temporary file that replaces the former one only when complete;
    // a failure is logged and keeps the former file. The dirty flag is cleared even then.
    void Save();
    bool FileExists() const;

    bool IsDirty() const { return dirty_; }
    void SetDirty() { dirty_ = true; }

protected:
    // While a file of another version is kept, takes the present values as the ones that leave it alone:
    // for values that start-up still sets after Load (where the window opened), not the user.
    void KeepForeignFileWithCurrentValues();

private:
    std::string ExportedBody();

    bool dirty_ = false;
    // The body that leaves a kept file of another version as it is; none when no such file is kept.
    std::optional<std::string> foreignFileBody_;
};

}  // namespace nevo
