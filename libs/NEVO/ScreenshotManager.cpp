/*
 * Captures a scene by drawing it through a temporary render system into an off-screen frame buffer
 * and saving that texture to a file. A dialog edits the capture settings: control events lead to
 * Apply, which copies the values into the settings and writes the settings file. Building the
 * dialog runs the other way, from file to settings to controls, and subscribes the handlers last.
 * Both forms of TakeScreenshot end in Capture and differ in where the settings and the path come
 * from. The control pointers are either all set or all null, and methods rely on that when they
 * test just one.
 */
#include "NEVO/ScreenshotManager.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include <CEGUI/GUIContext.h>
#include <CEGUI/System.h>
#include <CEGUI/WindowManager.h>
#include <CEGUI/widgets/Combobox.h>
#include <CEGUI/widgets/Editbox.h>
#include <CEGUI/widgets/FrameWindow.h>
#include <CEGUI/widgets/ListboxTextItem.h>
#include <CEGUI/widgets/PushButton.h>
#include <CEGUI/widgets/Spinner.h>
#include <CEGUI/widgets/ToggleButton.h>

#include "NEVO/Engine.h"
#include "NEVO/internal/EngineLink.h"
#include "NEVO/internal/LayoutText.h"
#include "NEVO/internal/SettingsFile.h"
#include "NEVO/internal/ViewLights.h"
#include "NEVO_DRAW/src/RenderSystem.h"
#include "NEVO_DRAW/src/Scene.h"
#include "QOR/FrameBuffer.h"
#include "Utils/BinaryStream.h"
#include "Utils/Log.h"

