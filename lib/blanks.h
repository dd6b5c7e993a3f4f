#ifndef TREE_TRAVERSAL_LIB_BLANKS_H
#define TREE_TRAVERSAL_LIB_BLANKS_H

// The blanks of several bytes, once: the characters that a file from
// another editor, or text pasted from the web or a PDF, carries between
// tokens, in UTF-8. The textbook's reading (scanner.h) and the lines of an
// answers file (lines.h) skip each as they skip a space. Internal: never
// installed.
namespace tree_traversal {

inline constexpr const char* kWideBlanks[] = {
    "\xC2\xA0",      // U+00A0 no-break space
    "\xE2\x80\x8B",  // U+200B zero width space
    "\xE2\x80\x8C",  // U+200C zero width non-joiner
    "\xE2\x80\x8D",  // U+200D zero width joiner
    "\xE2\x81\xA0",  // U+2060 word joiner
    "\xEF\xBB\xBF",  // U+FEFF zero width no-break space, and the byte-order mark
};

// Whether `b` begins one of them.
constexpr bool beginsWideBlank(unsigned char b) {
  for (const char* const blank : kWideBlanks) {
    if (static_cast<unsigned char>(blank[0]) == b) {
      return true;
    }
  }
  return false;
}

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_LIB_BLANKS_H
