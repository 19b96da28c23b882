#include "DAXO/src/GuiSystem.h"

#include <algorithm>

#include <CEGUI/CEGUI.h>
#include <CEGUI/RendererModules/OpenGL/GL3Renderer.h>

#include "DAXO/src/internal/GuiTarget.h"
#include "DAXO/src/internal/InputMapping.h"
#include "DAXO/src/internal/LoggerProxy.h"
#include "DAXO/src/internal/Toolkit.h"
#include "QOR/Window.h"
#include "Utils/Log.h"

namespace daxo {

namespace {

// Runs a toolkit call from a public operation: a toolkit exception (already in the log through the
// logger proxy) is reported under the caller and goes no further.
template <typename Call>
void Guarded(const char* caller, Call&& call) {
    try {
        call();
    } catch (const CEGUI::Exception& exception) {
        ulog::Fail(std::string("GUI toolkit error: ") + exception.getMessage().c_str(), caller);
    }
}

}  // namespace

GuiSystem::GuiSystem() = default;

GuiSystem::~GuiSystem() {
    Shutdown();
}

bool GuiSystem::Initialize(const std::string& resourceDirectory, std::shared_ptr<qor::Window> window) {
    const char* caller = "daxo::GuiSystem::Initialize";
    if (renderer_) {
        ulog::Fail("The GUI system runs already.", caller);
        return false;
    }
    if (!window) {
        ulog::Fail("The GUI system needs a window.", caller);
        return false;
    }
    window_ = std::move(window);
    target_ = std::make_unique<internal::GuiTarget>();
    InitializeLogging();

    bool started = false;
    try {
        started = InitializeCegui(resourceDirectory);
    } catch (const CEGUI::Exception& exception) {
        ulog::Fail(std::string("The GUI toolkit could not start with the skin in ") + resourceDirectory + ": " +
                       exception.getMessage().c_str(),
                   caller);
    }
    if (!started) {
        Shutdown();
        return false;
    }

    guiSize_ = {window_->GetWidth(), window_->GetHeight()};
    UpdateFramebuffer();
    return true;
}

void GuiSystem::InitializeLogging() {
    // The toolkit makes a logger of its own (writing a file) unless one exists when it starts.
    if (CEGUI::Logger::getSingletonPtr() == nullptr) {
        static LoggerProxy proxy;
    }
}

bool GuiSystem::InitializeCegui(const std::string& resourceDirectory) {
    renderer_ = &CEGUI::OpenGL3Renderer::bootstrapSystem();
    // GLEW's start-up in a core profile leaves an invalid-enum error behind that is nobody's fault.
    internal::GuiTarget::DiscardPendingErrors();
    context_ = &CEGUI::System::getSingleton().getDefaultGUIContext();
    if (!internal::LoadSkin(*context_, resourceDirectory)) {
        return false;
    }
    internal::RegisterWidgetTypes();
    root_ = internal::CreateRoot(*context_);
    return true;
}

void GuiSystem::Shutdown() {
    if (renderer_) {
        try {
            CEGUI::OpenGL3Renderer::destroySystem();
        } catch (const CEGUI::Exception& exception) {
            ulog::Fail(std::string("GUI toolkit error at shutdown: ") + exception.getMessage().c_str(),
                       "daxo::GuiSystem::Shutdown");
        }
        internal::GuiTarget::DiscardPendingErrors();
    }
    renderer_ = nullptr;
    context_ = nullptr;
    root_ = nullptr;
    // GL objects go while the window (and with it the context) is surely alive.
    target_.reset();
    window_.reset();
    guiSize_ = {0, 0};
    pressesUsed_ = 0;
    keysUsed_.reset();
}

void GuiSystem::UpdateFramebuffer() {
    const glm::vec2 resolution = glm::vec2(guiSize_) / window_->GetContentScaling();
    target_->Resize({std::max(1, static_cast<int>(resolution.x)), std::max(1, static_cast<int>(resolution.y))});
    if (resolution.x > 0.0f && resolution.y > 0.0f) {
        Guarded("daxo::GuiSystem::UpdateFramebuffer", [&] {
            CEGUI::System::getSingleton().notifyDisplaySizeChanged(CEGUI::Sizef(resolution.x, resolution.y));
        });
    }
}

void GuiSystem::Update(float seconds) {
    if (!context_) {
        return;
    }
    Guarded("daxo::GuiSystem::Update", [&] {
        CEGUI::System::getSingleton().injectTimePulse(seconds);
        context_->injectTimePulse(seconds);
        // The toolkit only parks the windows destroyed meanwhile, since an event handler may still be
        // running in them; once per frame, outside every handler, they are freed. Left parked, every
        // panel closed or replaced in a session would stay in memory until the end.
        CEGUI::WindowManager::getSingleton().cleanDeadPool();
    });
}

void GuiSystem::Draw() {
    if (!context_) {
        return;
    }
    target_->Begin();
    Guarded("daxo::GuiSystem::Draw", [&] {
        renderer_->beginRendering();
        context_->draw();
        renderer_->endRendering();
    });
    target_->CompositeOver(guiSize_);
}

bool GuiSystem::IsDirty() const {
    return context_ && context_->isDirty();
}

bool GuiSystem::IsTextFieldFocused() const {
    if (!root_) {
        return false;
    }
    // Keys go to the deepest active window; spinners and combo boxes type into an edit box child.
    const CEGUI::Window* focused = root_->getActiveChild();
    const auto editable = [](const auto* box) {
        return box->hasInputFocus() && !box->isReadOnly() && box->isEffectiveVisible() && !box->isEffectiveDisabled();
    };
    if (const auto* editbox = dynamic_cast<const CEGUI::Editbox*>(focused)) {
        return editable(editbox);
    }
    if (const auto* editbox = dynamic_cast<const CEGUI::MultiLineEditbox*>(focused)) {
        return editable(editbox);
    }
    return false;
}

CEGUI::GUIContext* GuiSystem::GetContext() const {
    return context_;
}

CEGUI::Window* GuiSystem::GetRoot() const {
    return root_;
}

bool GuiSystem::IsMouseOverWidget() const {
    // The toolkit finds neither the root nor windows that let the mouse pass through; while a widget
    // holds the mouse (a drag begun on it) it names that widget wherever the mouse is.
    const CEGUI::Window* target = context_->getWindowContainingMouse();
    return target != nullptr && target != root_;
}

bool GuiSystem::TakesTypedKey(int key) const {
    return !internal::IsFunctionKey(key) && IsTextFieldFocused();
}

bool GuiSystem::IsRecordedKey(int key) {
    return key >= 0 && key < KEY_CODES;
}

void GuiSystem::ReleaseKeyboard() {
    for (std::size_t i = 0; i < root_->getChildCount(); ++i) {
        CEGUI::Window* child = root_->getChildAtIdx(i);
        if (child->isActive()) {
            child->deactivate();
        }
    }
}

bool GuiSystem::HandleMouseMove(double x, double y) {
    if (!context_) {
        return false;
    }
    bool used = false;
    Guarded("daxo::GuiSystem::HandleMouseMove", [&] {
        internal::InjectMousePosition(*context_, x, y, window_->GetContentScaling());
        used = IsMouseOverWidget();
    });
    return used;
}

bool GuiSystem::HandleMouseDown(int button, int) {
    if (!context_) {
        return false;
    }
    bool used = false;
    Guarded("daxo::GuiSystem::HandleMouseDown", [&] {
        // Judged before the press: a widget may hide itself when pressed (a choice of an overlay), and
        // the press was still its own.
        used = IsMouseOverWidget();
        context_->injectMouseButtonDown(internal::ToToolkitButton(button));
        // The toolkit gives the keyboard only to a window it finds under the mouse, so a field would
        // keep it through a click into a view; the left button is the one that moves it.
        if (!used && button == 0) {
            ReleaseKeyboard();
        }
    });
    if (used) {
        pressesUsed_ |= qor::MouseButtonBit(button);
    }
    return used;
}

bool GuiSystem::HandleMouseUp(int button, int) {
    if (!context_) {
        return false;
    }
    const std::uint32_t bit = qor::MouseButtonBit(button);
    const bool used = (pressesUsed_ & bit) != 0;
    pressesUsed_ &= ~bit;
    Guarded("daxo::GuiSystem::HandleMouseUp", [&] { context_->injectMouseButtonUp(internal::ToToolkitButton(button)); });
    return used;
}

bool GuiSystem::HandleMouseWheel(double, double yOffset) {
    if (!context_) {
        return false;
    }
    bool used = false;
    Guarded("daxo::GuiSystem::HandleMouseWheel", [&] {
        used = IsMouseOverWidget();
        context_->injectMouseWheelChange(static_cast<float>(yOffset));
    });
    return used;
}

bool GuiSystem::HandleKeyDown(int key, int mods, bool repeat) {
    if (!context_) {
        return false;
    }
    // Escape types nothing: it gives the keys back to the views, leaving a field's text as typed, and
    // goes on to the framework, which closes what is open over the views.
    const bool escape = internal::IsEscapeKey(key);
    // Judged before the key: Enter or Tab may move the focus out of the field that takes them.
    const bool used = !escape && TakesTypedKey(key);
    // The first key-down decides where the release goes; repeats of a held key do not move it.
    if (!repeat && IsRecordedKey(key)) {
        keysUsed_.set(static_cast<std::size_t>(key), used);
    }
    Guarded("daxo::GuiSystem::HandleKeyDown", [&] {
        if (escape) {
            ReleaseKeyboard();
        }
        internal::InjectKeyDown(*context_, key, mods);
    });
    return used;
}

bool GuiSystem::HandleKeyUp(int key, int) {
    if (!context_) {
        return false;
    }
    // The focus may have moved since the press (a click into a view, or into a field).
    bool used = false;
    if (IsRecordedKey(key)) {
        used = keysUsed_.test(static_cast<std::size_t>(key));
        keysUsed_.reset(static_cast<std::size_t>(key));
    } else {
        used = TakesTypedKey(key);
    }
    Guarded("daxo::GuiSystem::HandleKeyUp", [&] { internal::InjectKeyUp(*context_, key); });
    return used;
}

void GuiSystem::OnMouseMove(double x, double y) {
    HandleMouseMove(x, y);
}

void GuiSystem::OnMouseDown(int button, int mods) {
    HandleMouseDown(button, mods);
}

void GuiSystem::OnMouseUp(int button, int mods) {
    HandleMouseUp(button, mods);
}

void GuiSystem::OnMouseWheel(double xOffset, double yOffset) {
    HandleMouseWheel(xOffset, yOffset);
}

void GuiSystem::OnCharacter(char character) {
    if (context_) {
        Guarded("daxo::GuiSystem::OnCharacter", [&] { internal::InjectCharacter(*context_, character); });
    }
}

void GuiSystem::OnKeyDown(int key, int mods, bool repeat) {
    HandleKeyDown(key, mods, repeat);
}

void GuiSystem::OnKeyUp(int key, int mods) {
    HandleKeyUp(key, mods);
}

void GuiSystem::OnWindowResize(int width, int height) {
    if (!context_) {
        return;
    }
    guiSize_ = {std::max(1u, static_cast<unsigned int>(width)), std::max(1u, static_cast<unsigned int>(height))};
    UpdateFramebuffer();
}

void GuiSystem::OnContentScale(float, float) {
    if (context_) {
        UpdateFramebuffer();
    }
}

}  // namespace daxo