namespace nevo {

const char* const ScreenshotManager::SETTINGS_FILE = "screenshot_settings.local.bin";
const char* const ScreenshotManager::TIMESTAMP_PLACEHOLDER = "-- using timestamp --";

namespace {

const char* const LAYOUT_FILE = "resources/ScreenshotSettings.layout";
const char* const TIMESTAMP_FORMAT = "%Y_%m_%d_%H_%M_%S";
constexpr float DISABLED_ALPHA = 0.45f;
// Room of the background combo box's drop-down list.
constexpr float COMBO_HEIGHT = 500.0f;

// Without an engine instance the result is empty, so the layout and shader paths become relative
// to the working directory.
std::string AssetDirectory() {
    const Engine* engine = Engine::GetInstance();
    return engine ? engine->GetAssetDirectory() : std::string();
}

std::string SettingsPath() { return internal::IntermediateDirectory() + ScreenshotManager::SETTINGS_FILE; }

bool IsFile(const std::string& path)
{
    // The error code overload reports failure without throwing. A path whose status cannot be read
    // counts as no file.
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

// Null both when no child has the name and when the child is a widget of another type; LoadDialog
// treats the two alike.
template <typename Control>
Control* FindControl(CEGUI::Window* dialog, const char* name)
{
    return dynamic_cast<Control*>(dialog->getChildRecursive(name));
}

std::string ToStd(const CEGUI::String& text) { return std::string(text.c_str()); }


}  // namespace

ScreenshotManager::ScreenshotManager() { BuildDialog(); }

ScreenshotManager::~ScreenshotManager() { DestroyDialog(); }

void ScreenshotManager::DestroyDialog()
{
    // Makes a repeated call harmless, and lets BuildDialog call this before there is a first
    // dialog.
    if (dialog_ == nullptr) return;
    // The toolkit may have ended first and destroyed every window with it.
    if (CEGUI::WindowManager::getSingletonPtr() != nullptr) {
        if (CEGUI::Window* parent = dialog_->getParent()) parent->removeChild(dialog_);
        CEGUI::WindowManager::getSingleton().destroyWindow(dialog_);
    }
    // Cleared even when the toolkit is already gone, because the window went with it and the
    // pointer would dangle. The controls are children of the dialog, so their pointers go too.
    dialog_ = nullptr;
    ForgetControls();
}

void ScreenshotManager::ForgetControls()
{
    filenameEntry_ = pathEntry_ = nullptr;
    widthEntry_ = heightEntry_ = nullptr;
    backgroundCombo_ = nullptr;
    useTimestamp_ = overwriteAllowed_ = nullptr;
}

void ScreenshotManager::Show()
{
    CEGUI::Window* root = CEGUI::System::getSingleton().getDefaultGUIContext().getRootWindow();
    // A dialog that is already shown is not added a second time, and without a root window nothing
    // happens.
    if (dialog_ != nullptr && root != nullptr && !root->isChild(dialog_)) root->addChild(dialog_);
}

void ScreenshotManager::Hide()
{
    // The dialog is only detached, not destroyed: its controls keep their values and handlers, and
    // Show can attach it again.
    if (dialog_ != nullptr && dialog_->getParent() != nullptr) dialog_->getParent()->removeChild(dialog_);
}

void ScreenshotManager::LoadSettings()
{
    const char* caller = "nevo::ScreenshotManager::LoadSettings";
    const std::string path = SettingsPath();
    std::ifstream file;
    if (!internal::OpenSettingsFile(path, file, caller)) return;
    // The version stands before the settings and is checked first, so Import never reads a layout
    // it was not written for. Each early return leaves the settings as they were.
    std::int32_t version = 0;
    if (!utils::ReadBinary(version, file)) {
        ulog::Warn("\"" + path + "\" is cut short before its version; the current settings are kept.", caller);
        return;
    }
    if (version != ScreenshotSettings::FILE_VERSION) {
        // Another build's settings: the file is written again only when the user changes them.
        ulog::Warn("\"" + path + "\" is of version " + std::to_string(version) + ", not " +
                       std::to_string(ScreenshotSettings::FILE_VERSION) +
                       "; the current settings are kept and the file is left as it is until one changes.",
                   caller);
        return;
    }
    settings_.Import(file, caller);
}

void ScreenshotManager::SaveSettings()
{
    internal::SaveSettingsFile(SettingsPath(), "nevo::ScreenshotManager::SaveSettings", [this](std::ostream& file) {
        // The version goes first because LoadSettings reads it before it hands the rest of the
        // stream to Import.
        utils::WriteBinary(ScreenshotSettings::FILE_VERSION, file);
        settings_.Export(file);
    });
}

void ScreenshotManager::BuildDialog()
{
    // The old dialog goes before the new one is loaded. If loading then throws, the dialog and
    // control pointers are null rather than pointing at destroyed windows.
    DestroyDialog();
    const std::string text = internal::ReadTextFile(AssetDirectory() + LAYOUT_FILE);
    dialog_ = internal::LoadLayoutText(text);
    // A layout without this button still works; the dialog then just has no close handler.
    // Returning true tells the toolkit that the click was handled.
    if (auto* close = dialog_->getChildRecursive("__auto_closebutton__")) {
        close->subscribeEvent(CEGUI::PushButton::EventClicked, [this](const CEGUI::EventArgs&) {
            Hide();
            return true;
        });
    }
    // A moved dialog is drawn even while optimized rendering skips unchanged frames.
    dialog_->subscribeEvent(CEGUI::Window::EventMoved, [](const CEGUI::EventArgs&) {
        internal::RequestRedraw();
        return true;
    });
    LoadDialog();
}

void ScreenshotManager::LoadDialog()
{
    if (dialog_ == nullptr) return;
    filenameEntry_ = FindControl<CEGUI::Editbox>(dialog_, "filename_entry");
    pathEntry_ = FindControl<CEGUI::Editbox>(dialog_, "path_entry");
    widthEntry_ = FindControl<CEGUI::Spinner>(dialog_, "width_entry");
    heightEntry_ = FindControl<CEGUI::Spinner>(dialog_, "height_entry");
    backgroundCombo_ = FindControl<CEGUI::Combobox>(dialog_, "bground_combo");
    useTimestamp_ = FindControl<CEGUI::ToggleButton>(dialog_, "use_timestamp");
    overwriteAllowed_ = FindControl<CEGUI::ToggleButton>(dialog_, "overwrite_allowed");
    // One missing control gives up all of them. The dialog can still be shown, but nothing is
    // filled or subscribed.
    if (!filenameEntry_ || !pathEntry_ || !widthEntry_ || !heightEntry_ || !backgroundCombo_ || !useTimestamp_ ||
        !overwriteAllowed_) {
        ulog::Fail(std::string("The screenshot dialog lacks one of its controls; see ") + LAYOUT_FILE,
                   "nevo::ScreenshotManager::LoadDialog");
        // Apply tests only the name box and TakeScreenshot only the check boxes, so a partly
        // filled set of pointers would get past those tests.
        ForgetControls();
        return;
    }

    LoadSettings();
    // From here to the selection of the background the controls are filled without handlers. With
    // them, the first change would run Apply and overwrite settings whose controls are not filled
    // yet.
    useTimestamp_->setSelected(settings_.useTimestamp);
    ShowTimestampState(settings_.useTimestamp);
    // With time-stamped names the box already shows the placeholder, which the stored name must
    // not replace.
    if (!settings_.useTimestamp) filenameEntry_->setText(settings_.name);
    overwriteAllowed_->setSelected(settings_.overwriteAllowed);
    pathEntry_->setText(settings_.directory);
    widthEntry_->setCurrentValue(settings_.size.x);
    heightEntry_->setCurrentValue(settings_.size.y);

    backgroundCombo_->resetList();
    const std::vector<std::string>& names = ScreenshotSettings::GetBackgroundNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The item's id is its index in the list of names, and Apply reads it back as the
        // background number. The list owns the item and deletes it.
        backgroundCombo_->addItem(new CEGUI::ListboxTextItem(names[i], static_cast<CEGUI::uint>(i)));
    }
    backgroundCombo_->endInitialisation();
    backgroundCombo_->setHeight(CEGUI::UDim(0.0f, COMBO_HEIGHT));
    // The stored background number serves as the item's position, which works because the items
    // were added in index order.
    backgroundCombo_->setItemSelectState(static_cast<std::size_t>(settings_.background), true);

