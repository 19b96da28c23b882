#include "NEVO/gui/ResourceInspectorTree.h"

#include <algorithm>
#include <functional>

namespace nevo {

namespace {

// Lowers ASCII letters only: the C library's tolower follows the host's locale, which may map single
// bytes of a multi-byte UTF-8 character to other bytes.
char LowerAscii(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'A' && byte <= 'Z') ? static_cast<char>(byte - 'A' + 'a') : c;
}

void MarkChangedUpwards(ResourceInspectorTree::Node* node)
{
    for (; node != nullptr; node = node->parent) node->changed = true;
}

void InsertAt(ResourceInspectorTree::Node& node, const ResourceId& id, std::vector<std::string>::const_iterator part,
              std::vector<std::string>::const_iterator end)
{
    if (part == end) {
        node.id = id;
        MarkChangedUpwards(&node);
        return;
    }
    auto [child, made] = node.children.try_emplace(*part);
    if (made) {
        child->second.parent = &node;
        child->second.name = *part;
    }
    InsertAt(child->second, id, part + 1, end);
}

bool RemoveAt(ResourceInspectorTree::Node& node, const ResourceId& id, std::vector<std::string>::const_iterator part,
              std::vector<std::string>::const_iterator end)
{
    if (part == end) return false;
    const auto child = node.children.find(*part);
    if (child == node.children.end()) return false;
    ResourceInspectorTree::Node& next = child->second;
    if (next.IsLeaf() && next.id == id) {
        node.children.erase(child);
        return true;
    }
    bool removed = false;
    if (part + 1 == end) {
        // A folder that carries the id: the resource goes, its children stay.
        if (next.id == id) {
            next.id = ResourceId();
            removed = true;
        }
    } else {
        removed = RemoveAt(next, id, part + 1, end);
    }
    // Empty folders disappear upwards; one that still carries a resource becomes that resource's entry.
    if (removed && next.IsLeaf() && !next.id.IsValid()) node.children.erase(child);
    return removed;
}

}  // namespace

std::string ResourceInspectorTree::Node::GetPath() const
{
    std::string path;
    for (const Node* ancestor = parent; ancestor != nullptr && ancestor->parent != nullptr; ancestor = ancestor->parent) {
        path.insert(0, ancestor->name + "/");
    }
    return path;
}

std::string ResourceInspectorTree::Node::GetFullName() const { return GetPath() + name; }

std::vector<std::string> ResourceInspectorTree::SplitPath(const std::string& displayName)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= displayName.size()) {
        std::size_t slash = displayName.find('/', start);
        if (slash == std::string::npos) slash = displayName.size();
        if (slash > start) parts.push_back(displayName.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

bool ResourceInspectorTree::ContainsIgnoringCase(const std::string& text, const std::string& part)
{
    const auto equal = [](char a, char b) { return LowerAscii(a) == LowerAscii(b); };
    return std::search(text.begin(), text.end(), part.begin(), part.end(), equal) != text.end();
}

bool ResourceInspectorTree::NaturalLess(const std::string& a, const std::string& b)
{
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0, j = 0;
    int zerosOrder = 0;  // the first difference in leading zeros, used only when all else is equal
    while (i < a.size() && j < b.size()) {
        if (!isDigit(a[i]) || !isDigit(b[j])) {
            if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
            ++i, ++j;
            continue;
        }
        // Two runs of digits: without their leading zeros the longer one is larger, else the first
        // differing digit decides. Runs of any length work, as nothing is converted to a number.
        const std::size_t aStart = i, bStart = j;
        while (i < a.size() && a[i] == '0') ++i;
        while (j < b.size() && b[j] == '0') ++j;
        const std::size_t aZeros = i - aStart, bZeros = j - bStart;
        const std::size_t aDigits = i;
        const std::size_t bDigits = j;
        while (i < a.size() && isDigit(a[i])) ++i;
        while (j < b.size() && isDigit(b[j])) ++j;
        if (i - aDigits != j - bDigits) return i - aDigits < j - bDigits;
        const int digits = a.compare(aDigits, i - aDigits, b, bDigits, j - bDigits);
        if (digits != 0) return digits < 0;
        if (zerosOrder == 0 && aZeros != bZeros) zerosOrder = aZeros < bZeros ? -1 : 1;
    }
    if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
    return zerosOrder < 0;
}

ResourceInspectorTree::ResourceInspectorTree() = default;

void ResourceInspectorTree::Insert(const ResourceId& id)
{
    const std::vector<std::string> parts = SplitPath(id.name);
    InsertAt(root_, id, parts.begin(), parts.end());
}

bool ResourceInspectorTree::Remove(const ResourceId& id)
{
    const std::vector<std::string> parts = SplitPath(id.name);
    return RemoveAt(root_, id, parts.begin(), parts.end());
}

std::vector<ResourceInspectorTree::Node*> ResourceInspectorTree::Search(const std::string& text)
{
    std::vector<Node*> found;
    const std::function<void(Node&)> visit = [&](Node& node) {
        for (auto& [name, child] : node.children) {
            if (ContainsIgnoringCase(name, text)) found.push_back(&child);
            visit(child);
        }
    };
    visit(root_);
    return found;
}

void ResourceInspectorTree::ClearChanged()
{
    const std::function<void(Node&)> visit = [&](Node& node) {
        node.changed = false;
        for (auto& entry : node.children) visit(entry.second);
    };
    visit(root_);
}

}  // namespace nevo
