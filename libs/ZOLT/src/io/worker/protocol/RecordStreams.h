#pragma once
// The import record's buffered writer and reader, through which its values, texts and arrays go by the wire's
// codec (WireCodec.h). Used by the host side's record conversions, for the import record and the picture answer.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "ZOLT/src/io/worker/protocol/RecordSource.h"
#include "ZOLT/src/io/worker/protocol/WireCodec.h"

namespace zolt::worker {

// Takes the next bytes of a record; false stops the writing (a closed pipe).
using RecordSink = std::function<bool(const void* data, std::size_t size)>;

}  // namespace zolt::worker

namespace zolt::worker::record {

// Far beyond any name or path an import makes.
constexpr std::uint32_t MAX_TEXT = 1u << 20;
constexpr std::size_t BUFFER_BYTES = 64 * 1024;
// Room an array gets before its bytes arrive; it then grows eightfold as they do, up to its count.
constexpr std::uint64_t FIRST_CHUNK_BYTES = 64 * 1024;
// At least the reader's buffer, so that a run is read straight from the source.
constexpr std::size_t RUN_BYTES = BUFFER_BYTES;

// A record that does not read: what is wrong with it.
struct Refused {
    std::string problem;
};

[[noreturn]] inline void Refuse(std::string problem) { throw Refused{std::move(problem)}; }

// Gathers a record's small values in a buffer for its sink; large arrays go to the sink (or are lent) as
// they lie in memory.
class RecordWriter {
public:
    RecordWriter(const RecordSink& sink, const RecordSink& lend) : sink_(sink), lend_(lend)
    {
        buffer_.reserve(BUFFER_BYTES);
    }

    void Write(const void* data, std::size_t size)
    {
        if (failed_ || size == 0) return;
        if (buffer_.size() + size > BUFFER_BYTES) Flush();
        // Arrays go to the sink as they lie in memory.
        if (size >= BUFFER_BYTES) {
            if (!failed_) failed_ = !sink_(data, size);
            return;
        }
        const auto* bytes = static_cast<const unsigned char*>(data);
        buffer_.insert(buffer_.end(), bytes, bytes + size);
    }

    // An array of the parts, which stays as it is until the reader has taken it: lent when large.
    void Lasting(const void* data, std::size_t size)
    {
        if (!lend_ || size < BUFFER_BYTES) return Write(data, size);
        Flush();
        if (!failed_) failed_ = !lend_(data, size);
    }

    template <typename T>
    void Value(const T& value)
    {
        wire::PutFixed(*this, value);
    }

    void Text(const std::string& text) { wire::PutString(*this, text); }

    bool Finish()
    {
        Flush();
        return !failed_;
    }

private:
    void Flush()
    {
        if (!failed_ && !buffer_.empty()) failed_ = !sink_(buffer_.data(), buffer_.size());
        buffer_.clear();
    }

    const RecordSink& sink_;
    const RecordSink& lend_;
    std::vector<unsigned char> buffer_;
    bool failed_ = false;
};

// The room an array read gets next, with `have` of its `count` items in: a first chunk, then eightfold what
// has arrived (so that little is moved on the way, and few fresh pages are taken for rooms left behind),
// never past the count. Bounded by the bytes received, never by the count alone.
inline std::size_t NextRoom(std::uint64_t have, std::uint64_t count, std::size_t item_size)
{
    const std::uint64_t first = std::max<std::uint64_t>(1, FIRST_CHUNK_BYTES / item_size);
    return static_cast<std::size_t>(std::min(count, std::max(first, 8 * have)));
}

// Readies `bytes` of fresh room at `data` before they are written.
using PrepareRoom = void (*)(void* data, std::size_t bytes);

// Reads a record through a buffer of its own, refusing (Refuse) whatever does not read: a record cut short,
// a text past MAX_TEXT.
class RecordReader {
public:
    // `prepare_to_fill` readies fresh room for the bytes an array is about to receive.
    RecordReader(RecordSource& source, PrepareRoom prepare_to_fill)
        : source_(source), prepare_to_fill_(prepare_to_fill), buffer_(BUFFER_BYTES)
    {
    }

    // Exactly size bytes: a record that ends first is refused (thrown), so this is true when it returns.
    bool ReadAll(void* data, std::size_t size)
    {
        auto* target = static_cast<unsigned char*>(data);
        while (size > 0) {
            if (begin_ == end_) {
                // Large arrays are read in place; a source that claims more than it was asked is not believed.
                if (size >= buffer_.size()) {
                    const std::size_t got = std::min(source_.Read(target, size), size);
                    if (got == 0) Refuse("is cut short");
                    received_ += got;
                    target += got;
                    size -= got;
                    continue;
                }
                begin_ = 0;
                end_ = std::min(source_.Read(buffer_.data(), buffer_.size()), buffer_.size());
                if (end_ == 0) Refuse("is cut short");
                received_ += end_;
            }
            const std::size_t taken = std::min(size, end_ - begin_);
            std::memcpy(target, buffer_.data() + begin_, taken);
            begin_ += taken;
            target += taken;
            size -= taken;
        }
        return true;
    }

    template <typename T>
    T Value()
    {
        T value;
        wire::TakeFixed(*this, value);
        return value;
    }

    // Count items of T into out, whose storage grows as their bytes arrive (see NextRoom); check(first, n)
    // sees each run of items as it comes.
    template <typename Items, typename Check>
    void Array(std::uint64_t count, Items& out, Check check)
    {
        using T = typename Items::value_type;
        static_assert(std::is_trivially_copyable_v<T>);
        out.clear();
        // The items come through a run of their own, which the source fills directly and the cache holds,
        // and the array grows by them: growing it by zeros first would write all its memory twice.
        std::vector<T> run(static_cast<std::size_t>(std::min<std::uint64_t>(count, RUN_BYTES / sizeof(T) + 1)));
        while (out.size() < count) {
            const std::size_t next = NextRoom(out.size(), count, sizeof(T));
            if (next > out.capacity()) {
                // Fresh room, prepared before anything is written to it.
                Items grown;
                grown.reserve(next);
                prepare_to_fill_(grown.data(), next * sizeof(T));
                grown.assign(out.begin(), out.end());
                out.swap(grown);
            }
            while (out.size() < next) {
                const std::size_t taken = std::min(run.size(), next - out.size());
                ReadAll(run.data(), taken * sizeof(T));
                check(run.data(), taken);
                out.insert(out.end(), run.data(), run.data() + taken);
            }
        }
    }

    // Bytes read from the source and not used yet.
    std::size_t Buffered() const { return end_ - begin_; }
    // Bytes of the record read so far.
    std::uint64_t Taken() const { return received_ - Buffered(); }

    std::string Text()
    {
        std::uint32_t length = 0;
        if (wire::TakeLength(*this, length, MAX_TEXT) == wire::Taken::TooLong) {
            Refuse("holds a name of " + std::to_string(length) + " bytes");
        }
        std::string text;
        wire::TakeBytes(*this, text, length);
        return text;
    }

private:
    RecordSource& source_;
    PrepareRoom prepare_to_fill_;
    std::vector<unsigned char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::uint64_t received_ = 0;
};

}  // namespace zolt::worker::record
