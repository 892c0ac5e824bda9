# Writes one of the self-test's expected files from its template, with the
# SHA-256 digests of the stand-in libraries CELL and PARTS in place of
# @CELLDB40_SHA256@ and @PARTSDB40_SHA256@, and each line ended by CR LF as
# complib-pin ends the lines it prints. (file(READ) drops a template's CRs.)
file(SHA256 "${CELL}" cell_digest)
file(SHA256 "${PARTS}" parts_digest)
file(READ "${TEMPLATE}" text)
string(REPLACE "@CELLDB40_SHA256@" "${cell_digest}" text "${text}")
string(REPLACE "@PARTSDB40_SHA256@" "${parts_digest}" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
