#include "NEVO/gui/ResourceInspectorTree.h"

#include <algorithm>
#include <functional>
#include <tuple>

namespace nevo {

namespace {

// Lowers ASCII letters only: the C library's tolower follows the host's locale, which may map single
// bytes of a multi-byte UTF-8 character to other bytes.
char LowerAscii(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'A' && byte <= 'Z') ? static_cast<char>(byte - 'A' + 'a') : c;
}

using Node = ResourceInspectorTree::Node;

// Takes the next non-empty part between "/" off the front of the text; empty when none is left.
std::string_view TakePart(std::string_view& rest)
{
    const std::size_t start = std::min(rest.find_first_not_of('/'), rest.size());
    rest.remove_prefix(start);
    const std::size_t length = std::min(rest.find('/'), rest.size());
    const std::string_view part = rest.substr(0, length);
    rest.remove_prefix(length);
    return part;
}

// The text the node lists under, without its path.
std::string ListedName(const Node& node)
{
    return node.IsLeaf() ? node.name : node.name + "/";
}

// Siblings share their path, which ends in "/": their full names compare as their own names do. Resources
// are mostly leaves, whose names compare as they are.
bool ListedBefore(const Node* a, const Node* b)
{
    if (a->IsLeaf() && b->IsLeaf()) return ResourceInspectorTree::NaturalLess(a->name, b->name);
    return ResourceInspectorTree::NaturalLess(ListedName(*a), ListedName(*b));
}

// Names mostly come in listed order (a file's numbered parts): a child that comes after the last one
// keeps the record sorted.
void JoinListed(Node& node)
{
    Node* parent = node.parent;
    if (parent == nullptr) return;
    std::vector<Node*>& listed = parent->listed;
    while (!listed.empty() && listed.back() == nullptr) {
        listed.pop_back();
        --parent->listedGone;
    }
    parent->listedSorted = std::min(parent->listedSorted, listed.size());
    if (parent->listedSorted == listed.size() && (listed.empty() || ListedBefore(listed.back(), &node))) {
        ++parent->listedSorted;
    }
    node.listedSlot = listed.size();
    listed.push_back(&node);
}

// Drops the nulls, keeping the order.
void CompactListed(Node& folder)
{
    std::size_t kept = 0, keptSorted = 0;
    for (std::size_t i = 0; i < folder.listed.size(); ++i) {
        Node* child = folder.listed[i];
        if (child == nullptr) continue;
        if (i < folder.listedSorted) ++keptSorted;
        child->listedSlot = kept;
        folder.listed[kept++] = child;
    }
    folder.listed.resize(kept);
    folder.listedSorted = keptSorted;
    folder.listedGone = 0;
}

// Nulls are dropped once they are as many as the children: however children come and go, the record
// stays within twice their number.
void LeaveListed(Node& node)
{
    Node* parent = node.parent;
    if (parent == nullptr) return;
    parent->listed[node.listedSlot] = nullptr;
    if (++parent->listedGone * 2 > parent->listed.size()) CompactListed(*parent);
}

// Only marked nodes have marked descendants: the unmarked are passed over with all below them. The
// children are reached through `listed`, an array, faster than through their map.
void ClearChangedFrom(Node& node)
{
    node.changed = false;
    for (Node* child : node.listed) {
        if (child != nullptr && child->changed) ClearChangedFrom(*child);
    }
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
    std::string_view rest = displayName;
    for (std::string_view part = TakePart(rest); !part.empty(); part = TakePart(rest)) parts.emplace_back(part);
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
    // The bytes both start with decide nothing, but for the digits of a run that goes on past them: the
    // names of one file's parts share a long start.
    std::size_t start = static_cast<std::size_t>(
        std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(std::min(a.size(), b.size())), b.begin()).first -
        a.begin());
    while (start > 0 && isDigit(a[start - 1])) --start;
    std::size_t i = start, j = start;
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

// The root starts marked, like every node made.
ResourceInspectorTree::ResourceInspectorTree() { marked_.push_back(&root_); }

void ResourceInspectorTree::Insert(const ResourceId& id) { InsertAt(root_, id, id.name); }

bool ResourceInspectorTree::Remove(const ResourceId& id) { return RemoveAt(root_, id, id.name); }

void ResourceInspectorTree::InsertAt(Node& node, const ResourceId& id, std::string_view rest)
{
    const std::string_view part = TakePart(rest);
    if (part.empty()) {
        node.id = id;
        MarkChangedUpwards(&node);
        return;
    }
    const auto child = node.children.lower_bound(part);
    Node& next = child != node.children.end() && child->first == part ? child->second : AddChild(node, child, part);
    InsertAt(next, id, rest);
}

bool ResourceInspectorTree::RemoveAt(Node& node, const ResourceId& id, std::string_view rest)
{
    const std::string_view part = TakePart(rest);
    if (part.empty()) return false;
    const auto child = node.children.find(part);
    if (child == node.children.end()) return false;
    Node& next = child->second;
    if (next.IsLeaf() && next.id == id) {
        EraseChild(node, child);
        return true;
    }
    bool removed = false;
    if (std::string_view after = rest; TakePart(after).empty()) {
        // A folder that carries the id: the resource goes, its children stay.
        if (next.id == id) {
            next.id = ResourceId();
            removed = true;
        }
    } else {
        removed = RemoveAt(next, id, rest);
    }
    // Empty folders disappear upwards; one that still carries a resource becomes that resource's entry.
    if (removed && next.IsLeaf() && !next.id.IsValid()) EraseChild(node, child);
    return removed;
}

// A marked node's ancestors are marked: the marking stops at the first one that was.
void ResourceInspectorTree::MarkChangedUpwards(Node* node)
{
    for (; node != nullptr && !node->changed; node = node->parent) {
        node->changed = true;
        marked_.push_back(node);
    }
}

// Made unmarked: the insert marks it with its ancestors once it reaches the resource's node.
Node& ResourceInspectorTree::AddChild(Node& node, Children::iterator place, std::string_view name)
{
    const bool firstChild = node.children.empty();
    if (firstChild) LeaveListed(node);
    Node& child = node.children.emplace_hint(place, std::piecewise_construct, std::forward_as_tuple(name),
                                             std::forward_as_tuple())->second;
    child.parent = &node;
    child.name = std::string(name);
    child.changed = false;
    JoinListed(child);
    if (firstChild) JoinListed(node);
    return child;
}

// A node that gains its first child or loses its last one lists as a folder or as a leaf from then on,
// elsewhere among its siblings.
void ResourceInspectorTree::EraseChild(Node& node, Children::iterator child)
{
    const bool lastChild = node.children.size() == 1;
    if (lastChild) LeaveListed(node);
    LeaveListed(child->second);
    if (child->second.changed) markedGone_ = true;
    node.children.erase(child);
    if (lastChild) JoinListed(node);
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

const std::vector<ResourceInspectorTree::Node*>& ResourceInspectorTree::ListChildren(Node& folder)
{
    if (folder.listedGone != 0) CompactListed(folder);
    if (folder.listedSorted != folder.listed.size()) {
        const auto sortedEnd = folder.listed.begin() + static_cast<std::ptrdiff_t>(folder.listedSorted);
        std::sort(sortedEnd, folder.listed.end(), ListedBefore);
        std::inplace_merge(folder.listed.begin(), sortedEnd, folder.listed.end(), ListedBefore);
        folder.listedSorted = folder.listed.size();
        for (std::size_t i = 0; i < folder.listed.size(); ++i) folder.listed[i]->listedSlot = i;
    }
    return folder.listed;
}

void ResourceInspectorTree::ClearChanged()
{
    if (markedGone_) {
        if (root_.changed) ClearChangedFrom(root_);
        markedGone_ = false;
    } else {
        for (Node* node : marked_) node->changed = false;
    }
    marked_.clear();
}

}  // namespace nevo
