#include "NEVO/Gadget.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

#include <glm/geometric.hpp>

#include "NEVO/Engine.h"
#include "NEVO/Resource.h"
#include "NEVO/ResourceRegistry.h"
#include "NEVO/Viewarea.h"
#include "NEVO/internal/EngineLink.h"
#include "NEVO/internal/PendingSaves.h"
#include "NEVO/internal/RecordStream.h"
#include "NEVO/internal/SettingsFile.h"
#include "NEVO_DRAW/src/Scene.h"
#include "Utils/Log.h"
#include "Utils/StableFileName.h"
#include "Utils/StreamSource.h"

namespace nevo {
namespace {

constexpr unsigned BASE_STATE_VERSION = 0;
// Enough of a name to tell the file apart by eye; the hash tells it apart for the program.
constexpr std::size_t MAX_KEY_LENGTH = 40;

bool IsPlainFileName(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return utils::IsPlainNameByte(c, false); });
}

// The hash of the type and the name, so that names that differ only in characters the key replaced, or
// beyond its length, still get files of their own.
std::uint64_t StateHash(const ResourceId& id) {
    return utils::StableHash64(id.name, utils::StableHash64(std::string_view("", 1), utils::StableHash64(id.type)));
}

// The 32-bit form of the hash that named the files before: names that collide in it shared one file.
// Only read, so that settings saved then are found.
void AppendLegacyStateHash(std::string& path, const ResourceId& id) {
    std::uint32_t hash = 2166136261u;
    const auto add = [&hash](std::string_view text) {
        for (const char c : text) {
            hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
        }
    };
    add(id.type);
    add(std::string_view("", 1));
    add(id.name);
    utils::AppendHexDigits(path, hash, 8);
}

// The files that may hold a gadget's state: its own, its own under the former hash, and the one file of
// its type and view.
struct StateFileNames {
    std::string own;
    std::string legacyOwn;
    std::string type;
};

// Built in place: every gadget of a file of thousands of parts asks.
StateFileNames NamesOfStateFiles(const ResourceId& id, unsigned viewAreaId) {
    StateFileNames names;
    std::string& path = names.own;
    path = internal::IntermediateDirectory();
    const std::size_t directoryLength = path.size();
    const std::string view = std::to_string(viewAreaId);
    path.reserve(directoryLength + 2 * MAX_KEY_LENGTH + view.size() + 32);
    utils::AppendPlainNamePart(path, id.type, MAX_KEY_LENGTH, false);
    path += "State";
    path += view;
    path += '_';
    utils::AppendPlainNamePart(path, id.name, MAX_KEY_LENGTH, false);
    path += '_';
    const std::size_t hashStart = path.size();
    names.legacyOwn.reserve(hashStart + 12);
    names.legacyOwn.assign(path, 0, hashStart);
    AppendLegacyStateHash(names.legacyOwn, id);
    names.legacyOwn += ".bin";
    utils::AppendStableHashText(path, StateHash(id));
    path += ".bin";
    names.type.reserve(directoryLength + id.type.size() + view.size() + 9);
    names.type.assign(path, 0, directoryLength);
    names.type += id.type;
    names.type += "State";
    names.type += view;
    names.type += ".bin";
    return names;
}

// One file per type and view served every resource of the type once, and still serves a host that shows
// one resource per type. It can only belong to a resource that is the only one of its type and has no
// file of its own (under either name); with others of its type beside it, it would carry one resource's
// settings to all of them.
// The file system is asked last, and then only where the folder's listing names the file: thousands of
// parts of one type need no look at it.
template <typename SharesType>
bool UsesOwnFile(const ResourceId& id, const StateFileNames& names, const SharesType& sharesType) {
    return !IsPlainFileName(id.type) || sharesType() || internal::ListedSettingsFileExists(names.own) ||
           internal::ListedSettingsFileExists(names.legacyOwn);
}

}  // namespace

Gadget::Gadget(const Resource* resource) : id_(resource->GetId()), resource_(resource) {
    if (Engine* engine = Engine::GetInstance()) {
        // A slider drag changes the value at every step: the file is written once the values rest, at the
        // drag's end, when the gadget is terminated or at exit.
        engine->Subscribe(this, NotifierId::GuiValueChanged, [this](const ResourceId& changed) {
            if (changed == id_) {
                internal::MarkSavePending(this, [this] { SaveState(); });
            }
        });
    }
}

