/*
 * Converts between the page's JSON and the typed records of the commands, and between UTF-8 text
 * and filesystem paths. Each decode() pulls its fields through an ArgReader, whose ArgumentError
 * leaves the function at the first bad field, so no half-filled record gets out. Each toJson()
 * adds keys in the order the page is to receive them, since Json keeps insertion order.
 */
#include "core/command_records.h"

namespace orivex {

ProjectFileRequest ProjectFileRequest::decode(const ArgReader& in) {
  return {in.string("path"), in.string("contents")};
}

ImportedAssetRequest ImportedAssetRequest::decode(const ArgReader& in) {
  return {in.string("projectPath"), in.string("fileName"), in.string("base64Contents")};
}

ProjectAssetRequest ProjectAssetRequest::decode(const ArgReader& in) {
  return {in.string("projectPath"), in.string("relativePath")};
}

// Missing or null contents become "", but a value of another type still throws.
ExportPackageAsset ExportPackageAsset::decode(const ArgReader& in) {
  return {in.string("fileName"), in.optionalString("base64Contents").value_or(""), in.optionalString("sourcePath")};
}

ExportPluginFile ExportPluginFile::decode(const ArgReader& in) {
  return {in.string("relativePath"), in.string("base64Contents")};
}

ExportPackageRequest ExportPackageRequest::decode(const ArgReader& in) {
  ExportPackageRequest request;
  request.destinationDir = in.string("destinationDir");
  request.projectPath = in.optionalString("projectPath");
  request.projectFileName = in.string("projectFileName");
  request.projectContents = in.string("projectContents");
  request.playerHtml = in.string("playerHtml");
  // The "assets" key is required, though its list may be empty; "pluginFiles" below may be missing
  // or null and then leaves the vector empty.
  for (const ArgReader& asset : in.list("assets")) request.assets.push_back(ExportPackageAsset::decode(asset));
  if (auto files = in.optionalList("pluginFiles")) {
    for (const ArgReader& file : *files) request.pluginFiles.push_back(ExportPluginFile::decode(file));
  }
  request.removeBranding = in.optionalBool("removeBranding", false);
  request.createZip = in.optionalBool("createZip", false);
  return request;
}

Json AppInfo::toJson() const {
  Json out = Json::object();
  out["name"] = name;
  out["version"] = version;
  out["platform"] = platform;
  return out;
}

Json ProjectSummary::toJson() const {
  Json out = Json::object();
  out["path"] = path;
  out["name"] = name;
  out["sceneCount"] = sceneCount;
  out["updatedAt"] = updatedAt;
  return out;
}

Json ProjectFile::toJson() const {
  Json out = Json::object();
  out["path"] = path;
  out["contents"] = contents;
  return out;
}

Json SavedAsset::toJson() const {
  Json out = Json::object();
  out["absolutePath"] = absolutePath;
  out["relativePath"] = relativePath;
  out["sizeBytes"] = sizeBytes;
  return out;
}

Json ProjectAssetContents::toJson() const {
  Json out = Json::object();
  out["base64Contents"] = base64Contents;
  return out;
}

Json ExportResult::toJson() const {
  Json out = Json::object();
  out["fileName"] = fileName;
  out["assetCount"] = assetCount;
  // The key is written in both cases, as null when there is no zip.
  out["zipPath"] = zipPath ? Json(*zipPath) : Json(nullptr);
  return out;
}

std::filesystem::path pathFromText(std::string_view text) {
#ifdef _WIN32
  // A Windows name is UTF-16: bytes that are not UTF-8 cannot name anything and become U+FFFD.
  const std::string valid = toValidUtf8(text);
  // The char8_t string tells std::filesystem::path that the input is UTF-8; a plain char string
  // would be read in the system code page.
  return std::filesystem::path(std::u8string(valid.begin(), valid.end()));
#else
  return std::filesystem::path(std::string(text));
#endif
}

std::string pathText(const std::filesystem::path& path) {
#ifdef _WIN32
  const std::u8string text = path.u8string();
  return toValidUtf8(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
#else
  // A Linux name may hold bytes that are not UTF-8, and dumping such a Json string throws by
  // default. Text with replaced bytes no longer names the same file.
  return toValidUtf8(path.native());
#endif
}

}  // namespace orivex
