#include "ZOLT/src/io/worker/PictureAnswers.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include <malloc.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ZOLT/src/io/internal/PictureDecoding.h"
#include "ZOLT/src/io/internal/PictureFile.h"
#include "ZOLT/src/io/worker/ImportRecord.h"

namespace zolt::worker {

namespace {

// Threads beside the main one that decode pictures ahead of the answers; the host widens what they
// decoded on a processor of its own.
constexpr int MOST_DECODING_THREADS = 4;
// File bytes that the pictures besides a batch's largest must hold for threads to decode them: starting
// and ending threads costs a few milliseconds, which a batch with a few small pictures beside one large one
// never wins back (the large one sets its time).
constexpr std::uint64_t THREADS_WORTH_BYTES = std::uint64_t(256) << 10;
// Decoded bytes held ahead of the answer being sent: past it, a thread waits before it decodes more,
// unless the picture it has is the one to be answered next.
constexpr std::uint64_t MOST_BYTES_AHEAD = std::uint64_t(128) << 20;
// stb_image keeps its tables on the heap: a small stack serves.
#ifdef ZOLT_ADDRESS_SANITIZER
constexpr std::size_t DECODING_STACK = std::size_t(16) << 20;
#else
constexpr std::size_t DECODING_STACK = std::size_t(4) << 20;
#endif

void SendRefusal(PipeSink& sink, const PictureRefusal& refusal)
{
    WriteAnswerFrame(sink, false);
    WritePictureRefusal(sink, refusal);
    sink.Flush();
}

// Decoded pictures whose pixels were lent to the pipe: their memory is neither freed nor used again until
// the host has read them.
using LentPictures = std::vector<pictures::DecodedPicture::Pixels>;

// One picture of the batch, from its file's bytes to its decoded pixels.
struct PictureJob {
    pictures::PictureBytes bytes;
    // Why the file's bytes could not be read; nothing is decoded then.
    std::string unreadable;
    pictures::DecodedPicture picture;
    // Set once the header passed the decoding's check.
    bool checked = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // The picture's bytes as RGBA pixels, which the budget is weighed in.
    std::uint64_t weight = 0;
    // Whether its weight counts in the bytes held ahead.
    bool held = false;
    bool done = false;
};

// The batch's pictures, decoded by a few threads and the main one in the order of the batch and answered
// in that order by the main one. Each picture is weighed against what is left of the budget when its turn
// to be answered comes, so that the outcome is the one of decoding them one by one: a thread decodes a
// picture that fits the whole budget, and the answer drops it when the pictures before it took too much.
class PictureDecoding {
public:
    PictureDecoding(const PictureBatch& batch, const std::function<void(const pictures::PictureBytes&)>& look)
        : batch_(batch), look_(look), jobs_(batch.names.size())
    {
    }

    ~PictureDecoding()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        for (pthread_t thread : threads_) ::pthread_join(thread, nullptr);
    }

    // Starts up to `count` threads; with none, the main thread decodes each picture in its turn.
    void StartThreads(int count)
    {
        if (count <= 0) return;
        // The threads' allocations share the main heap, so that the process's memory stays as it was with one
        // thread; stb_image allocates a few large blocks per picture.
        ::mallopt(M_ARENA_MAX, 1);
        pthread_attr_t attributes;
        if (::pthread_attr_init(&attributes) != 0) return;
        ::pthread_attr_setstacksize(&attributes, DECODING_STACK);
        for (int i = 0; i < count; ++i) {
            pthread_t thread;
            // A process that may start no thread decodes on the main one alone.
            if (::pthread_create(&thread, &attributes, &PictureDecoding::RunThread, this) != 0) break;
            threads_.push_back(thread);
        }
        ::pthread_attr_destroy(&attributes);
    }

    // Reads the files of the pictures after `answering` (it included) that the threads are to decode next,
    // in order, and closes them: `count` of them at most, and no more once the bytes read ahead of the
    // answers reach what the decoded pictures may hold.
    void ReadAhead(const std::vector<int>& files, std::size_t answering, std::size_t count)
    {
        const std::size_t last = std::min(answering + count, files.size());
        for (; read_ < last && (read_ <= answering || bytes_ahead_ < MOST_BYTES_AHEAD); ++read_) {
            PictureJob& job = jobs_[read_];
            job.bytes = pictures::ReadPictureDescriptor(files[read_], job.unreadable);
            ::close(files[read_]);
            bytes_ahead_ += job.bytes.size();
            std::lock_guard<std::mutex> lock(mutex_);
            job.done = !job.unreadable.empty();
            readable_ = read_ + 1;
            changed_.notify_all();
        }
    }

    // The picture `index`, once decoded: here when no thread has taken it.
    PictureJob& Finish(std::size_t index)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        answering_ = index;
        changed_.notify_all();
        while (!jobs_[index].done) {
            if (next_ == index && index < readable_) {
                ++next_;
                lock.unlock();
                Decode(index);
                lock.lock();
                continue;
            }
            changed_.wait(lock);
        }
        return jobs_[index];
    }

    // The picture `index` is answered: its file's bytes and pixels not lent to the pipe are freed.
    void Answered(std::size_t index)
    {
        PictureJob& job = jobs_[index];
        bytes_ahead_ -= job.bytes.size();
        job.bytes = pictures::PictureBytes();
        job.picture = pictures::DecodedPicture();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (job.held) held_ -= job.weight;
            job.held = false;
        }
        changed_.notify_all();
    }

    std::size_t ThreadCount() const { return threads_.size(); }

