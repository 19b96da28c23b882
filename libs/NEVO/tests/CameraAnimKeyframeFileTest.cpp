/*
 * Checks the JSON file of camera keyframes in both directions: the exact bytes written, the keys
 * read back, and what happens to damaged input. Two levels of failure are told apart. A bad
 * element inside readable JSON is dropped while the load succeeds, whereas a file that cannot be
 * read as JSON makes the load fail with a message. The fixture gives the file tests a path in a
 * directory of their own, and the parser for vector texts is tested without a file.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NEVO/modules/internal/CameraAnimKeyframeFile.h"
#include "Recorders.h"
#include "Utils/tests/LocaleTestSupport.h"

namespace {

using nevo::Camera;
using nevo::modules::internal::CameraKeyframes;
using nevo::modules::internal::LoadCameraKeyframes;
using nevo::modules::internal::ParseVectorText;
using nevo::modules::internal::SaveCameraKeyframes;

Camera::Pose MakePose(glm::vec3 target, glm::vec3 position, glm::vec3 up)
{
    Camera::Pose pose;
    pose.target = target;
    pose.position = position;
    pose.up = up;
    return pose;
}

// One element as jansson writes it with an indentation of four spaces.
std::string Element(const std::string& time, const std::string& position, const std::string& target,
                    const std::string& up)
{
    // The line breaks and spaces are part of the expectation, because the result is compared byte
    // for byte with the saved file. Times and vectors are passed as finished texts, so the number
    // format is checked too.
    return "    [\n        \"" + time + "\",\n        {\n            \"position\": \"" + position +
           "\",\n            \"target\": \"" + target + "\",\n            \"up\": \"" + up + "\"\n        }\n    ]";
}

// Reduces the keys to their times in stored order, so one vector comparison checks the count, the
// order and which elements survived.
std::vector<float> Times(const CameraKeyframes& keys)
{
    std::vector<float> times;
    for (const auto& key : keys.keyframes) times.push_back(key.time);
    return times;
}

class CameraAnimKeyframeFileTest : public ::testing::Test {
protected:
    std::string Path() const { return directory.Path() + "AnimationSequence01.json"; }
    nevo::test::FreshDirectory directory;
};

TEST_F(CameraAnimKeyframeFileTest, WritesOneArrayElementPerKeyInKeyOrder)
{
    CameraKeyframes keys;
    // The later key is added first on purpose. The expected text starts with time 0, so the test
    // fails if insertion order reaches the file.
    keys.AddKeyframe(3.0f, MakePose({0, 0, 0}, {-4, 5.25f, 6}, {0, 1, 0}));
    keys.AddKeyframe(0.0f, MakePose({1, 2, 3}, {2, 2, 2}, {0, 0, 1}));

    ASSERT_TRUE(SaveCameraKeyframes(Path(), keys));

    const std::string expected =
        "[\n" +
        Element("0.000000", "2.000000, 2.000000, 2.000000", "1.000000, 2.000000, 3.000000",
                "0.000000, 0.000000, 1.000000") +
        ",\n" +
        Element("3.000000", "-4.000000, 5.250000, 6.000000", "0.000000, 0.000000, 0.000000",
                "0.000000, 1.000000, 0.000000") +
        "\n]";
    EXPECT_EQ(nevo::test::ReadFileBytes(Path()), expected);
}

TEST_F(CameraAnimKeyframeFileTest, WithoutKeysWritesAnEmptyArrayThatLoadsAsNoKeys)
{
    ASSERT_TRUE(SaveCameraKeyframes(Path(), CameraKeyframes()));
    // An empty set of keys has no line breaks between the brackets, unlike the indented output
    // with keys.
    EXPECT_EQ(nevo::test::ReadFileBytes(Path()), "[]");

    CameraKeyframes loaded;
    std::string error;
    EXPECT_TRUE(LoadCameraKeyframes(Path(), loaded, error));
    EXPECT_EQ(loaded.GetKeyframeCount(), 0u);
}

TEST_F(CameraAnimKeyframeFileTest, NumbersIgnoreADecimalCommaLocale)
{
    // With a decimal comma, 2.5 would be written as 2,5 and could not be told from two components,
    // since the comma also separates the components. The locale stays active for the load as well,
    // so both directions are covered.
    utils::testing::ScopedCommaLocale locale;
    // If the comma locale could not be set, the checks below would pass without testing anything,
    // so the test stops here.
    ASSERT_TRUE(locale.Active());
    CameraKeyframes keys;
    keys.AddKeyframe(1.5f, MakePose({0.5f, 0, 0}, {1, 2.5f, 3}, {0, 1, 0}));

    ASSERT_TRUE(SaveCameraKeyframes(Path(), keys));
    EXPECT_NE(nevo::test::ReadFileBytes(Path()).find("\"1.500000\""), std::string::npos);
    EXPECT_NE(nevo::test::ReadFileBytes(Path()).find("\"1.000000, 2.500000, 3.000000\""), std::string::npos);

    CameraKeyframes loaded;
    std::string error;
    ASSERT_TRUE(LoadCameraKeyframes(Path(), loaded, error));
    ASSERT_EQ(loaded.GetKeyframeCount(), 1u);
    // Exact comparison works because 1.5, 2.5 and 0.5 are binary fractions that six decimals write
    // without loss.
    EXPECT_EQ(loaded.keyframes[0].time, 1.5f);
    EXPECT_EQ(loaded.keyframes[0].value.position, glm::vec3(1, 2.5f, 3));
    EXPECT_EQ(loaded.keyframes[0].value.target, glm::vec3(0.5f, 0, 0));
    EXPECT_EQ(loaded.keyframes[0].value.up, glm::vec3(0, 1, 0));
}

TEST_F(CameraAnimKeyframeFileTest, LoadsWhatItSavedWithTheTimeTextsAsTimes)
{
    CameraKeyframes keys;
    // Each of these times survives the trip through text exactly; a time such as one third would
    // come back rounded to six decimals.
    const std::vector<float> times = {0.0f, 1.5f, 3.0f};
    for (float t : times) keys.AddKeyframe(t, MakePose({t, 0, 0}, {0, t, 1}, {0, 1, 0}));
    ASSERT_TRUE(SaveCameraKeyframes(Path(), keys));

    CameraKeyframes loaded;
    std::string error;
    ASSERT_TRUE(LoadCameraKeyframes(Path(), loaded, error));
    EXPECT_EQ(Times(loaded), times);
    for (std::size_t i = 0; i < times.size(); ++i) {
        EXPECT_EQ(loaded.keyframes[i].value.target, keys.keyframes[i].value.target);
        EXPECT_EQ(loaded.keyframes[i].value.position, keys.keyframes[i].value.position);
    }
}

TEST_F(CameraAnimKeyframeFileTest, ReadsOnlyWellFormedElementsAndNeverFailsOnTheRest)
{
    // A valid element with time 1 that most cases place before a broken one. A result of {1.0f}
    // then shows that the broken element was dropped and its neighbour was kept.
    const std::string good = R"(["1.0", {"position": "1, 2, 3", "target": "0, 0, 0", "up": "0, 1, 0"}])";
    struct Case {
        std::string name;
        std::string text;
        std::vector<float> times;
    };
    // An empty vector text is valid and reads as zeros, so the cases use it for members that are
    // not under test. Each broken element is then refused for the reason in its name only. In the
    // sorting case the element with time 2 stands before the one with time 1, and both are kept.
    const Case cases[] = {
        {"object root", R"({"position": "1, 2, 3"})", {}},
        {"empty array", "[]", {}},
        {"one element", "[" + good + "]", {1.0f}},
        {"times out of order are sorted", R"([["2", {"position": "", "target": "", "up": ""}], )" + good + "]",
         {1.0f, 2.0f}},
        {"element not an array", "[" + good + R"(, "3", {"a": 1}])", {1.0f}},
        {"missing member", "[" + good + R"(, ["3", {"position": "1, 2, 3", "up": "0, 1, 0"}]])", {1.0f}},
        {"member not a text", "[" + good + R"(, ["3", {"position": 1, "target": "", "up": ""}]])", {1.0f}},
        {"time not a number", "[" + good + R"(, ["soon", {"position": "", "target": "", "up": ""}]])", {1.0f}},
        {"time not finite", "[" + good + R"(, ["inf", {"position": "", "target": "", "up": ""}]])", {1.0f}},
        {"time as a number", "[" + good + R"(, [3.0, {"position": "", "target": "", "up": ""}]])", {1.0f}},
        {"component not a number",
         "[" + good + R"(, ["3", {"position": "1, x, 3", "target": "", "up": ""}]])", {1.0f}},
        {"two components", "[" + good + R"(, ["3", {"position": "1, 2", "target": "", "up": ""}]])", {1.0f}},
        // Values that playback could not blend without overflow.
        {"huge position", "[" + good + R"(, ["3", {"position": "3e38, 0, 0", "target": "", "up": ""}]])", {1.0f}},
        {"huge up", "[" + good + R"(, ["3", {"position": "", "target": "", "up": "0, -2e30, 0"}]])", {1.0f}},
        {"huge time", "[" + good + R"(, ["1e31", {"position": "", "target": "", "up": ""}]])", {1.0f}},
        {"extra members and items are ignored",
         R"([["4", {"position": "1, 2, 3, 4", "target": "", "up": "", "roll": "1"}, "more"]])", {4.0f}},
    };
    for (const Case& c : cases) {
        nevo::test::WriteFileBytes(Path(), c.text);
        CameraKeyframes loaded;
        std::string error;
        EXPECT_TRUE(LoadCameraKeyframes(Path(), loaded, error)) << c.name << ": " << error;
        EXPECT_EQ(Times(loaded), c.times) << c.name;
    }
}

TEST_F(CameraAnimKeyframeFileTest, UnreadableFilesReportTheReadersMessage)
{
    struct Case {
        std::string name;
        std::string text;
        // False leaves the file uncreated. Such a case has to come before those that write,
        // because they all share one path and the file stays there between cases.
        bool write;
    };
    const Case cases[] = {
        {"missing file", "", false},
        {"empty file", "", true},
        {"cut short", R"([["1.0", {"position": "1, 2, 3")", true},
        // The reader takes only an array or an object as the root.
        {"number root", "42", true},
    };
    for (const Case& c : cases) {
        if (c.write) nevo::test::WriteFileBytes(Path(), c.text);
        CameraKeyframes loaded;
        std::string error;
        EXPECT_FALSE(LoadCameraKeyframes(Path(), loaded, error)) << c.name;
        EXPECT_EQ(loaded.GetKeyframeCount(), 0u) << c.name;
        // Only the separator inside the message is checked, so the wording around it may change
        // freely.
        EXPECT_NE(error.find(" - "), std::string::npos) << c.name << ": " << error;
    }
}

TEST(CameraAnimKeyframeTextTest, VectorTexts)
{
    struct Case {
        std::string text;
        bool read;
        glm::vec3 vector;
    };
    // Three components are needed, and each must be a whole number text up to its comma or the
    // end: "3x" fails as the third component, while a fourth component is not looked at. The last
    // case shows the price of the comma as separator: "1,5, 2,5, 3,5" splits into 1, 5, 2, 5, 3,
    // 5, and the first three make the vector.
    const Case cases[] = {
        {"1.000000, 2.000000, 3.000000", true, {1, 2, 3}},
        {"1,2,3", true, {1, 2, 3}},
        {"  -1.5,\t+2e1 , 3 ", true, {-1.5f, 20, 3}},
        {"1, 2, 3, 4, 5", true, {1, 2, 3}},
        {"1, 2, 3, not read", true, {1, 2, 3}},
        {"", true, {0, 0, 0}},
        {"1, 2", false, {}},
        {"1, 2,", false, {}},
        {"1,, 3", false, {}},
        {"1, 2, 3x", false, {}},
        {"1, nan, 3", false, {}},
        {"1, +-2, 3", false, {}},
        {"1,5, 2,5, 3,5", true, {1, 5, 2}},
    };
    for (const Case& c : cases) {
        // Starting from 7 makes a read that reports success without filling the vector visible,
        // most of all for the empty text, which must give zeros. After a refused text the vector
        // is not checked.
        glm::vec3 vector(7.0f);
        EXPECT_EQ(ParseVectorText(c.text, vector), c.read) << c.text;
        if (c.read) {
            EXPECT_EQ(vector, c.vector) << c.text;
        }
    }
}

}  // namespace
