// The parser library's compiled part, built here: it is used header-only.
#include <boost/json/src.hpp>
