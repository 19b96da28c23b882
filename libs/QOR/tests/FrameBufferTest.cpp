/*
 * Checks FrameBuffer by drawing into it and reading pixels back, by inspecting its attachments,
 * and by passing settings it must refuse. The drawing tests share a fixture that renders one
 * triangle into a target of their choice, single-sampled or multisampled. A refused buffer is
 * still an object: the tests ask IsValid and look for the reason in the captured log. All of them
 * use one shared context, so bindings changed here are put back before a test ends.
 */
#include <vector>

#include <glm/vec2.hpp>

#include "GlTestSupport.h"
#include "QOR/ArrayObject.h"
#include "QOR/FrameBuffer.h"
#include "QOR/ProgramList.h"

using namespace gl;

namespace qor::testing {
namespace {

// Draws the lower-left half of the target (below the diagonal from (1, -1) to (-1, 1)) in green over a
// blue background, with a program built from files whose colour comes from a define.
class TriangleDrawing : public GlTest {
protected:
    // The base comes first, because it makes the context current and installs the log that LogText
    // reads. A failed assertion here makes the test framework skip the test body.
    void SetUp() override {
        GlTest::SetUp();
        ASSERT_TRUE(AddTriangleProgram(programs_, "TRIANGLE", "vec4(0.0, 1.0, 0.0, 1.0)")) << LogText();
        const std::vector<glm::vec2> corners = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}};
        triangle_ = ArrayObject::Create(3);
        triangle_->SetDrawMode(DrawMode::Triangles);
        triangle_->Bind();
        triangle_->AddBufferBinding2f(0, corners.data());
        triangle_->Unbind();
    }

    // The viewport matches the size ColorTarget gives. The target is unbound at the end, so a test
    // has to bind it again before reading pixels.
    void DrawInto(FrameBuffer& target) {
        target.Bind();
        glViewport(0, 0, 64, 64);
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        programs_.Use("TRIANGLE");
        triangle_->Bind();
        triangle_->Draw();
        triangle_->Unbind();
        target.Unbind();
    }

    static FrameBuffer::Settings ColorTarget(bool multisample) {
        FrameBuffer::Settings settings;
        settings.width = 64;
        settings.height = 64;
        settings.multisample = multisample;
        settings.samples = 4;
        settings.colorFormats = {ColorFormat(ColorType::UNorm8, 4)};
        return settings;
    }

    ProgramList programs_;
    std::shared_ptr<ArrayObject> triangle_;
};

// Channels of 0.0 and 1.0 become exactly 0 and 255 in eight bits, so pixels can be compared
// without a tolerance.
const Rgba GREEN = {0, 255, 0, 255};
const Rgba BLUE = {0, 0, 255, 255};

