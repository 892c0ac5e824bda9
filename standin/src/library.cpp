/*
 * Picks the fixed file and class names of the cell or part library.
 */
#include "library.h"

const LibraryNames& names_of(Library library) {
    static const LibraryNames cells{"CellDB40.dll", "CellDB", "EnumCellDBCell"};
    static const LibraryNames parts{"PartsDB40.dll", "PartsDB", "EnumPartsDBPart"};
    return library == Library::cells ? cells : parts;
}
