#pragma once
// ns::FilePermissions: the mode and group a written file is to have, and the one rule for what it
// is given (`modeOfWrittenFile`) where its group cannot be kept or the owner must keep access.
#include <sys/stat.h>
#include <sys/types.h>

#include <optional>

namespace ns {

struct FilePermissions {
    FilePermissions(mode_t mode, std::optional<gid_t> group = std::nullopt) : mode(mode), group(group) {}
    // The 0777 bits; others are ignored.
    mode_t mode;
    // The group, given where this process may.
    std::optional<gid_t> group;
    // The owner may read and write the file whatever `mode` says.
    bool ownerReadsAndWrites = false;

    // Those of the file `st` (its mode's 0777 bits and its group).
    static FilePermissions of(const struct stat& st) { return FilePermissions(st.st_mode & 0777, st.st_gid); }
    // Those of a copy kept of a file that has `file` (none: a new file, for its owner only): the
    // owner may always read and write the copy (later saves replace it, a launch reads it), and no
    // one else may read it who may not read the file: the file's bits for the group and others, and
    // its group.
    static FilePermissions ofCopy(std::optional<FilePermissions> file);
};

// The 0777 bits a written file that should have `wanted` is given: `wanted`'s, with the owner's
// read and write where it asks for them; where its group could not be given (`groupGiven` false,
// as for a group its owner is not in), no group bits and others' at most those the group had, so
// that no one reads the file who could not read it before.
mode_t modeOfWrittenFile(const FilePermissions& wanted, bool groupGiven);

}  // namespace ns
