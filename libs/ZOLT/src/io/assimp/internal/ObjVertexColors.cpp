#include "ZOLT/src/io/assimp/internal/ObjVertexColors.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <system_error>
#include <utility>

#include <assimp/ParsingUtils.h>
#include <assimp/scene.h>

#include "ZOLT/src/io/assimp/internal/AsciiText.h"
#include "ZOLT/src/io/assimp/internal/HeldMessages.h"

namespace ai_utils {

namespace {

// A vertex number is written as two whole numbers, its low bits and the rest, each exact in a float.
constexpr std::uint64_t LOW_NUMBERS = std::uint64_t{1} << 20;

// Whether Assimp's reader counts the word as one of a vertex's numbers.
bool CountsAsNumber(std::string_view word)
{
    return Assimp::IsNumeric(word[0]) || StartsWithIgnoringCase(word, "nan") || StartsWithIgnoringCase(word, "inf");
}

// The words of a vertex line after its "v", as Assimp's reader splits them; false when one is not a number
// to it.
bool VertexWords(std::string_view line, std::vector<std::string_view>& words)
{
    words.clear();
    std::size_t position = 1;
    while (position < line.size()) {
        while (position < line.size() && Assimp::IsSpace(line[position])) ++position;
        const std::size_t start = position;
        while (position < line.size() && !Assimp::IsSpace(line[position])) ++position;
        if (position == start) break;
        words.push_back(line.substr(start, position - start));
        if (!CountsAsNumber(words.back())) return false;
    }
    return true;
}

// The colour of a vertex line's last three words, or none when one is not a number to a C reader.
std::optional<aiColor3D> ColorOf(const std::vector<std::string_view>& words)
{
    float channels[3] = {};
    for (int i = 0; i < 3; ++i) {
        const std::string_view word = words[3 + i];
        // C's number texts allow a leading plus, which from_chars does not.
        const char* start = word.data() + (word[0] == '+' ? 1 : 0);
        const char* end = word.data() + word.size();
        const std::from_chars_result result = std::from_chars(start, end, channels[i]);
        if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
    }
    return aiColor3D(channels[0], channels[1], channels[2]);
}

void DropColors(aiScene& scene)
{
    for (unsigned int m = 0; m < scene.mNumMeshes; ++m) {
        aiMesh* mesh = scene.mMeshes[m];
        if (mesh == nullptr) continue;
        delete[] mesh->mColors[0];
        mesh->mColors[0] = nullptr;
    }
}

// The vertex number written in place of a colour, or false.
bool NumberOf(const aiColor4D& color, std::size_t count, std::size_t& number)
{
    const auto whole = [](float value) {
        return value >= 0.0f && value < static_cast<float>(LOW_NUMBERS) && std::floor(value) == value;
    };
    if (!whole(color.r) || !whole(color.g) || color.b != 0.0f) return false;
    number = static_cast<std::size_t>(color.g) * LOW_NUMBERS + static_cast<std::size_t>(color.r);
    return number < count;
}

}  // namespace

ObjVertexColors NumberObjVertices(const char* text, std::size_t size)
{
    ObjVertexColors read;
    bool colored = false;
    bool uncolored = false;
    bool numberable = true;
    std::vector<std::string_view> words;
    // The vertex lines: where each starts and ends.
    std::vector<std::pair<std::size_t, std::size_t>> lines;
    for (std::size_t position = 0; position < size;) {
        std::size_t end = position;
        while (end < size && !Assimp::IsLineEnd(text[end])) ++end;
        const std::string_view line(text + position, end - position);
        // A line continued by a backslash is read as one with the next: its numbers cannot be told here.
        if (!line.empty() && line.back() == '\\') numberable = false;
        if (line.size() > 1 && line[0] == 'v' && Assimp::IsSpace(line[1])) {
            const bool numbers = VertexWords(line, words);
            if (numbers && words.size() == 6) {
                colored = true;
                read.colors.push_back(ColorOf(words));
                numberable = numberable && read.colors.back().has_value();
            } else {
                uncolored = true;
                numberable = numberable && numbers && words.size() == 3;
                read.colors.emplace_back();
            }
            lines.emplace_back(position, end);
        }
        position = end + 1;
    }
    read.mixed = colored && uncolored;
    if (!read.mixed) read.colors.clear();
    if (!read.mixed || !numberable) return read;

    read.numbered_text.reserve(size + 16 * lines.size());
    std::size_t copied = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto [start, end] = lines[i];
        read.numbered_text.insert(read.numbered_text.end(), text + copied, text + start);
        VertexWords(std::string_view(text + start, end - start), words);
        std::string numbered = "v";
        for (int k = 0; k < 3; ++k) numbered.append(" ").append(words[k]);
        numbered += " " + std::to_string(i % LOW_NUMBERS) + " " + std::to_string(i / LOW_NUMBERS) + " 0";
        read.numbered_text.insert(read.numbered_text.end(), numbered.begin(), numbered.end());
        copied = end;
    }
    read.numbered_text.insert(read.numbered_text.end(), text + copied, text + size);
    read.numbered = true;
    return read;
}

void SetObjVertexColors(aiScene& scene, const ObjVertexColors& colors, const std::string& path)
{
    if (!colors.mixed || scene.mMeshes == nullptr) return;
    bool numbered = colors.numbered;
    for (unsigned int m = 0; numbered && m < scene.mNumMeshes; ++m) {
        aiMesh* mesh = scene.mMeshes[m];
        if (mesh == nullptr || mesh->mColors[0] == nullptr) continue;
        bool any = false;
        for (unsigned int i = 0; numbered && i < mesh->mNumVertices; ++i) {
            std::size_t number = 0;
            numbered = NumberOf(mesh->mColors[0][i], colors.colors.size(), number);
            any = any || (numbered && colors.colors[number].has_value());
        }
        if (!numbered) break;
        if (!any) {
            delete[] mesh->mColors[0];
            mesh->mColors[0] = nullptr;
            continue;
        }
        for (unsigned int i = 0; i < mesh->mNumVertices; ++i) {
            std::size_t number = 0;
            NumberOf(mesh->mColors[0][i], colors.colors.size(), number);
            const aiColor3D color = colors.colors[number].value_or(aiColor3D(1.0f, 1.0f, 1.0f));
            mesh->mColors[0][i] = aiColor4D(color.r, color.g, color.b, 1.0f);
        }
    }
    if (numbered) return;
    DropColors(scene);
    ReportWarning("File \"" + path + "\" has vertices with colours and without, in lines that cannot be told " +
                      "apart: its colours are left out.",
                  "ai_utils::SetObjVertexColors");
}

}  // namespace ai_utils
