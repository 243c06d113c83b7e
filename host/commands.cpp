/*
 * Binds the editor's command names to the store, preview, export and link functions. Each handler
 * decodes its arguments, calls one of those functions and turns the result into JSON through the
 * helpers below or in place. Commands that work in a project folder also add it to a shared set of
 * readable folders, which read_project_asset consults later. Handlers copy the paths they need but
 * hold that set by reference, so it must outlive the table.
 */
#include "host/commands.h"

#include <type_traits>

#include "core/app_identity.h"
#include "core/command_records.h"
#include "export/package_writer.h"
#include "host/external_links.h"
#include "platform/known_folders.h"
#include "platform/url_launcher.h"
#include "preview/tour_preview.h"
#include "store/project_assets.h"
#include "store/project_files.h"
#include "store/projects_folder.h"

namespace orivex {

HostEnvironment HostEnvironment::fromPlatform() {
  HostEnvironment environment;
  environment.documentsDir = platform::documentsDir();
  environment.localAppDataDir = platform::localAppDataDir();
  // The platform call reports failure as an optional text, where an empty optional means success;
  // this turns it into the Status the commands pass on.
  environment.launchUrl = [](const std::string& url) -> Status {
    if (std::optional<std::string> failure = platform::launchUrl(url)) return CommandError::filesystem(*failure);
    return Done{};
  };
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

// Success carries no data, so the page receives null.
Result<Json> asJson(Status status) {
  if (!status) return status.error();
  return Json(nullptr);
}

// Needed beside the template because a vector has no toJson; as a non-template overload with an
// equal match, it is the one chosen. No projects gives an empty array, not null.
Result<Json> asJson(Result<std::vector<ProjectSummary>> result) {
  if (!result) return result.error();
  Json list = Json::array();
  for (const ProjectSummary& summary : result.value()) list.push_back(summary.toJson());
  return list;
}

// A store result that worked in a project folder: once it has succeeded, the
// web view may read that folder (a refused folder, such as the home folder,
// is simply not added).
template <typename T>
Result<Json> allowingFolder(Result<store::InProjectFolder<T>> result, ReadableFolders& readable) {
  // Returning here leaves the readable set untouched, so a failed command opens no folder to the
  // web view.
  if (!result) return result.error();
  if (!result.value().folder.empty()) readable.allow(result.value().folder);
  // A plain string has no toJson. With if constexpr the branch that does not fit T is never
  // instantiated; an ordinary if would not compile.
  if constexpr (std::is_same_v<T, std::string>) {
    return Json(std::move(result.value().record));
  } else {
    return result.value().record.toJson();
  }
}

// The project store's commands: Projects folder, project files, assets.
void addStoreCommands(CommandTable& table, const std::filesystem::path& documentsDir, ReadableFolders& readable) {
  // Captured by value, since the handler runs long after this function has returned and its
  // reference parameter may be gone.
  table.add("get_projects_root_dir", [documentsDir](const ArgReader&) -> Result<Json> {
    Result<std::filesystem::path> root = store::projectsRoot(documentsDir);
    if (!root) return root.error();
    return Json(pathText(root.value()));
  });
  table.add("list_projects",
            [documentsDir](const ArgReader&) { return asJson(store::listProjects(documentsDir)); });
  table.add("create_project_folder", [documentsDir, &readable](const ArgReader& args) {
    return allowingFolder(store::createProjectFolder(documentsDir, args.string("name")), readable);
  });
  // Goes through asJson rather than allowingFolder, since a folder that was just deleted is not
  // one to open for reading.
  table.add("delete_project_folder", [documentsDir](const ArgReader& args) {
    return asJson(store::deleteProjectFolder(documentsDir, args.string("path")));
  });
  table.add("save_project_file", [&readable](const ArgReader& args) {
    return allowingFolder(store::saveProjectFile(ProjectFileRequest::decode(args.object("request"))), readable);
  });
  table.add("load_project_file", [&readable](const ArgReader& args) {
    return allowingFolder(store::loadProjectFile(args.string("path")), readable);
  });
  table.add("delete_recovery_file",
            [](const ArgReader& args) { return asJson(store::deleteRecoveryFile(args.string("path"))); });
  table.add("save_imported_asset", [&readable](const ArgReader& args) {
    // Read in place: the Base64 text of a large picture or video is not copied.
    const ArgReader request = args.object("request");
    const std::string projectPath = request.string("projectPath");
    const std::string fileName = request.string("fileName");
    return allowingFolder(store::saveImportedAsset(projectPath, fileName, request.stringRef("base64Contents")),
                          readable);
  });
  // Reads only below a project folder this session has opened, saved or created.
  table.add("read_project_asset", [&readable](const ArgReader& args) {
    // Asks the set at the time of the read, so a folder added after the table was built counts as
    // opened.
    const auto opened = [&readable](const std::filesystem::path& folder) { return readable.allows(folder); };
    return asJson(store::readProjectAsset(ProjectAssetRequest::decode(args.object("request")), opened));
  });
}

// The preview, the export package writer and opening links.
void addPackageCommands(CommandTable& table, const HostEnvironment& environment) {
  // This copy is what the preview handlers capture, so the table does not depend on the lifetime
  // of environment.
  const std::filesystem::path localAppDataDir = environment.localAppDataDir;
  table.add("prepare_tour_preview_dir", [localAppDataDir](const ArgReader&) -> Result<Json> {
    Result<std::string> folder = preview::prepareTourPreviewDir(localAppDataDir);
    if (!folder) return folder.error();
    return Json(folder.value());
  });
  table.add("start_tour_preview", [localAppDataDir](const ArgReader&) -> Result<Json> {
    Result<std::string> address = preview::startTourPreview(localAppDataDir);
    if (!address) return address.error();
    return Json(address.value());
  });
  table.add("export_project_package", [](const ArgReader& args) -> Result<Json> {
    Result<ExportResult> result = exporter::exportProjectPackage(ExportPackageRequest::decode(args.object("request")));
    if (!result) return result.error();
    return result.value().toJson();
  });
  table.add("open_in_browser", [launch = environment.launchUrl](const ArgReader& args) -> Result<Json> {
    const UrlLauncher launcher = launch ? launch : [](const std::string&) -> Status {
      return CommandError::filesystem("No program to open addresses is available");
    };
    Status opened = openInBrowser(args.string("url"), launcher);
    if (!opened) return opened.error();
    return Json(nullptr);
  });
}

}  // namespace

// The readable pointer is dereferenced here, so it must not be null. The order of the additions
// does not matter, as no name is added twice.
CommandTable makeCommandTable(const HostEnvironment& environment) {
  CommandTable table;
  table.add("get_app_info", [](const ArgReader&) -> Result<Json> { return appInfo().toJson(); });
  addPackageCommands(table, environment);
  addStoreCommands(table, environment.documentsDir, *environment.readable);
  return table;
}

}  // namespace orivex
