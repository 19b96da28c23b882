#pragma once
// What converting one model says about the parts of its file, held until the import knows whether the
// file loads. Used by zolt::AssimpImporter around the conversion helpers of the Assimp import bridge.

#include <string>
#include <vector>

#include "Utils/Log.h"

namespace ai_utils {

// While it lives, keeps what ReportWarning and ReportError say on its thread (the innermost one when
// several are alive).
class HeldMessages {
public:
    HeldMessages() : outer_(Innermost()) { Innermost() = this; }
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;
    // Logs what is still kept as it was reported.
    ~HeldMessages()
    {
        Innermost() = outer_;
        Release(false);
    }

    // Logs the kept messages in their order. A part that could not be read is left out of a file that
    // loads, so its error is logged as a warning there; for a file that fails it stays an error.
    void Release(bool loaded)
    {
        for (const Message& message : kept_) {
            const bool lowered = loaded && message.type == ulog::Type::Error;
            ulog::Dispatch(lowered ? ulog::Type::Warning : message.type, ulog::DEFAULT_CATEGORY, message.text,
                           message.caller);
        }
        kept_.clear();
    }

    // Kept by the innermost HeldMessages of the calling thread, or logged at once when there is none.
    static void Report(ulog::Type type, const std::string& message, const std::string& caller)
    {
        if (HeldMessages* held = Innermost()) {
            held->kept_.push_back({type, message, caller});
        } else {
            ulog::Dispatch(type, ulog::DEFAULT_CATEGORY, message, caller);
        }
    }

private:
    struct Message {
        ulog::Type type;
        std::string text;
        std::string caller;
    };

    static HeldMessages*& Innermost()
    {
        thread_local HeldMessages* innermost = nullptr;
        return innermost;
    }

    std::vector<Message> kept_;
    HeldMessages* outer_;
};

// ulog::Warn and ulog::Fail for the conversion helpers, held while a HeldMessages lives on the thread.
inline void ReportWarning(const std::string& message, const std::string& caller)
{
    HeldMessages::Report(ulog::Type::Warning, message, caller);
}

inline void ReportError(const std::string& message, const std::string& caller)
{
    HeldMessages::Report(ulog::Type::Error, message, caller);
}

}  // namespace ai_utils
