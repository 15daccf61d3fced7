"""Backups we write, opened by readers we did not write (unzip, 7-Zip,
Python's zipfile), and archives those writers make of the same files,
restored by us.

    check_backup.py BACKUP_TOOL SCRATCH_DIR
"""
import os
import shutil
import subprocess
import sys
import zipfile

tool, scratch = sys.argv[1], sys.argv[2]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def run(*args, **kw):
    return subprocess.run(args, capture_output=True, text=True, **kw)


shutil.rmtree(scratch, ignore_errors=True)
os.makedirs(scratch)
ours = os.path.join(scratch, "ours.zip")
written = run(tool, "write", ours, os.path.join(scratch, "user"))
check(written.returncode == 0, "write: " + written.stderr)

# Foreign readers take our archive whole.
check(run("unzip", "-t", "-qq", ours).returncode == 0, "unzip -t")
check(run("7z", "t", ours).returncode == 0, "7z t")
with zipfile.ZipFile(ours) as z:
    check(z.testzip() is None, "zipfile testzip")
    infos = z.infolist()
    names = [i.filename for i in infos]
    check(names == ["files/001_lib_3.ico", "files/002_own.ico", "files/003_夜.jpg",
                    "files/004_sky.jpg", "config.json", "manifest.json"], "names " + repr(names))
    for i in infos:
        ascii_name = all(ord(c) < 128 for c in i.filename)
        check(i.compress_type == zipfile.ZIP_DEFLATED, "deflated " + i.filename)
        check(i.date_time == (1980, 1, 1, 0, 0, 0), "date " + i.filename)
        check(i.create_system == 0, "made on MS-DOS " + i.filename)
        check(i.external_attr == 0o100644 << 16, "attributes " + i.filename)
        check(bool(i.flag_bits & 0x800) == (not ascii_name), "UTF-8 flag " + i.filename)
        check(i.comment == b"" and i.extra == b"", "no comment or extra " + i.filename)
    check(z.comment == b"", "no archive comment")
    contents = {i.filename: z.read(i) for i in infos}


def restored_lines(archive, data):
    shutil.rmtree(data, ignore_errors=True)
    out = run(tool, "restore", archive, data)
    check(out.returncode == 0, "restore %s: %s" % (archive, out.stderr))
    return out.stdout.splitlines()


def expect_restored(archive, data, unmapped=()):
    lines = restored_lines(archive, data)
    check(len(lines) == 3, "three paths from " + archive + ": " + repr(lines))
    for line in lines:
        kind, path = line.split(" ", 1)
        old = any(u in path for u in unmapped)
        inside = path.startswith(data + os.sep)
        check(inside != old, "%s of %s: %s" % (kind, archive, line))


expect_restored(ours, os.path.join(scratch, "data-ours"))

# Python's zipfile, deflated and stored (it sets the UTF-8 flag itself).
for method, label in ((zipfile.ZIP_DEFLATED, "deflated"), (zipfile.ZIP_STORED, "stored")):
    theirs = os.path.join(scratch, "python-%s.zip" % label)
    with zipfile.ZipFile(theirs, "w", compression=method) as z:
        for name, data in contents.items():
            z.writestr(name, data)
    expect_restored(theirs, os.path.join(scratch, "data-python-" + label))

# Info-ZIP's zip of the extracted files. It stores the non-ASCII name
# without the UTF-8 flag, which reads as code page 437 and so names no entry
# of the manifest: that picture keeps its old path, the others restore.
tree = os.path.join(scratch, "tree")
os.makedirs(os.path.join(tree, "files"))
for name, data in contents.items():
    with open(os.path.join(tree, name), "wb") as f:
        f.write(data)
theirs = os.path.join(scratch, "zip.zip")
made = run("zip", "-6", "-r", "-q", "-X", theirs, "files", "config.json", "manifest.json", cwd=tree)
check(made.returncode == 0, "zip: " + made.stderr)
expect_restored(theirs, os.path.join(scratch, "data-zip"), unmapped=("夜.jpg",))

print("%d failures" % len(failures))
sys.exit(1 if failures else 0)
