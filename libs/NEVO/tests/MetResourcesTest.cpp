// What each stored view has met, kept in "viewareas.met.bin" beside the layout: read only when it belongs
// to the layout, the earlier build's version 3 records read once, and a stored view against the look of
// this start.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NEVO/ResourceLook.h"
#include "NEVO/ViewControl.h"
#include "NEVO/ViewareaLook.h"
#include "NEVO/internal/MetResources.h"
#include "NevoTestSupport.h"

namespace nevo {
namespace {

using testing::Bytes;

constexpr std::uint8_t NONE = ResourceLook::NO_ROLE, PICK = ResourceLook::AUTO_SELECT, PIN = ResourceLook::PERMANENT;

ResourceLook Role(const char* name, std::uint8_t mode, bool selectEnabled = true, bool guiEnabled = true)
{
    ResourceLook look;
    look.id = ResourceId(name, "MeshResource");
    look.displayMode = mode;
    look.selectEnabled = selectEnabled;
    look.guiEnabled = guiEnabled;
    return look;
}

std::vector<std::string> Roles(const std::vector<ResourceLook>& looks)
{
    std::vector<std::string> roles;
    for (const ResourceLook& look : looks) {
        roles.push_back(look.id.name + " " + std::to_string(look.displayMode) + (look.selectEnabled ? "" : " unselectable") +
                        (look.guiEnabled ? "" : " no panel"));
    }
    return roles;
}

// A resource look record as documented: version 0, the id text, display mode, panel and selection flags.
void AddRecord(Bytes& bytes, const ResourceLook& look)
{
    bytes.Add(std::int32_t{0}).Text(look.id.ToString()).Byte(look.displayMode).Byte(look.guiEnabled).Byte(look.selectEnabled);
}

// A view record of the given version with the resource looks, everything else at a fresh view's values.
std::string ViewRecord(std::int32_t version, const std::vector<ResourceLook>& looks)
{
    Bytes bytes;
    bytes.Add(version).Floats({0, 0, 0, 0, 1, 0, 1, 0}).Byte(1).Add(std::int32_t{0}).Floats({1.0f}).Byte(1).Byte(1);
    bytes.Floats({0.001f, 20.0f}).Add(std::uint64_t(looks.size()));
    for (const ResourceLook& look : looks) AddRecord(bytes, look);
    bytes.Add(std::int32_t{0}).Floats({0, 0, 0, 2, 2, 2, 0, 1, 0}).Byte(0).Floats({0, 1, 0});
    return bytes.str();
}

std::string LayoutFile(const std::vector<std::string>& records)
{
    std::string bytes = Bytes().Add(std::uint64_t(records.size())).str();
    for (const std::string& record : records) bytes += record;
    return bytes;
}

// "viewareas.met.bin" as documented: version 1, the view count, then per view its shown and its hidden
// resource looks, each list behind a 64-bit count.
std::string MetFile(const std::vector<std::pair<std::vector<ResourceLook>, std::vector<ResourceLook>>>& views,
                    std::int32_t version = 1)
{
    Bytes bytes;
    bytes.Add(version).Add(std::uint64_t(views.size()));
    for (const auto& [shown, hidden] : views) {
        bytes.Add(std::uint64_t(shown.size()));
        for (const ResourceLook& look : shown) AddRecord(bytes, look);
        bytes.Add(std::uint64_t(hidden.size()));
        for (const ResourceLook& look : hidden) AddRecord(bytes, look);
    }
    return bytes.str();
}

const std::vector<ResourceLook> SHOWN = {Role("a", PIN), Role("a", PICK)};
const std::vector<ResourceLook> HIDDEN = {Role("b", NONE, true, false), Role("Debugger", NONE, false)};

class MetResourcesTest : public ::testing::Test {
protected:
    void Store(const std::string& layout, const std::optional<std::string>& met)
    {
        test::WriteFileBytes(link.Path("viewareas.bin"), layout);
        if (met) test::WriteFileBytes(link.Path("viewareas.met.bin"), *met);
    }