    // Every subscription gets a subscriber of its own: the toolkit frees each with its event.
    const auto apply = [this]() { return CEGUI::Event::Subscriber(&ScreenshotManager::OnChanged, this); };
    filenameEntry_->subscribeEvent(CEGUI::Window::EventTextChanged, apply());
    pathEntry_->subscribeEvent(CEGUI::Window::EventTextChanged, apply());
    widthEntry_->subscribeEvent(CEGUI::Spinner::EventValueChanged, apply());
    heightEntry_->subscribeEvent(CEGUI::Spinner::EventValueChanged, apply());
    backgroundCombo_->subscribeEvent(CEGUI::Combobox::EventListSelectionAccepted, apply());
    overwriteAllowed_->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged, apply());
    useTimestamp_->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                  CEGUI::Event::Subscriber(&ScreenshotManager::OnTimestampToggled, this));
}

void ScreenshotManager::ShowTimestampState(bool useTimestamp)
{
    // Once the handlers are subscribed, changing the text runs Apply at once, before the lines
    // below it. The overwrite box is locked as well, since time-stamped names are always made
    // unique.
    if (useTimestamp) {
        filenameEntry_->setText(TIMESTAMP_PLACEHOLDER);
        filenameEntry_->setAlpha(DISABLED_ALPHA);
        filenameEntry_->setEnabled(false);
        overwriteAllowed_->setEnabled(false);
    } else {
        filenameEntry_->setEnabled(true);
        overwriteAllowed_->setEnabled(true);
        filenameEntry_->setAlpha(1.0f);
    }
}

bool ScreenshotManager::OnChanged(const CEGUI::EventArgs&)
{
    Apply();
    return true;
}

