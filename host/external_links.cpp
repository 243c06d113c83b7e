/*
 * Decides which addresses may be handed to the system's launcher and refuses the rest. An address
 * must start with the local preview prefix, one of four https hosts or the support mail prefix,
 * and the prefix it matches selects the rules for what follows. openInBrowser runs this check
 * before it calls the launcher.
 */
#include "host/external_links.h"

#include <string>

#include "host/build_settings.h"
#include "core/utf8.h"

namespace orivex {

namespace {

// Counted in bytes, not characters: 2047 pass and 2048 are refused.
constexpr std::size_t kMaxAddressBytes = 2047;

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isControl(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// The preview server's addresses: a port, then a plain path and fragment.
bool followsPreviewRule(std::string_view rest) {
  std::size_t digits = 0;
  while (digits < rest.size() && isAsciiDigit(rest[digits])) ++digits;
  if (digits == 0) return false;
  for (char c : rest.substr(digits)) {
    if (!isAsciiLetter(c) && !isAsciiDigit(c) && std::string_view("/#=._-").find(c) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

bool followsGeneralRule(std::string_view address) {
  if (address.size() > kMaxAddressBytes) return false;
  std::size_t index = 0;
  while (index < address.size()) {
    // decodeAt has to move index past the character it read, as nothing else in the loop does.
    const std::optional<char32_t> c = utf8::decodeAt(address, index);
    if (!c) return false;  // not text at all
    if (utf8::isWhiteSpace(*c) || isControl(*c)) return false;
    // The range test comes first because the cast to char keeps the value only for ASCII.
    if (*c < 0x80 && std::string_view("\"<>\\^`{|}").find(static_cast<char>(*c)) != std::string_view::npos) {
      return false;
    }
  }
  return true;
}

// substr stops at the end of the text, so a text shorter than the prefix simply compares unequal.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The support mail's query carries only a subject and a body: "name=value" fields joined by "&". A
// mail program takes any header from the query (to, cc, bcc) and some take attachments, so no other
// field passes.
bool carriesOnlySubjectAndBody(std::string_view query) {
  if (query.empty()) return true;
  while (true) {
    const std::size_t end = query.find('&');
    const std::string_view field = query.substr(0, end);
    const std::string_view name = field.substr(0, field.find('='));
    // Without "=", name is the whole field and is refused. So is "subject=Hi&", whose second field
    // is empty. Names must match exactly, so "Subject=Hi" is refused too.
    if (name.size() == field.size() || (name != "subject" && name != "body")) return false;
    if (end == std::string_view::npos) return true;
    query.remove_prefix(end + 1);
  }
}

}  // namespace

bool isAllowedExternalAddress(std::string_view address) {
  constexpr std::string_view kPreview = "http://127.0.0.1:";
  if (startsWith(address, kPreview)) return followsPreviewRule(address.substr(kPreview.size()));
  // The closing "/" ends the host name; without it, a longer host that merely begins with an
  // allowed one would match.
  const std::string webPrefixes[] = {
      "https://" + std::string(settings::kToursHost) + "/",
      "https://" + std::string(settings::kWebsiteHost) + "/",
      "https://" + std::string(settings::kWebsiteWwwHost) + "/",
      "https://" + std::string(settings::kChatHost) + "/",
  };
  for (const std::string& prefix : webPrefixes) {
    if (startsWith(address, prefix)) return followsGeneralRule(address);
  }
  const std::string mailPrefix = "mailto:" + std::string(settings::kSupportEmail) + "?";
  if (startsWith(address, mailPrefix)) {
    return followsGeneralRule(address) && carriesOnlySubjectAndBody(address.substr(mailPrefix.size()));
  }
  return false;
}

Status openInBrowser(const std::string& url, const UrlLauncher& launch) {
  // The launcher is not called for a refused address; otherwise its own status is returned
  // unchanged.
  if (!isAllowedExternalAddress(url)) return CommandError::filesystem(std::string(kAddressRefused));
  return launch(url);
}

}  // namespace orivex
