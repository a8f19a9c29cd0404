// The member files of an unpacked ODS folder, written all together.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kelvane/toolkit/detail/filereplacement.h"
#include "kelvane/toolkit/streams.h"

namespace kelvane::detail {

// The files of one folder save, every one opened relative to the folder (and its
// sub-folders, such as META-INF) without following a link inside it: a member that is a
// link is replaced as an entry, and a sub-folder that is one is refused. Each file is written in
// full beside the file of its name, and none replaces its file before all of them are written; a
// failure on the way (reported with the file's name and the system's reason) leaves the old files
// as they were. With sync, every file and then both folders are flushed to the disk.
class TKODSFolderFiles {
 public:
  // folder ends with "/". Throws EFileError when it cannot be opened.
  TKODSFolderFiles(const std::string& folder, bool sync);

  // A new member file name of the folder; "META-INF/manifest.xml" is in a sub-folder,
  // made when missing.
  TStream& Add(const std::string& name);
  void Commit();

 private:
  // The open folder that holds name, made when missing.
  int SubFolder(const std::string& name);

  std::string folder_;
  bool sync_;
  TKFd folderFd_;
  std::map<std::string, TKFd> subFolders_;
  std::vector<std::unique_ptr<TKReplacementStream>> files_;
};

}  // namespace kelvane::detail
