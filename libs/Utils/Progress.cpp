#include "Utils/Progress.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "Utils/Log.h"
#include "Utils/internal/ProgressLock.h"

namespace uprogress {
namespace {

struct Subscriber {
    std::function<void()> callback;
    std::string name;
};

std::atomic<float> progress{0.0f};
std::atomic<bool> enabled{false};
std::mutex subscriber_lock;
// Never destroyed: a thread may report progress while another calls exit(), which runs the destructors
// of statics. The lock is taken around every fork by the log's fork handlers.
union LastingSubscribers {
    LastingSubscribers() : list() {}
    ~LastingSubscribers() {}
    std::vector<Subscriber> list;
};
LastingSubscribers lasting_subscribers;
std::vector<Subscriber>& subscribers = lasting_subscribers.list;

// NaN fails both comparisons and so becomes 0.
float Clamp(float value) {
    const float low = value > 0.0f ? value : 0.0f;
    return low < 1.0f ? low : 1.0f;
}

void NotifySubscribers() {
    std::lock_guard<std::mutex> guard(subscriber_lock);
    for (const auto& subscriber : subscribers) subscriber.callback();
}

bool WarnIfDisabled() {
    if (enabled.load()) return false;
    ulog::Warn("Setting percentage that was not enabled.", "");
    return true;
}

}  // namespace

std::mutex& internal::SubscriberLock() { return subscriber_lock; }

void Reset(bool enable) {
    progress.store(0.0f);
    enabled.store(enable);
    NotifySubscribers();
}

bool IsEnabled() { return enabled.load(); }

void Set(float value) {
    if (WarnIfDisabled()) return;
    progress.store(Clamp(value));
    NotifySubscribers();
}

void Add(float delta) {
    if (WarnIfDisabled()) return;
    // Threads adding at once each see their delta counted: the sum is retried until no other thread
    // changed the value in between.
    float current = progress.load();
    while (!progress.compare_exchange_weak(current, Clamp(current + delta))) {
    }
    NotifySubscribers();
}

float Get() { return progress.load(); }

void Subscribe(std::function<void()> callback, const std::string& name) {
    if (!callback) return;
    std::lock_guard<std::mutex> guard(subscriber_lock);
    subscribers.push_back({std::move(callback), name});
}

void UnSubscribe(const std::string& name) {
    std::lock_guard<std::mutex> guard(subscriber_lock);
    subscribers.erase(std::remove_if(subscribers.begin(), subscribers.end(),
                                     [&](const Subscriber& s) { return s.name == name; }),
                      subscribers.end());
}

void UnSubscribeAll() {
    std::lock_guard<std::mutex> guard(subscriber_lock);
    subscribers.clear();
}

}  // namespace uprogress
