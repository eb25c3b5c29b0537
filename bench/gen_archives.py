#!/usr/bin/env python3
"""Generates the benchmark archives from a fixed seed.

    gen_archives.py OUT_DIR [--memory]

Each archive NAME.zip gets a NAME.json beside it holding the parameters it was
made with and the expected files (name, size, CRC-32), which the benchmark uses
to check every tool's output. An archive whose .json matches the current
parameters is not made again: the large ones take a while on two cores.

--memory also makes the pair used for the memory-bound check (1 MiB and
1 GiB of log-like data); they are only made when asked for, as the large one
costs a minute and a gigabyte.
"""

import argparse
import json
import multiprocessing
import os
import random
import struct
import sys
import zipfile
import zlib

# Bump when the content of any archive changes, so cached ones are remade.
GENERATOR_VERSION = 1
SEED = 20240305
MiB = 1 << 20

# All entries carry one fixed time so that the same seed gives the same bytes.
FIXED_TIME = (2024, 3, 5, 12, 30, 0)

# ---------------------------------------------------------------------------
# Content makers. Each is a pure function of its random generator, so the
# archives are reproducible; the large ones are built in chunks that worker
# processes make from (seed, chunk index) alone.

LEVELS = ["INFO"] * 12 + ["DEBUG"] * 6 + ["WARN"] * 2 + ["ERROR"]
COMPONENTS = ["http.server", "db.pool", "auth", "cache", "scheduler", "updater",
              "fs.watch", "net.dns", "ui.main", "zip.reader"]
TEMPLATES = [
    "request {m} /api/v{n1}/items/{n2} from 10.{b1}.{b2}.{b3} took {ms} ms status {st}",
    "connection {h} acquired from pool ({n1}/{n2} in use)",
    "user {u} logged in from 192.168.{b1}.{b2} session {h}",
    "cache miss for key item:{n2}:{n1} size {sz} bytes",
    "job {u}-{n1} finished in {ms} ms, next run in {n2} s",
    "download of package {u} chunk {n1} at offset {sz} ok",
    "file changed: C:\\Program Files\\App\\data\\{u}_{n1}.dat ({sz} bytes)",
    "resolved {u}.example.net to 10.{b1}.{b2}.{b3} in {ms} ms",
    "retrying operation {h} after error code {st} (attempt {n1})",
]
WORDS = ["alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel",
         "india", "juliet", "kilo", "lima", "mike", "november", "oscar", "papa"]
METHODS = ["GET", "GET", "GET", "POST", "PUT", "DELETE"]
STATUS = ["200", "200", "200", "200", "304", "404", "500", "201"]

LOG_LINES_PER_CHUNK = 40000  # about 4.7 MiB of text
LOG_MS_PER_CHUNK = LOG_LINES_PER_CHUNK * 64  # mean step is 63.5 ms


def log_chunk(args):
    """One chunk of log lines; the trace id keeps deflate near 4:1."""
    seed, index = args
    rng = random.Random(seed * 1_000_003 + index)
    gb, ch = rng.getrandbits, rng.choice
    t = index * LOG_MS_PER_CHUNK
    out = []
    for _ in range(LOG_LINES_PER_CHUNK):
        t += gb(7)
        s, ms = divmod(t, 1000)
        m, s = divmod(s, 60)
        h, m = divmod(m, 60)
        msg = ch(TEMPLATES).format(
            m=ch(METHODS), n1=gb(6), n2=gb(14), b1=gb(8), b2=gb(8), b3=gb(8),
            ms=gb(9), st=ch(STATUS), h="%08x" % gb(32), u=ch(WORDS), sz=gb(20))
        out.append(f"2024-{1 + h // 672 % 12:02d}-{1 + h // 24 % 28:02d} "
                   f"{h % 24:02d}:{m:02d}:{s:02d}.{ms:03d} [{ch(LEVELS):5}] "
                   f"{ch(COMPONENTS)} trace={gb(64):016x}: {msg}\n")
    return "".join(out).encode("ascii")


