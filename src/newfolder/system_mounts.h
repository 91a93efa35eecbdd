#pragma once
// The mounts under /media and /mnt that are the system's own, not a disk or a share a
// user could keep a program folder on.
#include <filesystem>
#include <string_view>
#include <vector>

namespace zatrax::newfolder {

/// The mount points of `mountinfo` (the text of /proc/self/mountinfo) whose file system
/// is a virtual or system one: proc, sysfs, tmpfs, cgroup, squashfs (snaps), overlay and
/// the like. Disks, network shares and a Windows disk under WSL are not among them.
std::vector<std::filesystem::path> systemMountPoints(std::string_view mountinfo);

/// The mount points of this process's /proc/self/mountinfo; empty when it cannot be
/// read. Reading it asks no mounted file system anything, so a dead share cannot hang it.
std::vector<std::filesystem::path> systemMountPoints();

}  // namespace zatrax::newfolder
