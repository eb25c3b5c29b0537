/* timeit OUTPUT COMMAND [ARGS...]
 *
 * Runs COMMAND with its standard output and error sent to OUTPUT and prints
 * "SECONDS PEAK_RSS_KIB EXIT CPU_SECONDS" for it: wall time from just before
 * the fork to the reaping of the child, the child's own peak resident set,
 * and its user + system time (which other work on the machine disturbs less
 * than the wall time).
 *
 * A separate small program rather than the Python driver's own fork: Linux
 * carries the high-water mark of the address space that exec replaces into
 * the child's peak RSS, so a child forked from a 20 MiB interpreter would
 * report at least 20 MiB. Forked from this one it reports what the command
 * itself used.
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: timeit OUTPUT COMMAND [ARGS...]\n");
        return 2;
    }
    int out = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) {
        perror(argv[1]);
        return 2;
    }
    struct timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out, 1);
        dup2(out, 2);
        close(out);
        execvp(argv[2], argv + 2);
        perror(argv[2]);
        _exit(127);
    }
    int status;
    struct rusage ru;
    if (pid < 0 || wait4(pid, &status, 0, &ru) != pid) {
        perror("timeit");
        return 2;
    }
    clock_gettime(CLOCK_MONOTONIC, &t1);
    double seconds = (double)(t1.tv_sec - t0.tv_sec) + (double)(t1.tv_nsec - t0.tv_nsec) / 1e9;
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    double cpu = (double)(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                 (double)(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    printf("%.6f %ld %d %.6f\n", seconds, ru.ru_maxrss, code, cpu);
    return 0;
}
