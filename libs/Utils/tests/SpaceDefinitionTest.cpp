/*
 * Checks coordinate-space descriptions (axes, handedness, units, category) in four ways: how they
 * compare, which conversion matrices they give, how they are written as JSON, and how they are
 * saved to and loaded from versioned binary records. The helpers build spaces from plain numbers
 * and assemble the expected JSON text and record bytes by hand, so the library's output is
 * compared with something it did not produce itself. A space extends a basis, and its record is a
 * basis record followed by the space's own part; the loading tests therefore cover failures in
 * either half separately. Space equality ignores the id, which is why many tests check the id in
 * an assertion of its own.
 */
#include <cmath>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "LocaleTestSupport.h"
#include "LogTestSupport.h"
#include "Utils/JsonRecords.h"
#include "Utils/SpaceDefinition.h"

namespace utils {
namespace {

// The reference is to the basis, but the call is virtual, so passing a whole space also yields its
// category and units. The dump is compact, with keys in sorted order, which lets tests compare
// complete strings.
std::string JsonText(const BasisDefinition& definition) {
    nlohmann::json node;
    definition.AddToJsonNode(node);
    return node.dump();
}

// Expected axis texts: three components with six decimals, separated by a comma and a space. The
// match is by exact string, so a change in precision or separator breaks the JSON tests.
constexpr char AXIS_PLUS_X[] = "1.000000, 0.000000, 0.000000";
constexpr char AXIS_PLUS_Y[] = "0.000000, 1.000000, 0.000000";
constexpr char AXIS_PLUS_Z[] = "0.000000, 0.000000, 1.000000";
// The zeros carry a minus sign too, because a negative direction is the positive vector negated as
// a whole and a float zero keeps its sign when printed.
constexpr char AXIS_MINUS_X[] = "-1.000000, -0.000000, -0.000000";
constexpr char AXIS_MINUS_Y[] = "-0.000000, -1.000000, -0.000000";
constexpr char AXIS_MINUS_Z[] = "-0.000000, -0.000000, -1.000000";
constexpr char AXIS_NONE[] = "0.000000, 0.000000, 0.000000";

// Parameters follow the alphabetical key order of the output. Nothing is escaped here, so an id
// containing quotes must be passed already escaped, as the non-ASCII case does.
std::string SpaceJson(const std::string& category, const std::string& forward, const std::string& handedness,
                      const std::string& id, const std::string& units, const std::string& up) {
    return R"({"category":")" + category + R"(","forward":")" + forward + R"(","handedness":")" + handedness +
           R"(","id":")" + id + R"(","units":")" + units + R"(","up":")" + up + R"("})";
}

// Takes raw numbers so that tests can also build values outside the enums, such as category 3 or
// units 42. All five are the same type, so swapping two compiles silently; note that category
// comes before units here, while the binary record stores units first.
SpaceDefinition MakeSpace(std::uint8_t up, std::uint8_t forward, std::uint8_t handedness, std::uint8_t category,
                          std::uint8_t units, const std::string& id = "custom") {
    SpaceDefinition space;
    space.id = id;
    space.up = static_cast<AxisDirection>(up);
    space.forward = static_cast<AxisDirection>(forward);
    space.handedness = handedness;
    space.category = static_cast<SpaceCategory>(category);
    space.units = static_cast<Units>(units);
    return space;
}

struct AxisCase {
    std::uint8_t value;
    glm::vec3 vector;
    const char* text;
};

// Directions 0 to 2 are +X, +Y, +Z and 3 to 5 their opposites, so two directions lie on one axis
// when they differ by 3. The values 6 and 255, the first and last outside the range, give the zero
// vector instead of failing.
const AxisCase axisCases[] = {
    {0, {1, 0, 0}, AXIS_PLUS_X},   {1, {0, 1, 0}, AXIS_PLUS_Y},    {2, {0, 0, 1}, AXIS_PLUS_Z},
    {3, {-1, 0, 0}, AXIS_MINUS_X}, {4, {0, -1, 0}, AXIS_MINUS_Y},  {5, {0, 0, -1}, AXIS_MINUS_Z},
    {6, {0, 0, 0}, AXIS_NONE},     {255, {0, 0, 0}, AXIS_NONE},
};

