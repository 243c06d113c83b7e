#pragma once

// The export tests use the store's temporary folders and file helpers.
#include "store/test_support.h"

namespace orivex::exporter::testing {
using store::testing::readFile;
using store::testing::TempDir;
using store::testing::writeFile;
}  // namespace orivex::exporter::testing
