// The effect-script library's numbered effects: each a number, what it does to an RGBA32
// picture in place, and the value slots it reads (slots 3..19 hold 32-bit integers the
// caller sets; unset slots are 0). Pictures are views of four channels, RGBA32 in the
// engine's own byte order, so callers need no channel swap around a run; rows may lie
// further apart than a row is long, and the bytes between them are left alone.
#pragma once
#include <cstdint>
#include <span>

#include "core/picture_view.h"

namespace calv {

constexpr int32_t kFirstScriptSlot = 3, kScriptSlotCount = 20;

struct ScriptSlots {
    int32_t values[kScriptSlotCount] = {};
    int32_t operator[](int32_t slot) const { return values[slot]; }
};

// Whether a view is a picture the numbered effects work on: not empty, four channels.
inline bool IsScriptPicture(ChannelView<const uint8_t> picture) { return !picture.empty() && picture.channels == 4; }

using NumberedEffectRun = bool (*)(const ScriptSlots& slots, BytePicture rgba);

struct NumberedEffect {
    int32_t number;
    const char* name;
    NumberedEffectRun run;
    const char* slots;  // what each slot means
};

// Every numbered effect, by number.
std::span<const NumberedEffect> NumberedEffects();
// The effect with `number`; null when there is none.
const NumberedEffect* FindNumberedEffect(int32_t number);

// One run of the library, in the order its callers make it: add an effect by number, set
// its slots, execute it on a picture. A run holds one effect; adding another replaces it.
class ScriptRun {
public:
    // False (and nothing added) for a number without an effect.
    bool add(int32_t number);
    // Slots outside 3..19 are ignored.
    void set(int32_t slot, int32_t value);
    // Runs the added effect on the picture in place. False when nothing was added, the
    // picture is null, empty or not of four channels, or the effect could not run (the
    // picture is then as it was).
    bool execute(BytePicture rgba) const;

private:
    const NumberedEffect* effect_ = nullptr;
    ScriptSlots slots_;
};

// While one of these lives, the distortions of this thread keep the copy of the picture
// they read from between runs instead of asking the system for a fresh one each time: a
// chain of distortions on one picture then takes the block once.
class KeepScriptCopies {
public:
    KeepScriptCopies();
    ~KeepScriptCopies();
    KeepScriptCopies(const KeepScriptCopies&) = delete;
    KeepScriptCopies& operator=(const KeepScriptCopies&) = delete;
};

}  // namespace calv
