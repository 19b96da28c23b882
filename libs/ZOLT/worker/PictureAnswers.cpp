#include "ZOLT/worker/PictureAnswers.h"

#include <cstdint>
#include <string>
#include <vector>

#include <unistd.h>

#include "ZOLT/src/io/internal/PictureDecoding.h"
#include "ZOLT/src/io/worker/host/PictureRecord.h"
#include "ZOLT/src/io/worker/protocol/WireCodec.h"

namespace zolt::worker {

namespace {

// Decoded pictures whose pixels were lent to the pipe: their memory is neither freed nor used again until
// the host has read them.
using LentPictures = std::vector<pictures::DecodedPicture::Pixels>;

// The bytes a picture's pixels take as RGBA, as the budget weighs them.
std::uint64_t Weight(int width, int height) { return std::uint64_t(width) * std::uint64_t(height) * 4; }

void SendRefusal(PipeSink& sink, const PictureRefusal& refusal)
{
    WriteAnswerFrame(sink, false);
    WritePictureRefusal(sink, refusal);
    sink.Flush();
}

void SendPicture(PipeSink& sink, pictures::DecodedPicture& picture, LentPictures& lent)
{
    WriteAnswerFrame(sink, true);
    wire::PutFixed(sink, PictureRecordSize(picture.width, picture.height, picture.channels));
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

// Reads, decodes and answers one picture; its pixels count against what is left of the budget.
void AnswerPicture(PipeSink& sink, int file, std::uint64_t file_size, const std::string& name, const PictureLook& look,
                   std::uint64_t& budget_left, LentPictures& lent)
{
    PictureRefusal refusal;
    // Judged by its first bytes before the rest is read: a file that holds no picture, or one whose header
    // puts it past the limits or the budget, costs no more reading nor the memory to hold it. The rest is
    // read after them.
    pictures::PictureBytes bytes = pictures::ReadPictureStart(file, file_size, pictures::FIRST_BYTES, refusal.reason);
    if (!refusal.reason.empty()) return SendRefusal(sink, refusal);
    // The check of the whole file goes on where that of its first bytes stopped.
    pictures::PictureCheck check(name);
    if (bytes.size() < file_size) {
        const pictures::PictureHeader first = check.FirstBytes(bytes.data(), bytes.size(), file_size);
        refusal.reason = first.reason;
        refusal.past_budget = first.reason.empty() && Weight(first.width, first.height) > budget_left;
        if (refusal.past_budget) {
            refusal.width = static_cast<std::uint32_t>(first.width);
            refusal.height = static_cast<std::uint32_t>(first.height);
        }
        if (!refusal.reason.empty() || refusal.past_budget) return SendRefusal(sink, refusal);
        pictures::ReadPictureRest(file, file_size, bytes, refusal.reason);
        if (!refusal.reason.empty()) return SendRefusal(sink, refusal);
    }
    if (look) look(bytes);
    std::uint64_t weight = 0;
    // Weighed from its checked header, before anything is decoded.
    pictures::DecodedPicture picture =
        check.Decode(bytes.data(), bytes.size(), [&](const pictures::PictureHeader& header) {
            weight = Weight(header.width, header.height);
            refusal.past_budget = weight > budget_left;
            refusal.width = static_cast<std::uint32_t>(header.width);
            refusal.height = static_cast<std::uint32_t>(header.height);
            return !refusal.past_budget;
        });
    bytes = pictures::PictureBytes();
    if (picture.pixels == nullptr) {
        if (!refusal.past_budget) refusal = PictureRefusal{false, 0, 0, picture.reason};
        return SendRefusal(sink, refusal);
    }
    budget_left -= weight;
    SendPicture(sink, picture, lent);
}

}  // namespace

void AnswerPictures(WorkerSession& session, const PictureBatch& batch, const PictureLook& look)
{
    const std::vector<int>& files = session.Request().files;
    // Within the budget, as every decoded picture is; the process ends without freeing those still lent.
    LentPictures lent;
    std::uint64_t budget_left = batch.budget;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // The pictures the host has read go before another is decoded.
        if (!session.Sink().HoldsLentPages()) lent.clear();
        AnswerPicture(session.Sink(), files[i], batch.sizes[i], batch.names[i], look, budget_left, lent);
        ::close(files[i]);
    }
    // The process ends next: pictures the host has yet to read are left to its end, as freeing one writes
    // into its memory.
    if (session.Sink().HoldsLentPages()) {
        for (pictures::DecodedPicture::Pixels& pixels : lent) pixels.release();
    }
}

}  // namespace zolt::worker
