#pragma once
// The framework's exported interface: directories, start-up and tear-down, the frame, the host's
// callbacks and the window handle. A host calls these from the thread that owns the OpenGL context.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "NEVO/ActiveResourceInfo.h"
#include "NEVO/Key.h"
#include "NEVO/ModKeys.h"
#include "Utils/Version.h"
#include "ZOLT/src/Color.h"
#include "nevo_export.h"

namespace nevo {

class Debugger;
class Resource;

// The X11 window id of the framework's window (0 when there is none).
using NativeWindowHandle = unsigned long;

using FileDropCallback = std::function<void(const std::vector<std::string>&)>;
using KeyCallback = std::function<void(const Key&, const ModKeys&)>;

NEVO_EXPORT utils::Version GetVersion();

// Stored with a trailing "/" when the path names an existing directory; otherwise a warning and nothing.
NEVO_EXPORT void SetAssetDirectory(const std::string& path);
// Stored with a trailing "/" and created (one level) when missing; a creation failure throws the
// filesystem error.
NEVO_EXPORT void SetIntermediateDirectory(const std::string& path);

// Starts the framework once per process: opens the window, the GUI and the views. False when it was
// started already (also after Terminate) or when start-up fails.
NEVO_EXPORT bool Initialize();
NEVO_EXPORT bool Initialize(const std::string& lookPath);
// Releases the views and the engine with all its parts. Later calls are refused or do nothing.
NEVO_EXPORT void Terminate();
// The window is started, shown and not asked to close.
NEVO_EXPORT bool IsOpen();
// One frame; nothing before start-up or after Terminate.
NEVO_EXPORT void Update();

// Registry changes; ignored before start-up and after Terminate. An empty prefix removes nothing.
NEVO_EXPORT void AddResource(const std::shared_ptr<Resource>& resource);
NEVO_EXPORT void RemoveAllResources();
NEVO_EXPORT void RemoveResourcesWithPrefix(const std::string& prefix);

// The built-in debugger. Without one (before start-up, or once it was removed) a critical message is
// logged and std::runtime_error thrown.
NEVO_EXPORT Debugger& Debug();

// One entry per gadget: views in order, within a view by resource id. Empty before start-up.
NEVO_EXPORT std::vector<ActiveResourceInfo> GetActiveResources();
// The view with that id; false or nothing when there is no such view (or before start-up).
NEVO_EXPORT bool IsAxesVisible(unsigned char viewId);
NEVO_EXPORT void SetAxesVisible(unsigned char viewId, bool visible);
NEVO_EXPORT void SetSidebarVisible(unsigned char viewId, bool visible);

// The look's background colour (also while the white background is chosen); black before start-up.
NEVO_EXPORT zolt::Color3b GetBackgroundColor();

NEVO_EXPORT void SetFileDropCallback(const FileDropCallback& callback);
NEVO_EXPORT void SetKeyDownCallback(const KeyCallback& callback);
NEVO_EXPORT void SetKeyUpCallback(const KeyCallback& callback);

NEVO_EXPORT NativeWindowHandle GetWindowHandle();

}  // namespace nevo
