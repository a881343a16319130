// SPDX-License-Identifier: MIT
// The least a program can do to show a listing: read its bytes from a file
// and write them with one call. Linked as the programs are, so that what
// they spend beyond it is their own.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    int fd = open(argv[1], O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) return 1;
    size_t size = (size_t)st.st_size;
    char* bytes = malloc(size > 0 ? size : 1);
    // The process ends here, and the descriptor with it.
    // cppcheck-suppress resourceLeak
    if (bytes == NULL) return 1;
    size_t done = 0;
    while (done < size) {
        ssize_t n = read(fd, bytes + done, size - done);
        if (n <= 0) return 1;
        done += (size_t)n;
    }
    return write(STDOUT_FILENO, bytes, size) == (ssize_t)size ? 0 : 1;
}
