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

int TKODSFolderFiles::ManifestFolder(const std::string& shown) {
  if (manifestFd_.Valid()) return manifestFd_.Get();
  const std::string name = shown.substr(0, shown.find('/'));
  const std::string file = folder_ + shown;
  // A folder that cannot be created shows as the error of the file it would hold.
  if (::mkdirat(folderFd_.Get(), name.c_str(), 0777) != 0 && errno != EEXIST)
    throw EFileError("Cannot create file \"" + file + "\": " + std::strerror(errno));
  manifestFd_ = TKFd(::openat(folderFd_.Get(), name.c_str(), kFolderFlags | O_NOFOLLOW));
  if (!manifestFd_.Valid()) {
    const int error = errno;
    struct stat entry {};
    if (::fstatat(folderFd_.Get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(entry.st_mode))
      throw EFileError("Cannot create file \"" + file + "\": " + name +
                       " is a symbolic link, which is not followed");
    throw EFileError("Cannot create file \"" + file + "\": " + std::strerror(error));
  }
  return manifestFd_.Get();
}

TStream& TKODSFolderFiles::Add(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  const int folder = slash == std::string::npos ? folderFd_.Get() : ManifestFolder(name);
  const std::string entry = slash == std::string::npos ? name : name.substr(slash + 1);
  return *files_.emplace_back(std::make_unique<TKReplacementStream>(
      std::make_unique<TKFileReplacement>(folder, entry, folder_ + name, sync_)));
}

void TKODSFolderFiles::Commit() {
  for (const std::unique_ptr<TKReplacementStream>& file : files_)
    file->Close();
  for (const std::unique_ptr<TKReplacementStream>& file : files_)
    file->Commit(false);
  if (!sync_) return;
  ::fsync(folderFd_.Get());
  if (manifestFd_.Valid()) ::fsync(manifestFd_.Get());
}

}  // namespace kelvane::detail
