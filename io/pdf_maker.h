// PDF documents of pictures: one page per picture at 96 dots per inch, on white, inside a
// 20-point border of grey 196, written with libharu.
#pragma once
#include <string>
#include <vector>

namespace calv {

struct PdfOptions {
    // Full-screen display with a timed transition between pages.
    bool slideShow = false;
    // Removes the picture files once the document is in place.
    bool deletePictures = true;
};

// Page geometry in points (1/72 inch).
constexpr double kPdfBorderPoints = 20;
constexpr double kPdfPointsPerPixel = 72.0 / 96.0;
constexpr int kPdfBorderGrey = 196;
// The slide show: each page shown this long, then a box-in transition of this length.
constexpr double kSlideSeconds = 4, kSlideTransitionSeconds = 1;

// Whether `path` can be added to a document: a file in a picture format we read.
bool IsPdfPicture(const char* path);

// Writes the pictures as a PDF at `outputPath`: into a temporary file beside it, renamed
// into place only when complete, so a failure leaves no file behind and deletes no
// picture. False, with the reason in `why`, when there is no picture, one cannot be read,
// or the document cannot be written.
bool MakePdf(const std::vector<std::string>& pictures, const char* outputPath, const PdfOptions& options,
             std::string& why);

}  // namespace calv