void ScreenshotManager::Apply()
{
    // Null when the dialog lacked a control; the settings then stay as they were and no file is
    // written.
    if (filenameEntry_ == nullptr) return;
    const std::string directory = ToStd(pathEntry_->getText());
    const std::string name = ToStd(filenameEntry_->getText());
    // An empty box falls back to a default in the settings only; the box itself stays empty. While
    // time stamps are on, the name stored here is the placeholder text, which NextFilePath does
    // not use.
    settings_.directory = directory.empty() ? "./" : directory;
    settings_.name = name.empty() ? "Screenshot" : name;
    settings_.size = {ScreenshotSettings::SideFromValue(widthEntry_->getCurrentValue()),
                      ScreenshotSettings::SideFromValue(heightEntry_->getCurrentValue())};
    // Without a selected item the background stays as it was.
    if (const CEGUI::ListboxItem* item = backgroundCombo_->getSelectedItem()) {
        // The id is the index given in LoadDialog. The range check keeps the stored number within
        // the list of colors.
        const auto id = static_cast<int>(item->getID());
        if (id >= 0 && id < static_cast<int>(ScreenshotSettings::GetBackgroundColors().size())) settings_.background = id;
    }
    settings_.useTimestamp = useTimestamp_->isSelected();
    settings_.overwriteAllowed = overwriteAllowed_->isSelected();
    SaveSettings();
}

bool ScreenshotManager::OnTimestampToggled(const CEGUI::EventArgs&)
{
    const bool useTimestamp = useTimestamp_->isSelected();
    if (useTimestamp) {
        ShowTimestampState(true);
        // If overwriting was on, the placeholder text has just been saved together with it.
        // Clearing the box fires its own change event, so Apply runs again and saves it as off.
        overwriteAllowed_->setSelected(false);
        settings_.overwriteAllowed = false;
    } else {
        ShowTimestampState(false);
        // Replaces the placeholder, which would otherwise become the file name. The text differs,
        // so its change event saves the new state.
        filenameEntry_->setText("Screenshot");
    }
    // The text change has saved the new state already unless the text was the same.
    if (settings_.useTimestamp != useTimestamp) Apply();
    return true;
}

std::string ScreenshotManager::TakeScreenshot(std::shared_ptr<draw::Scene> scene)
{
    // A copy, so the check boxes read below affect this capture without changing the stored
    // settings.
    ScreenshotSettings settings = settings_;
    // The check boxes are read at capture time.
    if (useTimestamp_ != nullptr) settings.useTimestamp = useTimestamp_->isSelected();
    if (overwriteAllowed_ != nullptr) settings.overwriteAllowed = overwriteAllowed_->isSelected();
    return Capture(scene, settings, NextFilePath(settings, std::time(nullptr)));
}

std::string ScreenshotManager::TakeScreenshot(std::shared_ptr<draw::Scene> scene, ScreenshotSettings settings)
{
    // The name is the whole path here: no directory or ".png" is added, no free name is searched
    // for, and the time stamp and overwrite flags play no part.
    return Capture(scene, settings, settings.name);
}

std::string ScreenshotManager::NextFilePath(const ScreenshotSettings& settings, std::time_t now)
{
    if (settings.useTimestamp) {
        std::tm local{};
        localtime_r(&now, &local);
        // The format gives 19 characters for a four-digit year, well within the buffer.
        char stamp[64] = {};
        std::strftime(stamp, sizeof(stamp), TIMESTAMP_FORMAT, &local);
        // Names differ only by the second, so a second capture within the same second gets "(1)"
        // before its ".png".
        return MakePathUnique(settings.directory + stamp + ".png");
    }
    // The parts are joined as plain text, so the directory must bring its own trailing slash: "./"
    // and "Screenshot" give "./Screenshot.png".
    const std::string path = settings.directory + settings.name + ".png";
    return settings.overwriteAllowed ? path : MakePathUnique(path);
}

std::string ScreenshotManager::MakePathUnique(const std::string& path)
{
    if (!IsFile(path)) return path;
    const std::string extension = ".png";
    const bool hasExtension =
        path.size() >= extension.size() && path.compare(path.size() - extension.size(), extension.size(), extension) == 0;
    // The counter goes before the extension. With "a.png" and "a(1).png" present, "a.png" gives
    // "a(2).png". The match is exact, so an existing "a.PNG" gives "a.PNG(1).png".
    const std::string base = hasExtension ? path.substr(0, path.size() - extension.size()) : path;
    for (unsigned long counter = 1;; ++counter) {
        std::string candidate = base + "(" + std::to_string(counter) + ")" + extension;
        if (!IsFile(candidate)) return candidate;
    }
}

