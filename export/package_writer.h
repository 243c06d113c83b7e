#pragma once

#include <string>
#include <string_view>

#include "core/command_error.h"
#include "core/command_records.h"

// The export package: a folder with the player page, the project file, the
// media and the plug-in files, and on request a ZIP archive of that folder.
namespace orivex::exporter {

// The package file-name rule for the project file and every asset: the name
// trimmed of white space, refused when empty, "." or "..", or when it holds
// "/", "\", "..", ":", a NUL byte or a control character (U+0001 to U+001F).
// A refusal is InvalidAssetContents "Unsafe file name in export package: " +
// the name as given.
Result<std::string> safePackageFileName(std::string_view name);

// export_project_package. First, before anything is written: every asset's
// sourcePath is resolved inside the folder of the request's projectPath (see
// ProjectSources), and a destination whose assets/ is, or lies above, the
// project's own assets folder or holds a source is refused. Then it empties
// assets/, writes the project file, index.html, every asset and plug-in file
// in that order, then the archive when asked. No write follows a link already
// in the destination (see PackageFolder); two assets of one file name fail.
// The first failure ends the call and leaves what was written.
Result<ExportResult> exportProjectPackage(const ExportPackageRequest& request);

}  // namespace orivex::exporter
