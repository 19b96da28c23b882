#pragma once
// The resource inspector's tree of display names: folders made of the parts between "/", resources as
// leaves, change marks that make list items blink, and the search. Pure data; the inspector lists it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "NEVO/ResourceId.h"
#include "nevo_export.h"

namespace nevo {

class NEVO_EXPORT ResourceInspectorTree {
public:
    struct Node;

    // A node's children, found by name. They are owned here and never move, so pointers to them stay valid
    // for as long as they are children; a leaf holds no more than a null pointer.
    class NEVO_EXPORT Children {
    public:
        Children() = default;
        ~Children();
        Children(const Children&) = delete;
        Children& operator=(const Children&) = delete;

        bool empty() const;
        std::size_t size() const;
        // Null when no child has the name.
        Node* find(std::string_view name) const;
        // std::out_of_range when no child has the name.
        Node& at(std::string_view name) const;
        // In byte order of their names.
        std::vector<Node*> ByName() const;

    private:
        friend class ResourceInspectorTree;
        struct Folder;
        std::unique_ptr<Folder> folder_;
    };

    // One part of a display name. Without children it is a resource entry (a leaf); with children it is a
    // folder, even when it also carries an id. Parent pointers stay valid for as long as the node does;
    // nodes are never copied.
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
        // A leaf's name views the last part of its own id's name, a folder's a copy the folder keeps: a
        // file's thousands of parts hold their names once.
        std::string_view name;
        Node* parent = nullptr;
        Children children;
        // The node's own index in its parent's record of listed children.
        std::uint32_t listedSlot = 0;
        // Set by Insert on the node made or given its resource again and on its ancestors; cleared by
        // ClearChanged.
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
    // The folder's children in listed order: NaturalLess of their texts in the list (a folder's name
    // followed by "/"), which among siblings is the order of their full names. Kept as children come, so
    // a folder of thousands whose names came in order is listed without sorting; valid until the next change.
    const std::vector<Node*>& ListChildren(Node& folder);
    void ClearChanged();

    Node& GetRoot() { return root_; }
    const Node& GetRoot() const { return root_; }

private:
    using Folder = Children::Folder;

    // `rest` is what follows the node's part in the display name.
    void InsertAt(Node& node, const ResourceId& id, std::string_view rest);
    bool RemoveAt(Node& node, const ResourceId& id, std::string_view rest);
    void MarkChangedUpwards(Node* node);
    Node& AddChild(Node& node, std::string_view name);
    void EraseChild(Node& node, Node& child);

    Node root_;
    // The nodes marked changed since the last ClearChanged, which clears just them; unless a marked node
    // went meanwhile, when it looks for the marked ones in the whole tree.
    std::vector<Node*> marked_;
    bool markedGone_ = false;
};

}  // namespace nevo
