/* The two floors an extractor of one large deflated entry cannot go below:
 *
 *   floor inflate ARCHIVE RUNS     zlib's streaming raw inflate of the first
 *                                  entry, read in 65,536-byte pieces, into a
 *                                  65,536-byte buffer, with CRC-32 of the output
 *   floor write PATH BYTES RUNS    a plain write() of BYTES to a new file PATH,
 *                                  in 65,536-byte pieces
 *   floor version                  the zlib version linked
 *
 * Each run prints its wall time in seconds on a line of its own. The write
 * floor removes the file and flushes the file system between runs, outside
 * the timed part, as the benchmark does for the extractors. Both floors keep
 * their memory bounded, as the reader must: nothing holds the whole entry.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

enum { PIECE = 65536 };

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static void die(const char *what)
{
    fprintf(stderr, "floor: %s: %s\n", what, errno ? strerror(errno) : "failed");
    exit(1);
}

static uint32_t le16(const unsigned char *p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8; }
static uint32_t le32(const unsigned char *p) { return le16(p) | le16(p + 2) << 16; }

/* The first entry's local header, 30 bytes + name + extra. The archive was
 * written without a data descriptor, so CRC and sizes are in it. */
struct entry {
    uint32_t crc;
    uint64_t packed, size;
    off_t data;
};

static struct entry first_entry(int fd)
{
    unsigned char h[30];
    if (pread(fd, h, sizeof h, 0) != (ssize_t)sizeof h || le32(h) != 0x04034b50)
        die("no local header at the start of the archive");
    if (le16(h + 8) != 8)
        die("the first entry is not deflated");
    if (le16(h + 6) & 8)
        die("the first entry has a data descriptor; use the archive without one");
    struct entry e = { le32(h + 14), le32(h + 18), le32(h + 22),
                       (off_t)(30 + le16(h + 26) + le16(h + 28)) };
    return e;
}

static double inflate_once(const char *archive)
{
    static unsigned char in[PIECE], out[PIECE];
    double start = now();
    int fd = open(archive, O_RDONLY);
    if (fd < 0)
        die(archive);
    struct entry e = first_entry(fd);
    if (lseek(fd, e.data, SEEK_SET) < 0)
        die("seek");

    z_stream z;
    memset(&z, 0, sizeof z);
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        die("inflateInit2");
    uint64_t left = e.packed, produced = 0;
    uLong crc = crc32(0, Z_NULL, 0);
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (z.avail_in == 0) {
            if (left == 0)
                die("compressed data ends early");
            ssize_t n = read(fd, in, left < PIECE ? (size_t)left : PIECE);
            if (n <= 0)
                die("read");
            left -= (uint64_t)n;
            z.next_in = in;
            z.avail_in = (uInt)n;
        }
        z.next_out = out;
        z.avail_out = PIECE;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            die("inflate");
        size_t got = PIECE - z.avail_out;
        crc = crc32(crc, out, (uInt)got);
        produced += got;
    }
    inflateEnd(&z);
    close(fd);
    double seconds = now() - start;
    if (produced != e.size || crc != e.crc)
        die("size or CRC-32 differs from the header");
    return seconds;
}

static double write_once(const char *path, uint64_t bytes)
{
    static unsigned char buf[PIECE];
    for (size_t i = 0; i < sizeof buf; i++)
        buf[i] = (unsigned char)(i * 131u + (i >> 9));
    unlink(path);
    sync();

    double start = now();
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        die(path);
    for (uint64_t left = bytes; left;) {
        size_t n = left < PIECE ? (size_t)left : PIECE;
        if (write(fd, buf, n) != (ssize_t)n)
            die("write");
        left -= n;
    }
    if (close(fd) != 0)
        die("close");
    double seconds = now() - start;
    unlink(path);
    return seconds;
}

int main(int argc, char **argv)
{
    if (argc == 2 && strcmp(argv[1], "version") == 0) {
        printf("%s\n", zlibVersion());
        return 0;
    }
    if (argc == 4 && strcmp(argv[1], "inflate") == 0) {
        for (int i = atoi(argv[3]); i > 0; i--)
            printf("%.6f\n", inflate_once(argv[2]));
        return 0;
    }
    if (argc == 5 && strcmp(argv[1], "write") == 0) {
        uint64_t bytes = strtoull(argv[3], NULL, 10);
        for (int i = atoi(argv[4]); i > 0; i--)
            printf("%.6f\n", write_once(argv[2], bytes));
        return 0;
    }
    fprintf(stderr, "usage: floor inflate ARCHIVE RUNS | write PATH BYTES RUNS | version\n");
    return 2;
}
