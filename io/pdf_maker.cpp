/*
 * Builds a PDF from picture files with libharu. Each picture becomes an image in the document:
 * JPEGs are embedded directly, and every other format is decoded to RGB, with a grey soft mask
 * when some pixel is not opaque. Each image is drawn on its own page, sized to the picture plus a
 * border. HaruErrors is shared with the document through the error handler and records the first
 * libharu status for messages. The document is saved to a hidden temporary file in the target's
 * folder, renamed over the target, and then the pictures may be deleted.
 */
#include "io/pdf_maker.h"

#include <hpdf.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "imaging/image_file.h"

namespace calv {
namespace {

namespace fs = std::filesystem;

// libharu reports errors through a handler and the calls' results; the first is kept.
struct HaruErrors {
    // Stays HPDF_OK until the handler sees an error; later errors never overwrite it.
    HPDF_STATUS first = HPDF_OK;
};
void OnHaruError(HPDF_STATUS error, HPDF_STATUS detail, void* user) {
    auto* errors = static_cast<HaruErrors*>(user);
    if (errors->first == HPDF_OK) errors->first = error;
    (void)detail;
}

struct DocFree {
    // Lets Doc free the document on every early return in MakePdf.
    void operator()(HPDF_Doc doc) const { HPDF_Free(doc); }
};
using Doc = std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, DocFree>;

ImageFormat FormatOf(const char* path) {
    // The buffer is zero-filled, but only the n bytes actually read are passed on, so a short file
    // is judged by its real length.
    uint8_t head[512] = {};  // enough for every format's signature (PCX needs its 128-byte header)
    std::FILE* f = std::fopen(path, "rb");
    // A file that cannot be opened is Unknown, so IsPdfPicture rejects it.
    if (!f) return ImageFormat::Unknown;
    const std::size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return GuessImageFormat(head, n);
}

// The picture as an image of the document: JPEG files as they are, every other format
// decoded and stored losslessly (deflated), with its alpha as a soft mask when any pixel
// is not opaque. Null when it cannot be read.
HPDF_Image LoadPicture(HPDF_Doc doc, const std::string& path, int32_t& width, int32_t& height) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(path.c_str(), bytes)) return nullptr;
    const ImageFormat format = GuessImageFormat(bytes.data(), bytes.size());
    if (format == ImageFormat::JPEG) {
        // libharu reads the file again from its path; the bytes already read are used only for the
        // format check and the fallback.
        if (HPDF_Image jpeg = HPDF_LoadJpegImageFromFile(doc, path.c_str())) {
            width = int32_t(HPDF_Image_GetWidth(jpeg));
            height = int32_t(HPDF_Image_GetHeight(jpeg));
            return jpeg;
        }
        HPDF_ResetError(doc);  // a JPEG libharu cannot embed as it is (progressive, CMYK): decode it
    }
    DecodedImage picture;
    if (!DecodeImage(bytes.data(), bytes.size(), picture)) return nullptr;
    // Releases the file bytes before the RGB and alpha buffers are allocated, lowering peak
    // memory.
    bytes = {};
    const std::size_t pixels = std::size_t(picture.width) * std::size_t(picture.height);
    std::vector<uint8_t> rgb(pixels * 3), alpha(pixels);
    bool opaque = true;
    for (std::size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = &picture.rgba[i * 4];
        rgb[i * 3] = p[0], rgb[i * 3 + 1] = p[1], rgb[i * 3 + 2] = p[2];
        alpha[i] = p[3];
        // Stays true only when every alpha value is 255.
        opaque = opaque && p[3] == 255;
    }
    const auto w = HPDF_UINT(picture.width), h = HPDF_UINT(picture.height);
    HPDF_Image image = HPDF_LoadRawImageFromMem(doc, rgb.data(), w, h, HPDF_CS_DEVICE_RGB, 8);
    if (!image) return nullptr;
    // Only pictures with some transparency get a soft mask; opaque ones are stored as plain RGB.
    if (!opaque) {
        HPDF_Image mask = HPDF_LoadRawImageFromMem(doc, alpha.data(), w, h, HPDF_CS_DEVICE_GRAY, 8);
        if (!mask || HPDF_Image_AddSMask(image, mask) != HPDF_OK) return nullptr;
    }
    width = picture.width;
    height = picture.height;
    return image;
}

