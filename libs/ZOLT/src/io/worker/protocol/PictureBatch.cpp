#include "ZOLT/src/io/worker/protocol/PictureBatch.h"

#include "ZOLT/src/io/internal/DecimalText.h"
#include "ZOLT/src/io/worker/protocol/WireCodec.h"

namespace zolt::worker {

std::string PictureBatch::ToText() const
{
    std::string text = wire::WriteDecimal(budget);
    text += '\0';
    for (const std::string& name : names) {
        text += name;
        text += '\0';
    }
    return text;
}

std::string PictureBatch::FromText(const std::string& text)
{
    names.clear();
    std::vector<std::string> parts;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\0', start);
        if (end == std::string::npos) return "a picture's name is not ended";
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (parts.empty() || !io::ParseDecimal(parts.front(), budget)) return "the pictures' budget does not read";
    names.assign(parts.begin() + 1, parts.end());
    return {};
}

}  // namespace zolt::worker
