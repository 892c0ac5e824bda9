// Every shipped program carries its application manifest: run as the
// caller, on every Windows from 7 to 11, in the system's ANSI code page,
// with paths past 260 characters where the system allows them.
#include <string>

#include "harness.h"

namespace {

// Reads resource 1 of type 24 from each built program as one string and searches it for exact
// text. No XML is parsed, so another attribute order or spacing fails the test. The parameter is a
// path under build_dir(), so the list at the end decides which programs are checked.
class ShippedProgram : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedProgram, CarriesTheApplicationManifest) {
    const std::string manifest =
        resource_bytes(build_dir() + "\\" + GetParam(), MAKEINTRESOURCEA(24), MAKEINTRESOURCEA(1));
    EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"),
              std::string::npos)
        << manifest;
    for (const char* system : {"35138b9a-5d96-4fbd-8e2d-a2440225f93a",
                               "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38",
                               "1f676c76-80e1-4239-95bb-83d0f6d0da78",
                               "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"}) {
        EXPECT_NE(manifest.find(std::string("<supportedOS Id=\"{") + system + "}\"/>"),
                  std::string::npos)
            << system;
    }
    // npos is wanted here: an activeCodePage entry would replace the system's ANSI code page for
    // the process.
    EXPECT_EQ(manifest.find("activeCodePage"), std::string::npos);
    const std::size_t settings = manifest.find("<windowsSettings>");
    const std::size_t long_paths = manifest.find(
        "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true</longPathAware>");
    EXPECT_NE(long_paths, std::string::npos) << manifest;
    // Position stands in for nesting. A missing opening tag gives npos, the largest value, and
    // fails here too.
    EXPECT_LT(settings, long_paths);
    EXPECT_LT(long_paths, manifest.find("</windowsSettings>"));
}

INSTANTIATE_TEST_SUITE_P(Release, ShippedProgram,
                         ::testing::Values("bin\\complib-dump.exe", "bin\\complib-pin.exe",
                                           "bin\\complib-audit.exe", "bin\\selftest.exe",
                                           "standin\\full\\complib-dump.exe"));

}  // namespace
