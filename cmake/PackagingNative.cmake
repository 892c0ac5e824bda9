# The native release of complib-audit: `cpack` makes
# complib-audit-<version>-<system>-<processor>.tar.gz, e.g.
# complib-audit-0.3.0-linux-x86_64.tar.gz, holding the folder of that name
# with the binary, the README with the manuals in docs/, the CHANGELOG, the
# reports' schemas and the CI files in ci/, the Linux runner's workflow
# among them.
install(TARGETS complib-audit RUNTIME DESTINATION .)
install(FILES README.md CHANGELOG.md schema/complib-audit-diff.schema.json
    schema/complib-audit-check.schema.json schema/complib-audit-codequality.schema.json
    schema/complib-audit-approvals.schema.json DESTINATION .)
install(DIRECTORY docs/ DESTINATION docs FILES_MATCHING PATTERN "*.md" PATTERN "*.png")
install(DIRECTORY examples/ci/ DESTINATION ci)

string(TOLOWER ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR} native_system)
set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_NAME complib-audit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME ${native_system})
set(CPACK_PACKAGE_FILE_NAME complib-audit-${PROJECT_VERSION}-${native_system})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
