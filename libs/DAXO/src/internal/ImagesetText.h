#pragma once
// The pieces of a single-image import that need no toolkit: splitting "imageset/image" and writing
// the imageset text the toolkit loads. ImportImage uses them; tests compare their output.

#include <optional>
#include <string>
#include <utility>

#include <glm/vec2.hpp>

namespace daxo::internal {

// The two non-empty parts of a name split at "/" (repeated separators count as one); nothing when
// there are not exactly two.
std::optional<std::pair<std::string, std::string>> SplitImageName(const std::string& name);

// An imageset holding one image whose rectangle starts at texel (1, 1). Values are escaped for XML.
std::string ImagesetText(const std::string& imageset, const std::string& image, const std::string& file,
                         const std::string& resourceGroup, const glm::uvec2& size);

}  // namespace daxo::internal
