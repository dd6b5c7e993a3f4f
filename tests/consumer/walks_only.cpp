// A shared library that calls the walks alone, never the builder: linked
// with -Wl,--no-undefined against pkg-config's flags, it links only where
// the walks' library comes before the builder's, as a static link needs.
#include <tree-traversal/tree-traversal.h>

#include <ostream>

void listInPostorder(node* t, std::ostream& out) { traversePostorder(t, out); }
