#include "host/commands.h"

#include "host/app_identity.h"
#include "host/command_records.h"
#include "platform/known_folders.h"
#include "store/project_assets.h"
#include "store/project_files.h"
#include "store/projects_folder.h"

namespace orivex {

HostEnvironment HostEnvironment::fromPlatform() {
  HostEnvironment environment;
  environment.documentsDir = platform::documentsDir();
  environment.localAppDataDir = platform::localAppDataDir();
  return environment;
}

namespace {

AppInfo appInfo() {
  return {std::string(identity::kProductName), std::string(identity::kVersion), std::string(identity::kPlatform)};
}

// A store result as the JSON the page receives.
template <typename T>
Result<Json> asJson(Result<T> result) {
  if (!result) return result.error();
  return result.value().toJson();
}

Result<Json> asJson(Result<std::string> result) {
  if (!result) return result.error();
  return Json(std::move(result).value());
}

Result<Json> asJson(Status status) {
  if (!status) return status.error();
  return Json(nullptr);
}

Result<Json> asJson(Result<std::vector<ProjectSummary>> result) {
  if (!result) return result.error();
  Json list = Json::array();
  for (const ProjectSummary& summary : result.value()) list.push_back(summary.toJson());
  return list;
}

// The project store's commands: Projects folder, project files, assets.
void addStoreCommands(CommandTable& table, const std::filesystem::path& documentsDir) {
  table.add("get_projects_root_dir", [documentsDir](const ArgReader&) -> Result<Json> {
    Result<std::filesystem::path> root = store::projectsRoot(documentsDir);
    if (!root) return root.error();
    return Json(pathText(root.value()));
  });
  table.add("list_projects",
            [documentsDir](const ArgReader&) { return asJson(store::listProjects(documentsDir)); });
  table.add("create_project_folder", [documentsDir](const ArgReader& args) {
    return asJson(store::createProjectFolder(documentsDir, args.string("name")));
  });
  table.add("delete_project_folder", [documentsDir](const ArgReader& args) {
    return asJson(store::deleteProjectFolder(documentsDir, args.string("path")));
  });
  table.add("save_project_file", [](const ArgReader& args) {
    return asJson(store::saveProjectFile(ProjectFileRequest::decode(args.object("request"))));
  });
  table.add("load_project_file",
            [](const ArgReader& args) { return asJson(store::loadProjectFile(args.string("path"))); });
  table.add("delete_recovery_file",
            [](const ArgReader& args) { return asJson(store::deleteRecoveryFile(args.string("path"))); });
  table.add("save_imported_asset", [](const ArgReader& args) {
    // Read in place: the Base64 text of a large picture or video is not copied.
    const ArgReader request = args.object("request");
    const std::string projectPath = request.string("projectPath");
    const std::string fileName = request.string("fileName");
    return asJson(store::saveImportedAsset(projectPath, fileName, request.stringRef("base64Contents")));
  });
  table.add("read_project_asset", [](const ArgReader& args) {
    return asJson(store::readProjectAsset(ProjectAssetRequest::decode(args.object("request"))));
  });
}

}  // namespace

CommandTable makeCommandTable(const HostEnvironment& environment) {
  CommandTable table;
  table.add("get_app_info", [](const ArgReader&) -> Result<Json> { return appInfo().toJson(); });
  addStoreCommands(table, environment.documentsDir);
  return table;
}

}  // namespace orivex
