#include "platform/folders.h"

#include <cerrno>
#include <sys/stat.h>

namespace calv::platform {

bool makeFolder(const char* path) {
    if (!path || !*path) return false;
    if (::mkdir(path, 0777) == 0) return true;
    struct stat info {};
    return errno == EEXIST && ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace calv::platform
