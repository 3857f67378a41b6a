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
int32_t makePdf(const char* destination, bool slideShow, const char* failureText) {
    Engine& e = globalEngine();
    const int32_t done = guarded(e, failureText, 0, [&] {
        std::string why;
        PdfOptions options;
        options.slideShow = slideShow;
        if (MakePdf(e.media.pdfPictures, destination, options, why)) return 1;
        setLastError(e.process,
                     (std::string(slideShow ? "I2PDF_MakePDFSlideshow: " : "I2PDF_MakePDF: ") + why).c_str());
        return 0;
    });
    e.media.pdfPictures.clear();
    return done;
}

}  // namespace

extern "C" {

void* CVX_CreateAVI(const char* destination, int32_t framePeriod) {
    Engine& e = globalEngine();
    return guarded(e, "CreateAVI Excpt", static_cast<void*>(nullptr), [&]() -> void* {
        std::string why;
        VideoWriter* video = CreateVideo(e.media, destination, framePeriod, why);
        if (!video) setLastError(e.process, ("CreateAVI: " + why).c_str());
        return video;
    });
}

int32_t CVX_WriteAVI(const char* path) {
    Engine& e = globalEngine();
    return guarded(e, "WriteAVI Excpt", kVideoGeneralError, [&] { return WriteVideoBitmap(e.media, path); });
}

int32_t CVX_WriteAVI_RGB24(const uint8_t* pixels, int32_t width, int32_t height) {
    Engine& e = globalEngine();
    if (!e.media.video) return kVideoBadHandle;
    const HostBuffer host = packedBuffer(pixels, width, height, 3);
    if (!usable(e, host, "WriteAVI_RGB24 Excpt")) return kVideoBadParameter;
    return guarded(e, "WriteAVI_RGB24 Excpt", kVideoGeneralError,
                   [&] { return WriteVideoRGB24(e.media, ConstBytePicture(host)); });
}

int32_t CVX_CloseAVI(void) {
    Engine& e = globalEngine();
    guarded(e, "CloseAVI Excpt", [&] {
        std::string why;
        if (!CloseVideo(e.media, why)) setLastError(e.process, ("CloseAVI: " + why).c_str());
    });
    return 0;
}

int32_t CVX_I2PDF_Reset(void) {
    globalEngine().media.pdfPictures.clear();
    return 1;
}

int32_t CVX_I2PDF_AddImage(const char* path) {
    Engine& e = globalEngine();
    return guarded(e, "I2PDF_AddImage Excpt", 0, [&] {
        if (!isPdfPicture(path)) return 0;
        e.media.pdfPictures.emplace_back(path);
        return 1;
    });
}

int32_t CVX_I2PDF_MakePDF(const char* destination) { return makePdf(destination, false, "I2PDF_MakePDF Excpt"); }

int32_t CVX_I2PDF_MakePDFSlideshow(const char* destination) {
    return makePdf(destination, true, "I2PDF_MakePDFSlideshow Excpt");
}

}  // extern "C"
