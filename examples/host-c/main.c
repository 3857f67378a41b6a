/* A host that knows calvcore only as an installed package: it paints one stroke over a
 * white background and writes the page as a PNG.
 *
 *   host-c out.png
 */
#include <calvcore.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

enum { WIDTH = 320, HEIGHT = 200 };

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s out.png\n", argv[0]);
        return 2;
    }
    printf("calvcore %s\n", CVX_GetVersion());
    CVX_CreateImage(NULL, WIDTH, HEIGHT, 64, 0);
    if (!CVX_CreateLayer(1, WIDTH, HEIGHT) || !CVX_CreateLayer(2, WIDTH, HEIGHT)) {
        fprintf(stderr, "no layers: %s\n", CVX_GetLastError());
        return 1;
    }
    CVX_SetLayerOptions(1, 1, 0, 100, "Normal");
    CVX_SetLayerOptions(2, 1, 0, 100, "Normal");
    CVX_SetLayer(2);

    /* One stroke: dabs along a wave, growing and turning from red to blue. */
    CVX_SetAlpha(90);
    CVX_SetDensity(256);
    CVX_SetTool(1.0f, 0, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0, "", "", 0);
    CVX_CreatePaintLayer(100, "Normal");
    for (int i = 0; i <= 100; ++i) {
        const double t = i / 100.0;
        CVX_SetSize(8 + (int32_t)(24 * t));
        CVX_SetBrushShape("", 0);
        const int32_t x = 30 + (int32_t)(t * (WIDTH - 60));
        const int32_t y = HEIGHT / 2 + (int32_t)(50 * sin(t * 6.2831853));
        CVX_DrawDabGrit(x, y, (int32_t)(255 * (1 - t)) << 8, 40 << 8, (int32_t)(255 * t) << 8);
        CVX_DecDrawingLength();
    }
    CVX_MergePaintLayer(2);

    if (CVX_SavePageToFileRGB24(argv[1], ".png", 72) != 1) {
        fprintf(stderr, "could not write %s: %s\n", argv[1], CVX_GetLastError());
        return 1;
    }
    CVX_DeleteImage();
    printf("wrote %s\n", argv[1]);
    return 0;
}
