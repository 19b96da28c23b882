#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NEVO/gui/ResourceInspectorTree.h"
#include "Utils/tests/LocaleTestSupport.h"

namespace nevo::testing {
namespace {

using Node = ResourceInspectorTree::Node;

ResourceId Res(const std::string& name) { return ResourceId(name, "Mesh"); }

// "name" for a leaf, "name/" for a folder, children in byte order of their names.
std::vector<std::string> Listing(const Node& folder)
{
    std::vector<std::string> names;
    for (const Node* child : folder.children.ByName()) {
        names.push_back(std::string(child->name) + (child->IsLeaf() ? "" : "/"));
    }
    return names;
}

std::vector<std::string> FullNames(const std::vector<Node*>& nodes)
{
    std::vector<std::string> names;
    for (const Node* node : nodes) names.push_back(node->GetFullName());
    return names;
}

// As the inspector lists the folder: "name" for a leaf, "name/" for a folder.
std::vector<std::string> ListedNames(ResourceInspectorTree& tree, Node& folder)
{
    std::vector<std::string> names;
    for (const Node* child : tree.ListChildren(folder)) {
        names.push_back(std::string(child->name) + (child->IsLeaf() ? "" : "/"));
    }
    return names;
}

TEST(ResourceInspectorTreeTest, SplitsDisplayNamesIntoNonEmptyParts)
{
    struct Case {
        std::string name;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {"mesh", {"mesh"}},
        {"scan/left", {"scan", "left"}},
        {"//scan///left/", {"scan", "left"}},
        {"/", {}},
        {"", {}},
        {"a b/ c", {"a b", " c"}},
    };
    for (const Case& c : cases) EXPECT_EQ(ResourceInspectorTree::SplitPath(c.name), c.parts) << c.name;
}

TEST(ResourceInspectorTreeTest, FilesResourcesIntoFoldersWithPathsAndFullNames)
{
    ResourceInspectorTree tree;
    for (const char* name : {"scan/left", "scan/right", "mesh", "a//b///c/"}) tree.Insert(Res(name));

    const Node& root = tree.GetRoot();
    EXPECT_EQ(Listing(root), (std::vector<std::string>{"a/", "mesh", "scan/"}));
    const Node& scan = root.children.at("scan");
    EXPECT_EQ(Listing(scan), (std::vector<std::string>{"left", "right"}));
    EXPECT_FALSE(scan.id.IsValid());
    EXPECT_EQ(scan.parent, &root);
    EXPECT_EQ(scan.GetPath(), "");
    EXPECT_EQ(scan.children.at("left").GetPath(), "scan/");
    EXPECT_EQ(scan.children.at("left").GetFullName(), "scan/left");
    EXPECT_EQ(scan.children.at("left").id, Res("scan/left"));

    // Filed by its parts only: the full name differs from the display name.
    const Node& c = root.children.at("a").children.at("b").children.at("c");
    EXPECT_EQ(c.GetFullName(), "a/b/c");
    EXPECT_EQ(c.GetPath(), "a/b/");
    EXPECT_EQ(c.id, Res("a//b///c/"));
}

TEST(ResourceInspectorTreeTest, NameWithoutPartsGoesToTheRootAndIsNotFoundAgain)
{
    ResourceInspectorTree tree;
    tree.Insert(Res("/"));
    EXPECT_TRUE(tree.GetRoot().children.empty());
    EXPECT_EQ(tree.GetRoot().id, Res("/"));
    EXPECT_FALSE(tree.Remove(Res("/")));
    EXPECT_FALSE(tree.Remove(Res("")));
}

TEST(ResourceInspectorTreeTest, RemovingPrunesFoldersLeftEmpty)
{
    ResourceInspectorTree tree;
    for (const char* name : {"scan/left", "scan/right", "deep/er/still/leaf", "mesh"}) tree.Insert(Res(name));

    EXPECT_TRUE(tree.Remove(Res("scan/left")));
    EXPECT_EQ(Listing(tree.GetRoot()), (std::vector<std::string>{"deep/", "mesh", "scan/"}));
    EXPECT_TRUE(tree.Remove(Res("scan/right")));
    EXPECT_EQ(Listing(tree.GetRoot()), (std::vector<std::string>{"deep/", "mesh"}));

    EXPECT_TRUE(tree.Remove(Res("deep/er/still/leaf")));
    EXPECT_EQ(Listing(tree.GetRoot()), (std::vector<std::string>{"mesh"}));

    // Not there, another type under the same name, a folder's name: nothing changes.
    tree.Insert(Res("scan/left"));
    EXPECT_FALSE(tree.Remove(Res("nothing")));
    EXPECT_FALSE(tree.Remove(ResourceId("mesh", "PointCloud")));
    EXPECT_FALSE(tree.Remove(Res("scan")));
    EXPECT_FALSE(tree.Remove(Res("scan/left/deeper")));
    EXPECT_EQ(Listing(tree.GetRoot()), (std::vector<std::string>{"mesh", "scan/"}));
}

TEST(ResourceInspectorTreeTest, FolderThatIsAlsoAResourceKeepsItWhenItsChildrenGo)
{
    ResourceInspectorTree tree;
    tree.Insert(Res("scan"));
    tree.Insert(Res("scan/left"));
    EXPECT_EQ(Listing(tree.GetRoot()), (std::vector<std::string>{"scan/"}));

    // The last child goes: the folder is the entry of the resource "scan" again, not erased with it.
    EXPECT_TRUE(tree.Remove(Res("scan/left")));
    EXPECT_EQ(Listing(tree.GetRoot()), (std::vector<std::string>{"scan"}));
    EXPECT_EQ(tree.GetRoot().children.at("scan").id, Res("scan"));

    // The folder's own resource goes first: its children stay, the folder no longer names it.
    tree.Insert(Res("scan/left"));
    EXPECT_TRUE(tree.Remove(Res("scan")));
    EXPECT_FALSE(tree.GetRoot().children.at("scan").id.IsValid());
    EXPECT_TRUE(tree.Remove(Res("scan/left")));
    EXPECT_TRUE(tree.GetRoot().children.empty());
}

// A leaf's name is its own id's and a folder's its own copy: names outlive the ids they came from, and a
// node's name follows the id it carries from one to the next.
TEST(ResourceInspectorTreeTest, NamesOutliveTheIdsTheyCameFrom)
{
    const std::string folder = "a folder with a name too long to be kept in place";
    const std::string leaf = "a part with a name too long to be kept in place 7";
    ResourceInspectorTree tree;
    {
        ResourceId given(folder + "/" + leaf, "Mesh");
        tree.Insert(given);
        given.name.assign(given.name.size(), 'x');
    }
    const Node& root = tree.GetRoot();
    EXPECT_EQ(Listing(root), (std::vector<std::string>{folder + "/"}));
    EXPECT_EQ(root.children.at(folder).children.at(leaf).GetFullName(), folder + "/" + leaf);

    // The same name under another type: the leaf carries the new id.
    tree.Insert(ResourceId(folder + "/" + leaf, "PointCloud"));
    EXPECT_EQ(Listing(root.children.at(folder)), (std::vector<std::string>{leaf}));
    EXPECT_EQ(root.children.at(folder).children.at(leaf).id.type, "PointCloud");

    // The folder gets a resource of its own and is a leaf when its child goes, a folder again when one comes.
    tree.Insert(ResourceId(folder, "Mesh"));
    EXPECT_TRUE(tree.Remove(ResourceId(folder + "/" + leaf, "PointCloud")));
    EXPECT_EQ(Listing(root), (std::vector<std::string>{folder}));
    tree.Insert(ResourceId(folder + "/" + leaf, "Mesh"));
    EXPECT_TRUE(tree.Remove(ResourceId(folder, "Mesh")));
    EXPECT_EQ(Listing(root), (std::vector<std::string>{folder + "/"}));
    EXPECT_EQ(root.children.at(folder).children.at(leaf).GetFullName(), folder + "/" + leaf);
}

// Children are found by name however many came and went before them, in folders of any size.
TEST(ResourceInspectorTreeTest, FindsEveryChildAfterManyCameAndWent)
{
    const auto name = [](int i) { return "part " + std::to_string(i); };
    for (const int count : {6, 13, 25, 50, 100, 200, 400}) {
        SCOPED_TRACE(std::to_string(count) + " children");
        ResourceInspectorTree tree;
        std::set<std::string> kept;
        const Node& root = tree.GetRoot();
        const auto expectKeptFound = [&] {
            ASSERT_EQ(root.children.size(), kept.size());
            for (int i = 0; i < count; ++i) {
                const Node* child = root.children.find(name(i));
                ASSERT_EQ(child != nullptr, kept.count(name(i)) == 1) << name(i);
                if (child != nullptr) {
                    ASSERT_EQ(child->id, Res(name(i)));
                }
            }
        };
        for (int i = 0; i < count; ++i) {
            tree.Insert(Res(name(i)));
            kept.insert(name(i));
        }
        // Each goes in turn; two of three come back at once, among the others that went.
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(tree.Remove(Res(name(i)))) << name(i);
            kept.erase(name(i));
            ASSERT_NO_FATAL_FAILURE(expectKeptFound());
            if (i % 3 == 0) continue;
            tree.Insert(Res(name(i)));
            kept.insert(name(i));
        }
        EXPECT_EQ(Listing(root), std::vector<std::string>(kept.begin(), kept.end()));
    }
}

TEST(ResourceInspectorTreeTest, MarksNewAndReinsertedNodesAndTheirAncestorsChanged)
{
    ResourceInspectorTree tree;
    tree.Insert(Res("scan/left"));
    tree.Insert(Res("scan/right"));
    tree.Insert(Res("mesh"));
    Node& root = tree.GetRoot();
    Node& scan = root.children.at("scan");
    EXPECT_TRUE(root.changed);
    EXPECT_TRUE(scan.changed);
    EXPECT_TRUE(scan.children.at("left").changed);

    tree.ClearChanged();
    for (const Node* node : {&root, &scan, &scan.children.at("left"), &scan.children.at("right"), &root.children.at("mesh")}) {
        EXPECT_FALSE(node->changed) << node->GetFullName();
    }

    // A changed resource makes no new node and marks its leaf and the folders above it.
    tree.Insert(Res("scan/left"));
    EXPECT_EQ(Listing(scan), (std::vector<std::string>{"left", "right"}));
    EXPECT_TRUE(scan.children.at("left").changed);
    EXPECT_TRUE(scan.changed);
    EXPECT_TRUE(root.changed);
    EXPECT_FALSE(scan.children.at("right").changed);
    EXPECT_FALSE(root.children.at("mesh").changed);
}

// The listed order is kept as names come and go; each step's changes follow a listing, which the next
// one must not find stale.
TEST(ResourceInspectorTreeTest, ListsChildrenInNaturalOrderHoweverTheyComeAndGo)
{
    struct Step {
        std::vector<std::string> changes;  // "+name" inserts, "-name" removes
        std::string folder;                // listed, "" for the root
        std::vector<std::string> listed;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"names in order", {{{"+mesh 1", "+mesh 2", "+mesh 10"}, "", {"mesh 1", "mesh 2", "mesh 10"}}}},
        {"names out of order after a listing",
         {{{"+mesh 2", "+mesh 10"}, "", {"mesh 2", "mesh 10"}},
          {{"+mesh 1", "+mesh 11", "+mesh 3"}, "", {"mesh 1", "mesh 2", "mesh 3", "mesh 10", "mesh 11"}}}},
        {"a leaf that becomes a folder moves",
         {{{"+a", "+a!"}, "", {"a", "a!"}}, {{"+a/x"}, "", {"a!", "a/"}}, {{}, "a", {"x"}}}},
        {"a folder that keeps its own resource moves back when its children go",
         {{{"+a", "+a/x", "+a!"}, "", {"a!", "a/"}}, {{"-a/x"}, "", {"a", "a!"}}}},
        {"most names go, others come between the rest",
         {{{"+m 0", "+m 1", "+m 2", "+m 3", "+m 4", "+m 5", "+m 6", "+m 7", "+m 8", "+m 9"}, "",
           {"m 0", "m 1", "m 2", "m 3", "m 4", "m 5", "m 6", "m 7", "m 8", "m 9"}},
          {{"-m 0", "-m 1", "-m 2", "-m 7", "-m 4", "-m 5", "-m 6", "-m 3", "+m 3", "+m 12"}, "", {"m 3", "m 8", "m 9", "m 12"}}}},
        {"the last names go and others follow",
         {{{"+m 1", "+m 2", "+m 3"}, "", {"m 1", "m 2", "m 3"}}, {{"-m 3", "-m 2", "+m 4", "+m 0"}, "", {"m 0", "m 1", "m 4"}}}},
        {"a folder's children, digits in its name",
         {{{"+x1/a10", "+x1/a9", "+x1/a9/b"}, "x1", {"a9/", "a10"}}, {{"-x1/a9/b", "+x1/a08"}, "x1", {"a08", "a9", "a10"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResourceInspectorTree tree;
        for (const Step& step : c.steps) {
            for (const std::string& change : step.changes) {
                if (change[0] == '+') {
                    tree.Insert(Res(change.substr(1)));
                } else {
                    EXPECT_TRUE(tree.Remove(Res(change.substr(1)))) << change;
                }
            }
            Node& folder = step.folder.empty() ? tree.GetRoot() : tree.GetRoot().children.at(step.folder);
            EXPECT_EQ(ListedNames(tree, folder), step.listed);
        }
    }
}

// Clearing finds every mark, also when marked nodes went since the last clearing.
TEST(ResourceInspectorTreeTest, ClearsAllMarksAlsoAfterMarkedNodesWent)
{
    ResourceInspectorTree tree;
    tree.Insert(Res("scan/left"));
    tree.Insert(Res("mesh"));
    tree.ClearChanged();
    tree.Insert(Res("scan/right"));
    tree.Insert(Res("other/part"));
    EXPECT_TRUE(tree.Remove(Res("scan/right")));
    tree.Insert(Res("mesh 2"));
    tree.ClearChanged();
    Node& root = tree.GetRoot();
    for (const Node* node : {&root, &root.children.at("scan"), &root.children.at("scan").children.at("left"),
                             &root.children.at("mesh"), &root.children.at("mesh 2"), &root.children.at("other"),
                             &root.children.at("other").children.at("part")}) {
        EXPECT_FALSE(node->changed) << node->GetFullName();
    }
}

TEST(ResourceInspectorTreeTest, SearchIgnoresAsciiCaseAndListsDepthFirst)
{
    ResourceInspectorTree tree;
    for (const char* name : {"scan/left", "scan/right", "mesh", "Scenes/disc", "z/SCALE"}) tree.Insert(Res(name));

    struct Case {
        std::string text;
        std::vector<std::string> found;
    };
    const Case cases[] = {
        {"LEFT", {"scan/left"}},
        {"sc", {"Scenes", "Scenes/disc", "scan", "z/SCALE"}},
        {"sC", {"Scenes", "Scenes/disc", "scan", "z/SCALE"}},
        {"scan/", {}},  // names are single parts
        {"x", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(FullNames(tree.Search(c.text)), c.found) << c.text;
}

TEST(ResourceInspectorTreeTest, SearchLeavesUtf8BytesAloneUnderAnyLocale)
{
    const std::string upperUmlaut = "\xC3\x84";  // Ä
    const std::string lowerUmlaut = "\xC3\xA4";  // ä
    ResourceInspectorTree tree;
    tree.Insert(Res("Gr" + lowerUmlaut + "ber/Nord"));
    tree.Insert(Res(upperUmlaut + "pfel"));

    utils::testing::ScopedCommaLocale locale;
    struct Case {
        std::string text;
        std::vector<std::string> found;
    };
    const Case cases[] = {
        {"GR" + lowerUmlaut, {"Gr" + lowerUmlaut + "ber"}},
        {lowerUmlaut + "PF", {}},  // only ASCII letters fold
        {upperUmlaut + "PF", {upperUmlaut + "pfel"}},
        {"\xC3", {"Gr" + lowerUmlaut + "ber", upperUmlaut + "pfel"}},
        {"\x84", {upperUmlaut + "pfel"}},
    };
    for (const Case& c : cases) EXPECT_EQ(FullNames(tree.Search(c.text)), c.found) << c.text;
}

TEST(ResourceInspectorTreeTest, NaturalOrderComparesDigitRunsByValue)
{
    struct Case {
        std::string a, b;
        bool aFirst, bFirst;
    };
    const Case cases[] = {
        {"duck.dae mesh 2", "duck.dae mesh 10", true, false},
        {"mesh 9", "mesh 10", true, false},
        {"mesh 10", "mesh 10", false, false},
        {"mesh", "mesh 0", true, false},
        {"mesh 1a", "mesh 1b", true, false},
        {"mesh 2", "mesh 02", true, false},            // equal values: fewer leading zeros first
        {"mesh 2y", "mesh 002x", false, true},         // ... but only when the rest is equal
        {"a99999999999999999999999", "a100000000000000000000000", true, false},  // beyond any integer type
        {"B", "a", true, false},                       // letters stay byte-wise
        {"scan", "scan/", true, false},
        {"v1.10", "v1.9", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResourceInspectorTree::NaturalLess(c.a, c.b), c.aFirst) << c.a << " < " << c.b;
        EXPECT_EQ(ResourceInspectorTree::NaturalLess(c.b, c.a), c.bFirst) << c.b << " < " << c.a;
    }
}

}  // namespace
}  // namespace nevo::testing