TEST_F(TriangleDrawing, SingleSampleBufferHoldsTheTriangleAndTheBackground) {
    auto target = FrameBuffer::Create(ColorTarget(false));
    ASSERT_TRUE(target->IsValid()) << LogText();
    DrawInto(*target);

    target->Bind();
    // The edge runs where x + y = 63, counted in pixels. (50, 5) and (5, 50) add up to 55 and are
    // inside; (40, 40) adds up to 80 and is outside.
    EXPECT_EQ(ReadPixel(4, 4), GREEN);
    EXPECT_EQ(ReadPixel(50, 5), GREEN);
    EXPECT_EQ(ReadPixel(5, 50), GREEN);
    EXPECT_EQ(ReadPixel(60, 60), BLUE);
    EXPECT_EQ(ReadPixel(40, 40), BLUE);
    target->Unbind();
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(TriangleDrawing, MultisampledBufferResolvesToTheTriangleWithBlendedEdge) {
    auto source = FrameBuffer::Create(ColorTarget(true));
    auto resolved = FrameBuffer::Create(ColorTarget(false));
    ASSERT_TRUE(source->IsValid()) << LogText();
    ASSERT_TRUE(resolved->IsValid()) << LogText();
    EXPECT_EQ(source->GetTexture2D(0)->GetSamples(), 4u);
    DrawInto(*source);

    // Resolve the way the render system does: average the samples in a full-screen pass.
    ShaderPipeline average;
    average.SetVert("fullscreen_quad.vert");
    average.SetFrag("average_samples.frag");
    // The define has to agree with the sample count of the source, checked above to be 4.
    ASSERT_TRUE(programs_.AddFromFile("AVERAGE", average, {{"_SAMPLES_", "4"}})) << LogText();
    // No attribute buffer is added, so the vertex shader has to produce the four corners without
    // input data.
    ArrayObject quad(4);
    resolved->Bind();
    glViewport(0, 0, 64, 64);
    programs_.Use("AVERAGE");
    source->BindTextures();
    quad.DrawVertices(DrawMode::TriangleStrip);

    EXPECT_EQ(ReadPixel(4, 4), GREEN);
    EXPECT_EQ(ReadPixel(60, 60), BLUE);
    // Pixel centres on the diagonal are covered by some of their samples only.
    int blended = 0;
    // With two of four samples covered, the average is about 128 in both green and blue. A fully
    // covered pixel has 255 and 0 and is not counted, so a target without averaging would give no
    // blended pixels at all. Sample positions differ between drivers, so more than half of the 64
    // pixels is enough.
    for (int x = 0; x < 64; ++x) {
        const Rgba pixel = ReadPixel(x, 63 - x);
        blended += pixel[1] > 20 && pixel[1] < 235 && pixel[2] > 20 && pixel[2] < 235 ? 1 : 0;
    }
    EXPECT_GT(blended, 32);
    resolved->Unbind();
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

class FrameBufferTest : public GlTest {};

TEST_F(FrameBufferTest, GeometryBufferLayoutIsCompleteWithMultisampling) {
    // Positions, normals, colours as unsigned bytes, labels and a shadow mask, 4 samples.
    FrameBuffer::Settings settings;
    settings.width = 64;
    // Differs from the width, so that swapped dimensions would show in the resolution checks.
    settings.height = 48;
    settings.multisample = true;
    settings.samples = 4;
    settings.colorFormats = {ColorFormat(11, 4), ColorFormat(11, 4), ColorFormat(4, 4), ColorFormat(8, 1),
                             ColorFormat(0, 1)};
    auto buffer = FrameBuffer::Create(settings);
    ASSERT_TRUE(buffer->IsValid()) << LogText();
    EXPECT_EQ(buffer->GetResolution(), glm::uvec2(64, 48));
    // One texture is expected for each colour format, in the order of the settings.
    for (std::size_t i = 0; i < 5; ++i) {
        ASSERT_NE(buffer->GetTexture2D(i), nullptr);
        EXPECT_EQ(buffer->GetTexture2D(i)->GetResolution(), glm::uvec2(64, 48));
    }
    EXPECT_EQ(buffer->GetTexture2D(2)->GetInternalFormat(), GlEnum(GL_RGBA8UI));
    // The depth kind was left at its default, which offers no depth texture.
    EXPECT_EQ(buffer->GetDepthTexture2D(), nullptr);

    // The colour attachment of unsigned bytes is cleared with integer bytes.
    buffer->Bind();
    const std::uint8_t background[4] = {10, 20, 30, 0};
    // OpenGL accepts only an integer pixel format for an integer texture; plain GL_RGBA would
    // raise an error that the last check reports.
    glClearTexImage(buffer->GetTexture2D(2)->GetID(), 0, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, background);
    buffer->BindTextures();
    for (unsigned int unit = 0; unit < 5; ++unit) {
        // The query reads the active unit, so each one is selected in turn. Attachment i has to
        // sit on unit i, where a sampler set to i looks for it.
        glActiveTexture(GL_TEXTURE0 + unit);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D_MULTISAMPLE, &bound);
        EXPECT_EQ(static_cast<unsigned int>(bound), buffer->GetTexture(unit)->GetID()) << unit;
    }
    // The active unit is context state and would carry over into the tests that follow.
    glActiveTexture(GL_TEXTURE0);
    buffer->Unbind();
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(FrameBufferTest, DepthTextureIsReadableAndTakesSamplingParameters) {
    FrameBuffer::Settings settings;
    settings.width = 32;
    settings.height = 32;
    settings.depthKind = FrameBuffer::DepthTexture;
    settings.depthFormat = GL_DEPTH_COMPONENT32F;
    auto buffer = FrameBuffer::Create(settings);
    ASSERT_TRUE(buffer->IsValid()) << LogText();
    auto depth = buffer->GetDepthTexture2D();
    ASSERT_NE(depth, nullptr);
    depth->Bind();
    depth->SetFiltering(GL_LINEAR);
    depth->SetWrapping(GL_CLAMP_TO_BORDER);
    // With the usual depth range, 1.0 is the far plane, so a lookup outside the texture reads as
    // farthest away.
    const float border[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    depth->SetParameterfv(GL_TEXTURE_BORDER_COLOR, border);
    depth->Unbind();
    GLint wrap = 0;
    // Asks OpenGL itself and not the wrapper. Wrapping belongs to the texture object, so it
    // outlasts the unbinding above, but the query needs the texture bound again.
    glBindTexture(GL_TEXTURE_2D, depth->GetID());
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(static_cast<GLenum>(wrap), GL_CLAMP_TO_BORDER);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(FrameBufferTest, MoreSamplesThanTheDriverAllowsGiveAnInvalidBufferAndAMessage) {
    GLint maxSamples = 0;
    // Taken from the driver, so the test fits any machine: with a limit of 8 it asks for 9, and
    // the message has to contain both "9 samples" and "8".
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    FrameBuffer::Settings settings;
    settings.width = 64;
    settings.height = 64;
    settings.multisample = true;
    settings.samples = maxSamples + 1;
    settings.colorFormats = {ColorFormat(0, 4)};
    auto buffer = FrameBuffer::Create(settings);

    ASSERT_NE(buffer, nullptr);
    EXPECT_FALSE(buffer->IsValid());
    EXPECT_TRUE(Logged("qor::FrameBuffer::Create", {std::to_string(maxSamples + 1) + " samples", std::to_string(maxSamples)}))
        << LogText();
    // Everything the render system does with a buffer it does not check stays harmless.
    buffer->Bind();
    buffer->BindTextures();
    buffer->Unbind();
    EXPECT_EQ(buffer->GetTexture2D(0), nullptr);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(FrameBufferTest, UnusableSettingsAreRefusedWithAMessage) {
    struct Case {
        const char* what;
        FrameBuffer::Settings settings;
        const char* fragment;
    };
    // Starts from small settings with one colour attachment and applies the case's change, so a
    // refusal can be traced to that change.
    const auto with = [](auto change) {
        FrameBuffer::Settings settings;
        settings.width = 16;
        settings.height = 16;
        settings.colorFormats = {ColorFormat(0, 4)};
        change(settings);
        return settings;
    };
    // The last two count on limits of the driver: a width of 1u << 30 is 1073741824 pixels, and 64
    // colour attachments must be more than it offers. Zero samples are tested with multisampling
    // switched on.
    const Case cases[] = {
        {"zero width", with([](auto& s) { s.width = 0; }), "is empty"},
        {"unknown colour type", with([](auto& s) { s.colorFormats = {ColorFormat(99, 4)}; }), "unknown format"},
        {"five channels", with([](auto& s) { s.colorFormats = {ColorFormat(0, 5)}; }), "unknown format"},
        {"unknown depth kind", with([](auto& s) { s.depthKind = 7; }), "Depth kind 7"},
        {"colour format as depth", with([](auto& s) { s.depthFormat = GL_RGBA8; }), "not a depth format"},
        {"zero samples", with([](auto& s) { s.multisample = true; s.samples = 0; }), "0 samples"},
        {"huge", with([](auto& s) { s.width = 1u << 30; }), "exceeds"},
        {"too many attachments", with([](auto& s) { s.colorFormats.assign(64, ColorFormat(0, 4)); }), "colour attachments"},
    };
    for (const Case& c : cases) {
        // Without this, a message from an earlier case with the same fragment, such as "unknown
        // format", could satisfy the check.
        log_->messages.clear();
        auto buffer = FrameBuffer::Create(c.settings);
        EXPECT_FALSE(buffer->IsValid()) << c.what;
        EXPECT_TRUE(Logged("qor::FrameBuffer::Create", {c.fragment})) << c.what << "\n" << LogText();
    }
    // Also shows that no refused setting left an OpenGL error behind, since an error in any of the
    // cases would still be pending here.
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

}  // namespace
}  // namespace qor::testing
