#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/command_error.h"
#include "core/command_records.h"
#include "store/in_project_folder.h"

// The managed Projects folder (<Documents>/Orivex Studio/Projects) and the
// project folders in it. Nothing is kept in memory; every call reads the disk.
namespace orivex::store {

// Resolves the Projects folder below documentsDir, creating it when missing.
// The first time, a folder of the program's earlier name (<Documents>/Vistrel
// Studio) is moved into place when nothing exists at <Documents>/Orivex Studio.
Result<std::filesystem::path> projectsRoot(const std::filesystem::path& documentsDir);

// One summary per sub-folder holding a readable JSON project.json (read as by
// readProjectFileText: links, FIFOs, devices and huge files are skipped), newest first
// (equal times keep the order of the folder listing).
Result<std::vector<ProjectSummary>> listProjects(const std::filesystem::path& documentsDir);

// Creates a new, empty project folder named after the title and answers the
// path of the project.json inside it (the file is not written).
Result<InProjectFolder<std::string>> createProjectFolder(const std::filesystem::path& documentsDir,
                                                        std::string_view name);

// Removes the folder of a project file path with everything in it, when that
// folder is a direct child of the Projects folder.
Status deleteProjectFolder(const std::filesystem::path& documentsDir, std::string_view projectFilePath);

// The folder name for a project title: lower-cased, ASCII letters and digits
// kept, every run of other characters one "-" (none leading or trailing);
// "untitled-vr-tour" when nothing is left.
std::string slugifyProjectName(std::string_view name);

}  // namespace orivex::store
