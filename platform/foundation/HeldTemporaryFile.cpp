/*
 * Closes the temporary file's descriptor, and with it goes the flock.
 */
#include "platform/foundation/HeldTemporaryFile.h"

#include <unistd.h>

namespace ns {

HeldTemporaryFile::~HeldTemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace ns
