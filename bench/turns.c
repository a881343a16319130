// SPDX-License-Identifier: MIT
// The timer of bench/run: runs its contenders in turn, once each a round,
// every one started the same way (forked, in its directory, its input from a
// file, its output into a pipe that is read to the end), and prints each
// round's wall times in seconds on one line, in the contenders' order,
// though each round starts with the next of them. Nothing is subtracted.
//
//   league_turns ROUNDS CONTENDER... where a CONTENDER is
//     [--reset SOURCE TARGET] DIRECTORY INPUT PROGRAM [ARGUMENT]... ';'
//
// --reset copies SOURCE over TARGET before each run, untimed. Each contender
// runs once before the first round, untimed too. A run that fails ends it.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

struct contender {
    const char* reset_from;
    const char* reset_to;
    const char* directory;
    const char* input;
    char** argv;
};

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static int copy_file(const char* from, const char* to) {
    int in = open(from, O_RDONLY);
    int out = open(to, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    char buffer[65536];
    ssize_t n = 0;
    int ok = in >= 0 && out >= 0;
    while (ok && (n = read(in, buffer, sizeof buffer)) > 0) ok = write(out, buffer, (size_t)n) == n;
    if (n < 0) ok = 0;
    if (in >= 0) close(in);
    if (out >= 0 && close(out) != 0) ok = 0;
    return ok;
}

// The wall time of one run, or a negative value when it failed.
static double run(const struct contender* c) {
    if (c->reset_from != NULL && !copy_file(c->reset_from, c->reset_to)) return -1;
    int out[2];
    if (pipe(out) != 0) return -1;
    const double start = now();
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        int in = open(c->input, O_RDONLY);
        int null = open("/dev/null", O_WRONLY);
        if (in < 0 || null < 0 || chdir(c->directory) != 0) _exit(126);
        dup2(in, STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        close(out[0]);
        execv(c->argv[0], c->argv);
        _exit(127);
    }
    close(out[1]);
    char buffer[65536];
    while (read(out[0], buffer, sizeof buffer) > 0) {
    }
    close(out[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    const double elapsed = now() - start;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : -1;
}

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const long rounds = strtol(argv[1], NULL, 10);
    struct contender contenders[16];
    int n = 0;
    for (int i = 2; i < argc && n < 16;) {
        struct contender c = {NULL, NULL, NULL, NULL, NULL};
        if (strcmp(argv[i], "--reset") == 0 && i + 2 < argc) {
            c.reset_from = argv[i + 1];
            c.reset_to = argv[i + 2];
            i += 3;
        }
        if (i + 2 >= argc) return 2;
        c.directory = argv[i];
        c.input = argv[i + 1];
        c.argv = argv + i + 2;
        i += 2;
        while (i < argc && strcmp(argv[i], ";") != 0) ++i;
        if (i == argc) return 2;
        argv[i++] = NULL;  // ends the contender's own argv
        contenders[n++] = c;
    }
    if (rounds < 1 || n == 0) return 2;
    for (int k = 0; k < n; ++k) {
        if (run(&contenders[k]) < 0) {
            (void)fprintf(stderr, "league_turns: %s failed\n", contenders[k].argv[0]);
            return 1;
        }
    }
    // Each round starts with the next contender, so that none always runs
    // first, or after the same one; the times are printed in their order.
    for (long r = 0; r < rounds; ++r) {
        double times[16];
        for (int j = 0; j < n; ++j) {
            const int k = (int)((r + j) % n);
            times[k] = run(&contenders[k]);
            if (times[k] < 0) {
                (void)fprintf(stderr, "league_turns: %s failed\n", contenders[k].argv[0]);
                return 1;
            }
        }
        for (int k = 0; k < n; ++k) printf(k + 1 < n ? "%.9f " : "%.9f\n", times[k]);
    }
    return fflush(stdout) == 0 ? 0 : 1;
}
