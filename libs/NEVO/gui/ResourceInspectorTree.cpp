#include "NEVO/gui/ResourceInspectorTree.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <stdexcept>
#include <utility>

#include "Utils/PathNames.h"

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

// The last non-empty part between "/": the name of the node a display name is filed under.
std::string_view LastPart(std::string_view name)
{
    const std::size_t end = name.find_last_not_of('/');
    if (end == std::string_view::npos) return {};
    return utils::FileNameOf(name.substr(0, end + 1), utils::PathSeparators::Slash);
}

bool ContainsIgnoringCaseInView(std::string_view text, std::string_view part)
{
    const auto equal = [](char a, char b) { return LowerAscii(a) == LowerAscii(b); };
    return std::search(text.begin(), text.end(), part.begin(), part.end(), equal) != text.end();
}

bool NaturalLessInView(std::string_view a, std::string_view b)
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
        const int digits = a.substr(aDigits, i - aDigits).compare(b.substr(bDigits, j - bDigits));
        if (digits != 0) return digits < 0;
        if (zerosOrder == 0 && aZeros != bZeros) zerosOrder = aZeros < bZeros ? -1 : 1;
    }
    if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
    return zerosOrder < 0;
}

// The text the node lists under, without its path.
std::string ListedName(const Node& node)
{
    std::string name(node.name);
    if (!node.IsLeaf()) name += '/';
    return name;
}

// Siblings share their path, which ends in "/": their full names compare as their own names do. Resources
// are mostly leaves, whose names compare as they are.
bool ListedBefore(const Node* a, const Node* b)
{
    if (a->IsLeaf() && b->IsLeaf()) return NaturalLessInView(a->name, b->name);
    return NaturalLessInView(ListedName(*a), ListedName(*b));
}

}  // namespace

// A folder's children by name, and its record for listing them.
struct ResourceInspectorTree::Children::Folder {
    // The folder's own name, which its node's name views.
    std::string name;
    // Owns the children. A key views what its child's name views (the child's id or the child's own
    // folder), so it lives as long as the child; a child whose name comes to view other storage is filed
    // under that storage first (Rename).
    std::map<std::string_view, std::unique_ptr<Node>, std::less<>> byName;
    // The children for ListChildren: listed order up to `listedSorted`, then the order they came in; a
    // child that went or turned from leaf to folder or back leaves a null.
    std::vector<Node*> listed;
    std::size_t listedSorted = 0;
    std::size_t listedGone = 0;

    // The name must equal the child's present one, whose storage must still be there.
    static void Rename(Node& child, std::string_view name)
    {
        if (child.parent == nullptr) {
            child.name = name;
            return;
        }
        auto& byName = child.parent->children.folder_->byName;
        const auto found = byName.find(child.name);
        const auto next = std::next(found);
        auto handle = byName.extract(found);
        handle.key() = name;
        child.name = name;
        byName.insert(next, std::move(handle));
    }

    // The folder of the node, made when it has none.
    static Folder& Of(Node& node)
    {
        std::unique_ptr<Folder>& folder = node.children.folder_;
        if (folder == nullptr) folder = std::make_unique<Folder>();
        return *folder;
    }

    // Names mostly come in listed order (a file's numbered parts): a child that comes after the last one
    // keeps the record sorted.
    static void JoinListed(Node& node)
    {
        if (node.parent == nullptr) return;
        Folder& parent = Of(*node.parent);
        while (!parent.listed.empty() && parent.listed.back() == nullptr) {
            parent.listed.pop_back();
            --parent.listedGone;
        }
        parent.listedSorted = std::min(parent.listedSorted, parent.listed.size());
        if (parent.listedSorted == parent.listed.size() &&
            (parent.listed.empty() || ListedBefore(parent.listed.back(), &node))) {
            ++parent.listedSorted;
        }
        node.listedSlot = static_cast<std::uint32_t>(parent.listed.size());
        parent.listed.push_back(&node);
    }

    // Nulls are dropped once they are as many as the children: however children come and go, the record
    // stays within twice their number.
    static void LeaveListed(Node& node)
    {
        if (node.parent == nullptr) return;
        Folder& parent = Of(*node.parent);
        parent.listed[node.listedSlot] = nullptr;
        if (++parent.listedGone * 2 > parent.listed.size()) parent.CompactListed();
    }

