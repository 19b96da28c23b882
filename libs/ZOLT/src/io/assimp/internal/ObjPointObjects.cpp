/*
 * Finds the point objects of an OBJ text in two walks and adds them to an Assimp scene. The first
 * walk cuts the text into sections and counts what each holds; the second parses numbers only in
 * sections that have vertices and no faces. The counts of the first walk decide what the second
 * one reads and reserves. Sections and keywords are views into the mapped text, which must stay
 * mapped until the objects are read. The results are then copied into arrays the scene owns.
 */
#include "ZOLT/src/io/assimp/internal/ObjPointObjects.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include <assimp/scene.h>

#include "Utils/CLocaleSpace.h"
#include "ZOLT/src/io/assimp/internal/HeldMessages.h"
#include "ZOLT/src/io/internal/MappedFile.h"

namespace ai_utils {

namespace {

// The most numbers a line is read for: a vertex with a colour holds six, and a seventh tells it is too long.
constexpr std::size_t MOST_NUMBERS = 7;

// The text up to the next line end and the position after it.
std::string_view NextLine(const char* text, std::size_t size, std::size_t& position)
{
    // Needs `position` at or before `size`. A last line without a line end moves `position` to
    // `size`, which ends the callers' loops.
    const char* begin = text + position;
    const void* found = std::memchr(begin, '\n', size - position);
    const std::size_t length = found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - begin)
                                                : size - position;
    position += found != nullptr ? length + 1 : length;
    return std::string_view(begin, length);
}

// The line's statement word, and the rest of the line after it.
std::string_view Keyword(std::string_view line, std::string_view& rest)
{
    line = utils::TrimCLocaleSpace(line);
    std::size_t end = 0;
    while (end < line.size() && !utils::IsCLocaleSpace(line[end])) ++end;
    rest = utils::TrimCLocaleSpace(line.substr(end));
    return line.substr(0, end);
}

// The numbers of a statement, up to a comment; false when one is no number a double holds. More than
// MOST_NUMBERS are counted but not kept.
bool ReadNumbers(std::string_view text, float (&numbers)[MOST_NUMBERS], std::size_t& count)
{
    count = 0;
    std::size_t position = 0;
    while (true) {
        while (position < text.size() && utils::IsCLocaleSpace(text[position])) ++position;
        // A # starts a comment only where a number would begin: "1 2 3 #x" gives three numbers,
        // while "1 2 3#x" fails at its third.
        if (position == text.size() || text[position] == '#') return true;
        std::size_t end = position;
        while (end < text.size() && !utils::IsCLocaleSpace(text[end])) ++end;
        // C's number texts allow a leading plus, which from_chars does not.
        const std::size_t start = text[position] == '+' ? position + 1 : position;
        // Read as double and then narrowed, so that a tiny value such as 1e-60 becomes 0; parsed
        // as float it would be out of range and fail the whole line.
        double value = 0.0;
        const std::from_chars_result result = std::from_chars(text.data() + start, text.data() + end, value);
        // The number must reach to the end of its word: "1.5x" stops at the x and is refused, as
        // is a lone plus.
        if (result.ec != std::errc() || result.ptr != text.data() + end) return false;
        if (count < MOST_NUMBERS) numbers[count] = static_cast<float>(value);
        // Counted past the array's end as well, so a caller can name the true count in its
        // message.
        ++count;
        position = end;
    }
}

// An object as the first walk finds it: where its lines lie and what they hold.
struct Section {
    std::string_view name;
    bool opened_by_o = false;
    bool named = false;
    // Offsets into the text: `begin` lies after the section's `o` line, `end` at the start of the
    // next one or at the end of the text.
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t vertices = 0;
    std::size_t normals = 0;
    std::size_t uvs = 0;
    bool faces = false;
};

std::vector<Section> FindSections(const char* text, std::size_t size)
{
    // Starts with one section for the text before the first `o` line, so back() is valid
    // throughout, even for an empty text.
    std::vector<Section> sections(1);
    std::size_t position = 0;
    while (position < size) {
        // Taken before NextLine moves on, because a closing section must end before the `o` line
        // and not after it.
        const std::size_t line_begin = position;
        std::string_view rest;
        const std::string_view keyword = Keyword(NextLine(text, size, position), rest);
        // Blank lines stop here, which also keeps the keyword[0] tests below within bounds.
        if (keyword.empty()) continue;
        Section& section = sections.back();
        if (keyword == "v") {
            ++section.vertices;
        } else if (keyword == "vn") {
            ++section.normals;
        } else if (keyword == "vt") {
            ++section.uvs;
        } else if (keyword == "o") {
            // An object that holds nothing gives way to the next one.
            const bool empty = section.vertices == 0 && section.normals == 0 && section.uvs == 0 && !section.faces;
            // With "o A", "o B" and then vertices, the section of A is reused: its name and begin
            // are overwritten and only B remains.
            if (!empty) {
                section.end = line_begin;
                sections.emplace_back();
            }
            Section& opened = sections.back();
            opened.name = rest;
            opened.opened_by_o = opened.named = true;
            opened.begin = position;
        } else if (keyword == "g") {
            // Only the first `g` line names a section, and none does after an `o` line, which sets
            // `named` too. A `g` line never opens a section.
            if (!section.named) section.name = rest;
            section.named = true;
        } else if (keyword[0] == 'f' || keyword[0] == 'l' || keyword[0] == 'p') {
            // Assimp's reader takes every line starting with these letters for faces, lines or points.
            section.faces = true;
        }
    }
    sections.back().end = size;
    return sections;
}

// Warns of a kind of vertex data that does not go with the object's vertices one by one.
bool GoesWithVertices(const ObjPointObject& object, std::size_t count, std::size_t vertices, const char* what)
{
    // Equal counts pass, none at all is left out silently, and a partial count such as 5 normals
    // for 8 points warns.
    if (count == vertices) return true;
    if (count > 0) {
        ReportWarning("Object \"" + object.name + "\" has " + std::to_string(count) + " " + what + " for " +
                          std::to_string(vertices) + " points: they are left out.",
                      "ai_utils::ReadObjPointObjects");
    }
    return false;
}

// The object's vertex data from its lines; the reason it cannot be read, or empty.
std::string ReadSection(const char* text, const Section& section, ObjPointObject& object)
{
    object.name = std::string(section.name);
    object.positions.reserve(section.vertices);
    // Decided before the walk, so that lines of data to be left out are skipped unparsed and a
    // malformed one among them cannot refuse the file.
    const bool normals = GoesWithVertices(object, section.normals, section.vertices, "normals");
    const bool uvs = GoesWithVertices(object, section.uvs, section.vertices, "texture coordinates");
    if (normals) object.normals.reserve(section.vertices);
    if (uvs) object.uvs.reserve(section.vertices);
    std::size_t colored = 0;
    std::vector<aiColor4D> colors;
    std::size_t position = section.begin;
    while (position < section.end) {
        std::string_view rest;
        // The section's end stands in for the text's size, so no line of the next object is read.
        const std::string_view keyword = Keyword(NextLine(text, section.end, position), rest);
        const bool vertex = keyword == "v";
        if (!vertex && !(normals && keyword == "vn") && !(uvs && keyword == "vt")) continue;
        float numbers[MOST_NUMBERS] = {};
        std::size_t count = 0;
        if (!ReadNumbers(rest, numbers, count)) {
            return "object \"" + object.name + "\" has a line \"" + std::string(keyword) + "\" of other than numbers";
        }
        if (vertex) {
            if (count != 3 && count != 4 && count != 6) {
                return "object \"" + object.name + "\" has a vertex of " + std::to_string(count) + " numbers";
            }
            aiVector3D point(numbers[0], numbers[1], numbers[2]);
            // The fourth number divides the position: "v 2 4 6 2" becomes 1, 2, 3. Zero is refused
            // first, as it has no finite point.
            if (count == 4) {
                if (numbers[3] == 0.0f) return "object \"" + object.name + "\" has a vertex of weight 0";
                point /= numbers[3];
            }
            object.positions.push_back(point);
            // Colours are gathered at the vertex's place, and kept only if every vertex has one.
            colors.resize(object.positions.size(), aiColor4D(1.0f, 1.0f, 1.0f, 1.0f));
            if (count == 6) {
                colors.back() = aiColor4D(numbers[3], numbers[4], numbers[5], 1.0f);
                ++colored;
            }
        } else if (keyword == "vn") {
            if (count < 3) return "object \"" + object.name + "\" has a normal of " + std::to_string(count) + " numbers";
            object.normals.emplace_back(numbers[0], numbers[1], numbers[2]);
        } else {
            if (count < 1) return "object \"" + object.name + "\" has a texture coordinate without numbers";
            // A single number gets 0 as its second coordinate; a third number is dropped.
            object.uvs.emplace_back(numbers[0], count > 1 ? numbers[1] : 0.0f, 0.0f);
        }
    }
    // Colours can be judged only now, as the first walk does not count them. If 3 of 4 vertices
    // have one, all are left out with a warning.
    if (GoesWithVertices(object, colored, object.positions.size(), "colours")) object.colors = std::move(colors);
    return {};
}

// Copies into an array made with new[], since Assimp's destructors free theirs with delete[].
// Empty data gives null, which marks it as absent in an aiMesh.
template <typename Element>
Element* CopiedArray(const std::vector<Element>& values)
{
    if (values.empty()) return nullptr;
    auto* array = new Element[values.size()];
    std::copy(values.begin(), values.end(), array);
    return array;
}

// Grows an owned pointer array by one. The elements stay where they are and only the pointers are
// copied. A null array must come with a count of 0, or the slots before the new one would stay
// unset.
template <typename Element>
void Append(Element**& array, unsigned int& count, Element* added)
{
    auto** grown = new Element*[count + 1];
    if (array != nullptr) std::copy(array, array + count, grown);
    grown[count] = added;
    delete[] array;
    array = grown;
    ++count;
}

}  // namespace

