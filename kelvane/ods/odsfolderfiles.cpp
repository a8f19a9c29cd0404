/*
 * Writes the members of a package as separate files below a folder, turning the slashes of a
 * member's name into sub-folders. Add finds or makes the sub-folder and returns a stream for the
 * member, which this object owns. Commit then closes all streams before it commits the first, so a
 * failure to close leaves none of them committed. The descriptors of the sub-folders are kept by
 * path, both for later members and for the final sync.
 */
#include "kelvane/ods/detail/odsfolderfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kelvane::detail {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

}  // namespace

TKODSFolderFiles::TKODSFolderFiles(const std::string& folder, bool sync)
    : folder_(folder), sync_(sync), folderFd_(::open(folder.c_str(), kFolderFlags)) {
  if (!folderFd_.Valid())
    throw EFileError("Cannot write folder \"" + folder + "\": " + std::strerror(errno));
}

int TKODSFolderFiles::SubFolder(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return folderFd_.Get();
  const std::string path = name.substr(0, slash);
  if (const auto known = subFolders_.find(path); known != subFolders_.end())
    return known->second.Get();
  // Each level is made and opened relative to the one above; a folder that cannot be
  // created shows as the error of the file it would hold.
  const std::string file = folder_ + name;
  const std::size_t up = path.rfind('/');
  // For "a/b/c.xml" the path is "a/b", and the recursive call on it returns the descriptor of "a",
  // making that folder first if needed.
  const int parent = up == std::string::npos ? folderFd_.Get() : SubFolder(path);
  const std::string level = up == std::string::npos ? path : path.substr(up + 1);
  if (::mkdirat(parent, level.c_str(), 0777) != 0 && errno != EEXIST)
    throw EFileError("Cannot create file \"" + file + "\": " + std::strerror(errno));
  // An existing entry passed the step above, so this open is what rejects a plain file or a
  // symbolic link.
  TKFd opened(::openat(parent, level.c_str(), kFolderFlags | O_NOFOLLOW));
  if (!opened.Valid()) {
    // Saved at once, because fstatat may overwrite errno before the message is built.
    const int error = errno;
    struct stat entry {};
    if (::fstatat(parent, level.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(entry.st_mode))
      throw EFileError("Cannot create file \"" + file + "\": " + path +
                       " is a symbolic link, which is not followed");
    throw EFileError("Cannot create file \"" + file + "\": " + std::strerror(error));
  }
  return subFolders_.emplace(path, std::move(opened)).first->second.Get();
}

TStream& TKODSFolderFiles::Add(const std::string& name) {
  const int folder = SubFolder(name);
  const std::size_t slash = name.rfind('/');
  const std::string entry = slash == std::string::npos ? name : name.substr(slash + 1);
  return *files_.emplace_back(std::make_unique<TKReplacementStream>(
      std::make_unique<TKFileReplacement>(folder, entry, folder_ + name, sync_)));
}

void TKODSFolderFiles::Commit() {
  for (const std::unique_ptr<TKReplacementStream>& file : files_)
    file->Close();
  for (const std::unique_ptr<TKReplacementStream>& file : files_)
    file->Commit(false);
  // Folders are synced after all commits, once each, so that the new directory entries reach the
  // disk as well.
  if (!sync_) return;
  ::fsync(folderFd_.Get());
  for (const auto& [path, fd] : subFolders_)
    ::fsync(fd.Get());
}

}  // namespace kelvane::detail
