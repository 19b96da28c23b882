/*
 * Checks zolt::Transform, which keeps a position, a rotation and a scale beside a cached matrix
 * and runs a callback when a setter changes it. Expected matrices are built from plain glm calls
 * and compared within a tolerance; exact comparison is used where values must pass through
 * unchanged. Much depends on whether the cache is stale: setters make it so and GetMat4 rebuilds
 * it, so several tests read the matrix once to start from a fresh cache. Callback counters are
 * captured by reference, and where set-up itself runs the callback they are zeroed before the step
 * under test.
 */
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "TransformTestSupport.h"
#include "ZOLT/src/Transform.h"

namespace {

using transform_test::SameBits;
using transform_test::AppendFloat;

// An absolute bound for values of about 1 to 10: neighbouring floats near 5 lie about 5e-7 apart,
// which leaves room for some twenty such steps of rounding.
constexpr float kTolerance = 1e-5f;

// glm indexes the column first, so [3][0] is the x of the translation. The expectation is not
// fatal, so one run reports every element that differs.
void ExpectMatNear(const glm::mat4& actual, const glm::mat4& expected, float tolerance = kTolerance)
{
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            EXPECT_NEAR(actual[c][r], expected[c][r], tolerance) << "column " << c << " row " << r;
        }
    }
}

// The reference result, computed without zolt::Transform. With column vectors the rightmost factor
// acts first: scale, then rotation, then translation.
glm::mat4 Trs(const glm::vec3& t, const glm::quat& r, const glm::vec3& s)
{
    return glm::translate(glm::mat4(1.0f), t) * glm::mat4_cast(r) * glm::scale(glm::mat4(1.0f), s);
}

TEST(TransformTest, DefaultIsIdentityAndPositionFillsLastColumn)
{
    zolt::Transform transform;
    EXPECT_EQ(transform.GetMat4(), glm::mat4(1.0f));
    transform.SetPosition({1.0f, 2.0f, 3.0f});
    EXPECT_EQ(transform.GetMat4()[3], glm::vec4(1.0f, 2.0f, 3.0f, 1.0f));
    EXPECT_EQ(static_cast<glm::mat4>(transform), transform.GetMat4());
}

// (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 2, 0) and moved to (0, 2, 5). Rotating before
// scaling would give y = 1, since only x is stretched.
TEST(TransformTest, ScalesThenRotatesThenMoves)
{
    zolt::Transform transform;
    transform.SetScaling({2.0f, 1.0f, 1.0f});
    transform.SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 0.0f, 1.0f)));
    transform.SetPosition({0.0f, 0.0f, 5.0f});
    const glm::vec4 moved = transform.GetMat4() * glm::vec4(1.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(moved.x, 0.0f, kTolerance);
    EXPECT_NEAR(moved.y, 2.0f, kTolerance);
    EXPECT_NEAR(moved.z, 5.0f, kTolerance);
}

