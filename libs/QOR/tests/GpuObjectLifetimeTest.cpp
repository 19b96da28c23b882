#include <memory>
#include <vector>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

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
    UniformBuffer<float> namesake;
    namesake.Resize(4);
    auto texture = Texture2D::Create(2, 2, GL_RGBA8);
    const GLuint bufferName = namesake.GetBufferId();
    const GLuint textureName = texture->GetID();
    // Only namesakes make the checks below worth anything: a fresh context gives out the first context's
    // first names again.
    ASSERT_EQ(bufferName, held[0].buffer->GetBufferId());
    ASSERT_EQ(textureName, held[0].texture->GetID());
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

// A GLFW window of the host, made without qor, current while it lives.
class HostWindow {
public:
    HostWindow() {
        glfwDefaultWindowHints();
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        window_ = glfwCreateWindow(64, 64, "host", nullptr, nullptr);
        glfwMakeContextCurrent(window_);
    }
    ~HostWindow() {
        glfwMakeContextCurrent(nullptr);
        glfwDestroyWindow(window_);
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    GLFWwindow* Get() const { return window_; }

private:
    GLFWwindow* window_ = nullptr;
};

GLuint MakeBuffer() {
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(GL_ARRAY_BUFFER, name);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return name;
}

// A host window destroyed and made again at the same address is another context: it gets new ids, and
// the dead one's objects leave its namesakes alone, whether or not the host made buffers of its own
// first, one of them where the dead context kept its mark.
TEST_F(GpuObjectLifetimeTest, HostContextRemadeAtTheSameAddressIsAnotherOwner) {
    struct Case {
        const char* name;
        int hostBuffersInDead;
        int hostBuffersInRemade;
    };
    const Case cases[] = {
        {"no buffers of the host", 0, 0},
        {"host buffers first in both", 3, 3},
        {"host buffers first in the remade one", 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint64_t deadContext = 0;
        std::uint64_t deadGroup = 0;
        std::unique_ptr<UniformBuffer<float>> buffer;
        std::shared_ptr<Texture2D> texture;
        // The fault shows only when the new window takes the old one's place, which the allocator does
        // most of the time.
        std::unique_ptr<HostWindow> remade;
        for (int attempt = 0; attempt < 10 && !remade; ++attempt) {
            buffer.reset();
            texture.reset();
            const void* address = nullptr;
            {
                HostWindow dead;
                address = dead.Get();
                for (int i = 0; i < c.hostBuffersInDead; ++i) {
                    MakeBuffer();
                }
                deadContext = CurrentContextId();
                deadGroup = CurrentShareGroupId();
                buffer = std::make_unique<UniformBuffer<float>>();
                buffer->Resize(4);
                texture = Texture2D::Create(2, 2, GL_RGBA8);
                EXPECT_EQ(CurrentContextId(), deadContext) << "the host context keeps its id while it lives";
            }
            auto candidate = std::make_unique<HostWindow>();
            if (static_cast<const void*>(candidate->Get()) == address) {
                remade = std::move(candidate);
            }
        }
#if defined(__SANITIZE_ADDRESS__)
        if (!remade) {
            GTEST_SKIP() << "the address sanitizer holds freed memory back, so no window takes a destroyed one's place";
        }
#endif
        ASSERT_NE(remade, nullptr) << "no window was made at the address of a destroyed one";
        for (int i = 0; i < c.hostBuffersInRemade; ++i) {
            MakeBuffer();
        }
        EXPECT_NE(CurrentContextId(), deadContext);
        EXPECT_NE(CurrentShareGroupId(), deadGroup);
        EXPECT_NE(CurrentContextId(), 0u);
        UniformBuffer<float> laterBuffer;
        laterBuffer.Resize(4);
        auto laterTexture = Texture2D::Create(2, 2, GL_RGBA8);
        // The names of the dead context's objects are in use here.
        ASSERT_EQ(glIsBuffer(buffer->GetBufferId()), GL_TRUE);
        ASSERT_EQ(glIsTexture(texture->GetID()), GL_TRUE);
        const GLuint bufferName = buffer->GetBufferId();
        const GLuint textureName = texture->GetID();
        buffer.reset();
        texture.reset();
        EXPECT_EQ(glIsBuffer(bufferName), GL_TRUE);
        EXPECT_EQ(glIsTexture(textureName), GL_TRUE);
        EXPECT_EQ(glGetError(), GL_NO_ERROR);
    }
}

// Contexts sharing their objects delete each other's textures and buffers, also after the context that
// made them has ended; a vertex array, which contexts do not share, only in its own.
TEST_F(GpuObjectLifetimeTest, SharingContextsDeleteTheirSharedObjectsInEachOther) {
    auto first = std::make_unique<Window>(SmallHiddenWindow());
    Window second(SmallHiddenWindow(), first.get());
    first->SetContextConditional();
    const std::uint64_t firstContext = CurrentContextId();
    const std::uint64_t group = CurrentShareGroupId();
    auto texture = Texture2D::Create(2, 2, GL_RGBA8);
    auto buffer = std::make_unique<UniformBuffer<float>>();
    buffer->Resize(4);
    const float corners[6] = {0, 0, 1, 0, 0, 1};
    auto array = ArrayObject::Create(3);
    array->AddBufferBinding2f(0, corners);
    GLint arrayName = 0;
    GLint vertexBufferName = 0;
    array->Bind();
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &arrayName);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &vertexBufferName);
    array->Unbind();
    const GLuint textureName = texture->GetID();
    const GLuint bufferName = buffer->GetBufferId();
    ASSERT_NE(arrayName, 0);
    ASSERT_NE(vertexBufferName, 0);

    second.SetContextConditional();
    EXPECT_EQ(CurrentShareGroupId(), group);
    EXPECT_NE(CurrentContextId(), firstContext);
    // Made in the first context, released in the second while the first still lives.
    log_->messages.clear();
    texture.reset();
    array.reset();
    EXPECT_EQ(glIsTexture(textureName), GL_FALSE);
    EXPECT_EQ(glIsBuffer(static_cast<GLuint>(vertexBufferName)), GL_FALSE);
    EXPECT_EQ(Warnings(), 1) << "only the vertex array is left to its context\n" << LogText();
    first->SetContextConditional();
    EXPECT_EQ(glIsVertexArray(static_cast<GLuint>(arrayName)), GL_TRUE) << "not deleted in the wrong context";

    // The first context ends; its share group lives on in the second.
    first.reset();
    second.SetContextConditional();
    EXPECT_EQ(CurrentShareGroupId(), group);
    buffer.reset();
    EXPECT_EQ(glIsBuffer(bufferName), GL_FALSE);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

}  // namespace
}  // namespace qor::testing