TEST(AxisDirection, VectorsAndTexts) {
    for (const auto& c : axisCases) {
        // The cast to int makes the trace print a number; an unsigned byte would be streamed as a
        // character.
        SCOPED_TRACE(int(c.value));
        const glm::vec3 vector = GetAxisVector(static_cast<AxisDirection>(c.value));
        // Float equality treats -0 and 0 as equal, so this alone cannot tell whether the zeros
        // were negated; the sign-bit check covers that.
        EXPECT_EQ(vector, c.vector);
        // Negative directions flip every sign, zeros included.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(std::signbit(vector[i]), c.value >= 3 && c.value <= 5);
        BasisDefinition basis;
        basis.up = static_cast<AxisDirection>(c.value);
        basis.forward = static_cast<AxisDirection>(c.value);
        const std::string json = JsonText(basis);
        // The search text includes both quotes around the value, so a longer or shorter axis text
        // does not match.
        EXPECT_NE(json.find(std::string(R"("up":")") + c.text + "\""), std::string::npos) << json;
        EXPECT_NE(json.find(std::string(R"("forward":")") + c.text + "\""), std::string::npos) << json;
    }
}

struct JsonCase {
    const char* name;
    SpaceDefinition space;
    std::string text;
};

// Covers fallbacks as well as normal values. Handedness 0 is written as left, while 2 still reads
// right, although the axis matrix treats 2 like left. An unknown category becomes an empty string
// rather than an error, unlike unknown units, which throw.
TEST(SpaceDefinitionJson, CompactSortedTexts) {
    const JsonCase cases[] = {
        {"Default", SpaceDefinition(), SpaceJson("custom", AXIS_PLUS_Z, "right", "custom", "mm", AXIS_PLUS_Y)},
        {"MevtaCamera", MEVTA_CAMERA_SPACE,
         SpaceJson("camera", AXIS_PLUS_Z, "right", "Mevta Camera", "mm", AXIS_MINUS_Y)},
        {"MevtaMarker", MEVTA_MARKER_SPACE,
         SpaceJson("marker", AXIS_MINUS_X, "right", "Mevta Marker", "mm", AXIS_PLUS_Z)},
        {"ZoltCamera", ZOLT_CAMERA_SPACE, SpaceJson("camera", AXIS_MINUS_Z, "right", "ZOLT Camera", "m", AXIS_PLUS_Y)},
        {"ZoltMarker", ZOLT_MARKER_SPACE, SpaceJson("marker", AXIS_PLUS_Z, "right", "ZOLT Marker", "m", AXIS_PLUS_Y)},
        {"LeftHanded", MakeSpace(0, 1, 0, 1, 9, "mine"), SpaceJson("camera", AXIS_PLUS_Y, "left", "mine", "in", AXIS_PLUS_X)},
        {"HandednessTwoIsRight", MakeSpace(1, 2, 2, 2, 7), SpaceJson("marker", AXIS_PLUS_Z, "right", "custom", "mi", AXIS_PLUS_Y)},
        {"UnknownCategoryIsEmpty", MakeSpace(1, 2, 1, 3, 0), SpaceJson("", AXIS_PLUS_Z, "right", "custom", "km", AXIS_PLUS_Y)},
        {"NonAsciiIdAsItIs", MakeSpace(1, 2, 1, 0, 1, "R\xC3\xA4um \"q\""),
         SpaceJson("custom", AXIS_PLUS_Z, "right", "R\xC3\xA4um \\\"q\\\"", "m", AXIS_PLUS_Y)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JsonText(c.space), c.text);
    }
}

