// What the engine has to tell the person at the host: a script's message box, a script
// error, a debug line. A library shows no windows: each message goes to the callback the
// host set, or to standard error while none is set.
#pragma once
#include <cstdint>

namespace calv::platform {

enum class MessageKind : int32_t { box = 0, error = 1, debug = 2 };

using MessageCallback = void (*)(int32_t kind, const char* caption, const char* text, void* user);

// A null callback sends messages to standard error again.
void SetMessageCallback(MessageCallback callback, void* user);

// Null texts count as empty.
void PostMessage(MessageKind kind, const char* caption, const char* text);

}  // namespace calv::platform
