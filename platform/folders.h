// Folders on the file system.
#pragma once

namespace calv::platform {

// Makes the folder when it does not exist (its parent must); true when it exists after.
bool makeFolder(const char* path);

}  // namespace calv::platform