TEST(SpaceDefinitionJson, BasisWritesItsFourKeysOverExistingOnes) {
    nlohmann::json node = {{"id", "old"}, {"other", 3}};
    // The qualified name switches off virtual dispatch, so only the basis part is written and no
    // category or units appear. The old id is replaced, while the unrelated key "other" survives.
    static_cast<const BasisDefinition&>(ZOLT_CAMERA_SPACE).BasisDefinition::AddToJsonNode(node);
    EXPECT_EQ(node.dump(), std::string(R"({"forward":")") + AXIS_MINUS_Z +
                               R"(","handedness":"right","id":"ZOLT Camera","other":3,"up":")" + AXIS_PLUS_Y + R"("})");
}

TEST(SpaceDefinitionJson, UnknownUnitsThrowAfterTheOtherKeys) {
    nlohmann::json node;
    // Units 10 is one past the last valid value. Category and id are already in the node when the
    // exception leaves, so a caller that catches it holds a partly filled node.
    EXPECT_THROW(MakeSpace(1, 2, 1, 1, 10).AddToJsonNode(node), std::out_of_range);
    EXPECT_EQ(node["category"], "camera");
    EXPECT_EQ(node["id"], "custom");
    // Uses contains because operator[] on a non-const node would insert the missing key.
    EXPECT_FALSE(node.contains("units"));
}

// Axis vectors are written in the "C" convention even under a host locale with decimal commas, and an id
// that is not valid UTF-8 never makes a record's text throw.
TEST(SpaceDefinitionJson, TextsIgnoreTheHostLocaleAndBadIds) {
    testing::ScopedCommaLocale locale;
    // Without an active comma locale the checks below would pass without proving anything, so the
    // test stops here.
    ASSERT_TRUE(locale.Active());
    nlohmann::json node;
    utils::ZOLT_CAMERA_SPACE.AddToJsonNode(node);
    EXPECT_EQ(node["up"], "0.000000, 1.000000, 0.000000");
    EXPECT_EQ(node["forward"], "-0.000000, -0.000000, -1.000000");

    // Overrides the JSON hook to put an invalid UTF-8 byte into the id. Serialize picks it up
    // through the virtual call, and the byte comes out as the three-byte replacement character
    // U+FFFD.
    struct NamedIntrinsics : utils::IntrinsicParams {
        void AddToJsonNode(nlohmann::json& out) const override {
            IntrinsicParams::AddToJsonNode(out);
            out["id"] = std::string("bad \xFF id");
        }
    };
    std::string text;
    EXPECT_NO_THROW(text = NamedIntrinsics().Serialize());
    EXPECT_NE(text.find("\"id\":\"bad \xEF\xBF\xBD id\""), std::string::npos) << text;
}

TEST(SpaceDefinition, EqualityIgnoresOnlyTheId) {
    // Each inequality below changes one compared field of this base: up, forward, handedness,
    // category, then units. The differing ids play no part in the result.
    const SpaceDefinition base = MakeSpace(1, 2, 1, 1, 4, "a");
    EXPECT_EQ(base, MakeSpace(1, 2, 1, 1, 4, "b"));
    EXPECT_NE(base, MakeSpace(4, 2, 1, 1, 4));
    EXPECT_NE(base, MakeSpace(1, 5, 1, 1, 4));
    EXPECT_NE(base, MakeSpace(1, 2, 0, 1, 4));
    EXPECT_NE(base, MakeSpace(1, 2, 1, 2, 4));
    EXPECT_NE(base, MakeSpace(1, 2, 1, 1, 1));
    // The basis equality looks at the axes only.
    const BasisDefinition& basis = base;
    EXPECT_EQ(basis, static_cast<const BasisDefinition&>(MakeSpace(1, 2, 1, 0, 9, "c")));
}

// glm matrices are indexed by column first, so the messages name the column before the row. The
// tolerance suits entries near 1; the scaled matrix test uses a tighter one of its own.
void ExpectMatrixNear(const glm::mat3& actual, const glm::mat3& expected) {
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            EXPECT_NEAR(actual[column][row], expected[column][row], 1e-6f) << "column " << column << " row " << row;
}