Gadget::Gadget(const Gadget& other)
    : id_(other.id_),
      resource_(other.resource_),
      viewarea_(other.viewarea_),
      framedSphere_(other.framedSphere_),
      initialized_(other.initialized_),
      stateLoaded_(other.stateLoaded_),
      unframableReported_(other.unframableReported_) {}

Gadget::~Gadget() {
    // Too late to write a pending change: the derived parts that write it are gone already.
    internal::DropPendingSave(this);
    LeaveHub();
}

void Gadget::Initialize() {
    initialized_ = true;
}

void Gadget::Terminate() {
    // A gadget removed from its view writes its pending change while it is whole and the engine lives;
    // during the engine's own tear-down there is no intermediate directory to ask.
    if (Engine::GetInstance()) {
        internal::SavePendingNowFor(this);
    } else {
        internal::DropPendingSave(this);
    }
    LeaveHub();
}

void Gadget::LeaveHub() {
    // During the engine's own tear-down the hub goes with it and there is no engine to ask.
    if (Engine* engine = Engine::GetInstance()) {
        engine->Unsubscribe(this);
    }
}

void Gadget::GenerateGui(GuiGenerator&) {
    TestInitialization("Gadget::GenerateGui");
}

void Gadget::Update(float) {}

bool Gadget::FocusCamera(glm::vec3&, glm::vec3&) const {
    return false;
}

EventStatus Gadget::KeyPressed(Key, const ModKeys&, EventStatus) {
    return EventStatus::NotConsumed;
}

EventStatus Gadget::KeyReleased(Key, const ModKeys&, EventStatus) {
    return EventStatus::NotConsumed;
}

EventStatus Gadget::MouseButtonPressed(MouseButton, const ModKeys&, EventStatus) {
    return EventStatus::NotConsumed;
}

EventStatus Gadget::MouseButtonReleased(MouseButton, const ModKeys&, EventStatus) {
    return EventStatus::NotConsumed;
}

EventStatus Gadget::MouseWheel(float, EventStatus) {
    return EventStatus::NotConsumed;
}

EventStatus Gadget::MouseMoved(float, float, EventStatus) {
    return EventStatus::NotConsumed;
}

EventStatus Gadget::ViewResized(unsigned, unsigned, EventStatus) {
    return EventStatus::NotConsumed;
}

void Gadget::RenderTexts(draw::TextRenderer&) {}

int Gadget::AddRenderer(const std::shared_ptr<draw::Renderer>& renderer, const std::shared_ptr<draw::Style>& style,
                        unsigned char layer) const {
    if (!TestInitialization("Gadget::AddRenderer") || !viewarea_) {
        return draw::Scene::INVALID_INSTANCE_INDEX;
    }
    return viewarea_->AddRenderer(id_, renderer, style, layer);
}

void Gadget::RemoveRenderer(int handle) const {
    if (!TestInitialization("Gadget::RemoveRenderer") || !viewarea_) {
        return;
    }
    viewarea_->RemoveRenderer(id_, handle);
}

void Gadget::SetViewarea(Viewarea* viewarea) {
    viewarea_ = viewarea;
}

Camera* Gadget::GetCamera() const {
    return viewarea_ ? viewarea_->GetCamera() : nullptr;
}

draw::ProjectionParams Gadget::GetProjectionParams() {
    return viewarea_ ? viewarea_->GetScene()->GetProjectionParams() : draw::ProjectionParams();
}

void Gadget::SetNearFar(float nearDistance, float farDistance) const {
    if (viewarea_) {
        viewarea_->SetNear(nearDistance);
        viewarea_->SetFar(farDistance);
    }
}

bool Gadget::FrameSphere(const BoundingSphere& sphere, glm::vec3& target, glm::vec3& position) const {
    if (!IsFramable(sphere)) {
        // Aiming at it would put the eye where the float view maths overflow: the view keeps a usable
        // camera instead, and no broken one reaches the stored layout. Said once per gadget, however
        // often the view tries.
        if (unframableReported_) {
            return false;
        }
        unframableReported_ = true;
        const double reach = glm::length(glm::dvec3(sphere.centre)) + static_cast<double>(sphere.radius);
        std::ostringstream text;
        text.precision(3);
        text << "\"" << id_.ToString() << "\" cannot be framed: its points reach ";
        if (std::isfinite(reach)) {
            text << reach << " from the origin, farther than the " << FARTHEST_FRAMABLE << " a view can show";
        } else {
            text << "beyond the range of float numbers";
        }
        text << "; the view keeps its camera.";
        ulog::Warn(text.str(), "nevo::Gadget::FrameSphere");
        return false;
    }
    float fovX = 0.0f, fovY = 0.0f;
    if (viewarea_) {
        fovX = viewarea_->GetScene()->GetFovX();
        fovY = viewarea_->GetScene()->GetFovY();
    }
    const SphereFraming framing = FrameSphereFrom(sphere, glm::vec3(1.0f), fovX, fovY);
    target = framing.framed.centre;
    position = framing.eye;
    SetNearFar(framing.planes.nearDistance, framing.planes.farDistance);
    framedSphere_ = framing.framed;
    return true;
}

