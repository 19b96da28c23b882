// Start-up with a stored view layout and a look that names resources the stored view never met (a file
// that gained parts, or one opened under another name): those take the look's role, while the user's
// choices for the resources the stored view met stay. What the view met comes from "viewareas.met.bin"
// when it belongs to the layout, or from a layout the earlier build wrote in version 3; without either,
// a view keeps every choice it holds. Each case runs in a process of its own.

#include <cstdint>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../tests/NevoTestSupport.h"
#include "ModuleFrameSupport.h"
#include "NEVO/Camera.h"
#include "NEVO/GadgetManager.h"
#include "NEVO/ResourceLook.h"
#include "NEVO/Sidebar.h"
#include "NEVO/ViewControl.h"
#include "NEVO/Viewarea.h"
#include "NEVO/internal/MetResources.h"
#include "NEVO/modules/MeshResource.h"

namespace nevo::modules {
namespace {

ResourceLook Role(const std::string& name, std::uint8_t mode) {
    ResourceLook look;
    look.id = ResourceId(name, "MeshResource");
    look.displayMode = mode;
    return look;
}

enum class Met { Beside, Missing, OfAnotherLayout, InEarlierRecord };

struct StoredCase {
    const char* name;
    Met met;
    std::set<std::string> shown;
};

void PrintTo(const StoredCase& c, std::ostream* out) { *out << c.name; }

// The earlier run showed a and c from its look, hid b, pinned p and picked d (neither in its look). The
// look now also names n, shown and picked as the viewer's look picks its first part.
const StoredCase CASES[] = {
    {"MetFileShowsTheNewResource", Met::Beside, {"a", "c", "p", "d", "n"}},
    {"WithoutMetFileKeepsItsChoices", Met::Missing, {"a", "c", "p", "d"}},
    {"MetFileOfAnotherLayoutIsNotTaken", Met::OfAnotherLayout, {"a", "c", "p", "d"}},
    {"EarlierVersionThreeRecordShowsTheNewResource", Met::InEarlierRecord, {"a", "c", "p", "d", "n"}},
};

class UnmetResourcesStartUpTest : public testing::ModuleFrameTest, public ::testing::WithParamInterface<StoredCase> {
protected:
    void StoreLayout(const StoredCase& c) {
        ViewareaLook view;
        view.sidebarEnabled = false;
        view.axesVisible = false;
        view.camera.pose.position = STORED_EYE;
        view.resourceLooks = {Role("a", ResourceLook::PERMANENT), Role("c", ResourceLook::PERMANENT),
                              Role("p", ResourceLook::PERMANENT), Role("d", ResourceLook::AUTO_SELECT)};
        std::vector<std::vector<ResourceLook>> hidden = {{Role("b", ResourceLook::NO_ROLE)}};
        std::vector<ViewareaLook> metLayout = {view};
        if (c.met == Met::OfAnotherLayout) metLayout[0].resourceLooks.pop_back();
        if (c.met == Met::InEarlierRecord) view.resourceLooks.push_back(hidden[0][0]);
        std::ostringstream layout;
        const std::uint64_t count = 1;
        layout.write(reinterpret_cast<const char*>(&count), sizeof(count));
        view.Export(layout);
        std::string bytes = layout.str();
        // The earlier build's record: version 2's bytes under version 3.
        if (c.met == Met::InEarlierRecord) bytes[8] = 3;
        test::WriteFileBytes(state.Path() + "viewareas.bin", bytes);
        if (c.met == Met::Beside || c.met == Met::OfAnotherLayout) {
            std::ostringstream met;
            internal::WriteMetResources(met, metLayout, hidden);
            test::WriteFileBytes(state.Path() + "viewareas.met.bin", met.str());
        }
    }
    void StartWithLook() {
        std::string units;
        for (const char* name : {"a", "b", "c", "n"}) {
            units += std::string(units.empty() ? "" : ", ") + "{\"id\": \"MeshResource:" + name + "\", \"permanent\": true}";
        }
        units += ", {\"id\": \"MeshResource:n\", \"auto-select\": true}";
        const std::string path = state.Path() + "look.json";
        std::ofstream(path) << "{\"nevo\": {\"version\": \"1.0\", \"width\": " << WIDTH << ", \"height\": " << HEIGHT
                            << ", \"views\": [{\"position\": \"0,0;0,0\", \"size\": \"1,0;1,0\", \"sidebar-enabled\": "
                               "false, \"axes\": false, \"units\": ["
                            << units << "]}]}}";
        ASSERT_TRUE(Initialize(path));
    }

    const glm::vec3 STORED_EYE{4.0f, 3.0f, 5.0f};
};

TEST_P(UnmetResourcesStartUpTest, UnmetResourcesTakeTheLooksRoleAndKnownOnesKeepTheUsersChoice) {
    const StoredCase& c = GetParam();
    StoreLayout(c);
    ASSERT_NO_FATAL_FAILURE(StartWithLook());
    ASSERT_TRUE(Engine::GetInstance()->IsViewLayoutRestored());
    for (const char* name : {"a", "b", "c", "d", "p", "n"}) AddMesh(name, testing::MakeCube());

    const std::shared_ptr<Viewarea> view = Engine::GetInstance()->GetViewControl()->GetViewarea(0);
    ASSERT_NE(view, nullptr);
    for (const char* name : {"a", "b", "c", "d", "p", "n"}) {
        EXPECT_EQ(view->GetGadgetManager()->HasGadget(ResourceId(name, "MeshResource")), c.shown.count(name) != 0)
            << name;
    }
    EXPECT_EQ(view->GetSidebar()->GetActiveResource(), ResourceId("d", "MeshResource")) << "the user's pick";
    EXPECT_TRUE(Engine::GetInstance()->IsViewCameraRestored(0));
    EXPECT_EQ(view->GetCamera()->GetPose().position, STORED_EYE);

    // Written back, the layout is version 2 and names the shown resources; beside it every hidden one is
    // named, in every case: the next start keeps them hidden and knows every other resource.
    view->MarkLayoutChanged();
    Engine::GetInstance()->GetViewControl()->SaveViewLayout();
    EXPECT_EQ(test::ReadFileBytes(state.Path() + "viewareas.bin").at(8), 2);
    const ViewControl::StoredLayout saved = ViewControl::LoadStoredLayout();
    ASSERT_EQ(saved.views.size(), 1u);
    EXPECT_FALSE(saved.earlierForm);
    ASSERT_TRUE(saved.hidden[0].has_value());
    std::set<std::string> named, hidden;
    for (const ResourceLook& look : saved.views[0].resourceLooks) {
        if (look.id.type == "MeshResource") named.insert(look.id.name);
    }
    for (const ResourceLook& look : *saved.hidden[0]) {
        if (look.id.type == "MeshResource") hidden.insert(look.id.name);
    }
    EXPECT_EQ(named, c.shown);
    std::set<std::string> expectedHidden;
    for (const char* name : {"a", "b", "c", "d", "p", "n"}) {
        if (c.shown.count(name) == 0) expectedHidden.insert(name);
    }
    EXPECT_EQ(hidden, expectedHidden);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnmetResourcesStartUpTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<StoredCase>& info) { return info.param.name; });

}  // namespace
}  // namespace nevo::modules
