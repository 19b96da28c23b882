/*
 * Checks that a style read from a damaged stream keeps its own value for a bad field and still
 * reads the others. For each table case, RefusedIn damages a default style, writes it, reads it
 * into a fresh default and compares the written bytes. The transform test makes the same round
 * trip by hand, with a reader that starts at a non-default position. Both tests capture the log
 * around the read, since each refusal must leave one message that names the state file.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "NEVO_DRAW/src/FrustumStyle.h"
#include "NEVO_DRAW/src/GeometryStyle.h"
#include "NEVO_DRAW/src/GraphStyle.h"
#include "NEVO_DRAW/src/ImageStyle.h"
#include "NEVO_DRAW/src/LineFieldStyle.h"
#include "NEVO_DRAW/src/PointCloudStyle.h"
#include "NEVO_DRAW/src/SkeletonStyle.h"
#include "Utils/StreamSource.h"
#include "Utils/tests/LogTestSupport.h"

namespace nevo::draw {
namespace {

using utils::testing::ScopedLogCapture;

const float NaN = std::numeric_limits<float>::quiet_NaN();
const float INF = std::numeric_limits<float>::infinity();
// The state file a gadget would have read the stream from; warnings name it.
const std::string STATE_FILE = "GeometryState0.bin";

// The bytes serve both as the damaged input and as the means of comparing two styles, so a new
// streamed field joins the comparison without a change here.
template <typename StyleType>
std::string Written(StyleType style)
{
    std::ostringstream out;
    style.WriteToStream(out);
    return out.str();
}

// Writes a default style with one field damaged, reads it into a default style and tells whether the
// reader still equals the default: the damaged field was refused and every other field read.
template <typename StyleType>
std::function<bool()> RefusedIn(std::function<void(StyleType&)> damage)
{
    // The closure holds its own copy of damage, because it runs after RefusedIn has returned.
    // Running late also puts the read inside the log capture of the test loop.
    return [damage]() {
        StyleType damaged;
        damage(damaged);
        std::istringstream in(Written(damaged));
        // Must be alive during the read: it ties the stream to the file name that the warnings
        // quote.
        const utils::ScopedStreamSource source(in, STATE_FILE);
        StyleType read;
        // A refused field is not a failed read, so ReadFromStream has to return true. It also has
        // to run before read is written out, which the order of && guarantees.
        return read.ReadFromStream(in) && Written(read) == Written(StyleType());
    };
}

// What a damaged gadget state file holds, field by field: each bad value keeps the style's value, with
// one warning, so the object stays visible and the bad value is not written back.
TEST(DamagedStyleStreamTest, OutOfRangeFieldsKeepTheirValues)
{
    struct Case {
        const char* what;
        std::function<bool()> refused;
    };
    // Each entry damages one field, so exactly one warning is due. Colour source 2 is tried
    // besides 99 because a plain upper bound that admits the 4 of the NormalColors preset would
    // let 2 through.
    const Case cases[] = {
        {"geometry render mode 7", RefusedIn<GeometryStyle>([](GeometryStyle& s) { s.renderMode = 7; })},
        {"geometry colour source 2", RefusedIn<GeometryStyle>([](GeometryStyle& s) { s.colorSource = 2; })},
        {"geometry colour source 99", RefusedIn<GeometryStyle>([](GeometryStyle& s) { s.colorSource = 99; })},
        {"geometry NaN point size", RefusedIn<GeometryStyle>([](GeometryStyle& s) { s.pointSize = NaN; })},
        {"geometry negative wire thickness",
         RefusedIn<GeometryStyle>([](GeometryStyle& s) { s.wireThickness = -1.0f; })},
        {"geometry infinite normals length",
         RefusedIn<GeometryStyle>([](GeometryStyle& s) { s.normalsLength = INF; })},
        {"geometry normal source 9",
         RefusedIn<GeometryStyle>([](GeometryStyle& s) { s.normalSource = FacesStyle::NormalSource(9); })},
        {"geometry NaN wire colour", RefusedIn<GeometryStyle>([](GeometryStyle& s) { s.wireColor.g = NaN; })},
        {"skeleton render mode 3", RefusedIn<SkeletonStyle>([](SkeletonStyle& s) { s.renderMode = 3; })},
        {"cloud zero point size", RefusedIn<PointCloudStyle>([](PointCloudStyle& s) { s.points.pointSize = 0.0f; })},
        {"cloud NaN normals length",
         RefusedIn<PointCloudStyle>([](PointCloudStyle& s) { s.normals.length = NaN; })},
        {"line field infinite width", RefusedIn<LineFieldStyle>([](LineFieldStyle& s) { s.lineWidth = INF; })},
        {"line field colour mode 4", RefusedIn<LineFieldStyle>([](LineFieldStyle& s) { s.colorMode = 4; })},
        {"frustum zero line width", RefusedIn<FrustumStyle>([](FrustumStyle& s) { s.lineWidth = 0.0f; })},
        {"frustum NaN near colour", RefusedIn<FrustumStyle>([](FrustumStyle& s) { s.nearColor.r = NaN; })},
        {"graph zero line width", RefusedIn<GraphStyle>([](GraphStyle& s) { s.lineWidth = 0; })},
        {"graph negative point size", RefusedIn<GraphStyle>([](GraphStyle& s) { s.pointSize = -3; })},
        {"image NaN colour offset", RefusedIn<ImageStyle>([](ImageStyle& s) { s.colorOffset.y = NaN; })},
        {"image infinite multiplier", RefusedIn<ImageStyle>([](ImageStyle& s) { s.colorMultiplier.w = INF; })},
        {"geometry NaN material colour",
         RefusedIn<GeometryStyle>([](GeometryStyle& s) { s.surfaceMaterial.color.b = NaN; })},
        {"cloud infinite shininess",
         RefusedIn<PointCloudStyle>([](PointCloudStyle& s) { s.points.material.shininess = INF; })},
        {"skeleton NaN specular", RefusedIn<SkeletonStyle>([](SkeletonStyle& s) { s.material.specular = NaN; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh capture per case, opened before the read, keeps the warnings of earlier cases
        // out of the count.
        ScopedLogCapture log;
        EXPECT_TRUE(c.refused());
        // Asserted rather than expected, because the next lines index the first message and an
        // empty log has none.
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_EQ(log.Messages()[0].type, ulog::Type::Warning);
        EXPECT_NE(log.Messages()[0].message.find(" in '" + STATE_FILE + "'"), std::string::npos)
            << log.Messages()[0].message;
    }
}

// A NaN in the stored transform would draw the object nowhere; the transform keeps its values.
TEST(DamagedStyleStreamTest, NonFiniteTransformIsNotTaken)
{
    // The three vectors put a bad value on x, y and z in turn and cover NaN and both infinities,
    // so a check that skips an axis or a sign fails here.
    const glm::vec3 bad[] = {glm::vec3(NaN, 0.0f, 0.0f), glm::vec3(0.0f, INF, 0.0f), glm::vec3(0.0f, 0.0f, -INF)};
    for (const glm::vec3& translation : bad) {
        Style damaged;
        damaged.transform.SetPosition(translation);
        std::istringstream in(Written(damaged));
        const utils::ScopedStreamSource source(in, STATE_FILE);
        Style read;
        // A position other than the default zero tells a kept transform from one that was reset,
        // and from one that took the finite components of the stream.
        read.transform.SetPosition(glm::vec3(1.0f, 2.0f, 3.0f));
        ScopedLogCapture log;
        EXPECT_TRUE(read.ReadFromStream(in));
        EXPECT_EQ(read.transform.GetPosition(), glm::vec3(1.0f, 2.0f, 3.0f));
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_NE(log.Messages()[0].message.find(" in '" + STATE_FILE + "'"), std::string::npos)
            << log.Messages()[0].message;
    }
}

}  // namespace
}  // namespace nevo::draw