void Gadget::AddCeguiElement(CEGUI::Element*) {}

bool Gadget::SaveState() const {
    // A gadget that has not read its file yet would overwrite it with defaults.
    if (!stateLoaded_ || !TestInitialization("Gadget::SaveState")) {
        return false;
    }
    return internal::SaveSettingsFile(GetStateFileName(), "nevo::Gadget::SaveState",
                                      [this](std::ostream& file) { WriteToStream(file); });
}

void Gadget::LoadState() {
    stateLoaded_ = true;
    const StateFileNames names = NamesOfStateFiles(id_, GetViewAreaId());
    const bool own = UsesOwnFile(id_, names, [this] { return SharesTypeWithOthers(); });
    // Until its first save under the present name, a resource reads what it saved under the former one.
    const std::string* path = own ? &names.own : &names.type;
    std::unique_ptr<std::istream> file = internal::OpenListedSettingsFile(*path, "nevo::Gadget::LoadState");
    if (!file && own) {
        path = &names.legacyOwn;
        file = internal::OpenListedSettingsFile(*path, "nevo::Gadget::LoadState");
    }
    if (!file) {
        return;
    }
    // A refused value is reported with the file it came from.
    const utils::ScopedStreamSource source(*file, *path);
    // A file cut short applies none of its fields: what the gadget holds now is put back.
    std::ostringstream held;
    WriteToStream(held);
    const bool ownVersions = ReadFromStream(*file);
    if (file->fail()) {
        std::istringstream former(held.str());
        const utils::ScopedStreamSource formerSource(former, *path);
        ReadFromStream(former);
        ulog::Warn("\"" + *path + "\" is cut short or damaged; none of it is used, \"" + id_.ToString() +
                       "\" keeps its current settings.",
                   "nevo::Gadget::LoadState");
    } else if (!ownVersions) {
        // Written by another build: the levels before the first of another version are taken, and the
        // file stays as it is until a setting changes.
        ulog::Warn("\"" + *path + "\" holds settings of another version; \"" + id_.ToString() +
                       "\" keeps its current ones for them and the file is left as it is until one changes.",
                   "nevo::Gadget::LoadState");
    }
}

bool Gadget::ReadFromStream(std::istream& stream) {
    return ReadStateVersion(stream, BASE_STATE_VERSION);
}

void Gadget::WriteToStream(std::ostream& stream) const {
    WriteStateVersion(stream, BASE_STATE_VERSION);
}

bool Gadget::ReadStateVersion(std::istream& stream, unsigned expected) {
    std::uint32_t version = 0;
    return internal::ReadField(stream, version) && version == expected;
}

void Gadget::WriteStateVersion(std::ostream& stream, unsigned version) {
    internal::WriteField(stream, static_cast<std::uint32_t>(version));
}

void Gadget::DrawOnNextUpdate() const {
    internal::RequestRedraw();
}

unsigned Gadget::GetViewAreaId() const {
    return viewarea_ ? viewarea_->GetId() : 0;
}

bool Gadget::TestInitialization(const std::string& name) const {
    if (!initialized_) {
        ulog::Warn(id_.ToString() + " - Can not execute function \"" + name + "\" before Gadget is initialized.\n" +
                       "Did you forget to call Initialize for super class at the start of your method?",
                   "nevo::Gadget::TestInitialization");
    }
    return initialized_;
}

std::string Gadget::GetStateFileName() const {
    StateFileNames names = NamesOfStateFiles(id_, GetViewAreaId());
    const bool own = UsesOwnFile(id_, names, [this] { return SharesTypeWithOthers(); });
    return own ? std::move(names.own) : std::move(names.type);
}

bool Gadget::SharesTypeWithOthers() const {
    const ResourceRegistry* registry = internal::Registry();
    return registry && registry->HasOtherOfType(id_);
}

}  // namespace nevo
