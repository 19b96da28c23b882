#pragma once
// The resource inspector's tree of display names: folders made of the parts between "/", resources as
// leaves, change marks that make list items blink, and the search. Pure data; the inspector lists it.

#include <map>
#include <string>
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
        // Keyed by the child's name, in byte order.
        std::map<std::string, Node> children;
        Node* parent = nullptr;
        std::string name;
        // Set when the node is made or its resource inserted again; cleared by ClearChanged.
        bool changed = true;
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
    void ClearChanged();

    Node& GetRoot() { return root_; }
    const Node& GetRoot() const { return root_; }

private:
    Node root_;
};

}  // namespace nevo
