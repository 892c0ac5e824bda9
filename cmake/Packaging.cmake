# The Windows release. `cmake --install` puts the tool, complib-pin,
# complib-audit, the README with the manuals in docs/, the CHANGELOG, the
# document's schema and the diff and check reports', and the CI files in ci/ into the prefix; `cpack` makes two ZIPs,
# both holding the folder complib-dump-<version>-win32:
#
#   complib-dump-<version>-win32.zip           what `cmake --install` installs
#   complib-dump-<version>-win32-standins.zip  standins/ in that folder: the
#       stand-in libraries with a complib-dump.exe pinned to them, their
#       database format and the examples (the sample libraries, a later
#       release of each and the check's fixtures), for testing scripts on a
#       machine without the design system, and selftest.exe with its cases,
#       their expected files and the libraries they copy into place in
#       selftest/, which confirms the tool on a site's own Windows
#
# A plain `cmake --install` leaves the stand-ins out; `--component standins`
# installs them.
install(TARGETS complib-dump complib-pin complib-audit RUNTIME DESTINATION . COMPONENT tool)
install(FILES README.md CHANGELOG.md schema/complib-dump.schema.json
    schema/complib-audit-diff.schema.json schema/complib-audit-check.schema.json
    schema/complib-audit-codequality.schema.json schema/complib-audit-approvals.schema.json
    DESTINATION . COMPONENT tool)
install(DIRECTORY docs/ DESTINATION docs COMPONENT tool FILES_MATCHING PATTERN "*.md" PATTERN "*.png")
install(DIRECTORY examples/ci/ DESTINATION ci COMPONENT tool)

set(standins_folder standins)
install(TARGETS complib-dump-standin complib-selftest RUNTIME DESTINATION ${standins_folder}
    COMPONENT standins EXCLUDE_FROM_ALL)
install(FILES $<TARGET_FILE:standin_full_CellDB40> $<TARGET_FILE:standin_full_PartsDB40>
        standin/README.md
    DESTINATION ${standins_folder} COMPONENT standins EXCLUDE_FROM_ALL)
install(FILES examples/sample-cells.db examples/sample-cells-later.db examples/sample-parts.db
        examples/sample-parts-later.db examples/check-cells.db examples/check-parts.db
    DESTINATION ${standins_folder}/examples COMPONENT standins EXCLUDE_FROM_ALL)
install(FILES ${selftest_files}
    DESTINATION ${standins_folder}/selftest COMPONENT standins EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME win32)
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING IGNORE)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_COMPONENTS_ALL tool standins)
set(CPACK_ARCHIVE_TOOL_FILE_NAME ${CPACK_PACKAGE_FILE_NAME})
set(CPACK_ARCHIVE_STANDINS_FILE_NAME ${CPACK_PACKAGE_FILE_NAME}-standins)
include(CPack)
