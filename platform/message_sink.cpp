/*
 * Routes engine messages to a host callback kept in file-level state, or to standard error while
 * none is set; with an empty caption only the text is printed.
 */
#include "platform/message_sink.h"

#include <cstdio>

namespace calv::platform {
namespace {

MessageCallback hostCallback = nullptr;
void* hostUser = nullptr;

}  // namespace

void SetMessageCallback(MessageCallback callback, void* user) {
    hostCallback = callback;
    // Clearing the user pointer with the callback leaves no stale pointer behind.
    hostUser = callback ? user : nullptr;
}

void PostMessage(MessageKind kind, const char* caption, const char* text) {
    if (!caption) caption = "";
    if (!text) text = "";
    if (hostCallback) {
        hostCallback(int32_t(kind), caption, text, hostUser);
        return;
    }
    if (*caption)
        std::fprintf(stderr, "%s: %s\n", caption, text);
    else
        std::fprintf(stderr, "%s\n", text);
}

}  // namespace calv::platform