def log_data(seed, size, unique=None):
    """Yields `size` bytes of log text in chunks, made by two workers.

    With `unique` set, only that many bytes are distinct and the rest repeat
    them: far beyond deflate's 32 KiB window, so the compressed stream is just
    as dense, and the 1 GiB archive costs no more to make than a quarter of it.
    """
    budget = unique or size
    produced = 0
    made = []
    with multiprocessing.Pool(2) as pool:
        chunks = pool.imap(log_chunk, ((seed, i) for i in range(1 << 30)))
        for chunk in chunks:
            chunk = chunk[:budget - produced]
            produced += len(chunk)
            if unique:
                made.append(chunk)
            yield chunk
            if produced >= budget:
                pool.terminate()
                break
    while produced < size:
        for chunk in made:
            chunk = chunk[:size - produced]
            produced += len(chunk)
            yield chunk
            if produced >= size:
                return


SYLLABLES = ["ka", "ro", "mi", "ne", "to", "sa", "lu", "ve", "di", "po", "an", "er",
             "in", "or", "us", "el", "th", "st", "qu", "ch", "mb", "ly", "ght", "ion"]


def vocabulary(rng, count):
    words = set()
    while len(words) < count:
        words.add("".join(rng.choice(SYLLABLES) for _ in range(rng.randint(1, 4))))
    return sorted(words)


def text_data(rng, words, size):
    """Prose-like text wrapped at about 72 columns."""
    out, line, length = [], [], 0
    while length < size:
        sentence = rng.choices(words, k=rng.randint(5, 16))
        sentence[0] = sentence[0].capitalize()
        for w in sentence[:-1]:
            line.append(w)
        line.append(sentence[-1] + rng.choice([".", ".", ".", "?", "!", ";"]))
        if sum(len(w) + 1 for w in line) > 72:
            text = " ".join(line) + "\n"
            out.append(text)
            length += len(text)
            line = []
    return "".join(out).encode("ascii")[:size]


# Bytes drawn through this table look like machine code to deflate: a few
# very common values (0x00, 0xFF, opcode-like bytes) and a long tail, about
# 2:1 after Huffman coding.
CODE_TABLE = bytes([0x00] * 56 + [0xFF] * 14 +
                   [0x48, 0x8B, 0x89, 0xE8, 0x0F, 0x83, 0x24, 0x44, 0x4C, 0xC3] * 6 +
                   list(range(0x01, 0x7F)))
assert len(CODE_TABLE) == 256


def binary_data(rng, size):
    """Executable-like bytes: code, embedded compressed resources, padding."""
    out, length = [], 0
    while length < size:
        kind = rng.random()
        block = rng.randint(4, 64) * 1024
        if kind < 0.70:
            piece = rng.randbytes(block).translate(CODE_TABLE)
        elif kind < 0.90:
            piece = rng.randbytes(block)
        else:
            piece = bytes(block)
        out.append(piece)
        length += len(piece)
    return b"".join(out)[:size]


# ---------------------------------------------------------------------------
# Archive writers.

def entry_info(name, compress_type):
    info = zipfile.ZipInfo(name, FIXED_TIME)
    info.compress_type = compress_type
    info.create_system = 0  # MS-DOS, as a Windows tool writes it
    info.external_attr = 0x10 if name.endswith("/") else 0x20
    return info


class ArchiveWriter:
    """Writes a zip with zipfile and records what the benchmark must find."""

    def __init__(self, path):
        self.zip = zipfile.ZipFile(path, "w", allowZip64=True)
        self.files = []

    def folder(self, name):
        self.zip.writestr(entry_info(name, zipfile.ZIP_STORED), b"")

    def file(self, name, data, compress_type=zipfile.ZIP_DEFLATED):
        self.zip.writestr(entry_info(name, compress_type), data)
        self.files.append([name, len(data), zlib.crc32(data)])

    def stream(self, name, chunks, size, compress_type=zipfile.ZIP_DEFLATED):
        """Writes one large entry from an iterator of chunks, `size` bytes in all."""
        info = entry_info(name, compress_type)
        info.file_size = size  # lets zipfile decide on Zip64 up front
        crc, total = 0, 0
        with self.zip.open(info, "w") as out:
            for chunk in chunks:
                out.write(chunk)
                crc = zlib.crc32(chunk, crc)
                total += len(chunk)
        assert total == size, (name, total, size)
        self.files.append([name, size, crc])

    def close(self):
        self.zip.close()
        return self.files


