// A photo-like RGBA32 picture for showing and checking effects: a sky shading from blue to
// pale at the horizon, a sun with a soft glow, textured hills, a house with hard coloured
// edges and fine stripes, and a corner fading to transparent. Deterministic; header-only
// so that the gallery, the benchmarks and the tests draw the same picture.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

namespace calv::sample {

inline std::vector<uint8_t> SamplePicture(int w, int h) {
    std::vector<uint8_t> p(size_t(w) * size_t(h) * 4);
    auto clamp = [](double v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v + 0.5); };
    const double sunX = w * 0.72, sunY = h * 0.28, sunR = std::min(w, h) * 0.09;
    uint32_t noise = 12345;
    for (int y = 0; y < h; ++y) {
        const double fy = double(y) / h;
        for (int x = 0; x < w; ++x) {
            const double fx = double(x) / w;
            noise = noise * 1664525u + 1013904223u;
            const double grain = double(noise >> 24) / 255.0 - 0.5;  // fine film grain, -0.5..0.5
            double r, g, b;
            const double hill = 0.62 + 0.08 * std::sin(fx * 7.0) + 0.04 * std::sin(fx * 23.0 + 1.0);
            if (fy > hill) {
                // Grass: green, darker further down, with a texture of blades.
                const double t = 0.8 - 0.4 * (fy - hill) + 0.15 * std::sin(x * 0.9 + std::sin(y * 0.7) * 3.0);
                r = 60 * t, g = 150 * t + 20, b = 40 * t;
            } else {
                // Sky: deep blue above, pale towards the horizon; the sun and its glow.
                r = 70 + 150 * fy, g = 120 + 110 * fy, b = 220 + 30 * fy;
                const double d = std::hypot(x - sunX, y - sunY);
                const double glow = d < sunR ? 1.0 : std::exp(-(d - sunR) / (sunR * 0.8));
                r += (255 - r) * glow, g += (235 - g) * glow, b += (150 - b) * glow;
            }
            // A house: red wall with white window stripes and a dark roof, hard edges.
            const double hx0 = 0.18, hx1 = 0.42, wallTop = 0.52, wallBottom = 0.82;
            if (fx > hx0 && fx < hx1 && fy > wallTop && fy < wallBottom) {
                r = 190, g = 40, b = 35;
                if (fx > 0.24 && fx < 0.30 && fy > 0.58 && fy < 0.70) r = g = b = (y % 4 < 2) ? 245 : 30;
                if (fx > 0.33 && fx < 0.38 && fy > 0.66) r = 90, g = 55, b = 20;  // door
            }
            const double roofRise = (0.3 - std::fabs(fx - 0.30)) * 0.8;  // a gable
            if (fx > hx0 - 0.02 && fx < hx1 + 0.02 && fy <= wallTop && fy > wallTop - roofRise) r = 50, g = 45, b = 60;
            uint8_t* q = &p[(size_t(y) * size_t(w) + size_t(x)) * 4];
            q[0] = clamp(r + 14 * grain);
            q[1] = clamp(g + 14 * grain);
            q[2] = clamp(b + 14 * grain);
            // The top-left corner fades out, so effects show what they do with alpha.
            const double corner = std::hypot(fx, fy) / 0.25;
            q[3] = clamp(255 * std::min(1.0, corner * corner));
        }
    }
    return p;
}

}  // namespace calv::sample
