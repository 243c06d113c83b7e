#include "store/projects_folder.h"

#include <algorithm>
#include <chrono>

#include "store/file_io.h"
#include "store/path_rules.h"
#include "store/project_files.h"
#include "core/utf8.h"

namespace orivex::store {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUntitledTour = "Untitled VR Tour";

std::uint64_t modifiedSeconds(const fs::path& file) {
  std::error_code error;
  const fs::file_time_type time = fs::last_write_time(file, error);
  if (error) return 0;
  const auto since1970 = std::chrono::file_clock::to_sys(time).time_since_epoch();
  if (since1970.count() < 0) return 0;
  return static_cast<std::uint64_t>(std::chrono::floor<std::chrono::seconds>(since1970).count());
}

// The summary of one entry of the Projects folder, or nothing when its
// project.json is missing, unreadable, not UTF-8 text or not JSON.
std::optional<ProjectSummary> summarize(const fs::path& entry) {
  const fs::path file = entry / "project.json";
  Result<std::string> text = readProjectFileText(file);
  if (!text.ok()) return std::nullopt;
  const Json document = Json::parse(text.value(), nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) return std::nullopt;
  ProjectSummary summary;
  summary.path = pathText(file);
  summary.name = std::string(kUntitledTour);
  if (document.is_object()) {
    if (auto name = document.find("name"); name != document.end() && name->is_string()) {
      summary.name = name->get<std::string>();
    }
    if (auto scenes = document.find("scenes"); scenes != document.end() && scenes->is_array()) {
      summary.sceneCount = scenes->size();
    }
  }
  summary.updatedAt = modifiedSeconds(file);
  return summary;
}

// The lower-case form of one character, as far as it matters for a folder
// name: since every character that is not an ASCII letter or digit becomes a
// separator, only characters whose full lower-case mapping contains an ASCII
// letter change the outcome. Those are A-Z, U+212A KELVIN SIGN (lower case
// "k") and U+0130 LATIN CAPITAL LETTER I WITH DOT ABOVE (lower case "i"
// followed by U+0307 COMBINING DOT ABOVE, a separator). Every other character
// lower-cases to characters outside ASCII, i.e. to separators; how many does
// not matter because a run of separators gives one "-".
void appendLowerCase(char32_t c, std::u32string& out) {
  if (c >= U'A' && c <= U'Z') {
    out += static_cast<char32_t>(c - U'A' + U'a');
  } else if (c == 0x212A) {
    out += U'k';
  } else if (c == 0x0130) {
    out += U'i';
    out += char32_t{0x0307};
  } else {
    out += c;
  }
}

bool isAsciiAlphanumeric(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
}

bool somethingAt(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

// Compares two paths component by component, without case folding, making
// absolute or resolving links, "." or "..".
bool sameComponents(const fs::path& a, const fs::path& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const fs::path& x, const fs::path& y) { return x.native() == y.native(); });
}

}  // namespace

Result<fs::path> projectsRoot(const fs::path& documentsDir) {
  if (documentsDir.empty()) return CommandError::filesystem("The Documents folder could not be found");
  const fs::path current = documentsDir / "Orivex Studio";
  const fs::path earlier = documentsDir / "Vistrel Studio";
  std::error_code error;
  if (fs::is_directory(earlier, error)) {
    std::error_code statusError;
    const fs::file_status status = fs::status(current, statusError);
    if (statusError || !fs::exists(status)) fs::rename(earlier, current, error);  // a failed move is ignored
  }
  const fs::path root = current / "Projects";
  error.clear();
  fs::create_directories(root, error);
  if (error) return filesystemError(error);
  return root;
}

Result<std::vector<ProjectSummary>> listProjects(const fs::path& documentsDir) {
  Result<fs::path> root = projectsRoot(documentsDir);
  if (!root) return root.error();
  std::vector<ProjectSummary> projects;
  std::error_code error;
  fs::directory_iterator entries(root.value(), error);
  if (error) return projects;  // an unreadable folder lists nothing
  for (fs::directory_iterator end; entries != end; entries.increment(error)) {
    if (error) break;
    if (auto summary = summarize(entries->path())) projects.push_back(std::move(*summary));
  }
  std::stable_sort(projects.begin(), projects.end(),
                   [](const ProjectSummary& a, const ProjectSummary& b) { return a.updatedAt > b.updatedAt; });
  return projects;
}

std::string slugifyProjectName(std::string_view name) {
  const std::string_view trimmed = trimUnicodeWhiteSpace(name);
  std::u32string lower;
  for (std::size_t index = 0; index < trimmed.size();) {
    auto c = utf8::decodeAt(trimmed, index);
    if (!c) {
      ++index;  // a stray byte is a character that is not an ASCII letter
      c = 0xFFFD;
    }
    appendLowerCase(*c, lower);
  }
  std::string slug;
  for (char32_t c : lower) {
    if (isAsciiAlphanumeric(c)) {
      slug += static_cast<char>(c);
    } else if (!slug.empty() && slug.back() != '-') {
      slug += '-';
    }
  }
  while (!slug.empty() && slug.back() == '-') slug.pop_back();
  return slug.empty() ? "untitled-vr-tour" : slug;
}

Result<InProjectFolder<std::string>> createProjectFolder(const fs::path& documentsDir, std::string_view name) {
  Result<fs::path> root = projectsRoot(documentsDir);
  if (!root) return root.error();
  const std::string slug = slugifyProjectName(name);
  for (std::uint64_t counter = 1;; ++counter) {
    const fs::path folder = root.value() / (counter == 1 ? slug : slug + "-" + std::to_string(counter));
    if (somethingAt(folder)) continue;
    std::error_code error;
    // create_directory answers false when something appeared there meanwhile: try the next name.
    const bool created = fs::create_directory(folder, error);
    if (error) return filesystemError(error);
    if (created) return InProjectFolder<std::string>{pathText(folder / "project.json"), folder};
  }
}

Status deleteProjectFolder(const fs::path& documentsDir, std::string_view projectFilePath) {
  Result<fs::path> root = projectsRoot(documentsDir);
  if (!root) return root.error();
  Result<fs::path> file = validateProjectFilePath(projectFilePath);
  if (!file) return file.error();
  if (Status usable = checkPathText(file.value()); !usable) return usable.error();
  const fs::path folder = file.value().parent_path();
  const fs::path folderName = folder.filename();
  if (folderName.empty() || folderName == "." || folderName == ".." || !sameComponents(folder.parent_path(), root.value())) {
    return CommandError::filesystem("Refusing to delete a project outside the managed Projects folder");
  }
  // The folder itself must be there and be a folder (or a link, which alone is removed).
  std::error_code error;
  const fs::file_status status = fs::symlink_status(folder, error);
  if (error) return filesystemError(error);
  if (status.type() != fs::file_type::directory && status.type() != fs::file_type::symlink) {
    return filesystemError(std::make_error_code(std::errc::not_a_directory));
  }
  fs::remove_all(folder, error);
  if (error) return filesystemError(error);
  return Done{};
}

}  // namespace orivex::store
