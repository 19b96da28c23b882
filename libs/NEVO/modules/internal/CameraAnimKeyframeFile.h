#pragma once
// The camera animator's key-frame file: one JSON array of [time text, {position, target, up}] elements.
// The camera animation gadget saves and loads its key frames through it.

#include <string>

#include "NEVO/Camera.h"
#include "ZOLT/src/Interpolator.h"
#include "nevo_export.h"

namespace nevo::modules::internal {

using CameraKeyframes = zolt::Interpolator<Camera::Pose>;

// Writes every key in key order, numbers as "%f" writes them in the "C" locale. False when the file
// could not be written.
NEVO_EXPORT bool SaveCameraKeyframes(const std::string& path, const CameraKeyframes& keyframes);

// Adds the file's key frames to the list. A root that is not an array holds no key frames; elements
// that are not [text, {text, text, text}] or whose texts are not numbers are skipped. False, with the
// reader's "source - text" in error, when the file cannot be opened or parsed.
NEVO_EXPORT bool LoadCameraKeyframes(const std::string& path, CameraKeyframes& keyframes,
                                     std::string& error);

// A vector text "x, y, z": the first three comma-separated numbers, further ones ignored; an empty
// text is the zero vector. False when a piece is not a finite number or fewer than three are given.
NEVO_EXPORT bool ParseVectorText(const std::string& text, glm::vec3& vector);
// One number with optional surrounding blanks, in the "C" locale; false unless finite.
NEVO_EXPORT bool ParseNumberText(const std::string& text, float& value);

}  // namespace nevo::modules::internal
