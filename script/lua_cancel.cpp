#include "script/lua_cancel.h"

#include <atomic>
#include <chrono>

namespace calv {
namespace {

// A script that polls is_escape gets this long to see the request and wind up.
constexpr int64_t kAnswerNanoseconds = 300'000'000;

std::atomic<int32_t> pending{0};
std::atomic<int64_t> requestedAt{0};
static_assert(sizeof(std::atomic<int32_t>) == sizeof(int32_t) && std::atomic<int32_t>::is_always_lock_free);

int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void RequestLuaCancel() {
    requestedAt.store(Now());
    pending.store(1);
}

void ClearLuaCancel() { pending.store(0); }

bool TakeLuaCancel() { return pending.exchange(0) != 0; }

bool LuaCancelDue() { return pending.load() != 0 && Now() - requestedAt.load() >= kAnswerNanoseconds; }

const volatile int32_t* LuaCancelWord() { return reinterpret_cast<const volatile int32_t*>(&pending); }

}  // namespace calv
