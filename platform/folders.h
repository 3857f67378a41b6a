// Folders and files on the file system.
#pragma once

namespace calv::platform {

// Makes the folder when it does not exist (its parent must); true when it exists after.
bool MakeFolder(const char* path);

// Moves the file or folder at `from` to `to` on the same file system, never replacing what
// is already at `to`: true when moved. On a file system that cannot rename that way, a
// file is moved by a second link and removal of the first.
bool RenameNoReplace(const char* from, const char* to);

// The system's shared data folder ("/usr/share": fonts, icons, colour profiles).
constexpr const char* kSystemFolder = "/usr/share";

}  // namespace calv::platform