    // Drops the nulls, keeping the order.
    void CompactListed()
    {
        std::size_t kept = 0, keptSorted = 0;
        for (std::size_t i = 0; i < listed.size(); ++i) {
            Node* child = listed[i];
            if (child == nullptr) continue;
            if (i < listedSorted) ++keptSorted;
            child->listedSlot = static_cast<std::uint32_t>(kept);
            listed[kept++] = child;
        }
        listed.resize(kept);
        listedSorted = keptSorted;
        listedGone = 0;
    }

    // Only marked nodes have marked descendants: the unmarked are passed over with all below them. The
    // children are reached through `listed`, an array in listing order.
    static void ClearChangedFrom(Node& node)
    {
        node.changed = false;
        if (node.children.folder_ == nullptr) return;
        for (Node* child : node.children.folder_->listed) {
            if (child != nullptr && child->changed) ClearChangedFrom(*child);
        }
    }
};

ResourceInspectorTree::Children::~Children() = default;

bool ResourceInspectorTree::Children::empty() const { return folder_ == nullptr || folder_->byName.empty(); }

std::size_t ResourceInspectorTree::Children::size() const { return folder_ == nullptr ? 0 : folder_->byName.size(); }

ResourceInspectorTree::Node* ResourceInspectorTree::Children::find(std::string_view name) const
{
    if (folder_ == nullptr) return nullptr;
    const auto found = folder_->byName.find(name);
    return found == folder_->byName.end() ? nullptr : found->second.get();
}

ResourceInspectorTree::Node& ResourceInspectorTree::Children::at(std::string_view name) const
{
    Node* child = find(name);
    if (child == nullptr) throw std::out_of_range("No child named \"" + std::string(name) + "\"");
    return *child;
}

std::vector<ResourceInspectorTree::Node*> ResourceInspectorTree::Children::ByName() const
{
    std::vector<Node*> children;
    if (empty()) return children;
    children.reserve(folder_->byName.size());
    for (const auto& entry : folder_->byName) children.push_back(entry.second.get());
    return children;
}


std::string ResourceInspectorTree::Node::GetPath() const
{
    std::string path;
    for (const Node* ancestor = parent; ancestor != nullptr && ancestor->parent != nullptr; ancestor = ancestor->parent) {
        path.insert(0, "/");
        path.insert(0, ancestor->name);
    }
    return path;
}

std::string ResourceInspectorTree::Node::GetFullName() const { return GetPath().append(name); }

std::vector<std::string> ResourceInspectorTree::SplitPath(const std::string& displayName)
{
    std::vector<std::string> parts;
    std::string_view rest = displayName;
    for (std::string_view part = TakePart(rest); !part.empty(); part = TakePart(rest)) parts.emplace_back(part);
    return parts;
}

bool ResourceInspectorTree::ContainsIgnoringCase(const std::string& text, const std::string& part)
{
    return ContainsIgnoringCaseInView(text, part);
}

bool ResourceInspectorTree::NaturalLess(const std::string& a, const std::string& b) { return NaturalLessInView(a, b); }

// The root starts marked, like every node made.
ResourceInspectorTree::ResourceInspectorTree() { marked_.push_back(&root_); }

void ResourceInspectorTree::Insert(const ResourceId& id) { InsertAt(root_, id, id.name); }

bool ResourceInspectorTree::Remove(const ResourceId& id) { return RemoveAt(root_, id, id.name); }

void ResourceInspectorTree::InsertAt(Node& node, const ResourceId& id, std::string_view rest)
{
    const std::string_view part = TakePart(rest);
    if (part.empty()) {
        // A leaf's name is the end of its id's name; the root has none. Until the node holds its copy of
        // the id, its name views the given one: the id it held may be what it viewed.
        if (node.IsLeaf() && node.parent != nullptr) {
            Folder::Rename(node, LastPart(id.name));
            node.id = id;
            Folder::Rename(node, LastPart(node.id.name));
        } else {
            node.id = id;
        }
        MarkChangedUpwards(&node);
        return;
    }
    Node* child = node.children.find(part);
    InsertAt(child != nullptr ? *child : AddChild(node, part), id, rest);
}

