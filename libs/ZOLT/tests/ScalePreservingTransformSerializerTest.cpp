/*
 * Checks how lists of ScalePreservingTransform are written as JSON and read back, through strings
 * and through files. Make builds the values, the serializer turns them into text and back, and
 * ExpectSameBits compares the result with no tolerance. A document that cannot be read gives an
 * empty list and a message on standard output, so the tests for bad input capture that output
 * around the call. TempFile supplies the path for the file round trip and removes the file when
 * the test ends.
 */
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "TransformTestSupport.h"
#include "ZOLT/src/ScalePreservingTransformSerializer.h"

namespace {

using transform_test::SameBits;

using zolt::ScalePreservingTransform;

// Uses EXPECT and not ASSERT, so one run reports each component that differs, with both values
// printed.
void ExpectSameBits(const ScalePreservingTransform& actual, const ScalePreservingTransform& expected)
{
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(SameBits(actual.translation[i], expected.translation[i]))
            << "translation " << i << ": " << actual.translation[i] << " vs " << expected.translation[i];
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(SameBits(actual.rotation[i], expected.rotation[i]))
            << "rotation " << i << ": " << actual.rotation[i] << " vs " << expected.rotation[i];
    }
}

// The quaternion constructor takes w first, so the default (1, 0, 0, 0) is the identity, while the
// JSON text lists x, y, z and then w.
ScalePreservingTransform Make(glm::vec3 translation, glm::quat rotation = glm::quat(1, 0, 0, 0))
{
    return ScalePreservingTransform{translation, rotation};
}

// Holds a path and not an open file: nothing is created until a test writes there, and the
// destructor ignores a remove that finds no file. The process id in the name keeps test processes
// that run at the same time from sharing a file.
class TempFile {
public:
    explicit TempFile(const std::string& name) : path_(::testing::TempDir() + std::to_string(::getpid()) + "_" + name) {}
    ~TempFile() { std::remove(path_.c_str()); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// cereal's pretty printing: four spaces per level, doubles with as many digits as a round trip needs
// and a fraction for whole numbers, no line break at the end.
TEST(ScalePreservingTransformSerializerTest, WritesCerealJsonText)
{
    const zolt::ScalePreservingTransformSerializer serializer;
    const std::string expected = "{\n"
                                 "    \"transformation\": [\n"
                                 "        {\n"
                                 "            \"translation\": {\n"
                                 "                \"x\": 1.5,\n"
                                 "                \"y\": -2.0,\n"
                                 "                \"z\": 0.10000000149011612\n"
                                 "            },\n"
                                 "            \"rotation\": {\n"
                                 "                \"x\": 0.0,\n"
                                 "                \"y\": 0.0,\n"
                                 "                \"z\": 0.0,\n"
                                 "                \"w\": 1.0\n"
                                 "            }\n"
                                 "        }\n"
                                 "    ]\n"
                                 "}";
    // The float 0.1f is widened to double before printing, so the text shows 0.10000000149011612
    // and not 0.1. Reading that back and narrowing it gives the same float.
    EXPECT_EQ(serializer.ToJsonString({Make({1.5f, -2.0f, 0.1f})}), expected);
    EXPECT_EQ(serializer.ToJsonString({}), "{\n    \"transformation\": []\n}");
    // An empty vector is also what a failed read returns, so a caller can tell the two apart only
    // by the message.
    EXPECT_TRUE(serializer.FromJsonString(serializer.ToJsonString({})).empty());
}

TEST(ScalePreservingTransformSerializerTest, ValuesSurviveBitForBit)
{
    // The values sit at the edges of what a float can hold: negative zero, the smallest denormal,
    // the largest finite value, and a magnitude of 3.4e38 just below that limit. A writer with too
    // few digits or a reader that normalises rotations would change at least one of them.
    const std::vector<ScalePreservingTransform> values = {
        Make({1.5f, -2.0f, 0.1f}),
        Make({-0.0f, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max()},
             glm::quat(0.3f, -0.7f, 1e-30f, 2.0f)),  // not normalised: kept as it is
        Make({1e-7f, 123456.789f, -3.4e38f}, glm::normalize(glm::quat(0.2f, 0.4f, -0.6f, 0.8f))),
        Make({0.0f, 0.0f, 0.0f}),
    };
    const zolt::ScalePreservingTransformSerializer serializer;
    const std::vector<ScalePreservingTransform> read = serializer.FromJsonString(serializer.ToJsonString(values));
    // The loop indexes both lists, so a wrong size has to end the test here.
    ASSERT_EQ(read.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectSameBits(read[i], values[i]);
    }
}

// The root key is not checked, members are found by key, extra members are ignored and integers count.
TEST(ScalePreservingTransformSerializerTest, ReadsTolerantly)
{
    const std::string text = R"({"poses": [
        {"rotation": {"w": 1, "z": 0.5, "y": 0, "x": -1}, "note": "extra", "translation": {"z": 3, "y": 2.5e1, "x": 1}},
        {"translation": {"x": 0, "y": 0, "z": 0}, "rotation": {"x": 0, "y": 0, "z": 0, "w": 1}}
    ]})";
    const zolt::ScalePreservingTransformSerializer serializer;
    const std::vector<ScalePreservingTransform> read = serializer.FromJsonString(text);
    ASSERT_EQ(read.size(), 2u);
    // The quaternion arguments are w, x, y, z: the text's w 1, x -1, y 0, z 0.5 becomes (1, -1, 0,
    // 0.5). The translation's 2.5e1 reads as 25.
    ExpectSameBits(read[0], Make({1.0f, 25.0f, 3.0f}, glm::quat(1.0f, -1.0f, 0.0f, 0.5f)));
    ExpectSameBits(read[1], Make({0.0f, 0.0f, 0.0f}));

    const std::vector<std::shared_ptr<ScalePreservingTransform>> shared = serializer.FromJsonStringAsPtr(text);
    ASSERT_EQ(shared.size(), 2u);
    ExpectSameBits(*shared[0], read[0]);
    // Each element has to be an object of its own, not one shared object filled twice.
    EXPECT_NE(shared[0], shared[1]);
}

