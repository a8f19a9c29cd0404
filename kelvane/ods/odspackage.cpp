// The two entry points: members as files of a folder, or as the entries of one ZIP file.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "kelvane/ods/ods.h"
#include "kelvane/save/detail/featurecheck.h"
#include "kelvane/save/detail/preparedsave.h"
#include "kelvane/zip/detail/package.h"

namespace kelvane {

namespace {

// The member writers as the entry points call them, in member order.
enum TKODSMember { kContent, kMeta, kSettings, kStyles, kManifest, kMemberCount };

constexpr std::array<const char*, kMemberCount> kEntryNames = {
    "content.xml", "meta.xml", "settings.xml", "styles.xml", "META-INF/manifest.xml"};

// The first member of every package, stored, so that a reader can tell the format from the
// bytes at a fixed offset; the folder holds it too. The manifest does not list it.
constexpr const char* kMimeTypeName = "mimetype";
constexpr const char* kMimeType = "application/vnd.oasis.opendocument.spreadsheet";

// The member writers report a missing stream only, which a save never passes.
void WriteMember(TKODSMember member, const detail::TKPreparedSave& save, TStream* stream) {
  const TKSaveOptions& options = save.options;
  const TTextConverter& converter = options.TextConverter;
  switch (member) {
    case kContent:
      (void)WriteODSContent(save.workbook, stream, save.indexes, save.names, converter,
                            options.CodePageName, options.Bom);
      break;
    case kMeta:
      (void)WriteODSMeta(save.workbook, stream, converter, options.CodePageName, options.Bom);
      break;
    case kSettings:
      (void)WriteODSSettings(save.workbook, stream, save.indexes, save.names, converter,
                             options.CodePageName, options.Bom);
      break;
    case kStyles:
      (void)WriteODSStyles(save.workbook, stream, converter, options.CodePageName, options.Bom);
      break;
    case kManifest:
      (void)WriteODSManifest(stream, converter, options.CodePageName, options.Bom);
      break;
    case kMemberCount:
      break;
  }
}

// The files of one folder save: each is written in full beside the file of its name, and
// none replaces its file before all of them are written and closed. A failure on the way
// (reported with the file's name and the system's reason) leaves the old files as they were.
class TKFolderFiles {
 public:
  template <typename Body>
  void Write(const std::string& fileName, const Body& body) {
    TReplacingFileStream& file =
        *files_.emplace_back(std::make_unique<TReplacingFileStream>(fileName));
    body(file);
  }
  void Commit() {
    for (const std::unique_ptr<TReplacingFileStream>& file : files_)
      file->Close();
    for (const std::unique_ptr<TReplacingFileStream>& file : files_)
      file->Commit();
  }

 private:
  std::vector<std::unique_ptr<TReplacingFileStream>> files_;
};

}  // namespace

int SaveODSToFolder(const TKelvane& workbook, const std::string& folderPath,
                    const TKSaveOptions& options) {
  const detail::TKPreparedSave save = detail::PrepareSave(workbook, options);
  detail::CheckSheetFeatures(save, detail::TKFeatureFormat::ODS);
  std::string folder = folderPath;
  if (!EnsureFolderPath(folder)) return 3;
  if (!save.HasSheets()) return 2;
  TKFolderFiles files;
  files.Write(folder + kMimeTypeName, [](TStream& file) {
    file.WriteBuffer(kMimeType, std::char_traits<char>::length(kMimeType));
  });
  for (const TKODSMember member : {kContent, kMeta, kSettings, kStyles})
    files.Write(folder + kEntryNames[member],
                [&](TStream& file) { WriteMember(member, save, &file); });
  std::string metaFolder = folder + "META-INF";
  // A folder that cannot be created shows as the error of the manifest file.
  if (!EnsureFolderPath(metaFolder)) ForceDirectories(metaFolder);
  files.Write(metaFolder + "manifest.xml",
              [&](TStream& file) { WriteMember(kManifest, save, &file); });
  files.Commit();
  return 0;
}

int SaveODSToFile(const TKelvane& workbook, const std::string& fileName,
                  const TKSaveOptions& options) {
  const detail::TKPreparedSave save = detail::PrepareSave(workbook, options);
  detail::CheckSheetFeatures(save, detail::TKFeatureFormat::ODS);
  if (!save.HasSheets()) return 2;
  if (!FileFolderExists(fileName)) return 1;
  // Each member is deflated as it is written; content.xml, the large one, goes on being
  // compressed by its workers while the small ones are written. The package file is
  // touched only when every member is complete.
  TKZipPackage package(fileName, save.threads);
  package.AddStored(kMimeTypeName, kMimeType);
  for (int member = 0; member < kMemberCount; ++member)
    WriteMember(static_cast<TKODSMember>(member), save, &package.AddDeflated(kEntryNames[member]));
  package.Commit();
  return 0;
}

int SaveODSToFolder(const TKelvane& workbook, const std::string& folderPath,
                    const std::vector<int32_t>& sheetIndexes,
                    const std::vector<std::string>& sheetNames, const TTextConverter& textConverter,
                    const std::string& codePageName, const std::string& bom) {
  return SaveODSToFolder(
      workbook, folderPath,
      detail::PositionalOptions(sheetIndexes, sheetNames, textConverter, codePageName, bom));
}

int SaveODSToFile(const TKelvane& workbook, const std::string& fileName,
                  const std::vector<int32_t>& sheetIndexes,
                  const std::vector<std::string>& sheetNames, const TTextConverter& textConverter,
                  const std::string& codePageName, const std::string& bom) {
  return SaveODSToFile(
      workbook, fileName,
      detail::PositionalOptions(sheetIndexes, sheetNames, textConverter, codePageName, bom));
}

}  // namespace kelvane
