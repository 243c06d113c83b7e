#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/command_error.h"

// The rules that every command applies to paths and names coming from the page.
namespace orivex::store {

// The project file path rule. A text that is blank after trimming Unicode white
// space fails with EmptyProjectPath; a path whose final component has no
// extension, or one other than "json" in any ASCII case, fails with
// NotJsonProjectFile. An accepted path is returned unchanged (the untrimmed
// text, not made absolute or canonical; it need not exist).
Result<std::filesystem::path> validateProjectFilePath(std::string_view path);

// The relative-path rule for files inside a project folder or an export
// package: the trimmed text when it is relative, has no ":", and splits at "/"
// into non-empty parts that are not "." or ".." and hold no "\". A refusal is
// InvalidAssetContents with "Unsafe relative path in export package: " and the
// text as given.
Result<std::string> safePackageRelativePath(std::string_view text);

// The flat file name an imported file is stored under in assets/: ASCII
// letters, digits, "-", "." and "_" are kept, every other character becomes
// "_", leading and trailing "_" are removed, and an empty result is "asset.bin".
std::string storedAssetFileName(std::string_view fileName);

// Removes characters with the Unicode White_Space property from both ends.
// Bytes that are not valid UTF-8 are never white space.
std::string_view trimUnicodeWhiteSpace(std::string_view text);

}  // namespace orivex::store
