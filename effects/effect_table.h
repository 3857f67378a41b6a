// The effects by name: one row each, in the order the entry matches names. A row
// (effects/effect_step.h) says the frame its effect runs in and the step that does the
// effect's own work; the steps live by family in their own folders, and only the table's
// source includes them.
#pragma once
#include <span>

#include "effects/effect_step.h"

namespace calv {

// Every row, in matching order.
std::span<const EffectRow> EffectTable();
// The row whose name is exactly `name` (byte for byte, case and spaces included); the
// earlier row wins should two share a name. Null for an unknown or null name.
const EffectRow* FindEffect(const char* name);

}  // namespace calv
