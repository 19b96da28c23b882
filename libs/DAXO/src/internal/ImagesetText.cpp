/*
 * Splits image names and assembles imageset XML by plain string work. Each attribute value passes
 * through Attribute, and so through EscapedForXml, which keeps a quote or ampersand in a name from
 * breaking the markup.
 */
#include "DAXO/src/internal/ImagesetText.h"

#include <algorithm>
#include <vector>

namespace daxo::internal {

namespace {

// Reads the input once and writes to a second string, so the ampersands it produces are not
// escaped again. Apostrophes can stay because Attribute delimits values with double quotes.
std::string EscapedForXml(const std::string& value) {
    std::string escaped;
    escaped.reserve(value.size());
    for (char c : value) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::string Attribute(const std::string& name, const std::string& value) {
    return name + " = \"" + EscapedForXml(value) + "\"";
}

}  // namespace

std::optional<std::pair<std::string, std::string>> SplitImageName(const std::string& name) {
    std::vector<std::string> parts;
    size_t start = 0;
    // When no slash is left, the end of the text stands in for it, and start becomes size + 1,
    // which ends the loop. For "a//b" the parts found are "a", an empty one that is skipped, and
    // "b".
    while (start <= name.size()) {
        const size_t slash = std::min(name.find('/', start), name.size());
        if (slash > start) {
            parts.push_back(name.substr(start, slash - start));
        }
        start = slash + 1;
    }
    // Leading and trailing slashes do not count, so "/a/b/" passes, while "a" and "a/b/c" are
    // refused.
    if (parts.size() != 2) {
        return std::nullopt;
    }
    return std::make_pair(parts[0], parts[1]);
}

std::string ImagesetText(const std::string& imageset, const std::string& image, const std::string& file,
                         const std::string& resourceGroup, const glm::uvec2& size) {
    const std::string indent = "      ";
    return "<?xml version=\"1.0\" ?>\n" + indent + "<Imageset " + Attribute("version", "2") + " " +
           Attribute("name", imageset) + " " + Attribute("imagefile", file) + " " +
           Attribute("ResourceGroup", resourceGroup) + " >\n" + indent + "<Image " + Attribute("name", image) + " " +
           Attribute("xPos", "1") + " " + Attribute("yPos", "1") + " " + Attribute("width", std::to_string(size.x)) +
           " " + Attribute("height", std::to_string(size.y)) + " />\n" + indent + "</Imageset>";
}

}  // namespace daxo::internal
