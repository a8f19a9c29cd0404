// The two entry points: members as files of a folder, or as the entries of one ZIP file.
#include <zip.h>

#include <array>
#include <memory>
#include <string>

#include "kelvane/ods/ods.h"
#include "kelvane/ods/odsdeflate.h"

namespace kelvane {

namespace {

// The member writers as the entry points call them, in member order.
enum TKODSMember { kContent, kMeta, kSettings, kStyles, kManifest, kMemberCount };

constexpr std::array<const char*, kMemberCount> kEntryNames = {
    "content.xml", "meta.xml", "settings.xml", "styles.xml", "META-INF/manifest.xml"};

// zlib's default deflate level, the one the members are compressed with.
constexpr zip_uint32_t kDefaultDeflateLevel = 6;

// External attributes of an ordinary archived file: the archive bit.
constexpr zip_uint32_t kArchiveAttribute = 32;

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
      WriteODSSettings(args.workbook, stream, args.textConverter, args.codePageName, args.bom);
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

// Writes one member file; a failed write is reported with the file's name.
void WriteMemberFile(TKODSMember member, const TKODSSaveArgs& args, const std::string& fileName) {
  TFileStream file(fileName);
  try {
    WriteMember(member, args, &file);
  } catch (const EWriteError&) {
    throw EFileError("Cannot write file \"" + fileName + "\": Stream write error");
  }
  file.Close();
}

struct TKZipDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using TKZipArchive = std::unique_ptr<zip_t, TKZipDiscard>;

[[noreturn]] void ThrowZipError(const std::string& fileName, zip_error_t* error) {
  const std::string text = zip_error_strerror(error);
  zip_error_fini(error);
  throw EFileError("Cannot write package \"" + fileName + "\": " + text);
}

[[noreturn]] void ThrowArchiveError(const std::string& fileName, zip_t* archive) {
  throw EFileError("Cannot write package \"" + fileName +
                   "\": " + zip_error_strerror(zip_get_error(archive)));
}

TKZipArchive OpenArchive(const std::string& fileName) {
  int code = 0;
  zip_t* archive = zip_open(fileName.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (archive == nullptr) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    ThrowZipError(fileName, &error);
  }
  return TKZipArchive(archive);
}

// Adds one entry whose deflated bytes stay in member (not copied) until the archive closes.
void AddEntry(zip_t* archive, const std::string& fileName, const char* entryName,
              TKDeflateStream& member) {
  zip_source_t* source = member.Source(archive);
  if (source == nullptr) ThrowArchiveError(fileName, archive);
  const zip_int64_t index = zip_file_add(archive, entryName, source, ZIP_FL_ENC_GUESS);
  if (index < 0) {
    zip_source_free(source);
    ThrowArchiveError(fileName, archive);
  }
  const auto entry = static_cast<zip_uint64_t>(index);
  // Deflate, as the source's bytes already are: libzip copies them without recompressing.
  if (zip_set_file_compression(archive, entry, ZIP_CM_DEFLATE, kDefaultDeflateLevel) != 0 ||
      zip_file_set_external_attributes(archive, entry, 0, ZIP_OPSYS_DOS, kArchiveAttribute) != 0)
    ThrowArchiveError(fileName, archive);
}

// libzip writes a temporary file beside the target and renames it only on success, so a
// failure leaves an existing file untouched and no partial file behind.
void CloseArchive(TKZipArchive& archive, const std::string& fileName) {
  if (zip_close(archive.get()) != 0) ThrowArchiveError(fileName, archive.get());
  archive.release();  // zip_close has freed it
}

}  // namespace

int SaveODSToFolder(const TKelvane& workbook, const std::string& folderPath,
                    const std::vector<int32_t>& sheetIndexes,
                    const std::vector<std::string>& sheetNames, const TTextConverter& textConverter,
                    const std::string& codePageName, const std::string& bom) {
  std::string folder = folderPath;
  if (!EnsureFolderPath(folder)) return 3;
  TKLSaveIntArray indexes;
  TKLSaveStrArray names;
  int32_t count = 0;
  if (!PrepareSheetLists(workbook, sheetIndexes, sheetNames, indexes, names, count)) return 2;
  const TKODSSaveArgs args{workbook, indexes, names, textConverter, codePageName, bom};
  for (const TKODSMember member : {kContent, kMeta, kSettings, kStyles})
    WriteMemberFile(member, args, folder + kEntryNames[member]);
  std::string metaFolder = folder + "META-INF";
  // A folder that cannot be created shows as the error of the manifest file.
  if (!EnsureFolderPath(metaFolder)) ForceDirectories(metaFolder);
  WriteMemberFile(kManifest, args, metaFolder + "manifest.xml");
  return 0;
}

int SaveODSToFile(const TKelvane& workbook, const std::string& fileName,
                  const std::vector<int32_t>& sheetIndexes,
                  const std::vector<std::string>& sheetNames, const TTextConverter& textConverter,
                  const std::string& codePageName, const std::string& bom) {
  TKLSaveIntArray indexes;
  TKLSaveStrArray names;
  int32_t count = 0;
  if (!PrepareSheetLists(workbook, sheetIndexes, sheetNames, indexes, names, count)) return 2;
  const TKODSSaveArgs args{workbook, indexes, names, textConverter, codePageName, bom};
  // Each member is deflated as it is written; content.xml, the large one, goes on being
  // compressed by its workers while the small ones are written.
  std::array<TKDeflateStream, kMemberCount> members;
  for (int member = 0; member < kMemberCount; ++member)
    WriteMember(static_cast<TKODSMember>(member), args, &members[member]);
  for (TKDeflateStream& member : members)
    member.Finish();
  // Only now, with every member complete, is the package file touched.
  TKZipArchive archive = OpenArchive(fileName);
  for (int member = 0; member < kMemberCount; ++member)
    AddEntry(archive.get(), fileName, kEntryNames[member], members[member]);
  CloseArchive(archive, fileName);
  return 0;
}

}  // namespace kelvane
