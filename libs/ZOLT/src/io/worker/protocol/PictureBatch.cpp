/*
 * Packs a batch into one NUL-separated text and parses it back. Parsing splits the whole text
 * first, then takes the budget and the size and name pairs; after an error the batch may hold the
 * pairs read before it.
 */
#include "ZOLT/src/io/worker/protocol/PictureBatch.h"

#include "ZOLT/src/io/internal/DecimalText.h"
#include "ZOLT/src/io/worker/protocol/WireCodec.h"

namespace zolt::worker {

std::string PictureBatch::ToText() const
{
    std::string text = wire::WriteDecimal(budget);
    text += '\0';
    for (std::size_t i = 0; i < names.size(); ++i) {
        // A name without a size is written with 0, which keeps the pairs aligned.
        text += wire::WriteDecimal(i < sizes.size() ? sizes[i] : 0);
        text += '\0';
        text += names[i];
        text += '\0';
    }
    return text;
}

std::string PictureBatch::FromText(const std::string& text)
{
    names.clear();
    sizes.clear();
    std::vector<std::string> parts;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\0', start);
        if (end == std::string::npos) return "a picture's name is not ended";
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (parts.empty() || !io::ParseDecimal(parts.front(), budget)) return "the pictures' budget does not read";
    for (std::size_t i = 1; i < parts.size(); i += 2) {
        std::uint64_t size = 0;
        if (!io::ParseDecimal(parts[i], size)) return "a picture's size does not read";
        // Parts "100", "5" end here: the size at index 1 has no name at index 2.
        if (i + 1 == parts.size()) return "a picture's name is missing";
        sizes.push_back(size);
        names.push_back(std::move(parts[i + 1]));
    }
    return {};
}

}  // namespace zolt::worker