std::string ScreenshotManager::Capture(const std::shared_ptr<draw::Scene>& scene, const ScreenshotSettings& settings,
                                       const std::string& path)
{
    const char* caller = "nevo::ScreenshotManager::TakeScreenshot";
    if (!scene) {
        ulog::Fail("No scene to capture", caller);
        return std::string();
    }
    const glm::uvec2 size = settings.size;
    // Checked before any GPU object is made or the scene is touched, so a refused size has no
    // effects beyond the log entry.
    if (size.x == 0 || size.y == 0 || size.x > ScreenshotSettings::MAX_SIDE || size.y > ScreenshotSettings::MAX_SIDE) {
        ulog::Fail("A screenshot of " + std::to_string(size.x) + " x " + std::to_string(size.y) +
                       " pixels cannot be taken; each side must be between 1 and " +
                       std::to_string(ScreenshotSettings::MAX_SIDE),
                   caller);
        return std::string();
    }
    const std::vector<zolt::Color4f>& backgrounds = ScreenshotSettings::GetBackgroundColors();
    // A background number outside the list, such as -1 or the list's size, falls back to the first
    // color instead of failing the capture.
    const std::size_t background =
        settings.background >= 0 && static_cast<std::size_t>(settings.background) < backgrounds.size()
            ? static_cast<std::size_t>(settings.background)
            : 0;

    // Kept because the scene is drawn at the capture's size below and must get its own viewport
    // back afterwards.
    const geom::TRect<int> savedViewport = scene->GetViewport();
    qor::FrameBuffer::Settings bufferSettings;
    bufferSettings.width = size.x;
    bufferSettings.height = size.y;
    bufferSettings.colorFormats = {qor::ColorFormat(qor::ColorType::UNorm8, 4)};
    std::shared_ptr<qor::FrameBuffer> frameBuffer = qor::FrameBuffer::Create(bufferSettings);
    // Returns while the scene is still unchanged, so there is nothing to restore.
    if (!frameBuffer->IsValid()) return std::string();

    {
        // The inner block ends the render system's life before the image is read; the frame buffer
        // is declared outside because its texture is still needed.
        draw::RenderSystem renderSystem(size, draw::RenderSystem::Mode::Visualization);
        renderSystem.SetShaderBuildDirectory(AssetDirectory() + "shaders/");
        // The indices come from this render system's own AddLight calls, so the scene is given
        // them before it is drawn here.
        std::vector<unsigned> lightIndices;
        for (const shader::Light& light : internal::ViewLights()) lightIndices.push_back(renderSystem.AddLight(light));
        renderSystem.SetBackgroundColor(zolt::Color3f(backgrounds[background]));

        frameBuffer->Bind();
        scene->SetViewport(0, 0, static_cast<int>(size.x), static_cast<int>(size.y));
        scene->SetLights(lightIndices);
        renderSystem.AddScene(scene);
        renderSystem.LoadShaders();
        renderSystem.Render();
        frameBuffer->Unbind();
        // The scene belongs to the caller and outlives this render system, so it is taken out
        // before the system is destroyed.
        renderSystem.RemoveScene(scene);
    }
    // The saved rectangle holds corners while SetViewport takes a position and a size: corners
    // (10, 20) and (110, 70) are passed as 10, 20, 100, 50.
    scene->SetViewport(savedViewport.min.x, savedViewport.min.y, savedViewport.max.x - savedViewport.min.x,
                       savedViewport.max.y - savedViewport.min.y);

    std::shared_ptr<qor::Texture2D> image = frameBuffer->GetTexture2D(0);
    // The path is returned only after the save has succeeded, so a caller can take an empty result
    // as nothing written.
    if (!image || !image->SaveToFile(path)) return std::string();
    return path;
}

}  // namespace nevo
