#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/command_error.h"

// Base64 with the standard alphabet of RFC 4648 and "=" padding.
namespace orivex::store {

std::string encodeBase64(std::string_view bytes);

// Decodes canonical Base64 only: the length must fit the padding rules, no white
// space or line breaks, and the unused low bits of the last symbol must be zero.
// A fault is InvalidAssetContents carrying one of "Invalid symbol <byte>, offset
// <index>.", "Invalid input length: <length>", "Invalid last symbol <byte>,
// offset <index>." or "Invalid padding" (bytes and offsets as decimal numbers).
Result<std::string> decodeBase64(std::string_view text);

// Same as decodeBase64, writing into out (resized to the decoded length) so
// that a caller can reuse one buffer; on failure out is left empty.
Status decodeBase64Into(std::string_view text, std::string& out);

// Decodes like decodeBase64 without holding all the bytes: they are handed on
// in order, in pieces of at most 3 MiB, to sink. A fault is found when its
// piece is reached, so sink may have received earlier pieces by then; the
// fault answered is the same one decodeBase64 answers.
Status decodeBase64Streaming(std::string_view text, const std::function<void(std::string_view bytes)>& sink);

}  // namespace orivex::store
