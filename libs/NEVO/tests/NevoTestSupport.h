#pragma once
// What the framework's headless tests share: a stand-in engine link that records notifications and
// redraw requests and points the settings files at a fresh directory, and raw byte builders.

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "NEVO/ResourceId.h"
#include "NEVO/internal/EngineLink.h"
#include "Recorders.h"

namespace nevo::testing {

struct Notification {
    NotifierId kind;
    ResourceId id;
    bool operator==(const Notification& other) const { return kind == other.kind && id == other.id; }
};

inline std::ostream& operator<<(std::ostream& stream, const Notification& n)
{
    return stream << static_cast<int>(n.kind) << " " << n.id.ToString();
}

// Installed for the life of the object; the settings files go to a directory of their own.
class RecordingEngineLink {
public:
    explicit RecordingEngineLink(ResourceRegistry* registry = nullptr)
    {
        internal::EngineLink link;
        link.notify = [this](NotifierId kind, const ResourceId& id) {
            notifications.push_back({kind, id});
            if (onNotify) onNotify(kind, id);
        };
        link.requestRedraw = [this]() { ++redraws; };
        link.intermediateDirectory = [this]() { return directory_.Path(); };
        link.registry = [registry]() { return registry; };
        internal::SetEngineLink(link);
    }
    ~RecordingEngineLink() { internal::SetEngineLink({}); }
    RecordingEngineLink(const RecordingEngineLink&) = delete;
    RecordingEngineLink& operator=(const RecordingEngineLink&) = delete;

    std::string Path(const std::string& file) const { return directory_.Path() + file; }

    std::vector<Notification> notifications;
    std::function<void(NotifierId, const ResourceId&)> onNotify;
    int redraws = 0;

private:
    test::FreshDirectory directory_;
};

// Appends values as their raw little-endian bytes.
class Bytes {
public:
    template <typename T>
    Bytes& Add(const T& value)
    {
        const auto* raw = reinterpret_cast<const char*>(&value);
        data_.append(raw, sizeof(T));
        return *this;
    }
    Bytes& Floats(std::initializer_list<float> values)
    {
        for (float v : values) Add(v);
        return *this;
    }
    Bytes& Byte(std::uint8_t value) { return Add(value); }
    // Signed 32-bit length, then the characters.
    Bytes& Text(const std::string& text)
    {
        Add(static_cast<std::int32_t>(text.size()));
        data_ += text;
        return *this;
    }
    const std::string& str() const { return data_; }
    std::size_t size() const { return data_.size(); }

private:
    std::string data_;
};

}  // namespace nevo::testing