// A document of one transform whose translation x is the given text.
std::string Element(const std::string& x)
{
    // The text is spliced in without quotes, so a word such as nan reaches the parser as a bare
    // token and not as a JSON string.
    return R"({"transformation": [{"translation": {"x": )" + x +
           R"(, "y": 2, "z": 3}, "rotation": {"x": 0, "y": 0, "z": 0, "w": 1}}]})";
}

TEST(ScalePreservingTransformSerializerTest, BadDocumentsReadAsEmptyWithMessage)
{
    const std::string good_element = R"({"translation": {"x": 1, "y": 2, "z": 3}, "rotation": {"x": 0, "y": 0, "z": 0, "w": 1}})";
    struct Case {
        const char* name;
        std::string text;
        // When null, the test only asks that something was printed.
        const char* message;  // exact when given
    };
    // In the first case a complete element comes before the broken one, so the empty result shows
    // that a partly read list is dropped. The nesting case opens a million brackets, which would
    // exhaust the stack of a parser that recursed without a limit. Among the numbers, 3.5e38 fits
    // a double but exceeds the largest float of about 3.4028e38, and 0e78 is refused although its
    // value is zero.
    const Case cases[] = {
        {"element without rotation",
         R"({"transformation": [)" + good_element + R"(, {"translation": {"x": 1, "y": 2, "z": 3}}]})",
         "JSON Parsing failed - provided NVP (rotation) not found"},
        {"malformed", R"({"transformation": [)" + good_element, nullptr},
        {"empty text", "", nullptr},
        {"not a number", R"({"transformation": [{"translation": {"x": "one", "y": 2, "z": 3}, "rotation": {"x": 0, "y": 0, "z": 0, "w": 1}}]})", nullptr},
        {"empty root", "{}", nullptr},
        {"list is not an array", R"({"transformation": 5})", nullptr},
        {"root is an array of numbers", "[1, 2]", nullptr},
        {"deep nesting", R"({"transformation": )" + std::string(1000000, '[') + std::string(1000000, ']') + "}",
         "JSON nesting is deeper than 256 levels"},
        // Numbers no 32-bit float holds, and words some parsers take as numbers.
        {"zero with a huge exponent", Element("0e78"), "JSON number 0e78 does not fit a 32-bit float"},
        {"beyond float range", Element("3.5e38"), "JSON number 3.5e38 does not fit a 32-bit float"},
        {"beyond double range", Element("-1e400"), "JSON number -1e400 does not fit a 32-bit float"},
        {"very long exponent", Element("1e99999999999999999999"),
         "JSON number 1e99999999999999999999 does not fit a 32-bit float"},
        {"tiny exponent", Element("1e-400"), "JSON number 1e-400 does not fit a 32-bit float"},
        {"nan", Element("nan"), "JSON value \"nan\" is not a finite number"},
        {"NaN", Element("NaN"), "JSON value \"NaN\" is not a finite number"},
        {"inf", Element("inf"), "JSON value \"inf\" is not a finite number"},
        {"Infinity", Element("-Infinity"), "JSON number -Infinity does not fit a 32-bit float"},
    };
    const zolt::ScalePreservingTransformSerializer serializer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::testing::internal::CaptureStdout();
        const std::vector<ScalePreservingTransform> read = serializer.FromJsonString(c.text);
        // The capture ends before the checks, so that their own failure messages still reach the
        // console.
        const std::string output = ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(read.empty());
        EXPECT_FALSE(output.empty());
        if (c.message != nullptr) {
            // Compared whole: these messages carry no line break, unlike the line for a path that
            // cannot be opened.
            EXPECT_EQ(output, c.message);
        }
    }
}

TEST(ScalePreservingTransformSerializerTest, FilesRoundTripAndReportUnopenablePaths)
{
    const zolt::ScalePreservingTransformSerializer serializer;
    const std::vector<ScalePreservingTransform> values = {Make({1, 2, 3}), Make({-4, 5.5f, 0.1f}, glm::quat(0, 1, 0, 0))};
    TempFile file("spt_roundtrip.json");
    ASSERT_TRUE(serializer.ToJsonFile(values, file.Path()));
    {
        // Read in binary so that the bytes on disk are compared unchanged. The block closes the
        // stream before the file is read again and rewritten.
        std::ifstream in(file.Path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, serializer.ToJsonString(values));
    }
    const std::vector<ScalePreservingTransform> read = serializer.FromJsonFile(file.Path());
    ASSERT_EQ(read.size(), 2u);
    ExpectSameBits(read[1], values[1]);
    EXPECT_EQ(serializer.FromJsonFileAsPtr(file.Path()).size(), 2u);

    // Rewriting truncates.
    ASSERT_TRUE(serializer.ToJsonFile({}, file.Path()));
    EXPECT_TRUE(serializer.FromJsonFile(file.Path()).empty());

    // The folder does not exist, so opening fails for writing as well as for reading.
    const std::string missing = ::testing::TempDir() + "no_such_dir/transforms.json";
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(serializer.ToJsonFile(values, missing));
    EXPECT_TRUE(serializer.FromJsonFile(missing).empty());
    EXPECT_TRUE(serializer.FromJsonFileAsPtr(missing).empty());
    const std::string line = "Could not open file: " + missing + "\n";
    // The failed save is logged; the failed reads are written to standard output.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), line + line);
}

} // namespace
