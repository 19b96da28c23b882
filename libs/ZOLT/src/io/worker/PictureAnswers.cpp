#include "ZOLT/src/io/worker/PictureAnswers.h"

#include <unistd.h>

#include "ZOLT/src/io/internal/PictureDecoding.h"
#include "ZOLT/src/io/internal/PictureFile.h"
#include "ZOLT/src/io/worker/ImportRecord.h"

namespace zolt::worker {

namespace {

void SendRefusal(PipeSink& sink, const PictureRefusal& refusal)
{
    WriteAnswerFrame(sink, false);
    WritePictureRefusal(sink, refusal);
    sink.Flush();
}

// Decoded pictures whose pixels were lent to the pipe: their memory is neither freed nor used again until
// the host has read them.
using LentPictures = std::vector<pictures::DecodedPicture::Pixels>;

// Decodes one picture, or says why not; a picture past what is left of the budget is not decoded.
void AnswerPicture(PipeSink& sink, const pictures::PictureBytes& bytes, const std::string& name,
                   std::uint64_t& budget_left, LentPictures& lent)
{
    // The pictures the host has read go before another is decoded.
    if (!sink.HoldsLentPages()) lent.clear();
    PictureRefusal refusal;
    std::uint64_t weight = 0;
    // Weighed from the header that the decoding's own check reads, so that the picture is checked once.
    pictures::DecodedPicture picture =
        pictures::DecodePicture(bytes.data(), bytes.size(), name, {}, [&](const pictures::PictureHeader& header) {
            weight = std::uint64_t(header.width) * std::uint64_t(header.height) * 4;
            refusal.past_budget = weight > budget_left;
            refusal.width = static_cast<std::uint32_t>(header.width);
            refusal.height = static_cast<std::uint32_t>(header.height);
            return !refusal.past_budget;
        });
    if (picture.pixels != nullptr) {
        budget_left -= weight;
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
        return;
    }
    if (!refusal.past_budget) {
        refusal.reason = picture.reason;
        refusal.width = 0;
        refusal.height = 0;
    }
    SendRefusal(sink, refusal);
}

}  // namespace

void AnswerPictures(WorkerSession& session, const PictureBatch& batch,
                    const std::function<void(const pictures::PictureBytes& bytes)>& look)
{
    std::uint64_t budget_left = batch.budget;
    // Within the budget, as every decoded picture is; the process ends without freeing those still lent.
    LentPictures lent;
    const std::vector<int>& files = session.Request().files;
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::string unreadable;
        pictures::PictureBytes bytes = pictures::ReadPictureDescriptor(files[i], unreadable);
        ::close(files[i]);
        if (!unreadable.empty()) {
            PictureRefusal refusal;
            refusal.reason = unreadable;
            SendRefusal(session.Sink(), refusal);
            continue;
        }
        if (look) look(bytes);
        AnswerPicture(session.Sink(), bytes, batch.names[i], budget_left, lent);
    }
    // The process ends next: pictures the host has yet to read are left to its end, as freeing one writes
    // into its memory.
    if (session.Sink().HoldsLentPages()) {
        for (pictures::DecodedPicture::Pixels& pixels : lent) pixels.release();
    }
}

}  // namespace zolt::worker
