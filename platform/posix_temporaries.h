// platform/posix_temporaries.h: the hidden files that become other files, on POSIX.
//
// A file that takes its name only when complete is written beside its target
// under a hidden name (temporary_names.h). This room owns those files:
// making one, held so that another process can tell it is being written;
// removing the ones a process that no longer runs left behind; and removing
// the process's own when SIGINT, SIGTERM or SIGHUP ends it, so that an
// interrupted run leaves nothing half-done. Part of the POSIX platform;
// nothing above it sees this.
#pragma once

#include <sys/types.h>

#include <string>

namespace platform::posix {

// Creates the hidden file for `target` in the target's directory, for
// reading and writing, with the permission bits `mode` (exactly, whatever
// the umask, when `exactMode`; else as the umask leaves them), and remembers
// it for removal at an interrupt. The hidden files of the same name that a
// process no longer running left there, and that nobody holds, are removed
// first; the directory is listed for them once in the life of the process,
// when its first hidden file is made. The descriptor, or -1 with errno set.
int createTemporaryFor(const std::string& target, std::string& temporary, mode_t mode, bool exactMode);

// The hidden file took its target's name or was removed: an interrupt has
// nothing more to remove for it.
void forgetTemporary(const std::string& temporary);

}  // namespace platform::posix
