/*
 * Turns scanner and intrinsic parameter records into JSON text and back, and pins down what a
 * failed read leaves behind and logs. Most cases start from one complete scanner text or a small
 * intrinsics text, change a single value and read it into a fresh record. Where messages matter, a
 * scoped capture is installed before the read, so its list holds what that read logged. The
 * closing tests cover the records' own arithmetic: comparison with a tolerance, field of view and
 * validity.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "LocaleTestSupport.h"
#include "LogTestSupport.h"
#include "Utils/JsonRecords.h"

namespace {

using utils::testing::ScopedLogCapture;

// The resolution is one string, unlike the other values, which are plain numbers.
// ValidityChecksReportEachFailure needs this text to pass IsValid once it is read, so keep it a
// complete and valid scanner.
const char* kValidScanner =
    R"({"fx":1000,"fy":1001,"cx":320,"cy":240,"resolution":"640, 480","baseline":350,)"
    R"("camera_angle":11.75,"projector_angle":11.75,"projector_fovx":47.5,"projector_fovy":36,)"
    R"("near_range":458,"far_range":1118})";

// Swaps the resolution text, quotes included, and leaves the rest of the scanner as it is. The key
// must match the constant's spelling exactly: if it were not found, replace would get npos as its
// position and throw std::out_of_range.
std::string WithResolution(const std::string& resolution) {
    std::string text = kValidScanner;
    const std::string key = "\"640, 480\"";
    text.replace(text.find(key), key.size(), "\"" + resolution + "\"");
    return text;
}

// The expected text also fixes the defaults: baseline, angles, fields of view and ranges have
// working values, while fx, fy, cx, cy and the resolution start at zero. Whole floats keep their
// ".0", and the resolution is written with a comma and a space.
TEST(JsonRecordsTest, ScannerSerializesCompactWithSortedKeys) {
    utils::ScannerParams params;
    EXPECT_EQ(params.Serialize(),
              R"({"baseline":350.0,"camera_angle":11.75,"cx":0.0,"cy":0.0,"far_range":1118.0,"fx":0.0,)"
              R"("fy":0.0,"near_range":458.0,"projector_angle":11.75,"projector_fovx":47.5,)"
              R"("projector_fovy":36.0,"resolution":"0, 0"})");
}

// The fractions are halves and quarters, which a float holds exactly. Record equality allows a
// tolerance, so the resolution is also checked by itself as an exact integer.
TEST(JsonRecordsTest, ScannerRoundTrips) {
    utils::ScannerParams params;
    params.fx = 1234.5f;
    params.fy = 1200.25f;
    params.cx = 959.5f;
    params.cy = 599.5f;
    params.resolution = {1920, 1200};
    params.far_range = 2000.0f;
    utils::ScannerParams back;
    ASSERT_TRUE(back.Deserialize(params.Serialize()));
    EXPECT_EQ(back, params);
    EXPECT_EQ(back.resolution.x, 1920u);
}

struct ResolutionCase {
    const char* text;
    bool ok;
    std::uint32_t x, y;
    const char* message;  // expected logged message when not ok
};

TEST(JsonRecordsTest, ResolutionParsing) {
    // Empty pieces between commas are dropped, so "  640 ,, 480 " still has two parts, while
    // "640x480" has one and "1, 2, 3" has three. Digits are read up to the first other character,
    // so "12ab" gives 12. A minus sign wraps: -1 becomes 4294967295, the largest 32-bit value, but
    // 99999999999 lies above that and is refused.
    const ResolutionCase cases[] = {
        {"640, 480", true, 640, 480, ""},
        {"640,480", true, 640, 480, ""},
        {"  640 ,, 480 ", true, 640, 480, ""},
        {"-1, 2", true, 4294967295u, 2, ""},
        {"12ab, 7", true, 12, 7, ""},
        {"640x480", false, 0, 0, "JSON parameter \"resolution\" value can not be parsed to 2D vector."},
        {"1, 2, 3", false, 0, 0, "JSON parameter \"resolution\" value can not be parsed to 2D vector."},
        {"abc, 480", false, 0, 0, "Input JSON can not be deserialized: invalid stoul argument"},
        {"99999999999, 1", false, 0, 0, "Input JSON can not be deserialized: stoul argument out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ScopedLogCapture capture;
        utils::ScannerParams params;
        EXPECT_EQ(params.Deserialize(WithResolution(c.text)), c.ok);
        if (c.ok) {
            EXPECT_EQ(params.resolution.x, c.x);
            EXPECT_EQ(params.resolution.y, c.y);
            EXPECT_TRUE(capture.Messages().empty());
        } else {
            // ASSERT leaves the test here on a wrong count, so the indexing below can't run past
            // the end of the list.
            ASSERT_EQ(capture.Messages().size(), 1u);
            EXPECT_EQ(capture.Messages()[0].message, c.message);
            EXPECT_EQ(capture.Messages()[0].type, utils::LogEntry::Error);
        }
    }
}

// Fields are read in the order fx, fy, cx, cy and reading stops at the first failure, with no
// rollback. With "fy" missing, fx has already become 10, while cx stays 3 although the text offers
// 30.
TEST(JsonRecordsTest, FailedReadsKeepEarlierFields) {
    ScopedLogCapture capture;
    utils::IntrinsicParams params(1, 2, 3, 4);
    EXPECT_FALSE(params.Deserialize(R"({"fx":10,"cx":30,"cy":40})"));
    EXPECT_EQ(params.fx, 10.0f);
    EXPECT_EQ(params.fy, 2.0f);
    EXPECT_EQ(params.cx, 3.0f);
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(capture.Messages()[0].caller, "utils::SerializableJson::Deserialize");
    EXPECT_FALSE(params.Deserialize("not json"));
    EXPECT_FALSE(params.Deserialize(R"({"fx":"a","fy":1,"cx":1,"cy":1})"));
}

// A number finite in the text loads as that number or is refused; other types are refused with a message.
TEST(JsonRecordsTest, NumbersMustBeFiniteFloats) {
    struct Case {
        const char* fx;
        bool loads;
        float value;
        const char* reason = "\"fx\"";  // part of the message of a refusal
    };
    // 3.4028235e38 is the largest finite float. 3.5e38 and -1e39 are finite as doubles but not as
    // floats, so the refusal names the field. 1e400 is too large even for a double, so the message
    // speaks of a number overflow instead.
    const Case cases[] = {
        {"1.5", true, 1.5f},
        {"-2e3", true, -2000.0f},
        {"3.4028235e38", true, 3.4028235e38f},
        {"3.5e38", false, 0},
        {"-1e39", false, 0},
        {"1e400", false, 0, "number overflow"},
        {"\"7\"", false, 0},
        {"true", false, 0},
        {"null", false, 0},
        {"[1]", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fx);
        ScopedLogCapture capture;
        utils::IntrinsicParams params(1, 2, 3, 4);
        // The row's text goes in unquoted, as a raw JSON token, so "\"7\"" arrives as a string and
        // "null" as a null.
        const bool loaded = params.Deserialize(std::string(R"({"fx":)") + c.fx + R"(,"fy":1,"cx":1,"cy":1})");
        EXPECT_EQ(loaded, c.loads);
        if (c.loads) {
            EXPECT_EQ(params.fx, c.value);
        } else {
            // fx is the first field read, so a refusal leaves it at the 1 given to the
            // constructor.
            EXPECT_EQ(params.fx, 1.0f);
            ASSERT_EQ(capture.Messages().size(), 1u);
            EXPECT_NE(capture.Messages()[0].message.find(c.reason), std::string::npos) << capture.Messages()[0].message;
        }
    }
}

// Both writing and reading run under the comma locale. The 11.75 is the telling value: a
// conversion that followed the locale would stop at the point and give 11, whereas 350 could come
// through unharmed. A locale that can't be built fails the test instead of skipping it.
TEST(JsonRecordsTest, ScannerReadsNumbersWhateverTheHostLocale) {
    utils::testing::ScopedCommaLocale locale;
    ASSERT_TRUE(locale.Active());
    utils::ScannerParams params;
    ASSERT_TRUE(params.Deserialize(utils::ScannerParams().Serialize()));
    EXPECT_EQ(params.baseline, 350.0f);
    EXPECT_EQ(params.camera_angle, 11.75f);
}

// A difference of 0.00005 counts as equal and one of 0.0002 does not, so the tolerance lies
// between them. Resolutions are integers, and a difference of one pixel is enough to make two
// scanners unequal.
TEST(JsonRecordsTest, IntrinsicsCompareWithinTolerance) {
    const utils::IntrinsicParams base(1, 1, 1, 1);
    EXPECT_EQ(base, utils::IntrinsicParams(1.00005f, 1, 1, 1));
    EXPECT_NE(base, utils::IntrinsicParams(1, 1, 1.0002f, 1));
    utils::ScannerParams a, b;
    b.resolution.x = 1;
    EXPECT_NE(a, b);
}

// The results agree with 2 * atan(cx / fx): 1 / 1 gives pi / 2, and 5 / 0 is infinite and gives
// pi. For the vertical angle 0 / 0 is NaN, which is passed on to the caller.
TEST(JsonRecordsTest, FieldOfView) {
    EXPECT_FLOAT_EQ(utils::IntrinsicParams(1, 1, 1, 1).GetFovX(), static_cast<float>(M_PI / 2));
    EXPECT_FLOAT_EQ(utils::IntrinsicParams(0, 2, 5, 2).GetFovX(), static_cast<float>(M_PI));
    EXPECT_TRUE(std::isnan(utils::IntrinsicParams(0, 0, 0, 0).GetFovY()));
}

TEST(JsonRecordsTest, ValidityChecksReportEachFailure) {
    {
        // The inner block ends this capture before the next one is made. A capture's destructor
        // resets the log's handler, so overlapping captures would cut each other off.
        ScopedLogCapture capture;
        EXPECT_FALSE(utils::ScannerParams().IsValid());
        std::vector<std::string> messages;
        for (const auto& m : capture.Messages()) {
            EXPECT_EQ(m.caller, "utils::ScannerParams::IsValid");
            messages.push_back(m.message);
        }
        // One call reports all six failures in this order, without stopping at the first.
        EXPECT_EQ(messages, (std::vector<std::string>{
                                "Scanner parameter \"resolution.x\" can not be zero.",
                                "Scanner parameter \"resolution.y\" can not be zero.",
                                "Scanner parameter \"fx\" must be a positive non-zero value.",
                                "Scanner parameter \"fy\" must be a positive non-zero value.",
                                "Scanner parameter \"cx\" must be a positive non-zero value.",
                                "Scanner parameter \"cy\" must be a positive non-zero value."}));
    }
    utils::ScannerParams params;
    ASSERT_TRUE(params.Deserialize(kValidScanner));
    // A negative camera angle and a NaN near range do not make the scanner invalid, but a far
    // range of zero does.
    params.camera_angle = -30.0f;
    params.near_range = NAN;
    ScopedLogCapture capture;
    EXPECT_TRUE(params.IsValid());
    params.far_range = 0.0f;
    EXPECT_FALSE(params.IsValid());
    // A single message for both calls shows that the successful one logged nothing.
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(capture.Messages()[0].message, "Scanner parameter \"far_range\" must be a positive non-zero value.");
}

}  // namespace
