#pragma once
// Pictures as records: one decoded by a picture worker, its answer, which its host widens into an image as
// it reads it; and one embedded in a model, inside the import record (ImportRecord.h). The bytes are those
// of protocol/RecordLayout.h.

#include <cstddef>
#include <memory>
#include <string>

#include "ZOLT/src/io/assimp/internal/HeldPictures.h"
#include "ZOLT/src/io/worker/protocol/RecordLayout.h"
#include "ZOLT/src/io/worker/protocol/RecordSource.h"
#include "ZOLT/src/io/worker/protocol/RecordStreams.h"

namespace zolt {
class Image;
namespace pictures {
struct DecodedPicture;
}
}  // namespace zolt

namespace zolt::worker {

// The packed bytes of a picture answer read at a time: large reads from the pipe straight into the image.
// Nearly 512 KiB, a whole number of pixels of every channel count.
constexpr std::size_t ANSWER_RUN_BYTES = 8 * 65535;

// One decoded picture alone: the picture worker's answer for one file, in the picture's own channels, as the
// decoder gave them. Its bytes are PictureRecordSize of the picture's sides and channels. `lend`, when
// given, takes the pixels, which then stay allocated and unchanged until the reader has taken them. False
// when the sink stopped it.
bool WritePictureRecord(const zolt::pictures::DecodedPicture& picture, const RecordSink& sink,
                        const RecordSink& lend = {});
// Reads one picture that must end with the source's bytes, widened to the image's four bytes a pixel as it
// arrives. Empty on success; otherwise, with the picture null, what is wrong with it in words for the user.
std::string ReadPictureRecord(RecordSource& source, std::shared_ptr<zolt::Image>& picture);

// A picture embedded in a model, as the import record holds it: its sides, channels and every pixel as
// the image keeps them. The reader refuses (record::Refused) a picture the decoder could not have made.
void WriteEmbeddedPicture(const ai_utils::PictureView& picture, record::RecordWriter& out);
// Its sides and channels, which come before its pixels (left null in the view).
ai_utils::PictureView ReadEmbeddedSides(record::RecordReader& in);
// Its pixels, after the sides read, into an image of their own.
std::shared_ptr<zolt::Image> ReadEmbeddedPixels(record::RecordReader& in, const ai_utils::PictureView& sides);

}  // namespace zolt::worker
