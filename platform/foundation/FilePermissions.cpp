/*
 * Works out the permission bits for written files and kept copies.
 */
#include "platform/foundation/FilePermissions.h"

namespace ns {

FilePermissions FilePermissions::ofCopy(std::optional<FilePermissions> file) {
    FilePermissions copy = file ? *file : FilePermissions(0600);
    copy.ownerReadsAndWrites = true;
    return copy;
}

mode_t modeOfWrittenFile(const FilePermissions& wanted, bool groupGiven) {
    mode_t mode = wanted.mode & 0777;
    if (wanted.ownerReadsAndWrites) mode |= 0600;
    if (groupGiven) return mode;
    const mode_t group = (mode >> 3) & 07;
    // `group` has only the low three bits, so the mask also clears the group's own: 0664 becomes
    // 0604, 0604 becomes 0600.
    return (mode & 0700) | (mode & group);
}

}  // namespace ns