private:
    static void* RunThread(void* self)
    {
        static_cast<PictureDecoding*>(self)->DecodeAsTaken();
        return nullptr;
    }

    void DecodeAsTaken()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return stopping_ || next_ < readable_; });
            if (stopping_) return;
            const std::size_t index = next_++;
            lock.unlock();
            Decode(index);
            lock.lock();
        }
    }

    void Decode(std::size_t index)
    {
        PictureJob& job = jobs_[index];
        if (job.unreadable.empty()) {
            if (look_) look_(job.bytes);
            job.picture = pictures::DecodePicture(job.bytes.data(), job.bytes.size(), batch_.names[index], {},
                                                  [&](const pictures::PictureHeader& header) {
                                                      return MayDecode(index, header);
                                                  });
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job.done = true;
        }
        changed_.notify_all();
    }

    // Weighs the checked picture; waits while the bytes held ahead leave no room for it.
    bool MayDecode(std::size_t index, const pictures::PictureHeader& header)
    {
        PictureJob& job = jobs_[index];
        job.checked = true;
        job.width = static_cast<std::uint32_t>(header.width);
        job.height = static_cast<std::uint32_t>(header.height);
        job.weight = std::uint64_t(job.width) * job.height * 4;
        // Past the whole budget it cannot fit whatever the pictures before it take.
        if (job.weight > batch_.budget) return false;
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return index == answering_ || held_ == 0 || held_ + job.weight <= MOST_BYTES_AHEAD; });
        held_ += job.weight;
        job.held = true;
        return true;
    }

    const PictureBatch& batch_;
    const std::function<void(const pictures::PictureBytes&)>& look_;
    std::vector<PictureJob> jobs_;
    std::vector<pthread_t> threads_;
    // The main thread's alone: the files read so far, and their bytes not yet answered.
    std::size_t read_ = 0;
    std::uint64_t bytes_ahead_ = 0;
    // Below: what the threads share, under the mutex: the files that may be decoded, the next picture to
    // be taken, the one being answered and the decoded bytes held ahead.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t readable_ = 0;
    std::size_t next_ = 0;
    std::size_t answering_ = 0;
    std::uint64_t held_ = 0;
    bool stopping_ = false;
};

// Whether the batch's pictures give threads enough to decode, from their files' sizes.
bool WorthThreads(const std::vector<int>& files)
{
    std::uint64_t total = 0;
    std::uint64_t largest = 0;
    for (int fd : files) {
        struct stat file {};
        if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) continue;
        const auto size = static_cast<std::uint64_t>(file.st_size);
        total += size;
        largest = std::max(largest, size);
    }
    return total - largest >= THREADS_WORTH_BYTES;
}

// Answers one decoded picture, or says why there is none.
void AnswerPicture(PipeSink& sink, PictureJob& job, std::uint64_t& budget_left, LentPictures& lent)
{
    // The pictures the host has read go before another is answered.
    if (!sink.HoldsLentPages()) lent.clear();
    PictureRefusal refusal;
    if (!job.unreadable.empty()) {
        refusal.reason = job.unreadable;
        SendRefusal(sink, refusal);
        return;
    }
    if (job.checked && job.weight > budget_left) {
        refusal.past_budget = true;
        refusal.width = job.width;
        refusal.height = job.height;
        SendRefusal(sink, refusal);
        return;
    }
    pictures::DecodedPicture& picture = job.picture;
    if (picture.pixels == nullptr) {
        refusal.reason = picture.reason;
        SendRefusal(sink, refusal);
        return;
    }
    budget_left -= job.weight;
    WriteAnswerFrame(sink, true);
    const std::uint64_t size = PictureRecordSize(picture.width, picture.height, picture.channels);
    sink.Write(&size, sizeof size);
    bool lending = false;
    WritePictureRecord(
        picture, [&](const void* data, std::size_t count) { return sink.Write(data, count); },
        [&](const void* data, std::size_t count) {
            lending = true;
            return sink.Lend(data, count);
        });
    sink.Flush();
    if (lending) lent.push_back(std::move(picture.pixels));
}

}  // namespace

void AnswerPictures(WorkerSession& session, const PictureBatch& batch, const PictureHooks& hooks)
{
    const std::vector<int>& files = session.Request().files;
    // Within the budget, as every decoded picture is; the process ends without freeing those still lent.
    LentPictures lent;
    std::uint64_t budget_left = batch.budget;
    {
        PictureDecoding decoding(batch, hooks.decoding);
        if (!batch.one_at_a_time && files.size() > 1 && WorthThreads(files)) {
            decoding.StartThreads(std::min({session.Processors(), MOST_DECODING_THREADS, int(files.size() - 1)}));
        }
        // Each thread has a picture read for it beside the one being answered.
        const std::size_t ahead = decoding.ThreadCount() + 1;
        for (std::size_t i = 0; i < files.size(); ++i) {
            decoding.ReadAhead(files, i, ahead);
            PictureJob& job = decoding.Finish(i);
            if (hooks.answering && job.unreadable.empty()) hooks.answering(job.bytes);
            AnswerPicture(session.Sink(), job, budget_left, lent);
            decoding.Answered(i);
        }
    }
    // The process ends next: pictures the host has yet to read are left to its end, as freeing one writes
    // into its memory.
    if (session.Sink().HoldsLentPages()) {
        for (pictures::DecodedPicture::Pixels& pixels : lent) pixels.release();
    }
}

}  // namespace zolt::worker
