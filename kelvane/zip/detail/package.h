// A ZIP package written all-or-nothing: entries are collected first, and the file appears
// only when every entry is complete and the archive has been closed.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kelvane/crypto/detail/cipher.h"
#include "kelvane/toolkit/streams.h"
#include "kelvane/toolkit/threads.h"

struct zip;  // libzip's archive

namespace kelvane {

class TKDeflateStream;
class TKEncryptedArchive;

// The writer of one package file. Entries keep the order they are added in, so an entry
// that must come first (an ODS package's stored `mimetype`) is added first. A deflated
// entry is compressed on worker threads while it is written; Commit waits for them.
// Nothing touches the file system before Commit: a writer that throws midway, or a package
// destroyed without Commit, leaves no file behind and an existing file untouched.
class TKZipPackage {
 public:
  // Each deflated entry uses at most `workers` threads beside the writing one.
  explicit TKZipPackage(std::string fileName, unsigned workers = EffectiveSaveThreads());
  TKZipPackage(const TKZipPackage&) = delete;
  TKZipPackage& operator=(const TKZipPackage&) = delete;
  ~TKZipPackage();

  // Adds an entry whose bytes are stored as they are, without compression.
  void AddStored(const std::string& entryName, std::string_view bytes);
  // Adds an entry deflated as it is written through the returned stream, which stays valid
  // until Commit or the destruction of the package.
  TStream& AddDeflated(const std::string& entryName);
  // Adds an entry deflated as it is written and then encrypted with AES-256-CBC (PKCS #7
  // padding), stored as it is since it is compressed already. Its key and IV are given with
  // SetEntryKey before Commit.
  TStream& AddEncrypted(const std::string& entryName);
  void SetEntryKey(const TStream& entry, crypto::TKSecret key, const uint8_t* iv);
  // Ends the deflating of an entry added by AddDeflated or AddEncrypted before Commit, for
  // what a later entry says about it: its size, and its first headSize deflated bytes.
  struct TKEntryFacts {
    uint64_t size = 0;
    std::string head;
  };
  TKEntryFacts FinishEntry(const TStream& entry, std::size_t headSize);

  // Whether Commit flushes the file and its folder to the disk (the default).
  void SetSync(bool sync) { sync_ = sync; }
  // Ends every deflated entry and writes the file: a new file beside it (libzip's), put in
  // its place as TReplacingFileStream does, only on success. Throws EFileError naming the file on
  // failure (and rethrows a failure of a deflating worker). Call once.
  void Commit();
  // The same package written to stream instead of the file (the file name only names the
  // package in errors). Nothing reaches the stream before the archive is complete.
  void Commit(TStream& stream);
  // The same package written into an encrypted archive, which holds it in segments.
  void Commit(TKEncryptedArchive& archive);

  const std::string& FileName() const { return fileName_; }

 private:
  struct TKEntry;

  // Ends the deflated entries and adds every entry to archive, in order.
  void AddEntries(zip* archive);
  TKEntry& EntryOf(const TStream& stream);
  void FinishEntries();

  std::string fileName_;
  unsigned workers_;
  bool sync_ = true;
  std::vector<std::unique_ptr<TKEntry>> entries_;
};

}  // namespace kelvane
