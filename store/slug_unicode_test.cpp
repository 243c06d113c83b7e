// Checks the folder-name rule against ICU's full Unicode lower-casing for
// every code point: slugifyProjectName keeps only the mappings that can reach
// ASCII, and this proves that nothing else changes a folder name.
#include <gtest/gtest.h>
#include <unicode/ustring.h>

#include <string>

#include "store/projects_folder.h"

namespace orivex::store {
namespace {

// Encodes one code point as UTF-8 in one to four bytes, six bits in each byte after the first.
// U+212A takes the three-byte branch and gives E2 84 AA. Surrogates are not rejected here; the
// caller skips them.
std::string utf8Of(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// The folder-name rule applied to an already lower-cased UTF-16 text.
std::string slugOfLowerCase(const UChar* text, int32_t length) {
  std::string slug;
  for (int32_t i = 0; i < length; ++i) {
    const UChar c = text[i];
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) {
      slug += static_cast<char>(c);
    } else if (!slug.empty() && slug.back() != '-') {
      // A dash is added only after a kept character, so none leads and a run gives just one. Both
      // halves of a surrogate pair fall in here and count as one run.
      slug += '-';
    }
  }
  while (!slug.empty() && slug.back() == '-') slug.pop_back();
  return slug.empty() ? "untitled-vr-tour" : slug;
}

TEST(SlugifyProjectName, AgreesWithFullUnicodeLowerCasingForEveryCodePoint) {
  int mismatches = 0;
  // Stops after ten mismatches, so a broken rule does not flood the output.
  for (char32_t c = 0; c <= 0x10FFFF && mismatches < 10; ++c) {
    // Surrogates are not characters and have no valid UTF-8 form.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    // The letters around the code point keep a separator visible as "x-y"; alone it would be
    // trimmed. U+0130 gives "xi-y".
    UChar source[4] = {u'x', 0, 0, 0};
    int32_t sourceLength = 1;
    if (c < 0x10000) {
      source[sourceLength++] = static_cast<UChar>(c);
    } else {
      // 0xD7C0 is 0xD800 less 0x40, which takes off the 0x10000 offset within the shifted value:
      // U+10400 gives D801 DC00.
      source[sourceLength++] = static_cast<UChar>(0xD7C0 + (c >> 10));
      source[sourceLength++] = static_cast<UChar>(0xDC00 | (c & 0x3FF));
    }
    source[sourceLength++] = u'y';
    UChar lower[16];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t lowerLength = u_strToLower(lower, 16, source, sourceLength, "", &status);
    // A result too long for the 16 units would also fail here.
    ASSERT_TRUE(U_SUCCESS(status)) << static_cast<std::uint32_t>(c);
    const std::string expected = slugOfLowerCase(lower, lowerLength);
    const std::string actual = slugifyProjectName("x" + utf8Of(c) + "y");
    if (actual != expected) {
      ++mismatches;
      ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(c) << ": " << actual << " != " << expected;
    }
  }
}

}  // namespace
}  // namespace orivex::store
