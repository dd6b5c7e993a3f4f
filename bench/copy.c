/* The floor for a short run: a plain C program that copies its standard
   input to its standard output, and so pays for nothing but starting, one
   read and one write. */
#include <unistd.h>

int main(void) {
  char buf[65536];
  ssize_t n;
  while ((n = read(0, buf, sizeof buf)) > 0) {
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = write(1, buf + done, (size_t)(n - done));
      if (w < 0) {
        return 1;
      }
      done += w;
    }
  }
  return n < 0 ? 1 : 0;
}
