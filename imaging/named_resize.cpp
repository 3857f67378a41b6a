#include "imaging/named_resize.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <opencv2/imgproc.hpp>
#include <string_view>
#include <vector>

#include "core/alloc.h"
#include "core/worker_pool.h"
#include "imaging/opencv_setup.h"

namespace calv {
namespace {

constexpr double kPi = std::numbers::pi;

double Sinc(double x) {
    if (x == 0) return 1;
    x *= kPi;
    return std::sin(x) / x;
}

// Keys-type cubics from the two-parameter family of Mitchell and Netravali.
double CubicBc(double x, double b, double c) {
    x = std::fabs(x);
    if (x < 1) return ((12 - 9 * b - 6 * c) * x * x * x + (-18 + 12 * b + 6 * c) * x * x + (6 - 2 * b)) / 6;
    if (x < 2)
        return ((-b - 6 * c) * x * x * x + (6 * b + 30 * c) * x * x + (-12 * b - 48 * c) * x + (8 * b + 24 * c)) / 6;
    return 0;
}

struct Kernel {
    std::string_view name;
    double support;  // radius in source pixels at scale 1
    double (*weight)(double);
};

// The filters by name; the weight is zero at and beyond the support.
const Kernel kKernels[] = {
    {"Box", 0.5, [](double x) { return x > -0.5 && x <= 0.5 ? 1.0 : 0.0; }},
    {"Triangle", 1.0, [](double x) { return std::max(0.0, 1 - std::fabs(x)); }},
    {"Hamming", 1.0, [](double x) { return std::fabs(x) >= 1 ? 0.0 : Sinc(x) * (0.54 + 0.46 * std::cos(kPi * x)); }},
    {"Gaussian", 1.25, [](double x) { return std::exp(-2 * x * x); }},
    {"Bell", 1.5,
     [](double x) {
         x = std::fabs(x);
         if (x < 0.5) return 0.75 - x * x;
         return x < 1.5 ? 0.5 * (x - 1.5) * (x - 1.5) : 0.0;
     }},
    {"B-Spline", 2.0, [](double x) { return CubicBc(x, 1, 0); }},
    {"Cubic 1", 2.0, [](double x) { return CubicBc(x, 0, 1); }},     // sharp cubic, a = -1
    {"Cubic 2", 2.0, [](double x) { return CubicBc(x, 0, 0.75); }},  // a = -0.75
    {"Lanczos3", 3.0, [](double x) { return std::fabs(x) >= 3 ? 0.0 : Sinc(x) * Sinc(x / 3); }},
    {"Mitchell", 2.0, [](double x) { return CubicBc(x, 1.0 / 3, 1.0 / 3); }},
    {"Sinc", 4.0, [](double x) { return std::fabs(x) >= 4 ? 0.0 : Sinc(x); }},
    {"Hermite", 1.0,
     [](double x) {
         x = std::fabs(x);
         return x < 1 ? (2 * x - 3) * x * x + 1 : 0.0;
     }},
    {"Hanning", 1.0, [](double x) { return std::fabs(x) >= 1 ? 0.0 : Sinc(x) * (0.5 + 0.5 * std::cos(kPi * x)); }},
    {"Catrom", 2.0, [](double x) { return CubicBc(x, 0, 0.5); }},
};

struct OpenCVMethod {
    std::string_view name;
    int interpolation;
};
const OpenCVMethod kOpenCVMethods[] = {
    {"Area Average", cv::INTER_AREA},
    {"Nearest Neighbor", cv::INTER_NEAREST},
    {"Bilinear", cv::INTER_LINEAR},
    {"Bicubic", cv::INTER_CUBIC},
};

const Kernel* KernelNamed(std::string_view name) {
    for (const Kernel& k : kKernels)
        if (k.name == name) return &k;
    return nullptr;
}
const OpenCVMethod* OpenCvNamed(std::string_view name) {
    for (const OpenCVMethod& m : kOpenCVMethods)
        if (m.name == name) return &m;
    return nullptr;
}

// For each output position along one axis: `taps` weights, summing to 1, over the source
// pixels first, first + 1, ... (a window that reaches past the picture repeats its edge).
struct Taps {
    int32_t taps = 1;
    std::vector<int32_t> first;
    std::vector<float> weight;
};

Taps ComputeTaps(const Kernel& k, int32_t in, int32_t out) {
    Taps t;
    if (in == out) {  // nothing to resample along this axis
        t.first.resize(size_t(out));
        t.weight.assign(size_t(out), 1.0f);
        for (int32_t o = 0; o < out; ++o) t.first[size_t(o)] = o;
        return t;
    }
    const double scale = double(in) / out;
    const double widen = std::max(scale, 1.0);  // shrinking widens the kernel over the source
    const double support = k.support * widen;
    t.taps = int32_t(std::ceil(support)) * 2 + 1;
    t.first.resize(size_t(out));
    t.weight.resize(size_t(out) * size_t(t.taps));
    std::vector<double> w(size_t(t.taps));
    for (int32_t o = 0; o < out; ++o) {
        const double centre = (o + 0.5) * scale;  // in source pixel edges
        const int32_t first = int32_t(std::floor(centre - support));
        double sum = 0;
        for (int32_t i = 0; i < t.taps; ++i) {
            w[size_t(i)] = k.weight((first + i + 0.5 - centre) / widen);
            sum += w[size_t(i)];
        }
        float* weight = &t.weight[size_t(o) * size_t(t.taps)];
        t.first[size_t(o)] = first;
        for (int32_t i = 0; i < t.taps; ++i) weight[i] = sum != 0 ? float(w[size_t(i)] / sum) : 0.0f;
        if (sum == 0) {  // a window that caught no weight takes its nearest source pixel
            t.first[size_t(o)] = std::clamp(int32_t(centre), 0, in - 1);
            weight[0] = 1.0f;
        }
    }
    return t;
}

// Rounds a non-negative value to the nearest byte, held to 0..255.
uint8_t ToByte(float v) { return uint8_t(int32_t(std::min(v, 255.0f) + 0.5f)); }

// Four float channels that add and scale together.
using Pixel4 = float __attribute__((vector_size(16)));

// One source row premultiplied by alpha and resampled across: `padded` holds the row with
// its edge pixels repeated `pad` times on both sides, so that no tap needs a clamp.
void ResampleRow(const Taps& across, const uint8_t* s, int32_t w, int32_t pad, float* padded, float* out, int32_t tw) {
    float* row = padded + size_t(pad) * 4;
    for (int32_t x = 0; x < w; ++x) {
        const float a = s[4 * x + 3] * (1.0f / 255);
        for (int c = 0; c < 3; ++c) row[4 * x + c] = s[4 * x + c] * a;
        row[4 * x + 3] = s[4 * x + 3];
    }
    for (int32_t x = 1; x <= pad; ++x) {
        std::memcpy(row - 4 * x, row, 4 * sizeof(float));
        std::memcpy(row + 4 * (w - 1 + x), row + 4 * (w - 1), 4 * sizeof(float));
    }
    const int32_t taps = across.taps;
    const float* weight = across.weight.data();
    for (int32_t o = 0; o < tw; ++o, weight += taps) {
        const float* p = row + std::ptrdiff_t(across.first[size_t(o)]) * 4;
        Pixel4 sum = {0, 0, 0, 0};  // the four channels side by side
        for (int32_t i = 0; i < taps; ++i, p += 4) {
            Pixel4 v;
            std::memcpy(&v, p, sizeof v);
            sum += weight[i] * v;
        }
        std::memcpy(out + 4 * o, &sum, sizeof sum);
    }
}

// Across first, at the output width, then down. The rows resampled across are kept in a
// ring of `down.taps` rows: an output row's window covers consecutive source rows and the
// windows move down with the output, so each source row is resampled across once in a band
// of output rows. Bands of output rows split over the worker pool, each with its own ring;
// a band is long enough that the rows its first window shares with the band above, done
// again, stay a small part of its work.
void FilterResize(const Kernel& k, ConstBytePicture src, BytePicture dst) {
    const int32_t w = src.width, h = src.height, tw = dst.width, th = dst.height;
    const Taps across = ComputeTaps(k, w, tw);
    const Taps down = ComputeTaps(k, h, th);
    const int32_t pad = across.taps + 1;
    const size_t rowFloats = size_t(tw) * 4;
    const size_t ringRows = size_t(down.taps);
    const int64_t shareRows = int64_t(down.taps) * 4 * th / h + 1;
    const int32_t minRows =
        int32_t(std::min<int64_t>(std::max<int64_t>(shareRows, RowsPerBandFor(int64_t(tw) * 16)), th));
    ParallelRows(th, minRows, [&](int32_t firstRow, int32_t endRow) {
        std::vector<float> padded((size_t(w) + 2 * size_t(pad)) * 4);
        const std::unique_ptr<float[]> ring = AllocateBlock<float>(ringRows * rowFloats);
        std::vector<int32_t> held(ringRows, -1);  // the source row each ring slot holds
        auto acrossRow = [&](int32_t y) -> const float* {
            y = std::clamp(y, 0, h - 1);
            const size_t slot = size_t(y) % ringRows;
            float* r = ring.get() + slot * rowFloats;
            if (held[slot] != y) {
                ResampleRow(across, src.row(y), w, pad, padded.data(), r, tw);
                held[slot] = y;
            }
            return r;
        };
        std::vector<float> acc(rowFloats);
        float* sum = acc.data();
        for (int32_t o = firstRow; o < endRow; ++o) {
            const float* weight = &down.weight[size_t(o) * ringRows];
            const int32_t first = down.first[size_t(o)];
            std::fill(acc.begin(), acc.end(), 0.0f);
            for (int32_t i = 0; i < down.taps; ++i) {
                const float wt = weight[i];
                if (wt == 0) continue;
                const float* m = acrossRow(first + i);
                for (size_t j = 0; j < rowFloats; ++j) sum[j] += wt * m[j];
            }
            uint8_t* d = dst.row(o);
            for (int32_t x = 0; x < tw; ++x, d += 4) {
                const float* p = sum + 4 * x;
                const float alpha = std::max(p[3], 0.0f);
                const uint8_t a = ToByte(alpha);
                const float unpremultiply = a ? 255.0f / alpha : 0.0f;
                for (int c = 0; c < 3; ++c) d[c] = ToByte(std::max(p[c] * unpremultiply, 0.0f));
                d[3] = a;
            }
        }
    });
}

}  // namespace

bool IsResizeMethod(const char* method) { return method && (KernelNamed(method) || OpenCvNamed(method)); }

bool ResizeByName(ConstBytePicture src, BytePicture dst, const char* method) {
    if (src.empty() || dst.empty() || !method || src.channels != 4 || dst.channels != 4) return false;
    if (const Kernel* k = KernelNamed(method)) {
        if (src.width == dst.width && src.height == dst.height) {
            const std::size_t rowBytes = std::size_t(src.rowValues());
            for (int32_t y = 0; y < src.height; ++y) std::memcpy(dst.row(y), src.row(y), rowBytes);
            return true;
        }
        FilterResize(*k, src, dst);
        return true;
    }
    const OpenCVMethod* m = OpenCvNamed(method);
    if (!m) return false;
    OpenCvSingleThreaded();
    const cv::Mat in = ViewOf(src);
    cv::Mat out = ViewOf(dst);
    cv::resize(in, out, cv::Size(dst.width, dst.height), 0, 0, m->interpolation);
    return out.data == dst.data;
}

}  // namespace calv