def make_many_small(path, p):
    rng = random.Random(p["seed"])
    words = vocabulary(rng, 3000)
    w = ArchiveWriter(path)
    per_folder = p["files"] // p["folders"]
    for d in range(p["folders"]):
        folder = f"docs-{d:02d}/"
        w.folder(folder)
        for i in range(per_folder):
            size = rng.randint(p["min_size"], p["max_size"])
            ext = rng.choice([".txt", ".txt", ".md", ".csv", ".xml"])
            w.file(f"{folder}{rng.choice(words)}-{i:03d}{ext}", text_data(rng, words, size))
    return w.close()


def make_large(path, p, compress_type):
    w = ArchiveWriter(path)
    if compress_type == zipfile.ZIP_STORED:
        rng = random.Random(p["seed"])
        chunks = (rng.randbytes(MiB) for _ in range(p["size"] // MiB))
    else:
        chunks = log_data(p["seed"], p["size"], p.get("unique"))
    w.stream(p["name"], chunks, p["size"], compress_type)
    return w.close()


def make_app_update(path, p):
    rng = random.Random(p["seed"])
    words = vocabulary(rng, 2000)
    w = ArchiveWriter(path)
    for name, size in p["binaries"]:
        w.file(name, binary_data(rng, size))
    folders = ["resources/", "resources/images/", "resources/lang/",
               "resources/config/", "plugins/", "docs/"]
    for f in folders:
        w.folder(f)
    for i in range(p["resources"]):
        kind = rng.random()
        if kind < 0.45:
            name = f"resources/lang/{rng.choice(words)}-{i:03d}.json"
            w.file(name, text_data(rng, words, rng.randint(512, 48 * 1024)))
        elif kind < 0.60:
            name = f"resources/config/{rng.choice(words)}-{i:03d}.xml"
            w.file(name, text_data(rng, words, rng.randint(256, 16 * 1024)))
        elif kind < 0.80:
            # Images are compressed already: stored, as many writers do.
            name = f"resources/images/{rng.choice(words)}-{i:03d}.png"
            w.file(name, rng.randbytes(rng.randint(1024, 192 * 1024)), zipfile.ZIP_STORED)
        elif kind < 0.92:
            name = f"plugins/{rng.choice(words)}-{i:03d}.dll"
            w.file(name, binary_data(rng, rng.randint(32 * 1024, 768 * 1024)))
        else:
            name = f"docs/{rng.choice(words)}-{i:03d}.txt"
            w.file(name, text_data(rng, words, rng.randint(1024, 64 * 1024)))
    return w.close()


# Format notes for the hand-written archive below: every header is
# little-endian; bit 3 of the flags says CRC and sizes follow the data in a
# descriptor (here with its optional signature), the local header holding zero.
LOCAL_HEADER = struct.Struct("<IHHHHHIIIHH")        # + name + extra
DESCRIPTOR = struct.Struct("<IIII")                 # signature, crc, sizes
CENTRAL_HEADER = struct.Struct("<IHHHHHHIIIHHHHHII")  # + name + extra + comment
END_RECORD = struct.Struct("<IHHHHIIH")             # + comment
FLAG_DESCRIPTOR = 0x0008


def make_with_descriptor(path, p, source):
    """Rewrites the single entry of `source` with a data descriptor.

    The compressed bytes are copied as they are: the same stream as the
    archive without descriptors, so the two differ only in where CRC and
    sizes are found.
    """
    with zipfile.ZipFile(source) as z:
        (info,) = z.infolist()
    dos_time = (FIXED_TIME[3] << 11) | (FIXED_TIME[4] << 5) | (FIXED_TIME[5] // 2)
    dos_date = ((FIXED_TIME[0] - 1980) << 9) | (FIXED_TIME[1] << 5) | FIXED_TIME[2]
    name = info.filename.encode("ascii")
    with open(source, "rb") as src, open(path, "wb") as out:
        src.seek(info.header_offset)
        header = LOCAL_HEADER.unpack(src.read(LOCAL_HEADER.size))
        src.seek(header[-2] + header[-1], os.SEEK_CUR)
        out.write(LOCAL_HEADER.pack(0x04034B50, 20, FLAG_DESCRIPTOR, info.compress_type,
                                    dos_time, dos_date, 0, 0, 0, len(name), 0))
        out.write(name)
        left = info.compress_size
        while left:
            piece = src.read(min(left, 4 * MiB))
            out.write(piece)
            left -= len(piece)
        out.write(DESCRIPTOR.pack(0x08074B50, info.CRC, info.compress_size, info.file_size))
        central_offset = out.tell()
        out.write(CENTRAL_HEADER.pack(0x02014B50, 20, 20, FLAG_DESCRIPTOR, info.compress_type,
                                      dos_time, dos_date, info.CRC, info.compress_size,
                                      info.file_size, len(name), 0, 0, 0, 0, 0x20, 0))
        out.write(name)
        central_size = out.tell() - central_offset
        out.write(END_RECORD.pack(0x06054B50, 0, 0, 1, 1, central_size, central_offset, 0))
    return [[info.filename, info.file_size, info.CRC]]


# ---------------------------------------------------------------------------

def archive_table(memory):
    large = {"seed": SEED + 2, "size": 256 * MiB, "name": "logs/service.log"}
    table = [
        ("many-small", {"seed": SEED + 1, "files": 5000, "folders": 50,
                        "min_size": 1024, "max_size": 8192}, make_many_small),
        ("large-deflated", large,
         lambda path, p: make_large(path, p, zipfile.ZIP_DEFLATED)),
        ("large-descriptor", {"from": "large-deflated", **large},
         lambda path, p: make_with_descriptor(
             path, p, os.path.join(os.path.dirname(path), "large-deflated.zip"))),
        ("large-stored", {"seed": SEED + 3, "size": 256 * MiB, "name": "data/blob.bin"},
         lambda path, p: make_large(path, p, zipfile.ZIP_STORED)),
        ("app-update", {"seed": SEED + 4, "resources": 290,
                        "binaries": [["App.exe", 28 * MiB + 4096 * 3], ["core.dll", 17 * MiB + 512],
                                     ["resources.pak", 11 * MiB], ["Updater.exe", 5 * MiB + 77824]]},
         make_app_update),
    ]
    if memory:
        for name, size in (("memory-1m", MiB), ("memory-1g", 1024 * MiB)):
            p = {"seed": SEED + 5, "size": size, "unique": min(size, 64 * MiB),
                 "name": "logs/big.log"}
            table.append((name, p, lambda path, p: make_large(path, p, zipfile.ZIP_DEFLATED)))
    return table


def up_to_date(zip_path, json_path, params):
    try:
        with open(json_path) as f:
            recorded = json.load(f)
        return recorded["params"] == params and os.path.getsize(zip_path) == recorded["zip_size"]
    except (OSError, ValueError, KeyError):
        return False


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("out_dir")
    parser.add_argument("--memory", action="store_true",
                        help="also make the 1 MiB / 1 GiB pair for the memory-bound check")
    args = parser.parse_args()
    os.makedirs(args.out_dir, exist_ok=True)
    for name, params, make in archive_table(args.memory):
        params = {"generator": GENERATOR_VERSION, "python_zlib": zlib.ZLIB_VERSION, **params}
        zip_path = os.path.join(args.out_dir, name + ".zip")
        json_path = os.path.join(args.out_dir, name + ".json")
        if up_to_date(zip_path, json_path, params):
            print(f"  {name}: up to date")
            continue
        print(f"  {name}: generating ...", flush=True)
        # A half-written archive must never look finished: write, then rename.
        tmp_path = zip_path + ".part"
        if os.path.exists(json_path):
            os.remove(json_path)
        files = make(tmp_path, params)
        os.replace(tmp_path, zip_path)
        total = sum(size for _, size, _ in files)
        with open(json_path, "w") as f:
            json.dump({"params": params, "zip_size": os.path.getsize(zip_path),
                       "total_size": total, "files": files}, f)
        print(f"  {name}: {len(files)} files, {total / MiB:.1f} MiB -> "
              f"{os.path.getsize(zip_path) / MiB:.1f} MiB", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
