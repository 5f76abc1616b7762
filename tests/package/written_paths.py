"""Prints every path that a traced run wrote outside the allowed folders.

Reads strace logs made with `strace -f -y -s 4096 -e trace=%file,...`: a path
counts as written when a call that creates, changes or removes it succeeded
(opening for writing, making or removing a folder, renaming, linking, changing
its mode). Relative paths are resolved against the folder strace shows for the
call's directory descriptor, or for calls without one against WORKING_FOLDER,
where the runs were started (the program never changes its working folder).

  written_paths.py WORKING_FOLDER ALLOWED_FOLDER... -- STRACE_LOG...
"""
import os
import re
import sys

WRITE_OPEN = re.compile(r"O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND")
CALL = re.compile(r"^\d+\s+(\w+)\((.*)\)\s+=\s+(-?\d+)(<[^>]*>)?")
STRING = re.compile(r'"((?:[^"\\]|\\.)*)"')
DIRFD = re.compile(r"(?:AT_FDCWD|\d+)<([^>]*)>")
# Calls whose every path argument is written to, by the position of its paths.
CHANGING = {"mkdir", "mkdirat", "rmdir", "unlink", "unlinkat", "rename", "renameat", "renameat2",
            "link", "linkat", "symlink", "symlinkat", "chmod", "fchmodat", "truncate", "chown",
            "fchownat", "lchown", "utimensat", "mknod", "mknodat"}
ALWAYS_WRITABLE = ("/dev/null", "/dev/tty", "/dev/pts/")


def written(line, working_folder):
    match = CALL.match(line)
    if not match or int(match.group(3)) < 0:
        return []
    name, args, result_path = match.group(1), match.group(2), match.group(4)
    if name in ("open", "openat", "creat", "openat2"):
        if name != "creat" and not WRITE_OPEN.search(args):
            return []
        return [result_path[1:-1]] if result_path else []
    if name not in CHANGING:
        return []
    folders = DIRFD.findall(args)
    paths = []
    for i, text in enumerate(STRING.findall(args)):
        if name in ("symlink", "symlinkat") and i == 0:
            continue  # the link's target is only text
        base = folders[min(i, len(folders) - 1)] if folders else working_folder
        paths.append(os.path.normpath(os.path.join(base, text)))
    return paths


def main():
    split = sys.argv.index("--")
    working_folder = os.path.realpath(sys.argv[1])
    allowed = [os.path.realpath(folder) for folder in sys.argv[1:split]]
    outside = set()
    for log in sys.argv[split + 1:]:
        with open(log, encoding="utf-8", errors="replace") as lines:
            for line in lines:
                for path in written(line, working_folder):
                    if path.startswith(ALWAYS_WRITABLE):
                        continue
                    if not any(path == folder or path.startswith(folder + "/") for folder in allowed):
                        outside.add(path)
    for path in sorted(outside):
        print(path)


if __name__ == "__main__":
    main()
