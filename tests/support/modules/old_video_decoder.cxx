// A decoder module that answers with a table of another interface version: the video player must
// refuse it before it calls anything in it (its functions are all null).
#include "platform/media/VideoDecoderModule.h"

namespace {

const BlendoraVideoDecoderApi TABLE = {
    sizeof(BlendoraVideoDecoderApi),
    Media::VIDEO_DECODER_VERSION + 1,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const BlendoraVideoDecoderApi* BlendoraVideoDecoderTable() {
    return &TABLE;
}
