#include <cmath>
#include <string>
#include <vector>

#include <CEGUI/Quaternion.h>
#include <gtest/gtest.h>

#include "DAXO/src/StatusIcon.h"
#include "DAXO/src/WaitCircle.h"
#include "HeadlessGui.h"

namespace daxo::testing {
namespace {

::testing::AssertionResult TurnedBy(const CEGUI::Quaternion& rotation, float radians) {
    const CEGUI::Quaternion expected = CEGUI::Quaternion::eulerAnglesRadians(0, 0, radians);
    // q and -q are the same rotation.
    const float dot = std::fabs(rotation.dot(expected));
    if (std::fabs(dot - 1.0f) < 1e-5f) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "rotation (" << rotation.d_w << ", " << rotation.d_x << ", "
                                         << rotation.d_y << ", " << rotation.d_z << ") is not a turn by "
                                         << radians;
}

class StatusWidgetsTest : public HeadlessGui {
protected:
    // Draws the GUI so that the context is clean, then advances the toolkit's clock.
    bool PulseMarksDirty(float seconds) {
        context_->draw();
        EXPECT_FALSE(context_->isDirty());
        CEGUI::System::getSingleton().injectTimePulse(seconds);
        context_->injectTimePulse(seconds);
        return context_->isDirty();
    }
    StatusIcon* MakeIcon() { return static_cast<StatusIcon*>(Add("DarkNevo/StatusIcon", "icon", 10, 10, 18, 18)); }
};

TEST_F(StatusWidgetsTest, StatusSetsImageColourAndRotation) {
    StatusIcon* icon = MakeIcon();
    EXPECT_EQ(icon->GetStatus(), StatusIcon::None);
    EXPECT_EQ(icon->getProperty("Image"), "");  // the look's defaults until the first status
    struct Case {
        StatusIcon::Status status;
        const char* image;
        CEGUI::argb_t colour;
        bool upright;
    };
    // Each row starts from a turned icon with the colour FF010203.
    const Case cases[] = {
        {StatusIcon::Success, "Icons18px/check", 0xFF11B252, true},
        {StatusIcon::Waiting, "DarkNevoImg/WaitCircle", 0xFFFFFFFF, false},
        {StatusIcon::Failure, "Icons18px/close", 0xFFF23C50, true},
        {StatusIcon::None, "", 0xFF010203, true},
        {static_cast<StatusIcon::Status>(7), "Icons16px/zoom", 0xFF010203, false},
    };
    for (const Case& c : cases) {
        icon->setProperty("Image", "Icons16px/zoom");
        icon->setProperty("Color", "FF010203");
        icon->setRotation(CEGUI::Quaternion::eulerAnglesRadians(0, 0, 0.5f));
        icon->SetStatus(c.status);
        EXPECT_EQ(icon->GetStatus(), c.status);
        EXPECT_EQ(icon->getProperty("Image"), c.image) << c.status;
        EXPECT_EQ(ColourOf(icon, "Color"), c.colour) << c.status;
        EXPECT_TRUE(TurnedBy(icon->getRotation(), c.upright ? 0.0f : 0.5f)) << c.status;
    }

    // The same status again changes nothing.
    icon->SetStatus(StatusIcon::Success);
    icon->setProperty("Color", "FF010203");
    icon->SetStatus(StatusIcon::Success);
    EXPECT_EQ(ColourOf(icon, "Color"), 0xFF010203u);
}

TEST_F(StatusWidgetsTest, TurningFollowsTheUpdateSequence) {
    struct Step {
        float seconds;
        float angle;  // total turn after the update
        bool dirty;
    };
    struct Case {
        const char* name;
        bool circle;  // a wait circle, or a waiting status icon
        std::vector<Step> steps;
    };
    const float frame = 1.0f / 60.0f;
    const Case cases[] = {
        // The icon waits for more than 2 ms before it turns; the circle turns at every update.
        {"icon, 1 ms updates", false,
         {{0.001f, 0, false}, {0.001f, 0, false}, {0.001f, 0.03f, true}, {0.001f, 0.03f, false}, {0.002f, 0.06f, true}}},
        {"circle, 1 ms updates", true,
         {{0.001f, 0.01f, false}, {0.001f, 0.02f, false}, {0.001f, 0.03f, true}, {0.001f, 0.04f, false},
          {0.002f, 0.06f, true}}},
        {"icon, 60 frames a second", false, {{frame, 1 / 6.0f, true}, {frame, 2 / 6.0f, true}, {frame, 3 / 6.0f, true}}},
        {"circle, 60 frames a second", true, {{frame, 1 / 6.0f, true}, {frame, 2 / 6.0f, true}, {frame, 3 / 6.0f, true}}},
        {"circle, no time", true, {{0, 0, false}, {0, 0, false}}},
    };
    for (const Case& c : cases) {
        CEGUI::Window* widget = Add(c.circle ? "DarkNevo/WaitCircle" : "DarkNevo/StatusIcon", "", 10, 10, 32, 32);
        // The toolkit's first pulse after a window arrives redraws by itself.
        PulseMarksDirty(0.01f);
        if (c.circle) {
            widget->setRotation(CEGUI::Quaternion::IDENTITY);
        } else {
            static_cast<StatusIcon*>(widget)->SetStatus(StatusIcon::Waiting);
        }
        for (const Step& step : c.steps) {
            const auto at = &step - c.steps.data();
            EXPECT_EQ(PulseMarksDirty(step.seconds), step.dirty) << c.name << " at " << at;
            EXPECT_TRUE(TurnedBy(widget->getRotation(), step.angle)) << c.name << " at " << at;
        }
        CEGUI::WindowManager::getSingleton().destroyWindow(widget);
    }
}

TEST_F(StatusWidgetsTest, OnlyAWaitingIconTurnsAndWaitingStartsAfresh) {
    StatusIcon* icon = MakeIcon();
    icon->SetStatus(StatusIcon::Waiting);
    PulseMarksDirty(0.0015f);
    icon->SetStatus(StatusIcon::Success);  // upright at once
    EXPECT_TRUE(TurnedBy(icon->getRotation(), 0));
    EXPECT_FALSE(PulseMarksDirty(0.1f));
    EXPECT_TRUE(TurnedBy(icon->getRotation(), 0));

    // Back to waiting: the time waited before is forgotten and the circle starts upright.
    icon->SetStatus(StatusIcon::Waiting);
    EXPECT_TRUE(TurnedBy(icon->getRotation(), 0));
    EXPECT_FALSE(PulseMarksDirty(0.0015f));
    EXPECT_TRUE(TurnedBy(icon->getRotation(), 0));
    EXPECT_TRUE(PulseMarksDirty(0.001f));
    EXPECT_TRUE(TurnedBy(icon->getRotation(), 0.025f));

    // A hidden icon gets no updates from the toolkit and stands still.
    icon->hide();
    PulseMarksDirty(0.5f);
    EXPECT_TRUE(TurnedBy(icon->getRotation(), 0.025f));
}

}  // namespace
}  // namespace daxo::testing
