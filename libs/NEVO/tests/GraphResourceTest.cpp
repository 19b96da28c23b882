// The graph module without a GPU: the points, the gadgets' rebuild, the title and the panel. The
// gadgets make their renderer only in Initialize, which these tests leave to the window tests.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GuiElementTestSupport.h"
#include "NEVO/Engine.h"
#include "NEVO/ResourceRegistry.h"
#include "NEVO/gui/GuiGenerator.h"
#include "NEVO/modules/GraphGadget.h"
#include "NEVO/modules/GraphResource.h"
#include "NEVO_DRAW/src/GraphStyle.h"
#include "NevoTestSupport.h"

namespace nevo::modules {
namespace {

using nevo::testing::Notification;
using nevo::testing::RecordingEngineLink;

std::shared_ptr<GraphGadget> MakeGadget(GraphResource& resource)
{
    // The cast is unchecked: it relies on GraphResource creating a GraphGadget. The gadget comes
    // back without Initialize having been called.
    return std::static_pointer_cast<GraphGadget>(resource.CreateGadget());
}

TEST(GraphResource, SetDataMakesPointsAndRebuildsTheGadgets)
{
    // The engine has to exist before the recording link, because creating it installs a link of
    // its own that the recording one then replaces.
    Engine& engine = Engine::CreateInstance();
    (void)engine;
    ResourceRegistry registry(false);
    RecordingEngineLink link(&registry);
    auto resource = std::make_shared<GraphResource>("pressure");
    EXPECT_EQ(resource->GetId(), ResourceId("pressure", "GraphResource"));
    EXPECT_TRUE(resource->GetData().empty());

    // Unregistered: nobody is told.
    resource->SetData(std::vector<float>{1.0f});
    EXPECT_TRUE(link.notifications.empty());

    registry.Add(resource);
    // Drops whatever adding the resource announced, so the count at the end covers the SetData
    // calls alone.
    link.notifications.clear();
    struct Case {
        std::vector<float> values;
        std::vector<glm::vec2> points;
    };
    // Plain values take their position as x: 7 at index 1 becomes the point (1, 7). An empty list
    // is valid input and leaves no points.
    const Case cases[] = {
        {{5.0f, 7.0f, 9.0f}, {{0.0f, 5.0f}, {1.0f, 7.0f}, {2.0f, 9.0f}}},
        {{-1.5f}, {{0.0f, -1.5f}}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        // The cases share one resource, so each call must replace the points of the call before:
        // after three points, the single value -1.5 leaves exactly one.
        resource->SetData(c.values);
        EXPECT_EQ(resource->GetData(), c.points);
    }
    // The x values run backwards, from 3 to -2, so sorting or renumbering the points would show.
    const std::vector<glm::vec2> points = {{3.0f, 1.0f}, {-2.0f, 4.0f}};
    resource->SetData(points);
    EXPECT_EQ(resource->GetData(), points) << "given points stay as they are, in their order";
    // Three cases and the call with points make four notifications. The empty list is announced
    // like the others.
    EXPECT_EQ(link.notifications,
              std::vector<Notification>(4, Notification{NotifierId::ResourceChanged, resource->GetId()}));
}

class GraphGadgetGuiTest : public nevo::testing::GuiTest {
protected:
    // Members are constructed in the order they are declared, so the engine must stay above the
    // link.
    Engine& engine = Engine::CreateInstance();
    RecordingEngineLink link;
};

TEST_F(GraphGadgetGuiTest, TitleIsTheDisplayNameAndEveryViewHasItsOwnStyle)
{
    GraphResource resource("sensors/Pump pressure");
    // Two gadgets of one resource stand for two views. Changes made through the first panel must
    // not reach the second one's style.
    const std::shared_ptr<GraphGadget> view0 = MakeGadget(resource);
    const std::shared_ptr<GraphGadget> view1 = MakeGadget(resource);
    EXPECT_EQ(view0->GetStyle().title, "sensors/Pump pressure");
    EXPECT_EQ(view0->GetStyle().lineWidth, 2);
    EXPECT_EQ(view0->GetStyle().pointSize, 5);

    // Both panels carry the same resource id, so the id cannot tell the views apart; each panel is
    // tied to the gadget that fills it. The first panel made is child 0 of the root, which the
    // lookup below depends on.
    GuiGenerator panel0(resource.GetId(), MakePanel());
    GuiGenerator panel1(resource.GetId(), MakePanel());
    view0->GenerateGui(panel0);
    view1->GenerateGui(panel1);
    panel0.SetAutoTestConditionsEnabled(true);
    panel1.SetAutoTestConditionsEnabled(true);

    // Rows: "Line width" slider 1 to 8, "Point size" spinner. Drag the first view's slider to 6.
    CEGUI::Window* panel0Window = root_->getChildAtIdx(0);
    CEGUI::Window* lineRow = panel0Window->getChild("generated_element_0");
    EXPECT_EQ(lineRow->getChild("dynamic_label")->getText(), "Line width");
    auto* slider = static_cast<CEGUI::Slider*>(lineRow->getChild("dynamic_control"));
    // The slider counts from 0, so the field is the slider value plus 1: the range 1 to 8 gives a
    // maximum of 7, the style's 2 is shown as 1, and setting 5 stores 6.
    EXPECT_FLOAT_EQ(slider->getMaxValue(), 7.0f) << "1 to 8, kept as an offset from the minimum";
    EXPECT_FLOAT_EQ(slider->getCurrentValue(), 1.0f) << "the style's 2";
    slider->setCurrentValue(5.0f);
    EXPECT_EQ(view0->GetStyle().lineWidth, 6);
    EXPECT_EQ(view1->GetStyle().lineWidth, 2);

    CEGUI::Window* pointRow = panel0Window->getChild("generated_element_1");
    EXPECT_EQ(pointRow->getChild("dynamic_label")->getText(), "Point size");
    // The spinner, unlike the slider, holds the value itself: 9 set here is 9 in the style.
    static_cast<CEGUI::Spinner*>(pointRow->getChild("dynamic_control"))->setCurrentValue(9.0);
    EXPECT_EQ(view0->GetStyle().pointSize, 9);
    EXPECT_EQ(view1->GetStyle().pointSize, 5);

    // Each change was announced for the resource (its gadgets save nothing: they keep no state file).
    EXPECT_EQ(link.notifications,
              std::vector<Notification>(2, Notification{NotifierId::GuiValueChanged, resource.GetId()}));

    // A rebuilt gadget starts again at the defaults.
    EXPECT_EQ(MakeGadget(resource)->GetStyle().lineWidth, 2);
}

}  // namespace
}  // namespace nevo::modules
