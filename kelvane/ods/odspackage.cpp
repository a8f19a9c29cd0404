// The two entry points: members as files of a folder, or as the entries of one ZIP file.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "kelvane/ods/ods.h"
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

struct TKODSSaveArgs {
  const TKelvane& workbook;
  const TKLSaveIntArray& indexes;
  const TKLSaveStrArray& names;
  const TTextConverter& textConverter;
  const std::string& codePageName;
  const std::string& bom;
};

void WriteMember(TKODSMember member, const TKODSSaveArgs& args, TStream* stream) {
  switch (member) {
    case kContent:
      WriteODSContent(args.workbook, stream, args.indexes, args.names, args.textConverter,
                      args.codePageName, args.bom);
      break;
    case kMeta:
      WriteODSMeta(args.workbook, stream, args.textConverter, args.codePageName, args.bom);
      break;
    case kSettings:
      WriteODSSettings(args.workbook, stream, args.indexes, args.names, args.textConverter,
                       args.codePageName, args.bom);
      break;
    case kStyles:
      WriteODSStyles(args.workbook, stream, args.textConverter, args.codePageName, args.bom);
      break;
    case kManifest:
      WriteODSManifest(stream, args.textConverter, args.codePageName, args.bom);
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
                    const std::vector<int32_t>& sheetIndexes,
                    const std::vector<std::string>& sheetNames, const TTextConverter& textConverter,
                    const std::string& codePageName, const std::string& bom) {
  CheckCodePageName(codePageName);
  std::string folder = folderPath;
  if (!EnsureFolderPath(folder)) return 3;
  TKLSaveIntArray indexes;
  TKLSaveStrArray names;
  int32_t count = 0;
  if (!PrepareSheetLists(workbook, sheetIndexes, sheetNames, indexes, names, count)) return 2;
  const TKStreamedSheetsLock streamed(workbook, indexes);
  const TKODSSaveArgs args{workbook, indexes, names, textConverter, codePageName, bom};
  TKFolderFiles files;
  files.Write(folder + kMimeTypeName, [](TStream& file) {
    file.WriteBuffer(kMimeType, std::char_traits<char>::length(kMimeType));
  });
  for (const TKODSMember member : {kContent, kMeta, kSettings, kStyles})
    files.Write(folder + kEntryNames[member],
                [&](TStream& file) { WriteMember(member, args, &file); });
  std::string metaFolder = folder + "META-INF";
  // A folder that cannot be created shows as the error of the manifest file.
  if (!EnsureFolderPath(metaFolder)) ForceDirectories(metaFolder);
  files.Write(metaFolder + "manifest.xml",
              [&](TStream& file) { WriteMember(kManifest, args, &file); });
  files.Commit();
  return 0;
}

int SaveODSToFile(const TKelvane& workbook, const std::string& fileName,
                  const std::vector<int32_t>& sheetIndexes,
                  const std::vector<std::string>& sheetNames, const TTextConverter& textConverter,
                  const std::string& codePageName, const std::string& bom) {
  TKLSaveIntArray indexes;
  TKLSaveStrArray names;
  int32_t count = 0;
  CheckCodePageName(codePageName);
  if (!PrepareSheetLists(workbook, sheetIndexes, sheetNames, indexes, names, count)) return 2;
  const TKStreamedSheetsLock streamed(workbook, indexes);
  if (!FileFolderExists(fileName)) return 1;
  const TKODSSaveArgs args{workbook, indexes, names, textConverter, codePageName, bom};
  // Each member is deflated as it is written; content.xml, the large one, goes on being
  // compressed by its workers while the small ones are written. The package file is
  // touched only when every member is complete.
  TKZipPackage package(fileName);
  package.AddStored(kMimeTypeName, kMimeType);
  for (int member = 0; member < kMemberCount; ++member)
    WriteMember(static_cast<TKODSMember>(member), args, &package.AddDeflated(kEntryNames[member]));
  package.Commit();
  return 0;
}

}  // namespace kelvane
