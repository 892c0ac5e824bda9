// Gives a build of the stand-in bytes of its own, with the same exports: a
// library that no tool of the tree is pinned to.
extern "C" const char standin_marker[] = "a stand-in build of its own";
