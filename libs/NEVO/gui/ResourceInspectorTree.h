#pragma once
// The resource inspector's tree of display names: folders made of the parts between "/", resources as
// leaves, change marks that make list items blink, and the search. Pure data; the inspector lists it.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "NEVO/ResourceId.h"
#include "nevo_export.h"

namespace nevo {

class NEVO_EXPORT ResourceInspectorTree {
public:
    // One part of a display name. Without children it is a resource entry (a leaf); with children it is a
    // folder, even when it also carries an id. Nodes live in their parent's map, so parent pointers stay
    // valid for as long as the node does; nodes are never copied.
    struct NEVO_EXPORT Node {
        Node() = default;
        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;

        bool IsLeaf() const { return children.empty(); }
        // The names of the ancestors below the root, each followed by "/"; empty for the root and its children.
        std::string GetPath() const;
        // The path followed by the node's own name.
        std::string GetFullName() const;

        // The default (invalid) id for a node made as a folder.
        ResourceId id;
        // Keyed by the child's name, in byte order; found by any text, so that a name's parts are not copied.
        std::map<std::string, Node, std::less<>> children;
        Node* parent = nullptr;
        std::string name;
        // Set by Insert on the node made or given its resource again and on its ancestors; cleared by
        // ClearChanged.
        bool changed = true;

        // The tree's record of the children for ListChildren: listed order up to `listedSorted`, then
        // the order they came in; a child that went or turned from leaf to folder or back leaves a null.
        std::vector<Node*> listed;
        std::size_t listedSorted = 0;
        std::size_t listedGone = 0;
        // The node's own index in its parent's `listed`.
        std::size_t listedSlot = 0;
    };

    // The non-empty parts between "/": runs of "/" and leading or trailing "/" give no empty parts.
    static std::vector<std::string> SplitPath(const std::string& displayName);
    // Whether `text` holds `part`, comparing ASCII letters without case; other bytes (UTF-8 sequences among
    // them) compare as they are, whatever the host's locale.
    static bool ContainsIgnoringCase(const std::string& text, const std::string& part);
    // The order of the listed names: runs of decimal digits compare by their value ("mesh 2" before
    // "mesh 10"), everything else byte-wise; equal values with more leading zeros come later, so that
    // only equal texts are equivalent.
    static bool NaturalLess(const std::string& a, const std::string& b);

    ResourceInspectorTree();
    ResourceInspectorTree(const ResourceInspectorTree&) = delete;
    ResourceInspectorTree& operator=(const ResourceInspectorTree&) = delete;

    // Files the id under its display name's parts, making the folders that are missing; the node and its
    // ancestors are marked changed. A name without parts gives its id to the root, which is never listed.
    void Insert(const ResourceId& id);
    // Removes the id's entry and every folder that is left empty above it; false when the id is not there.
    // A folder that carries the id keeps its children and only loses the id; a folder that still carries a
    // resource of its own stays as that resource's entry when its last child goes.
    bool Remove(const ResourceId& id);

    // Every node below the root whose name contains the text (ignoring case), a node before its children,
    // children in name order.
    std::vector<Node*> Search(const std::string& text);
    // The folder's children in listed order: NaturalLess of their texts in the list (a folder's name
    // followed by "/"), which among siblings is the order of their full names. Kept as children come, so
    // a folder of thousands whose names came in order is listed without sorting; valid until the next change.
    const std::vector<Node*>& ListChildren(Node& folder);
    void ClearChanged();

    Node& GetRoot() { return root_; }
    const Node& GetRoot() const { return root_; }

private:
    using Children = std::map<std::string, Node, std::less<>>;

    // `rest` is what follows the node's part in the display name.
    void InsertAt(Node& node, const ResourceId& id, std::string_view rest);
    bool RemoveAt(Node& node, const ResourceId& id, std::string_view rest);
    void MarkChangedUpwards(Node* node);
    Node& AddChild(Node& node, Children::iterator place, std::string_view name);
    void EraseChild(Node& node, Children::iterator child);

    Node root_;
    // The nodes marked changed since the last ClearChanged, which clears just them; unless a marked node
    // went meanwhile, when it looks for the marked ones in the whole tree.
    std::vector<Node*> marked_;
    bool markedGone_ = false;
};

}  // namespace nevo