// The expected matrix columns are third, up and forward, in that order. The third axis is not
// stored in a basis but derived from the other two and the handedness.
struct AxisMatrixCase {
    const char* name;
    BasisDefinition basis;
    glm::vec3 third, up, forward;
};

// For handedness 1 the third axis is cross(up, forward); otherwise it is the negative of that.
// With up +Y and forward +Z the cross product is +X, so the left-handed case expects -X. For the
// Mevta marker, up +Z and forward -X give -Y.
TEST(BasisDefinition, AxisMatrices) {
    BasisDefinition left;
    left.handedness = LEFT_HANDED;
    BasisDefinition two;
    two.handedness = 2;
    const AxisMatrixCase cases[] = {
        {"MevtaCamera", MEVTA_CAMERA_SPACE, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
        {"MevtaMarker", MEVTA_MARKER_SPACE, {0, -1, 0}, {0, 0, 1}, {-1, 0, 0}},
        {"ZoltCamera", ZOLT_CAMERA_SPACE, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {"ZoltMarker", ZOLT_MARKER_SPACE, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"LeftHanded", left, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        // Only exactly 1 is right-handed for the matrix.
        {"HandednessTwo", two, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectMatrixNear(c.basis.GetAxisMatrix(), glm::mat3(c.third, c.up, c.forward));
    }
}

TEST(BasisDefinition, ChangeOfBasisCarriesCoordinates) {
    // In the source, (1, 2, 3) measures -2 along the third axis -Y, 3 along up +Z and -1 along
    // forward -X. The target has those roles on +X, +Y and +Z, so the result is (-2, 3, -1).
    const glm::mat3 markers = MEVTA_MARKER_SPACE.GetChangeOfBasisMatrix(ZOLT_MARKER_SPACE);
    const glm::vec3 point(1.0f, 2.0f, 3.0f);
    const glm::vec3 moved = markers * point;
    EXPECT_NEAR(moved.x, -2.0f, 1e-6f);
    EXPECT_NEAR(moved.y, 3.0f, 1e-6f);
    EXPECT_NEAR(moved.z, -1.0f, 1e-6f);
    // Each standard axis lands on the target's axis of the same role.
    for (const auto& [sourceId, source] : STANDARD_SPACES) {
        // Runs over every ordered pair, including a space with itself. Multiplying the change by
        // the source's axes must give the target's axes, and the change back must undo it.
        for (const auto& [targetId, target] : STANDARD_SPACES) {
            SCOPED_TRACE(sourceId + " to " + targetId);
            const glm::mat3 change = source.GetChangeOfBasisMatrix(target);
            ExpectMatrixNear(change * source.GetAxisMatrix(), target.GetAxisMatrix());
            ExpectMatrixNear(target.GetChangeOfBasisMatrix(source) * change, glm::mat3(1.0f));
        }
    }
}

TEST(SpaceDefinition, ChangeOfSpaceScalesAndTurns) {
    // Going from millimetres to metres scales by 0.001. Both spaces have -X as third axis, so x
    // keeps its sign, while up and forward point opposite ways, so y and z flip. The tolerance is
    // 1e-9 because 1e-6 would be coarse next to entries of 0.001.
    const glm::mat4 change = MEVTA_CAMERA_SPACE.GetChangeOfSpaceMatrix(ZOLT_CAMERA_SPACE);
    const glm::mat4 expected(glm::vec4(0.001f, 0, 0, 0), glm::vec4(0, -0.001f, 0, 0), glm::vec4(0, 0, -0.001f, 0),
                             glm::vec4(0, 0, 0, 1));
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) EXPECT_NEAR(change[column][row], expected[column][row], 1e-9f);
    // A point 1000 mm ahead along +Z lands 1 m ahead along -Z. The w component must stay exactly
    // 1, so the unit scale must not touch the last diagonal entry.
    const glm::vec4 ahead = change * glm::vec4(0, 0, 1000, 1);
    EXPECT_NEAR(ahead.z, -1.0f, 1e-6f);
    EXPECT_EQ(ahead.w, 1.0f);

    const glm::mat3 back = ZOLT_CAMERA_SPACE.GetChangeOfSpaceMatrix3(MEVTA_CAMERA_SPACE);
    ExpectMatrixNear(back * glm::mat3(change), glm::mat3(1.0f));
}

TEST(SpaceDefinition, ChangeBetweenSpacesEqualUpToIdOrCategory) {
    const glm::mat4 identity(1.0f);
    // Same axes, handedness, category and units as the Mevta camera. The comparisons with the
    // identity are exact, without tolerance, so rounding in the result would fail them.
    const SpaceDefinition renamed = MakeSpace(4, 2, 1, 1, 4, "renamed");
    EXPECT_EQ(MEVTA_CAMERA_SPACE.GetChangeOfSpaceMatrix(renamed), identity);
    EXPECT_EQ(MEVTA_CAMERA_SPACE.GetChangeOfBasisMatrix(renamed), glm::mat3(1.0f));
    // Differing only in category makes the spaces unequal, yet the matrix must still be the exact
    // identity: category has no geometric effect.
    const SpaceDefinition recategorised = MakeSpace(4, 2, 1, 2, 4);
    EXPECT_NE(MEVTA_CAMERA_SPACE, recategorised);
    EXPECT_EQ(MEVTA_CAMERA_SPACE.GetChangeOfSpaceMatrix(recategorised), identity);
    // Same axes, other unit: a pure scale.
    EXPECT_EQ(MEVTA_CAMERA_SPACE.GetChangeOfSpaceMatrix3(MakeSpace(4, 2, 1, 1, 3)), glm::mat3(0.1f));
    // Unknown units fail only when the spaces differ.
    const SpaceDefinition unknown = MakeSpace(1, 2, 1, 0, 42);
    EXPECT_EQ(unknown.GetChangeOfSpaceMatrix(unknown), identity);
    EXPECT_THROW(unknown.GetChangeOfSpaceMatrix(ZOLT_MARKER_SPACE), std::out_of_range);
}

TEST(SpaceDefinition, StandardSpacesByIdAreRightHanded) {
    ASSERT_EQ(STANDARD_SPACES.size(), 4u);
    for (const SpaceDefinition* space : {&MEVTA_CAMERA_SPACE, &MEVTA_MARKER_SPACE, &ZOLT_CAMERA_SPACE, &ZOLT_MARKER_SPACE}) {
        SCOPED_TRACE(space->id);
        // The lookup throws if a space is not registered under its own id. Equality skips the id,
        // so it is compared separately.
        const SpaceDefinition& listed = STANDARD_SPACES.at(space->id);
        EXPECT_EQ(listed, *space);
        EXPECT_EQ(listed.id, space->id);
        EXPECT_EQ(listed.handedness, RIGHT_HANDED);
    }
}

// Golden records built from the layout: [basis version][u32 n][id][up][forward][handedness] then
// [space version][units][category].
std::string BasisBytes(std::uint8_t version, const std::string& id, std::uint8_t up, std::uint8_t forward,
                       std::uint8_t handedness) {
    // Version 0 has no id, so the id argument is ignored there. From version 1 on, the id follows
    // a 32-bit length written lowest byte first: 11 characters give 0B 00 00 00.
    std::string bytes(1, static_cast<char>(version));
    if (version >= 1) {
        const auto n = static_cast<std::uint32_t>(id.size());
        for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((n >> shift) & 0xFF);
        bytes += id;
    }
    return bytes + char(up) + char(forward) + char(handedness);
}

std::string SpaceBytes(const std::string& basis, std::uint8_t version, const std::string& id, std::uint8_t units,
                       std::uint8_t category) {
    // The id belongs to this part only in version 0; later versions ignore the argument, which is
    // why callers pass an empty one. Version 1 stops after the units, and version 2 adds the
    // category.
    std::string bytes = basis + char(version);
    if (version == 0) {
        const auto n = static_cast<std::uint32_t>(id.size());
        for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((n >> shift) & 0xFF);
        bytes += id;
    }
    bytes += char(units);
    if (version >= 2) bytes += char(category);
    return bytes;
}

TEST(SpaceDefinitionBinary, WritesTheDocumentedRecord) {
    std::ostringstream written;
    ZOLT_CAMERA_SPACE.SaveToStream(written);
    EXPECT_EQ(written.str(), SpaceBytes(BasisBytes(1, "ZOLT Camera", 1, 5, 1), 2, "", 1, 1));
    // The basis takes 1 version byte, 4 length bytes, 11 id characters and 3 single-byte fields,
    // 19 in total; the space adds version, units and category, making 22.
    EXPECT_EQ(written.str().size(), 22u);

    std::ostringstream basisOnly;
    ZOLT_CAMERA_SPACE.BasisDefinition::SaveToStream(basisOnly);
    EXPECT_EQ(basisOnly.str(), BasisBytes(1, "ZOLT Camera", 1, 5, 1));

    // Through a base reference the whole space record is written.
    std::ostringstream virtually;
    static_cast<const BasisDefinition&>(MEVTA_MARKER_SPACE).SaveToStream(virtually);
    EXPECT_EQ(virtually.str(), SpaceBytes(BasisBytes(1, "Mevta Marker", 2, 3, 1), 2, "", 4, 2));
}

TEST(SpaceDefinitionBinary, RoundTripRestoresAllFieldsAndStopsAfterTheRecord) {
    // Chosen for the edges: an empty id, which must still replace the reader's old one, an id of
    // 300 characters whose length needs two bytes (2C 01 00 00), and handedness 2, which must come
    // back unchanged.
    const SpaceDefinition spaces[] = {MEVTA_CAMERA_SPACE, ZOLT_MARKER_SPACE, MakeSpace(3, 4, 0, 2, 9, ""),
                                      MakeSpace(0, 5, 2, 0, 0, std::string(300, 'x'))};
    for (const auto& original : spaces) {
        std::stringstream stream;
        original.SaveToStream(stream);
        // The marker byte shows that loading consumes exactly one record, so records can be stored
        // one after another in a stream.
        stream.put('!');
        SpaceDefinition read = MakeSpace(2, 2, 0, 0, 0, "before");
        ASSERT_TRUE(read.LoadFromStream(stream));
        EXPECT_EQ(read.id, original.id);
        EXPECT_EQ(read.up, original.up);
        EXPECT_EQ(read.forward, original.forward);
        EXPECT_EQ(read.handedness, original.handedness);
        EXPECT_EQ(read.category, original.category);
        EXPECT_EQ(read.units, original.units);
        EXPECT_EQ(stream.get(), '!');
    }
}

struct OlderRecordCase {
    const char* name;
    std::string bytes;
    SpaceDefinition expected;
};

// Older versions read with the fields they lack kept as they were: the reader starts from
// MakeSpace(0, 1, 0, 2, 8, "kept").
TEST(SpaceDefinitionBinary, OlderVersionsKeepWhatTheyLack) {
    // Arguments a version does not store are placeholders: the version 1 space record is given
    // category 0, but the reader keeps its own 2. When a version 1 basis is followed by a version
    // 0 space, both carry an id and the later one wins.
    const OlderRecordCase cases[] = {
        {"BasisVersion0KeepsId", SpaceBytes(BasisBytes(0, "", 4, 2, 1), 2, "", 4, 1), MakeSpace(4, 2, 1, 1, 4, "kept")},
        {"SpaceVersion1KeepsCategory", SpaceBytes(BasisBytes(1, "named", 1, 5, 1), 1, "", 1, 0),
         MakeSpace(1, 5, 1, 2, 1, "named")},
        {"SpaceVersion0CarriesTheId", SpaceBytes(BasisBytes(0, "", 2, 3, 1), 0, "old name", 3, 0),
         MakeSpace(2, 3, 1, 2, 3, "old name")},
        {"SpaceVersion0OverridesBasisId", SpaceBytes(BasisBytes(1, "first", 2, 3, 1), 0, "second", 3, 0),
         MakeSpace(2, 3, 1, 2, 3, "second")},
    };
    testing::ScopedLogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream stream(c.bytes + "!");
        SpaceDefinition read = MakeSpace(0, 1, 0, 2, 8, "kept");
        ASSERT_TRUE(read.LoadFromStream(stream));
        EXPECT_EQ(read, c.expected);
        EXPECT_EQ(read.id, c.expected.id);
        EXPECT_EQ(stream.get(), '!');
    }
    EXPECT_TRUE(log.Messages().empty());
}

TEST(SpaceDefinitionBinary, NewerVersionsAreRefusedSilently) {
    testing::ScopedLogCapture log;
    const SpaceDefinition before = MakeSpace(0, 1, 0, 2, 8, "kept");

    // Only the version byte is consumed before the refusal, hence position 1, and the reader keeps
    // all its values.
    std::istringstream newerBasis(BasisBytes(2, "x", 1, 2, 1));
    SpaceDefinition read = before;
    EXPECT_FALSE(read.LoadFromStream(newerBasis));
    EXPECT_EQ(newerBasis.tellg(), 1);
    EXPECT_EQ(read, before);
    EXPECT_EQ(read.id, "kept");

    // The basis half is valid and is applied before the space version is seen. After the refusal,
    // the id and axes are new while units 8 and category 2 remain, so a false result does not mean
    // the object is unchanged.
    std::istringstream newerSpace(SpaceBytes(BasisBytes(1, "applied", 4, 2, 1), 3, "", 1, 1));
    EXPECT_FALSE(read.LoadFromStream(newerSpace));
    EXPECT_EQ(read, MakeSpace(4, 2, 1, 2, 8));
    EXPECT_EQ(read.id, "applied");

    BasisDefinition basis;
    std::istringstream newerOnlyBasis(BasisBytes(7, "", 0, 0, 0));
    EXPECT_FALSE(basis.LoadFromStream(newerOnlyBasis));
    EXPECT_EQ(basis.id, "custom");
    EXPECT_TRUE(log.Messages().empty());
}

struct CorruptCase {
    const char* name;
    std::string bytes;
    const char* message;
    const char* caller;
    SpaceDefinition after;  // what the reader holds afterwards, starting from MakeSpace(0, 1, 0, 2, 8, "kept")
};

TEST(SpaceDefinitionBinary, CorruptRecordsAreRefusedWithAMessage) {
    // The basis half is 12 bytes (1 + 4 + 4 + 3) and the space half 3. The cut cases rely on this:
    // 10 bytes end inside the basis, 12 bytes end right before the space version, and 14 bytes
    // lack only the category.
    const std::string good = SpaceBytes(BasisBytes(1, "good", 4, 2, 1), 2, "", 1, 1);
    const SpaceDefinition kept = MakeSpace(0, 1, 0, 2, 8, "kept");
    // Each half is applied as a whole or not at all. A bad category therefore leaves units at 8
    // even though the record's unit 1 was valid, while the basis read before it stays applied.
    const SpaceDefinition basisApplied = MakeSpace(4, 2, 1, 2, 8, "good");
    // The oversized id length claims 2147483647 characters with three present and must be reported
    // as truncation. Its bytes are built with an explicit size and "abc" is appended separately,
    // because a hex escape would otherwise swallow those letters.
    const CorruptCase cases[] = {
        {"UnknownUnits", SpaceBytes(BasisBytes(1, "good", 4, 2, 1), 2, "", 10, 1),
         "Space definition record has an unknown length unit 10; valid units are 0 to 9.",
         "utils::SpaceDefinition::LoadFromStream", basisApplied},
        {"UnknownCategory", SpaceBytes(BasisBytes(1, "good", 4, 2, 1), 2, "", 1, 3),
         "Space definition record has an unknown category 3; valid categories are 0 to 2.",
         "utils::SpaceDefinition::LoadFromStream", basisApplied},
        {"UnknownUp", SpaceBytes(BasisBytes(1, "good", 6, 2, 1), 2, "", 1, 1),
         "Basis definition record names no axis (up 6, forward 2); valid directions are 0 to 5.",
         "utils::BasisDefinition::LoadFromStream", kept},
        {"UnknownForward", SpaceBytes(BasisBytes(1, "good", 4, 200, 1), 2, "", 1, 1),
         "Basis definition record names no axis (up 4, forward 200); valid directions are 0 to 5.",
         "utils::BasisDefinition::LoadFromStream", kept},
        {"UpAndForwardOnOneAxis", SpaceBytes(BasisBytes(1, "good", 1, 4, 1), 2, "", 1, 1),
         "Basis definition record has up and forward on one axis (up 1, forward 4).",
         "utils::BasisDefinition::LoadFromStream", kept},
        {"UpIsForward", SpaceBytes(BasisBytes(1, "good", 2, 2, 1), 2, "", 1, 1),
         "Basis definition record has up and forward on one axis (up 2, forward 2).",
         "utils::BasisDefinition::LoadFromStream", kept},
        {"Empty", "", "Basis definition record is truncated.", "utils::BasisDefinition::LoadFromStream", kept},
        {"IdCountBeyondTheStream", std::string("\x01\xFF\xFF\xFF\x7F", 5) + "abc",
         "Basis definition record is truncated.", "utils::BasisDefinition::LoadFromStream", kept},
        {"BasisCut", good.substr(0, 10), "Basis definition record is truncated.",
         "utils::BasisDefinition::LoadFromStream", kept},
        {"SpaceVersionMissing", good.substr(0, 12), "Space definition record is truncated.",
         "utils::SpaceDefinition::LoadFromStream", basisApplied},
        {"CategoryMissing", good.substr(0, good.size() - 1), "Space definition record is truncated.",
         "utils::SpaceDefinition::LoadFromStream", basisApplied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case, so that exactly one message per refused record can be
        // required.
        testing::ScopedLogCapture log;
        std::istringstream stream(c.bytes);
        SpaceDefinition read = kept;
        EXPECT_FALSE(read.LoadFromStream(stream));
        EXPECT_EQ(read, c.after);
        EXPECT_EQ(read.id, c.after.id);
        // Stops the test when there is no message, since the lines below index the first one.
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_EQ(log.Messages()[0].type, LogEntry::Error);
        EXPECT_EQ(log.Messages()[0].message, c.message);
        EXPECT_EQ(log.Messages()[0].caller, c.caller);
    }
}

TEST(SpaceDefinition, CopiesAndMovesCarryAllFields) {
    // Every field differs from the default space, so a copy that dropped one would show up in the
    // JSON. Text is compared instead of the objects because equality would overlook a lost id.
    const SpaceDefinition original = MakeSpace(3, 1, 0, 2, 6, "source");
    SpaceDefinition copy(original);
    EXPECT_EQ(JsonText(copy), JsonText(original));
    SpaceDefinition assigned;
    assigned = original;
    EXPECT_EQ(JsonText(assigned), JsonText(original));
    SpaceDefinition moved(std::move(copy));
    EXPECT_EQ(JsonText(moved), JsonText(original));
    // Copying into the base type slices off category and units, and the virtual call then resolves
    // to the basis, leaving four keys.
    BasisDefinition basis = original;  // the basis part only
    EXPECT_EQ(JsonText(basis), std::string(R"({"forward":")") + AXIS_PLUS_Y +
                                   R"(","handedness":"left","id":"source","up":")" + AXIS_MINUS_X + R"("})");
}

}  // namespace
}  // namespace utils