bool ResourceInspectorTree::RemoveAt(Node& node, const ResourceId& id, std::string_view rest)
{
    const std::string_view part = TakePart(rest);
    if (part.empty()) return false;
    Node* child = node.children.find(part);
    if (child == nullptr) return false;
    Node& next = *child;
    if (next.IsLeaf() && next.id == id) {
        EraseChild(node, next);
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
    if (removed && next.IsLeaf() && !next.id.IsValid()) EraseChild(node, next);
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

// Made unmarked: the insert marks it with its ancestors once it reaches the resource's node. Until then
// its name views the part of the id being inserted, which it takes its own view of within the insert.
// A node that gains its first child keeps a copy of its name in its folder from then on.
Node& ResourceInspectorTree::AddChild(Node& node, std::string_view name)
{
    const bool firstChild = node.children.empty();
    if (firstChild) Folder::LeaveListed(node);
    Folder& folder = Folder::Of(node);
    if (firstChild && node.parent != nullptr) {
        folder.name = std::string(node.name);
        Folder::Rename(node, folder.name);
    }
    auto child = std::make_unique<Node>();
    child->parent = &node;
    child->name = name;
    child->changed = false;
    Node& added = *child;
    folder.byName.emplace(name, std::move(child));
    Folder::JoinListed(added);
    if (firstChild) Folder::JoinListed(node);
    return added;
}

// A node that gains its first child or loses its last one lists as a folder or as a leaf from then on,
// elsewhere among its siblings. A folder that is left with its own resource names itself from it again.
void ResourceInspectorTree::EraseChild(Node& node, Node& child)
{
    Folder& folder = *node.children.folder_;
    const bool lastChild = folder.byName.size() == 1;
    if (lastChild) Folder::LeaveListed(node);
    Folder::LeaveListed(child);
    if (child.changed) markedGone_ = true;
    folder.byName.erase(folder.byName.find(child.name));
    if (lastChild) {
        // A folder without a resource of its own goes next: it keeps its name until then.
        const std::string_view ownName = LastPart(node.id.name);
        if (node.parent != nullptr && ownName == node.name) {
            Folder::Rename(node, ownName);
            node.children.folder_.reset();
        }
        Folder::JoinListed(node);
    }
}

std::vector<ResourceInspectorTree::Node*> ResourceInspectorTree::Search(const std::string& text)
{
    std::vector<Node*> found;
    // The children come in name order.
    const std::function<void(Node&)> visit = [&](Node& node) {
        if (node.children.empty()) return;
        for (const auto& [name, child] : node.children.folder_->byName) {
            if (ContainsIgnoringCaseInView(name, text)) found.push_back(child.get());
            visit(*child);
        }
    };
    visit(root_);
    return found;
}

const std::vector<ResourceInspectorTree::Node*>& ResourceInspectorTree::ListChildren(Node& node)
{
    static const std::vector<Node*> none;
    if (node.children.folder_ == nullptr) return none;
    Folder& folder = *node.children.folder_;
    if (folder.listedGone != 0) folder.CompactListed();
    if (folder.listedSorted != folder.listed.size()) {
        const auto sortedEnd = folder.listed.begin() + static_cast<std::ptrdiff_t>(folder.listedSorted);
        std::sort(sortedEnd, folder.listed.end(), ListedBefore);
        std::inplace_merge(folder.listed.begin(), sortedEnd, folder.listed.end(), ListedBefore);
        folder.listedSorted = folder.listed.size();
        for (std::size_t i = 0; i < folder.listed.size(); ++i) folder.listed[i]->listedSlot = static_cast<std::uint32_t>(i);
    }
    return folder.listed;
}

void ResourceInspectorTree::ClearChanged()
{
    if (markedGone_) {
        if (root_.changed) Folder::ClearChangedFrom(root_);
        markedGone_ = false;
    } else {
        for (Node* node : marked_) node->changed = false;
    }
    // A file's thousands of parts mark as many nodes once; the frames after mark a few.
    marked_.clear();
    marked_.shrink_to_fit();
}

}  // namespace nevo