ObjPointObjects ReadObjPointObjects(const char* text, std::size_t size)
{
    ObjPointObjects read;
    const std::vector<Section> sections = FindSections(text, size);
    // Settled over all sections before any is chosen, because faces in a later object decide
    // whether the vertices before the first `o` line count.
    read.has_faces = std::any_of(sections.begin(), sections.end(), [](const Section& s) { return s.faces; });
    for (const Section& section : sections) {
        if (section.faces || section.vertices == 0 || (read.has_faces && !section.opened_by_o)) continue;
        read.objects.emplace_back();
        read.problem = ReadSection(text, section, read.objects.back());
        // One unreadable object drops those already read too, so a problem never comes with a
        // partial list.
        if (!read.problem.empty()) {
            read.objects.clear();
            break;
        }
    }
    return read;
}

bool HasEmptyObjects(const aiScene& scene)
{
    // Looks only at the root's direct children; a scene without a root has no empty objects.
    const aiNode* root = scene.mRootNode;
    for (unsigned int i = 0; root != nullptr && root->mChildren != nullptr && i < root->mNumChildren; ++i) {
        const aiNode* child = root->mChildren[i];
        if (child != nullptr && child->mNumMeshes == 0 && child->mNumChildren == 0) return true;
    }
    return false;
}

