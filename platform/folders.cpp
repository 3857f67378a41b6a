#include "platform/folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace calv::platform {

bool MakeFolder(const char* path) {
    if (!path || !*path) return false;
    if (::mkdir(path, 0777) == 0) return true;
    struct stat info {};
    return errno == EEXIST && ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool RenameNoReplace(const char* from, const char* to) {
    if (!from || !*from || !to || !*to) return false;
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
    // The file system has no renaming that refuses to replace: a link fails on an existing
    // name as well.
    if (::link(from, to) != 0) return false;
    if (::unlink(from) == 0) return true;
    ::unlink(to);
    return false;
}

}  // namespace calv::platform
