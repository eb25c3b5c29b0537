#!/usr/bin/env python3
"""Writes the seed archives of the fuzz targets into corpus/<target>/.

The seeds are committed; this script says how they were made and can remake
them (Python's zipfile, Info-ZIP zip and 7-Zip; times are fixed so that the
bytes do not change from run to run, except where a tool adds its own).
Run from anywhere: python3 fuzz/make-seeds.py
"""
import io
import os
import shutil
import struct
import subprocess
import tempfile
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
WHEN = (2024, 5, 6, 13, 33, 2)
TEXT = b"alpha bravo charlie delta echo foxtrot golf hotel\n" * 12


def info(name, method=zipfile.ZIP_DEFLATED, attr=0x20, system=0, extra=b""):
    i = zipfile.ZipInfo(name, WHEN)
    i.compress_type = method
    i.external_attr = attr
    i.create_system = system
    i.extra = extra
    return i


def archive(entries, comment=b"", stream=False, level=None):
    """entries: list of (ZipInfo, data, file comment)."""
    raw = io.BytesIO()
    # A stream that cannot seek makes zipfile write data descriptors.
    target = NoSeek(raw) if stream else raw
    with zipfile.ZipFile(target, "w", compresslevel=level) as z:
        z.comment = comment
        for i, data, file_comment in entries:
            i.comment = file_comment
            z.writestr(i, data)
    return raw.getvalue()


class NoSeek(io.RawIOBase):
    def __init__(self, out):
        self.out = out

    def writable(self):
        return True

    def write(self, b):
        return self.out.write(b)

    def flush(self):
        pass


def unicode_path_extra(raw_name, unicode_name):
    data = b"\x01" + struct.pack("<I", zlib.crc32(raw_name)) + unicode_name.encode()
    return struct.pack("<HH", 0x7075, len(data)) + data


def tool_archive(tool_args, files):
    """Runs a peer tool in a scratch folder holding files {name: bytes or None for a folder}."""
    with tempfile.TemporaryDirectory() as d:
        for name, data in files.items():
            p = os.path.join(d, name)
            if data is None:
                os.makedirs(p, exist_ok=True)
            else:
                os.makedirs(os.path.dirname(p), exist_ok=True)
                with open(p, "wb") as f:
                    f.write(data)
        for root, dirs, names in os.walk(d):
            for n in dirs + names:
                os.utime(os.path.join(root, n), (1715002382, 1715002382))
        out = os.path.join(d, "out.zip")
        subprocess.run(tool_args(out, sorted(files)), cwd=d, check=True, stdout=subprocess.DEVNULL)
        with open(out, "rb") as f:
            return f.read()


def common():
    mixed = [
        (info("docs/", zipfile.ZIP_STORED, attr=0x10), b"", b""),
        (info("docs/readme.txt"), TEXT, b""),
        (info("docs/raw.bin", zipfile.ZIP_STORED), bytes(range(64)), b""),
        (info("empty.txt", zipfile.ZIP_STORED), b"", b""),
    ]
    return {
        "stored.zip": archive([(info("a.txt", zipfile.ZIP_STORED), b"hello\n", b"")]),
        "deflated.zip": archive([(info("a.txt"), TEXT, b"")]),
        "deflate-stored-blocks.zip": archive([(info("a.txt"), TEXT[:200], b"")], level=0),
        "empty-archive.zip": archive([]),
        "mixed.zip": archive(mixed),
        "descriptors.zip": archive(mixed, stream=True),
        "comments.zip": archive([(info("a.txt"), TEXT[:100], b"file comment")], comment=b"archive comment"),
        "utf8-names.zip": archive([(info("\u00e4\u00f6/\u65e5\u672c.txt"), b"x", "\u00fc".encode())]),
        # zipfile writes every non-ASCII name as UTF-8: the code-page-437 bytes go in afterwards.
        "cp437-names.zip": archive([(info("XX.txt", zipfile.ZIP_STORED), b"x", b"")]).replace(b"XX.txt", b"\x81\xe1.txt"),
        "unicode-path.zip": archive([(info("plain.txt", extra=unicode_path_extra(b"plain.txt", "\u00e4.txt")), b"x", b"")]),
        "dos-attributes.zip": archive([(info("ro.txt", zipfile.ZIP_STORED, attr=0x21), b"r", b""),
                                       (info("unix.txt", zipfile.ZIP_STORED, attr=0o100644 << 16, system=3), b"u", b"")]),
        "infozip.zip": tool_archive(lambda out, names: ["zip", "-q", "-X", "-r", out] + names,
                                    {"d": None, "d/a.txt": TEXT, "b.bin": bytes(range(32))}),
        "7zip.zip": tool_archive(lambda out, names: ["7z", "a", "-tzip", "-bd", out] + names,
                                 {"d": None, "d/a.txt": TEXT, "b.bin": bytes(range(32))}),
    }


def escapes():
    """Names that lead, or try to lead, out of the target folder."""
    names = ["../evil.txt", "a/../../evil.txt", "../../sentinel/evil.txt", "/abs.txt", "\\abs.txt",
             "C:/evil.txt", "a\\..\\..\\evil.txt", "..", "a/./../b.txt", "bad<name.txt"]
    out = {}
    for n, name in enumerate(names):
        # A harmless entry first, so that the escape is met after something was written.
        out["escape-%02d.zip" % n] = archive([(info("ok.txt", zipfile.ZIP_STORED), b"ok", b""),
                                              (info(name, zipfile.ZIP_STORED), b"evil", b"")])
    out["escape-unicode-path.zip"] = archive(
        [(info("fine.txt", zipfile.ZIP_STORED, extra=unicode_path_extra(b"fine.txt", "../evil.txt")), b"evil", b"")])
    return out


def write(target, seeds):
    d = os.path.join(HERE, "corpus", target)
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    for name, data in seeds.items():
        with open(os.path.join(d, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    write("fuzz_list", common())
    write("fuzz_extract", {**common(), **escapes()})
