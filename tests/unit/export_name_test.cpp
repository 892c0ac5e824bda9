/*
 * Pins down how the names of exported C++ member functions are built and looked up. One group of
 * cases joins a class, a method and a suffix and compares the whole decorated name. The others
 * look names up in kernel32.dll, which is already loaded in the process and exports no CellDB
 * member. For a missing name require_export throws, while the resolver's find gives null.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "native/interface.h"
#include "native/module.h"

namespace {

using Composition = std::tuple<const char*, const char*, const char*, const char*>;

class ComposeMemberExportName : public ::testing::TestWithParam<Composition> {};

TEST_P(ComposeMemberExportName, GivesTheDecoratedName) {
    const auto& [class_name, method, suffix, expected] = GetParam();
    EXPECT_EQ(compose_member_export_name(class_name, method, suffix), expected);
}

INSTANTIATE_TEST_SUITE_P(
    RunSequenceNames, ComposeMemberExportName,
    ::testing::Values(
        Composition{"CellDB", "Release", release_suffix, "?Release@CellDB@@UAGKXZ"},
        Composition{"CellDB", "Loader", loader_suffix, "?Loader@CellDB@@UAGJPBDH@Z"},
        Composition{"CellDB", "GetCellEnum", enumerator_getter_suffix,
                    "?GetCellEnum@CellDB@@UAGJPAPAUIEnumInt@@@Z"},
        Composition{"CellDB", "GetName", text_getter_suffix, "?GetName@CellDB@@UAGJHPAPBD@Z"},
        Composition{"PartsDB", "Release", release_suffix, "?Release@PartsDB@@UAGKXZ"},
        Composition{"PartsDB", "Loader", loader_suffix, "?Loader@PartsDB@@UAGJPBDH@Z"},
        Composition{"PartsDB", "GetPartEnum", enumerator_getter_suffix,
                    "?GetPartEnum@PartsDB@@UAGJPAPAUIEnumInt@@@Z"},
        Composition{"PartsDB", "GetPartNumber", text_getter_suffix,
                    "?GetPartNumber@PartsDB@@UAGJHPAPBD@Z"}));

TEST(RequireExport, MissingNameIsTheWholeMessage) {
    const HMODULE kernel = GetModuleHandleA("kernel32.dll");
    // An export that exists comes first, so the exception below comes from the name and not from
    // the module handle.
    EXPECT_NE(require_export(kernel, "GetACP"), nullptr);
    try {
        require_export(kernel, "?GetName@CellDB@@UAGJHPAPBD@Z");
        // Reached only when require_export returns, so a missing exception can't pass unnoticed.
        FAIL() << "no runtime_error";
    } catch (const std::runtime_error& failure) {
        EXPECT_STREQ(failure.what(), "?GetName@CellDB@@UAGJHPAPBD@Z");
    }
}

TEST(MemberExportResolver, MatchesTheWholeNameOnly) {
    const MemberExportResolver resolver{GetModuleHandleA("kernel32.dll"), "CellDB"};
    EXPECT_EQ(resolver.find("GetName", text_getter_suffix), nullptr);
}

}  // namespace
