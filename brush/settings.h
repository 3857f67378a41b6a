// The brush setters and the selection of a whole tool.
#pragma once
#include <cstdint>

#include "brush/brush_state.h"
#include "core/canvas_state.h"

namespace calv {

void SetColour(BrushSettings& b, int32_t r, int32_t g, int32_t bl);
void SetColour16(BrushSettings& b, int32_t r, int32_t g, int32_t bl);
void SetColourBanks(BrushSettings& b, const int32_t rgb[12]);
void SetSize(BrushSettings& b, int32_t n);
void SetScaleSize(BrushSettings& b, int32_t n);
void SetAlpha(BrushSettings& b, int32_t percent);
// The per-pixel variations build their tables from the generator reseeded with `seed`;
// false when a table could not be had.
bool SetPixColourVary(BrushState& brush, const CanvasState& canvas, uint32_t seed, int32_t v);
bool SetPixLumVary(BrushState& brush, const CanvasState& canvas, uint32_t seed, int32_t v);
void SetMixMode(BrushSettings& b, int32_t kind, int32_t amount);
void SetRotateBrushMode(BrushSettings& b, int32_t flag, int32_t degrees);

struct ToolChoice {
    float tipScale;
    int32_t gritSize, gritBlockThreshold, gritCellThreshold;
    uint8_t softness;
    int32_t colourVary, drawingLength, blendStrength, primaryColourStrength;
    bool blendRemix, invertShape;
    const char* gritSource;
    const char* shapeSource;
    int32_t shapeAngle;
};

// Stores a tool, builds its grit and its tip; the generator is reseeded first so a tool
// is reproducible for a seed.
void SetTool(BrushState& brush, const CanvasState& canvas, uint32_t seed, const ToolChoice& tool);

}  // namespace calv
