#include <memory>
#include <vector>

#include "GlTestSupport.h"
#include "QOR/ArrayObject.h"
#include "QOR/OpenGlInfo.h"
#include "QOR/Texture2D.h"
#include "QOR/UniformBuffer.h"
#include "QOR/Window.h"

using namespace gl;

namespace qor::testing {
namespace {

const char* const LIFETIME = "qor::GpuObjectLifetime";

class GpuObjectLifetimeTest : public GlTest {
protected:
    void TearDown() override {
        SharedWindow();
        GlTest::TearDown();
    }

    int Warnings() const {
        int count = 0;
        for (const auto& entry : log_->messages) {
            count += entry.caller == LIFETIME ? 1 : 0;
        }
        return count;
    }
};

// Every window's context gets an id of its own, also when a later window reuses a destroyed one's
// address; no context, no id.
TEST_F(GpuObjectLifetimeTest, ContextIdsAreNeverGivenTwice) {
    std::vector<std::uint64_t> ids{CurrentContextId()};
    for (int i = 0; i < 4; ++i) {
        Window window(SmallHiddenWindow());
        window.SetContextConditional();
        ids.push_back(CurrentContextId());
        EXPECT_EQ(CurrentContextId(), ids.back()) << "the id of a context stays";
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_NE(ids[i], 0u);
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_NE(ids[i], ids[j]) << "windows " << j << " and " << i;
        }
    }
    Window current(SmallHiddenWindow());
    current.UnsetContextConditional();
    EXPECT_EQ(CurrentContextId(), 0u);
}

// Objects that outlive their context, or are released while another context is current, delete
// nothing there (the other context's namesakes survive) and are reported once per context.
TEST_F(GpuObjectLifetimeTest, ObjectsOutlivingTheirContextDeleteNothingAndAreReportedOnce) {
    struct Held {
        std::shared_ptr<ArrayObject> array;
        std::unique_ptr<UniformBuffer<float>> buffer;
        std::shared_ptr<Texture2D> texture;
    };
    std::vector<Held> held;
    {
        Window first(SmallHiddenWindow());
        first.SetContextConditional();
        for (int i = 0; i < 2; ++i) {
            held.push_back({ArrayObject::Create(3), std::make_unique<UniformBuffer<float>>(), Texture2D::Create(2, 2, GL_RGBA8)});
        }
        ASSERT_NE(held[0].buffer->GetBufferId(), 0u);
    }
    Window second(SmallHiddenWindow());
    second.SetContextConditional();
    // The second context's first buffer and texture names are the ones the first context gave out.
    UniformBuffer<float> namesake;
    namesake.Resize(4);
    auto texture = Texture2D::Create(2, 2, GL_RGBA8);
    const GLuint bufferName = namesake.GetBufferId();
    const GLuint textureName = texture->GetID();
    log_->messages.clear();
    held.clear();
    EXPECT_EQ(glIsBuffer(bufferName), GL_TRUE);
    EXPECT_EQ(glIsTexture(textureName), GL_TRUE);
    EXPECT_EQ(Warnings(), 1) << LogText();
    EXPECT_TRUE(Logged(LIFETIME, {"outlived the OpenGL context"})) << LogText();

    // Objects of the current context are deleted without a word.
    log_->messages.clear();
    texture.reset();
    EXPECT_EQ(glIsTexture(textureName), GL_FALSE);
    EXPECT_EQ(Warnings(), 0);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

}  // namespace
}  // namespace qor::testing
