// The effects by name: one row each, in the order the entry matches names. A row says how
// its effect starts (refresh the source work image, premultiply it, clear the mask) and
// which recipe runs it; the recipes live by family in their own files.
#pragma once
#include <cstdint>
#include <span>

#include "effects/effect_call.h"

namespace calv {

using EffectRecipe = void (*)(const EffectCall&);

// Row flags.
constexpr uint32_t kAsHeld = 1;             // reads the source work image as the host left it
constexpr uint32_t kPremultiply = 2;        // the source is premultiplied before the filter
constexpr uint32_t kClearsMaskOnFlag1 = 4;  // flag 1 = 1 clears the mask (to open) first

struct EffectRow {
    const char* name;
    EffectRecipe recipe;  // null: the effect's family has not landed yet, and it runs nothing
    uint32_t flags = 0;
    const char* kitName = nullptr;  // the filter kit's filter an effect of the kit runs

    bool has(uint32_t flag) const { return (flags & flag) != 0; }
};

// Every row, in matching order.
std::span<const EffectRow> effectTable();
// The row whose name is exactly `name` (byte for byte, case and spaces included); the
// earlier row wins should two share a name. Null for an unknown or null name.
const EffectRow* findEffect(const char* name);

}  // namespace calv
