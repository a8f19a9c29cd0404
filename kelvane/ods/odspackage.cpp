// The two entry points: members as files of a folder, or as the entries of one ZIP file.
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "kelvane/ods/detail/odsdrawing.h"
#include "kelvane/ods/detail/odsencryption.h"
#include "kelvane/ods/detail/odsfolderfiles.h"
#include "kelvane/ods/detail/odsplan.h"
#include "kelvane/ods/ods.h"
#include "kelvane/save/detail/featurecheck.h"
#include "kelvane/save/detail/preparedsave.h"
#include "kelvane/toolkit/errors.h"
#include "kelvane/zip/detail/package.h"

namespace kelvane {

namespace {

// The order the package writes its members in: content.xml, the large one, first, so that
// its workers go on compressing while the small ones are written.
constexpr TKODSMember kWriteOrder[] = {TKODSMember::Content, TKODSMember::Meta,
                                       TKODSMember::Settings, TKODSMember::Styles};

// The member writers report a missing stream only, which a save never passes.
void WriteMember(TKODSMember member, const detail::TKPreparedSave& save,
                 savedetail::TKDrawingPlan& drawings, TStream* stream) {
  const TKSaveOptions& options = save.options;
  const TTextConverter& converter = options.TextConverter;
  switch (member) {
    case TKODSMember::Content:
      WriteODSContentWithDrawings(save.workbook, stream, save.indexes, save.names, converter,
                                  options.CodePageName, options.Bom, drawings);
      break;
    case TKODSMember::Meta:
      (void)WriteODSMeta(save.workbook, stream, converter, options.CodePageName, options.Bom);
      break;
    case TKODSMember::Settings:
      (void)WriteODSSettings(save.workbook, stream, save.indexes, save.names, converter,
                             options.CodePageName, options.Bom);
      break;
    case TKODSMember::Styles:
      (void)WriteODSStyles(save.workbook, stream, converter, options.CodePageName, options.Bom);
      break;
  }
}

void WriteManifest(const detail::TKPreparedSave& save, const detail::TKPackagePlan& plan,
                   TStream* stream) {
  const TKSaveOptions& options = save.options;
  (void)WriteODSManifest(stream, plan, options.TextConverter, options.CodePageName, options.Bom);
}

// The members the drawings bring, written after content.xml, which fills the values of
// streamed rows that charts show: each picture once (stored: it is compressed already),
// then each chart object's content and styles. addPicture(name, bytes) and
// addMember(name) (which gives the member's stream) make the entries.
template <typename AddPicture, typename AddMember>
void WriteDrawingMembers(const detail::TKPreparedSave& save, savedetail::TKDrawingPlan& drawings,
                         AddPicture addPicture, AddMember addMember) {
  if (drawings.Empty()) return;
  drawings.Finish();
  const TKSaveOptions& options = save.options;
  for (const savedetail::TKMedia& media : drawings.Media())
    addPicture(ODSPicturePath(media), media.image->Bytes());
  for (std::size_t p = 0; p < drawings.SheetCount(); ++p)
    for (const savedetail::TKPlannedChart& chart : drawings.Charts(p)) {
      const std::string object = ODSChartObjectName(chart);
      WriteODSChartContent(&addMember(object + "/content.xml"), options.TextConverter,
                           options.CodePageName, options.Bom, drawings, p, chart);
      WriteODSChartStyles(&addMember(object + "/styles.xml"), options.TextConverter,
                          options.CodePageName, options.Bom);
    }
}

// The members but the manifest encrypted, their keys derived while they are written: the
// four, then the drawings' pictures and chart objects; the manifest, written last, says how
// each was encrypted. A part the plan holds that is not written here is a fault of the
// plan: left unencrypted, it would leave the package half protected.
void WriteEncryptedMembers(TKZipPackage& package, const detail::TKPreparedSave& save,
                           const detail::TKPackagePlan& plan, savedetail::TKDrawingPlan& drawings) {
  const TKSaveOptions& options = save.options;
  std::vector<std::string> planned;
  for (const detail::TKPackagePlan::TKPart& part : plan.Parts())
    if (!part.name.ends_with("/")) planned.push_back(part.name);  // a chart object's folder
  std::vector<std::string> names;
  std::vector<TStream*> streams;
  const auto add = [&](const std::string& name) -> TStream& {
    names.push_back(name);
    streams.push_back(&package.AddEncrypted(name));
    return *streams.back();
  };
  for (const TKODSMember member : kWriteOrder)
    WriteMember(member, save, drawings, &add(ODSMemberName(member)));
  WriteDrawingMembers(
      save, drawings,
      [&](const std::string& name, const std::string& bytes) {
        add(name).WriteBuffer(bytes.data(), bytes.size());
      },
      add);
  std::vector<std::string> written = names;
  std::sort(written.begin(), written.end());
  std::sort(planned.begin(), planned.end());
  if (written != planned)
    throw EKelvaneError("an encrypted ODS package would hold members its plan does not list");
  std::vector<ods::TKMemberKey> keys =
      ods::StartMemberKeys(options.Password, options.SpinCount, names.size());
  std::vector<ods::TKMemberEncryption> encrypted;
  for (std::size_t i = 0; i < names.size(); ++i) {
    ods::TKMemberKey& key = keys[i];
    const TKZipPackage::TKEntryFacts entry = package.FinishEntry(*streams[i], ods::kChecksumHead);
    const crypto::TKSecret checksum =
        crypto::Digest(crypto::kSha256, entry.head.data(), entry.head.size());
    encrypted.push_back({names[i], entry.size, crypto::Base64(checksum),
                         crypto::Base64(key.iv.data(), key.iv.size()),
                         crypto::Base64(key.salt.data(), key.salt.size()), options.SpinCount});
    package.SetEntryKey(*streams[i], key.key.get(), key.iv.data());
  }
  (void)ods::WriteManifest(&package.AddDeflated(kODSManifestName), plan, options.TextConverter,
                           options.CodePageName, options.Bom, encrypted);
}

}  // namespace

int SaveODSToFolder(const TKelvane& workbook, const std::string& folderPath,
                    const TKSaveOptions& options) {
  // A folder cannot be encrypted; writing it in the clear would betray the password's intent.
  if (!options.Password.empty())
    throw EKelvaneError("an ODS folder cannot be encrypted: save an ODS package for a password");
  const detail::TKPreparedSave save = detail::PrepareSave(workbook, options);
  detail::CheckSheetFeatures(save, detail::TKFeatureFormat::ODS);
  std::string folder = folderPath;
  if (!EnsureFolderPath(folder)) return 3;
  if (!save.HasSheets()) return 2;
  savedetail::TKDrawingPlan drawings(workbook, save.indexes, save.names,
                                     savedetail::TKPackageFormat::ODS);
  detail::TKPackagePlan plan = ODSPackagePlan();
  PlanODSDrawingMembers(plan, drawings);
  detail::TKODSFolderFiles files(folder, options.Sync);
  files.Add(kODSMimeTypeName)
      .WriteBuffer(kODSMimeType, std::char_traits<char>::length(kODSMimeType));
  for (const TKODSMember member : kWriteOrder)
    WriteMember(member, save, drawings, &files.Add(ODSMemberName(member)));
  WriteManifest(save, plan, &files.Add(kODSManifestName));
  WriteDrawingMembers(
      save, drawings,
      [&](const std::string& name, const std::string& bytes) {
        files.Add(name).WriteBuffer(bytes.data(), bytes.size());
      },
      [&](const std::string& name) -> TStream& { return files.Add(name); });
  files.Commit();
  return 0;
}

int SaveODSToFile(const TKelvane& workbook, const std::string& fileName,
                  const TKSaveOptions& options) {
  const detail::TKPreparedSave save = detail::PrepareSave(workbook, options);
  detail::CheckSheetFeatures(save, detail::TKFeatureFormat::ODS);
  if (!save.HasSheets()) return 2;
  if (!options.Password.empty()) ods::CheckEncryption(options.Password, options.SpinCount);
  if (!FileFolderExists(fileName)) return 1;
  // Each member is deflated as it is written; content.xml, the large one, goes on being
  // compressed by its workers while the small ones are written. The package file is
  // touched only when every member is complete.
  savedetail::TKDrawingPlan drawings(workbook, save.indexes, save.names,
                                     savedetail::TKPackageFormat::ODS);
  TKZipPackage package(fileName, save.threads);
  package.SetSync(options.Sync);
  detail::TKPackagePlan plan = ODSPackagePlan();
  PlanODSDrawingMembers(plan, drawings);
  package.AddStored(kODSMimeTypeName, kODSMimeType);
  if (options.Password.empty()) {
    for (const TKODSMember member : kWriteOrder)
      WriteMember(member, save, drawings, &package.AddDeflated(ODSMemberName(member)));
    WriteManifest(save, plan, &package.AddDeflated(kODSManifestName));
    WriteDrawingMembers(
        save, drawings,
        [&](const std::string& name, const std::string& bytes) { package.AddStored(name, bytes); },
        [&](const std::string& name) -> TStream& { return package.AddDeflated(name); });
  } else {
    WriteEncryptedMembers(package, save, plan, drawings);
  }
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