void AddPointObjects(aiScene& scene, std::vector<ObjPointObject> objects)
{
    if (scene.mRootNode == nullptr) scene.mRootNode = new aiNode();
    aiNode& root = *scene.mRootNode;
    // Counts are zeroed where the array is null, as Append relies on it.
    if (scene.mMeshes == nullptr) scene.mNumMeshes = 0;
    if (root.mChildren == nullptr) root.mNumChildren = 0;
    // Covers only the children present at the start. Nodes added below go to the end, so these
    // indices stay valid and added nodes are not matched by later objects.
    std::vector<bool> taken(root.mNumChildren, false);
    for (ObjPointObject& object : objects) {
        auto* mesh = new aiMesh();
        mesh->mName = object.name;
        mesh->mPrimitiveTypes = aiPrimitiveType_POINT;
        mesh->mNumVertices = static_cast<unsigned int>(object.positions.size());
        mesh->mVertices = CopiedArray(object.positions);
        mesh->mNormals = CopiedArray(object.normals);
        mesh->mTextureCoords[0] = CopiedArray(object.uvs);
        // Two components, because the third was written as 0 for each coordinate.
        if (mesh->mTextureCoords[0] != nullptr) mesh->mNumUVComponents[0] = 2;
        mesh->mColors[0] = CopiedArray(object.colors);
        // Read before Append raises the count, so it is the new mesh's own index.
        const unsigned int mesh_index = scene.mNumMeshes;
        Append(scene.mMeshes, scene.mNumMeshes, mesh);

        aiNode* node = nullptr;
        // Of two objects with the same name, the first takes the first empty node of that name and
        // the second the next, or a new node if none is left. An object without a name gets a new
        // node.
        for (std::size_t i = 0; i < taken.size() && node == nullptr && !object.name.empty(); ++i) {
            aiNode* child = root.mChildren[i];
            if (taken[i] || child == nullptr || child->mNumMeshes != 0 || child->mNumChildren != 0) continue;
            if (object.name == child->mName.C_Str()) {
                taken[i] = true;
                node = child;
            }
        }
        // The copies in the scene are all that is needed of the object from here on.
        object = ObjPointObject();
        if (node == nullptr) {
            // Named from the mesh, as the object's own name was cleared just above.
            node = new aiNode(mesh->mName.C_Str());
            node->mParent = &root;
            Append(root.mChildren, root.mNumChildren, node);
        }
        node->mMeshes = new unsigned int[1]{mesh_index};
        node->mNumMeshes = 1;
    }
}

std::string AddObjPointObjects(const std::string& path, std::unique_ptr<aiScene>& scene)
{
    // A scene in which each object kept something returns here, which spares mapping and walking
    // the file again.
    if (scene != nullptr && !HasEmptyObjects(*scene)) return {};
    // A file that does not open now reads as empty: Assimp's outcome stands.
    const zolt::io::MappedFile file(path);
    ObjPointObjects read = ReadObjPointObjects(file.Data(), file.Size());
    if (!read.problem.empty()) return read.problem;
    if (scene == nullptr) {
        // Without a scene, a text with faces or without point objects leaves `scene` null and
        // gives no reason, so Assimp's own failure stands.
        if (read.has_faces || read.objects.empty()) return {};
        scene = std::make_unique<aiScene>();
    }
    AddPointObjects(*scene, std::move(read.objects));
    return {};
}

}  // namespace ai_utils