// Every setter changes its field, marks the matrix stale and calls the callback exactly once.
TEST(TransformTest, SettersUpdateFieldsMatrixAndCallbackOnce)
{
    const glm::quat p = glm::angleAxis(0.3f, glm::normalize(glm::vec3(1.0f, 2.0f, 3.0f)));
    const glm::quat q = glm::angleAxis(1.1f, glm::vec3(0.0f, 1.0f, 0.0f));
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas cannot capture; the rotation reaches them as an
        // argument.
        void (*change)(zolt::Transform&, const glm::quat&);
        glm::vec3 translation;
        // Quaternion products do not commute, and p and q turn about different axes, so this tells
        // q * p, the new rotation applied last, from p * q.
        bool rotation_is_q_times_p;
        glm::vec3 scale;
    };
    // Expected values start from position (1, 2, 3) and scale (2, 3, 4), set in the loop.
    // Translate adds, and Scale multiplies per axis: (2 * 2, 3 * 0.5, 4 * -1) = (4, 1.5, -4).
    const Case cases[] = {
        {"SetPosition", [](zolt::Transform& t, const glm::quat&) { t.SetPosition({4, 5, 6}); }, {4, 5, 6}, false,
         {2, 3, 4}},
        {"Translate", [](zolt::Transform& t, const glm::quat&) { t.Translate({1, 1, 1}); }, {2, 3, 4}, false,
         {2, 3, 4}},
        {"SetScaling", [](zolt::Transform& t, const glm::quat&) { t.SetScaling({7, 8, 9}); }, {1, 2, 3}, false,
         {7, 8, 9}},
        {"Scale", [](zolt::Transform& t, const glm::quat&) { t.Scale({2, 0.5f, -1}); }, {1, 2, 3}, false,
         {4, 1.5f, -4}},
        {"Rotate", [](zolt::Transform& t, const glm::quat& r) { t.Rotate(r); }, {1, 2, 3}, true, {2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        zolt::Transform transform([&calls] { ++calls; });
        transform.SetPosition({1, 2, 3});
        transform.SetRotation(p);
        transform.SetScaling({2, 3, 4});
        // Freshens the cache. Without this read the matrix would still be stale from the set-up,
        // and a setter that failed to mark it would go unnoticed.
        transform.GetMat4();
        calls = 0;

        c.change(transform, q);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(transform.GetPosition(), c.translation);
        EXPECT_EQ(transform.GetScaling(), c.scale);
        const glm::quat rotation = c.rotation_is_q_times_p ? q * p : p;
        EXPECT_EQ(transform.GetRotation(), rotation);
        ExpectMatNear(transform.GetMat4(), Trs(c.translation, rotation, c.scale));
    }
}

TEST(TransformTest, CallbackSeesTheNewMatrix)
{
    glm::mat4 seen(0.0f);
    // Null until the object exists, so the callback must not run during construction.
    zolt::Transform* self = nullptr;
    zolt::Transform transform([&] { seen = self->GetMat4(); });
    self = &transform;
    transform.SetPosition({3, 0, 0});
    // Holds only if the setter stores the position and marks the matrix stale before it runs the
    // callback.
    EXPECT_EQ(seen[3], glm::vec4(3, 0, 0, 1));
}

// As matrices the order is reversed: a * b equals B * A. The origin goes to (1, 0, 0) by a, then
// is doubled and raised by b to (2, 5, 0).
TEST(TransformTest, ProductAppliesLeftOperandFirstWithoutCallbacks)
{
    int calls = 0;
    zolt::Transform a([&calls] { ++calls; });
    a.SetRotation(glm::angleAxis(0.7f, glm::vec3(0, 0, 1)));
    a.SetPosition({1, 0, 0});
    zolt::Transform b;
    b.SetScaling({2, 2, 2});
    b.SetPosition({0, 5, 0});
    calls = 0;

    const zolt::Transform product = a * b;
    ExpectMatNear(product.GetMat4(), b.GetMat4() * a.GetMat4());
    EXPECT_EQ(calls, 0);

    // The product keeps a's callback.
    zolt::Transform copy = product;
    copy.SetPosition({0, 0, 0});
    EXPECT_EQ(calls, 1);

    calls = 0;
    // Unlike the setters, these two change the transform without running its callback.
    a.AddTransform(b);
    a.Set(glm::mat4(1.0f));
    EXPECT_EQ(calls, 0);
}

TEST(TransformTest, SetKeepsGivenMatrixUntilASetterRebuildsIt)
{
    glm::mat4 skewed = Trs({1, 2, 3}, glm::angleAxis(0.4f, glm::vec3(0, 1, 0)), {1, 2, 3});
    skewed[1][0] += 0.5f;  // shear: no translation × rotation × scale can give this
    zolt::Transform transform(skewed);
    EXPECT_EQ(transform.GetMat4(), skewed);

    // Writing back the same position still counts as a change and forces the rebuild.
    transform.SetPosition(transform.GetPosition());
    const glm::mat4 rebuilt = transform.GetMat4();
    EXPECT_NE(rebuilt, skewed);
    ExpectMatNear(rebuilt,
                  Trs(transform.GetPosition(), transform.GetRotation(), transform.GetScaling()));
    // Rotation times scale keeps the columns perpendicular. In the skewed matrix this dot product
    // is 0.5 * cos(0.4), about 0.46.
    EXPECT_NEAR(glm::dot(glm::vec3(rebuilt[0]), glm::vec3(rebuilt[1])), 0.0f, 1e-4f);
}

TEST(TransformTest, SetDecomposesIntoParts)
{
    const glm::vec3 t(-1.0f, 4.0f, 0.5f);
    const glm::quat r = glm::angleAxis(2.0f, glm::normalize(glm::vec3(1.0f, -1.0f, 2.0f)));
    const glm::vec3 s(0.5f, 2.0f, 3.0f);
    zolt::Transform transform;
    transform.Set(Trs(t, r, s));
    EXPECT_NEAR(glm::distance(transform.GetPosition(), t), 0.0f, kTolerance);
    EXPECT_NEAR(glm::distance(transform.GetScaling(), s), 0.0f, kTolerance);
    // q and -q are the same rotation, so the sign of the dot product is ignored.
    EXPECT_NEAR(std::abs(glm::dot(transform.GetRotation(), r)), 1.0f, kTolerance);
}

// A matrix glm cannot decompose leaves the parts alone while the cache still takes the matrix.
TEST(TransformTest, UndecomposableMatrixKeepsPartsButCachesMatrix)
{
    glm::mat4 zero_corner(1.0f);
    zero_corner[3][3] = 0.0f;
    glm::mat4 singular(1.0f);
    singular[2] = glm::vec4(0.0f, 0.0f, 0.0f, 0.0f);
    for (const glm::mat4& m : {zero_corner, singular}) {
        zolt::Transform transform;
        transform.SetPosition({1, 2, 3});
        // Needed for the last check below: only with a fresh cache does the matrix given to Set
        // survive the next read.
        transform.GetMat4();
        transform.Set(m);
        EXPECT_EQ(transform.GetPosition(), glm::vec3(1, 2, 3));
        EXPECT_EQ(transform.GetScaling(), glm::vec3(1));
        EXPECT_EQ(transform.GetMat4(), m);
    }
}

// With the matrix still stale, Set's matrix is replaced on the next read by the one of the decomposed parts.
TEST(TransformTest, SetOnStaleTransformIsRebuiltFromParts)
{
    glm::mat4 skewed(1.0f);
    skewed[1][0] = 0.5f;
    zolt::Transform transform;
    // No read follows, so the matrix is still stale when Set is called.
    transform.SetPosition({1, 0, 0});
    transform.Set(skewed);
    ExpectMatNear(transform.GetMat4(),
                  Trs(transform.GetPosition(), transform.GetRotation(), transform.GetScaling()));
    EXPECT_NE(transform.GetMat4(), skewed);
}

TEST(TransformTest, InterpolationMarksOutStaleAndTakesShortestArc)
{
    zolt::Transform from;
    from.SetPosition({0, 0, 0});
    from.SetScaling({1, 1, 1});
    const glm::quat q = glm::angleAxis(0.8f, glm::vec3(0, 0, 1));
    from.SetRotation(q);
    zolt::Transform to;
    to.SetPosition({2, 4, 6});
    to.SetScaling({3, 3, 3});
    // A plain halfway blend of q and -q would cancel to zero, so one sign has to be flipped first.
    to.SetRotation(-q);  // the same rotation on the other sphere half

    int out_calls = 0;
    zolt::Transform out([&out_calls] { ++out_calls; });
    // Makes the cache fresh, so the matrix check below fails unless interpolation marks it stale.
    out.GetMat4();
    from.InterpolateWith(to, 0.5f, &out);
    EXPECT_EQ(out_calls, 0);
    EXPECT_EQ(out.GetPosition(), glm::vec3(1, 2, 3));
    EXPECT_EQ(out.GetScaling(), glm::vec3(2, 2, 2));
    EXPECT_NEAR(std::abs(glm::dot(out.GetRotation(), q)), 1.0f, kTolerance);
    ExpectMatNear(out.GetMat4(), Trs({1, 2, 3}, q, {2, 2, 2}));

    // t is not clamped.
    from.InterpolateWith(to, 2.0f, &out);
    // 0 + 2 * (2, 4, 6) = (4, 8, 12), beyond the end transform.
    EXPECT_EQ(out.GetPosition(), glm::vec3(4, 8, 12));
}

TEST(TransformTest, RecordIsFortyBytesInDocumentedOrder)
{
    zolt::Transform transform;
    transform.SetPosition({1.5f, -0.0f, 3e-30f});
    // The constructor takes w first, but the record stores x, y, z, w. The length is 0.45, not 1,
    // so the test also requires that the quaternion is stored without normalising.
    transform.SetRotation(glm::quat(0.25f, 0.1f, -0.2f, 0.3f));  // w, x, y, z
    transform.SetScaling({2.0f, 1e30f, -7.0f});

    std::string expected;
    for (float v : {1.5f, -0.0f, 3e-30f, 0.1f, -0.2f, 0.3f, 0.25f, 2.0f, 1e30f, -7.0f}) {
        AppendFloat(expected, v);
    }
    std::ostringstream out;
    transform.SaveToStream(out);
    ASSERT_EQ(out.str().size(), 40u);
    EXPECT_EQ(out.str(), expected);

    int calls = 0;
    zolt::Transform loaded([&calls] { ++calls; });
    loaded.GetMat4();
    std::istringstream in(out.str());
    loaded.LoadFromStream(in);
    // Reading exactly forty bytes leaves the stream good; an attempt to read further would set its
    // end and fail bits.
    EXPECT_TRUE(in.good());
    EXPECT_EQ(calls, 1);
    for (int i = 0; i < 3; ++i) {
        // Bits are compared because -0.0f == 0.0f would hide a lost sign.
        EXPECT_TRUE(SameBits(loaded.GetPosition()[i], transform.GetPosition()[i]));
        EXPECT_TRUE(SameBits(loaded.GetScaling()[i], transform.GetScaling()[i]));
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(SameBits(loaded.GetRotation()[i], transform.GetRotation()[i]));
    }
    EXPECT_EQ(loaded.GetMat4(), transform.GetMat4());
}

TEST(TransformTest, ShortRecordFailsTheStreamButStillRunsHook)
{
    std::string bytes;
    // One float, four of the forty bytes.
    AppendFloat(bytes, 9.0f);
    int calls = 0;
    zolt::Transform loaded([&calls] { ++calls; });
    std::istringstream in(bytes);
    loaded.LoadFromStream(in);
    EXPECT_TRUE(in.fail());
    EXPECT_EQ(calls, 1);
    // The part that did arrive is kept, so a caller has to look at the stream's state to learn
    // that the load failed.
    EXPECT_EQ(loaded.GetPosition().x, 9.0f);
}

} // namespace