bool AddPage(HPDF_Doc doc, HPDF_Image image, int32_t width, int32_t height, const PdfOptions& options) {
    // Converts pixels at 96 dpi to points. For example, 960 x 720 pixels gives 720 x 540 points,
    // on a page of 760 x 580.
    const double w = width * kPdfPointsPerPixel, h = height * kPdfPointsPerPixel;
    const double pageW = w + 2 * kPdfBorderPoints, pageH = h + 2 * kPdfBorderPoints;
    HPDF_Page page = HPDF_AddPage(doc);
    if (!page) return false;
    const float grey = kPdfBorderGrey / 255.0f;
    // The drawing order matters: grey over the whole page, then white under the picture's area,
    // then the picture on top. The && chain stops at the first call that fails.
    bool ok = HPDF_Page_SetWidth(page, HPDF_REAL(pageW)) == HPDF_OK &&
              HPDF_Page_SetHeight(page, HPDF_REAL(pageH)) == HPDF_OK &&
              HPDF_Page_SetRGBFill(page, grey, grey, grey) == HPDF_OK &&
              HPDF_Page_Rectangle(page, 0, 0, HPDF_REAL(pageW), HPDF_REAL(pageH)) == HPDF_OK &&
              HPDF_Page_Fill(page) == HPDF_OK &&
              // White paper under the picture, where its transparent pixels show.
              HPDF_Page_SetRGBFill(page, 1, 1, 1) == HPDF_OK &&
              HPDF_Page_Rectangle(page, HPDF_REAL(kPdfBorderPoints), HPDF_REAL(kPdfBorderPoints), HPDF_REAL(w),
                                  HPDF_REAL(h)) == HPDF_OK &&
              HPDF_Page_Fill(page) == HPDF_OK &&
              HPDF_Page_DrawImage(page, image, HPDF_REAL(kPdfBorderPoints), HPDF_REAL(kPdfBorderPoints), HPDF_REAL(w),
                                  HPDF_REAL(h)) == HPDF_OK;
    // The transition is set only after the page has been drawn successfully.
    if (ok && options.slideShow)
        ok = HPDF_Page_SetSlideShow(page, HPDF_TS_BOX_IN, HPDF_REAL(kSlideSeconds),
                                    HPDF_REAL(kSlideTransitionSeconds)) == HPDF_OK;
    return ok;
}

// A new empty file beside `target`, for writing the document before it takes the name.
std::string TemporaryBeside(const fs::path& target) {
    // The hidden name sits in the same folder, so the final rename does not cross filesystems;
    // mkstemp replaces the XXXXXX.
    std::string name = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(name.data());
    // An empty name tells MakePdf the folder cannot be written.
    if (fd < 0) return {};
    ::close(fd);
    return name;
}

bool SamePlace(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    // On error weakly_canonical returns an empty path. If both calls fail, the two paths compare
    // equal and the picture is kept.
    return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

}  // namespace

// Null or empty paths are rejected without opening anything.
bool IsPdfPicture(const char* path) { return path && *path && FormatOf(path) != ImageFormat::Unknown; }

bool MakePdf(const std::vector<std::string>& pictures, const char* outputPath, const PdfOptions& options,
             std::string& why) {
    if (!outputPath || !*outputPath) {
        why = "no output file";
        return false;
    }
    if (pictures.empty()) {
        why = "no pictures added";
        return false;
    }
    HaruErrors errors;
    Doc doc(HPDF_New(OnHaruError, &errors));
    if (!doc) {
        why = "out of memory";
        return false;
    }
    // Compresses every stream in the document.
    HPDF_SetCompressionMode(doc.get(), HPDF_COMP_ALL);
    if (options.slideShow) HPDF_SetPageMode(doc.get(), HPDF_PAGE_MODE_FULL_SCREEN);
    // The first unreadable picture or failed page aborts the document before any file has been
    // created.
    for (const std::string& path : pictures) {
        int32_t w = 0, h = 0;
        HPDF_Image image = LoadPicture(doc.get(), path, w, h);
        if (!image) {
            why = path + ": not a picture that can be read";
            return false;
        }
        if (!AddPage(doc.get(), image, w, h, options)) {
            // The libharu status is reported as its number.
            why = path + ": the page cannot be made (libharu error " + std::to_string(errors.first) + ")";
            return false;
        }
    }
    const fs::path target(outputPath);
    const std::string temporary = TemporaryBeside(target);
    if (temporary.empty()) {
        why = std::string(outputPath) + ": the folder cannot be written";
        return false;
    }
    if (HPDF_SaveToFile(doc.get(), temporary.c_str()) != HPDF_OK) {
        // The partly written temporary file is removed so nothing is left beside the target.
        std::remove(temporary.c_str());
        why = std::string(outputPath) + ": the document cannot be written";
        return false;
    }
    // The document is freed before the rename, since it is no longer needed.
    doc.reset();
    // mkstemp makes the file readable by its owner only; a document gets the usual rights.
    std::error_code ec;
    // A failure to set permissions is ignored; the document is still renamed into place.
    fs::permissions(temporary, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                   fs::perms::others_read, ec);
    // rename replaces an existing file at outputPath.
    if (std::rename(temporary.c_str(), outputPath) != 0) {
        std::remove(temporary.c_str());
        why = std::string(outputPath) + ": the document cannot take its name";
        return false;
    }
    // Deletion happens only after the document is in place. SamePlace keeps a picture that is the
    // output file itself, and failed removals are ignored.
    if (options.deletePictures)
        for (const std::string& path : pictures)
            if (!SamePlace(path, target)) std::remove(path.c_str());
    return true;
}

}  // namespace calv
