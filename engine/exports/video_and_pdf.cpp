// Exports: Video and PDF documents.
#include "api/calvcore.h"
#include "core/picture_view.h"
#include "engine/engine.h"
#include "engine/exports/support.h"
#include "io/media.h"
#include "io/pdf_maker.h"
#include "io/system_queries.h"

using namespace calv;

namespace {

// Writes the collected pictures, deletes them when the document is in place, and forgets
// them either way.
int32_t MakePdf(const char* destination, bool slideShow, const char* failureText) {
    Engine& e = GlobalEngine();
    // The text placed in the last error combines the export's name with the reason MakePdf
    // reports.
    const int32_t done = Guarded(e, failureText, 0, [&] {
        std::string why;
        PdfOptions options;
        options.slideShow = slideShow;
        // This calls the four-argument MakePdf, which writes the document, not this helper.
        if (MakePdf(e.media.pdfPictures, destination, options, why)) return 1;
        SetLastError(e.process,
                     (std::string(slideShow ? "I2PDF_MakePDFSlideshow: " : "I2PDF_MakePDF: ") + why).c_str());
        return 0;
    });
    // The list is cleared after Guarded whatever the outcome, so the next document starts with no
    // pictures.
    e.media.pdfPictures.clear();
    return done;
}

}  // namespace

extern "C" {

void* CVX_CreateAVI(const char* destination, int32_t framePeriod) {
    Engine& e = GlobalEngine();
    // The writer pointer is the handle returned to the host. On failure the result is null, and
    // "CreateAVI: " plus the reason is set as the last error.
    return Guarded(e, "CreateAVI Excpt", static_cast<void*>(nullptr), [&]() -> void* {
        std::string why;
        VideoWriter* video = CreateVideo(e.media, destination, framePeriod, why);
        if (!video) SetLastError(e.process, ("CreateAVI: " + why).c_str());
        return video;
    });
}

int32_t CVX_WriteAVI(const char* path) {
    Engine& e = GlobalEngine();
    // kVideoGeneralError is the fallback when Guarded does not let the write finish.
    return Guarded(e, "WriteAVI Excpt", kVideoGeneralError, [&] { return WriteVideoBitmap(e.media, path); });
}

int32_t CVX_WriteAVI_RGB24(const uint8_t* pixels, int32_t width, int32_t height) {
    Engine& e = GlobalEngine();
    // The checks run in order. With no open video the result is kVideoBadHandle, before the buffer
    // is even looked at. A refused buffer then gives kVideoBadParameter, and otherwise the
    // writer's own result is returned.
    if (!e.media.video) return kVideoBadHandle;
    const HostBuffer host = PackedBuffer(pixels, width, height, 3);
    if (!Usable(e, host, "WriteAVI_RGB24 Excpt")) return kVideoBadParameter;
    return Guarded(e, "WriteAVI_RGB24 Excpt", kVideoGeneralError,
                   [&] { return WriteVideoRGB24(e.media, ConstBytePicture(host)); });
}

int32_t CVX_CloseAVI(void) {
    Engine& e = GlobalEngine();
    Guarded(e, "CloseAVI Excpt", [&] {
        std::string why;
        if (!CloseVideo(e.media, why)) SetLastError(e.process, ("CloseAVI: " + why).c_str());
    });
    // Always returns 0. A failed close shows only in the last error.
    return 0;
}

int32_t CVX_I2PDF_Reset(void) {
    GlobalEngine().media.pdfPictures.clear();
    // Always returns 1.
    return 1;
}

int32_t CVX_I2PDF_AddImage(const char* path) {
    Engine& e = GlobalEngine();
    return Guarded(e, "I2PDF_AddImage Excpt", 0, [&] {
        // A path that IsPdfPicture rejects gives 0 and is not added. Repeating a path adds it
        // again.
        if (!IsPdfPicture(path)) return 0;
        e.media.pdfPictures.emplace_back(path);
        return 1;
    });
}

// Both PDF exports share MakePdf and differ only in the slideshow option and the failure text.
int32_t CVX_I2PDF_MakePDF(const char* destination) { return MakePdf(destination, false, "I2PDF_MakePDF Excpt"); }

int32_t CVX_I2PDF_MakePDFSlideshow(const char* destination) {
    return MakePdf(destination, true, "I2PDF_MakePDFSlideshow Excpt");
}

}  // extern "C"