    testing::RecordingEngineLink link;
    test::Recorders recorders;
};

// Written and read back through the stored layout, byte for byte as documented.
TEST_F(MetResourcesTest, WrittenAsDocumentedAndReadBackWithItsLayout)
{
    std::vector<ViewareaLook> layout(2);
    layout[0].resourceLooks = SHOWN;
    std::vector<std::vector<ResourceLook>> hidden = {HIDDEN, {}};
    std::ostringstream written;
    internal::WriteMetResources(written, layout, hidden);
    EXPECT_EQ(written.str(), MetFile({{SHOWN, HIDDEN}, {{}, {}}}));

    Store(LayoutFile({ViewRecord(2, SHOWN), ViewRecord(2, {})}), written.str());
    const ViewControl::StoredLayout stored = ViewControl::LoadStoredLayout();
    ASSERT_EQ(stored.views.size(), 2u);
    EXPECT_FALSE(stored.earlierForm);
    EXPECT_EQ(Roles(stored.views[0].resourceLooks), Roles(SHOWN));
    ASSERT_EQ(stored.hidden.size(), 2u);
    ASSERT_TRUE(stored.hidden[0].has_value());
    EXPECT_EQ(Roles(*stored.hidden[0]), Roles(HIDDEN));
    ASSERT_TRUE(stored.hidden[1].has_value());
    EXPECT_TRUE(stored.hidden[1]->empty());
    EXPECT_TRUE(recorders.log->messages.empty());
}

// Missing, of another layout or version, or damaged: no view knows what it met; damage and another
// version (another build's file, left as it is) are reported.
TEST_F(MetResourcesTest, TakenOnlyWhenWholeAndOfTheLayout)
{
    const std::string layout = LayoutFile({ViewRecord(2, SHOWN)});
    const std::string good = MetFile({{SHOWN, HIDDEN}});
    // The last 8 bytes of a view without hidden resources are their count.
    std::string hugeHiddenCount = MetFile({{SHOWN, {}}});
    hugeHiddenCount.replace(hugeHiddenCount.size() - 8, 8, Bytes().Add(~std::uint64_t{0}).str());
    struct Case {
        const char* what;
        std::optional<std::string> met;
        bool taken;
        bool warned;
    };
    const Case cases[] = {
        {"whole", good, true, false},
        {"missing", std::nullopt, false, false},
        {"another view count", MetFile({{SHOWN, HIDDEN}, {{}, {}}}), false, false},
        {"another resource shown", MetFile({{{Role("a", PIN)}, HIDDEN}}), false, false},
        {"another role of a shown resource", MetFile({{{Role("a", PIN), Role("a", PIN)}, HIDDEN}}), false, false},
        {"another version", MetFile({{SHOWN, HIDDEN}}, 2), false, true},
        {"cut short", good.substr(0, good.size() - 1), false, true},
        {"bytes beyond its end", good + "x", false, true},
        {"a hidden count beyond the file", hugeHiddenCount, false, true},
        {"empty", "", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorders.log->messages.clear();
        std::filesystem::remove(link.Path("viewareas.met.bin"));
        Store(layout, c.met);
        const ViewControl::StoredLayout stored = ViewControl::LoadStoredLayout();
        ASSERT_EQ(stored.views.size(), 1u) << "the layout stands either way";
        ASSERT_EQ(stored.hidden.size(), 1u);
        EXPECT_EQ(stored.hidden[0].has_value(), c.taken);
        EXPECT_EQ(recorders.log->HasFromCaller("nevo::ViewControl::LoadViewLayout"), c.warned);
    }
}

// The earlier build's version 3 record lists the resources it does not show without a role: they are
// what the view met, and the record is taken as version 2 without them, to be written again.
TEST_F(MetResourcesTest, EarlierVersionThreeRecordsAreReadOnce)
{
    std::vector<ResourceLook> both = SHOWN;
    both.insert(both.begin() + 1, HIDDEN.begin(), HIDDEN.end());
    // A met file of another layout beside it is not consulted.
    Store(LayoutFile({ViewRecord(3, both)}), MetFile({{{}, {Role("a", NONE)}}}));
    const ViewControl::StoredLayout stored = ViewControl::LoadStoredLayout();
    ASSERT_EQ(stored.views.size(), 1u);
    EXPECT_TRUE(stored.earlierForm);
    EXPECT_EQ(Roles(stored.views[0].resourceLooks), Roles(SHOWN));
    ASSERT_TRUE(stored.hidden[0].has_value());
    EXPECT_EQ(Roles(*stored.hidden[0]), Roles(HIDDEN));

    // Written again, the record is version 2 and lists the shown resources only.
    ViewareaLook view = stored.views[0];
    std::ostringstream record;
    view.Export(record);
    EXPECT_EQ(record.str(), ViewRecord(2, SHOWN));

    Store(LayoutFile({ViewRecord(2, SHOWN), ViewRecord(4, SHOWN)}), std::nullopt);
    EXPECT_TRUE(ViewControl::LoadStoredLayout().views.empty()) << "another version is refused whole";
}

// The stored view against the look of this start: what the view met keeps the user's choice (a hidden
// part stays hidden with its switches, a pinned one stays, so does its pick), what it never met takes
// the look's role. Without what it met, a view keeps its own list unless it names none of the look's.
TEST(AdoptUnmetResources, UnmetResourcesTakeTheirLooksRole)
{
    ViewareaLook look;
    look.resourceLooks = {Role("a", PIN), Role("hidden", PIN), Role("pinned", PIN), Role("new", PIN),
                          Role("unselectable", PIN, false), Role("new", PICK)};
    struct Case {
        const char* what;
        std::vector<ResourceLook> stored;
        internal::HiddenResources hidden;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"the stored pick is kept, the look's pick of a new part only adds its switches",
         {Role("a", PIN), Role("a", PICK), Role("pinned", PIN)},
         std::vector<ResourceLook>{Role("hidden", NONE, true, false)},
         {"a 2", "a 1", "pinned 2", "hidden 0 no panel", "new 2", "unselectable 2 unselectable", "new 0"}},
        {"a view that picks nothing takes the look's pick of a new part",
         {Role("a", PIN), Role("pinned", PIN)},
         std::vector<ResourceLook>{Role("hidden", NONE)},
         {"a 2", "pinned 2", "hidden 0", "new 2", "unselectable 2 unselectable", "new 1"}},
        {"a view of a file whose parts were all renamed shows the look's",
         {Role("gone", PIN), Role("gone", PICK)},
         std::vector<ResourceLook>{},
         {"gone 2", "gone 1", "a 2", "hidden 2", "pinned 2", "new 2", "unselectable 2 unselectable", "new 0"}},
        {"without what it met, a view may have hidden what it does not name: it is kept as it is",
         {Role("a", PIN), Role("pinned", PIN)},
         std::nullopt,
         {"a 2", "pinned 2"}},
        {"without what it met, a view that names none of the look's parts (named otherwise then) shows the look's",
         {Role("built-in", PIN), Role("l.ply mesh 0", PIN), Role("l.ply mesh 0", PICK)},
         std::nullopt,
         {"built-in 2", "l.ply mesh 0 2", "l.ply mesh 0 1", "a 2", "hidden 2", "pinned 2", "new 2",
          "unselectable 2 unselectable", "new 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewareaLook stored;
        stored.resourceLooks = c.stored;
        internal::AdoptUnmetResources(stored, c.hidden, &look);
        EXPECT_EQ(Roles(stored.resourceLooks), c.expected);
    }

    // A stored view beyond the look's views still brings back what it hid.
    ViewareaLook beyond;
    beyond.resourceLooks = {Role("a", PIN)};
    internal::AdoptUnmetResources(beyond, std::vector<ResourceLook>{Role("b", NONE, false)}, nullptr);
    EXPECT_EQ(Roles(beyond.resourceLooks), (std::vector<std::string>{"a 2", "b 0 unselectable"}));
}

}  // namespace
}  // namespace nevo
