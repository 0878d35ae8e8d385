#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Lists the sections of code and read-only data that a start of quor touches,
for cmake/boot_sections.txt.

The link puts them side by side at the front of the program's code and of its
read-only data (cmake/boot_order.cmake). The kernel maps a program's pages in
blocks of 64 kB around each page it touches, and every page mapped while the
program starts stays resident for the whole run: with the start's code and
strings spread over the program, most of the program was.

It runs the optimised build's quor under valgrind's lackey, which reports every
instruction and every load, in an 80 x 25 tmux window, once for each way the
program is usually started and used (a file named on the command line; the file
browser; the movement keys), stops it once it waits for a key, and maps each
address it touched to the input section the link put there (from the link map
the build writes beside the program, quor.map).

Usage: tools/boot_sections.py [BUILD_DIR]   (writes cmake/boot_sections.txt)
Needs valgrind and tmux; the build must be an optimised one.
"""
import bisect
import os
import re
import shlex
import signal
import subprocess
import sys
import tempfile
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUTPUT = os.path.join(TOP, "cmake", "boot_sections.txt")

# Each way of starting: the arguments after the program, and the keys sent
# once the first screen is up (tmux key names).
SCENARIOS = [
    ("a file", ["{image}"], []),
    ("the browser", [], []),
    ("moving about", ["{image}"], ["Right", "Down", "PageDown", "PageUp", "End", "Home", "Left", "Up"]),
]

# Input sections that every object has under the same name: these are named
# with the object they come from.
SHARED_NAMES = re.compile(r"^\.(text|rodata)(\.str1\.\d+|\.cst\d+)?$")
# Sections whose contents the link merges with their like from other sections.
MERGED = re.compile(r"\.(str\d+\.\d+|cst\d+)$")
STRING_SUFFIXES = ("", ".str1.1", ".str1.8", ".str4.4", ".str4.8")


def run(command):
    return subprocess.run(command, check=True, text=True, capture_output=True).stdout


def wait_for(predicate, seconds, what):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if predicate():
            return
        time.sleep(0.2)
    sys.exit(f"boot_sections: timed out waiting for {what}")


def read_map(path):
    """The input sections of the link, as (address, size, output section, name, file)."""
    sections, output = [], None
    lines = open(path).read().split("\n")
    for i, line in enumerate(lines):
        top = re.match(r"^(\.\S+)\s+0x[0-9a-f]+\s+0x[0-9a-f]+", line)
        if top:
            output = top.group(1)
            continue
        one = re.match(r"^ (\.\S+)\s+(0x[0-9a-f]+)\s+(0x[0-9a-f]+)\s+(\S+)", line)
        if one:
            name, address, size, source = one.groups()
        else:
            alone = re.match(r"^ (\.\S+)\s*$", line)
            rest = lines[i + 1].split() if alone and i + 1 < len(lines) else []
            if len(rest) < 3 or not rest[0].startswith("0x"):
                continue
            name, (address, size, source) = alone.group(1), rest[:3]
        if output in (".text", ".text.boot", ".rodata", ".rodata.boot") and int(size, 16) > 0:
            sections.append((int(address, 16), int(size, 16), output, name, source))
    sections.sort()
    return sections


def traced(quor, work, socket, name, args, keys):
    """The addresses quor's own binary had touched by the time it waited for a key,
    relative to where the binary was loaded: (instructions, data)."""
    log = os.path.join(work, "trace.txt")
    env = f"HOME={shlex.quote(work)} XDG_STATE_HOME={shlex.quote(work)}/state TERM=tmux-256color"
    command = (f"cd {shlex.quote(work)} && env {env} valgrind --tool=lackey --trace-mem=yes "
               f"--log-file={shlex.quote(log)} {shlex.quote(quor)} " +
               " ".join(shlex.quote(a) for a in args) + "; sleep 60")
    tmux = ["tmux", "-S", socket]
    run(tmux + ["new-session", "-d", "-x", "80", "-y", "25", command])
    try:
        wait_for(lambda: re.search("Quorlin|F10:Drive", run(tmux + ["capture-pane", "-p"])), 60,
                 f"the first screen ({name})")
        for key in keys:
            time.sleep(0.5)
            run(tmux + ["send-keys", key])
        # At rest the program only looks at the keyboard now and then.
        last = -1
        while os.path.getsize(log) - last > 200000:
            last = os.path.getsize(log)
            time.sleep(1.0)
        # tmux and the pane's shell name the log too.
        pids = run(["pgrep", "-f", f"log-file={log}"]).split()
        pid = [p for p in pids if open(f"/proc/{p}/comm").read().startswith(("lackey", "valgrind"))][0]
        real = os.path.realpath(quor)
        base = min(int(line.split("-")[0], 16) for line in open(f"/proc/{pid}/maps")
                   if line.rstrip().endswith(" " + real))
        os.kill(int(pid), signal.SIGKILL)
    finally:
        subprocess.run(tmux + ["kill-server"], capture_output=True)
    code, data = set(), set()
    with open(log) as trace:
        for line in trace:
            kind = line[:2]
            if kind not in ("I ", " L", " S", " M"):
                continue
            try:
                address = int(line[3:].split(",")[0], 16) - base
            except ValueError:
                continue
            (code if kind == "I " else data).add(address)
    os.remove(log)
    return code, data


def touched(sections, addresses, outputs):
    starts = [s[0] for s in sections]
    found = set()
    for address in addresses:
        k = bisect.bisect_right(starts, address) - 1
        if k >= 0 and address < sections[k][0] + sections[k][1] and sections[k][2] in outputs:
            found.add(k)
    return found


def pattern(name, source):
    """The linker script's words for one input section."""
    if not SHARED_NAMES.match(name):
        return f"*({name})"
    member = re.match(r"^(?:.*/)?([^/(]+\.a)\((.+)\)$", source)
    where = f"*{member.group(1)}:{member.group(2)}" if member else f"*{os.path.basename(source)}"
    return f"{where}({name})"


def sections_touched(sections, code, data):
    """The linker script's words for the code and the read-only data touched."""
    names = {name for _, _, _, name, _ in sections}
    by_source = {}
    for section in sections:
        by_source.setdefault(section[4], []).append(section)
    text, rodata = set(), set()
    for k in touched(sections, code, (".text", ".text.boot")):
        _, _, _, section, source = sections[k]
        # The start-up code is placed first anyway (cmake/boot_order.cmake); its
        # sections are named for no function, its strings for the initialiser
        # of its object.
        if section.startswith(".text.startup"):
            function = "_GLOBAL__sub_I_" + re.sub(r"^.*[(/]|\.o\)?$", "", source)
        else:
            text.add(pattern(section, source))
            function = section[len(".text."):] if section.startswith(".text.") else None
        # A function's strings and constants go with it. Identical strings are
        # merged within an output section, so the copy the trace saw may be
        # another section's: these are the ones to move.
        if function:
            rodata.update(f"*(.rodata.{function}{suffix})" for suffix in STRING_SUFFIXES
                          if f".rodata.{function}{suffix}" in names)
        # And the strings of its object that no one function owns.
        rodata.update(pattern(other, where) for _, _, output, other, where in by_source.get(source, ())
                      if output in (".rodata", ".rodata.boot") and SHARED_NAMES.match(other))
    for k in touched(sections, data, (".rodata", ".rodata.boot")):
        _, _, _, section, source = sections[k]
        # A merged section the trace saw may hold only a copy of what another
        # section's code uses; of those, only the program's own are taken (a
        # string of a constant another object uses).
        if not MERGED.search(section) or "libquorlin.a" in source or source.endswith("main.cpp.o"):
            rodata.add(pattern(section, source))
    return text, rodata


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(TOP, "build"))
    quor, link_map = os.path.join(build, "quor"), os.path.join(build, "quor.map")
    if not os.path.exists(link_map):
        sys.exit(f"boot_sections: no {link_map}: build quor first (an optimised build)")
    sections = read_map(link_map)
    # Sections in the order of the first way of starting that touched them, so
    # that the most common start, the first, touches the fewest pages.
    kept = {"text": [], "rodata": []}
    with tempfile.TemporaryDirectory() as work:
        image = os.path.join(work, "disk.img")
        with open(image, "wb") as f:
            f.truncate(20 << 30)
        socket = os.path.join(work, "tmux.socket")
        for name, args, keys in SCENARIOS:
            code, data = traced(quor, work, socket, name, [a.format(image=image) for a in args], keys)
            text, rodata = sections_touched(sections, code, data)
            kept["text"] += sorted(text - set(kept["text"]))
            kept["rodata"] += sorted(rodata - set(kept["rodata"]))
    with open(OUTPUT, "w") as f:
        f.write("# The input sections a start touches, put first by cmake/boot_order.cmake: the\n")
        f.write("# output section (text or rodata), then the linker script's words for it.\n")
        f.write("# Made by tools/boot_sections.py from an optimised build; run it again after\n")
        f.write("# large changes (a name no longer in the program matches nothing).\n")
        for output in ("text", "rodata"):
            for words in kept[output]:
                f.write(f"{output} {words}\n")
    print(f"boot_sections: {len(kept['text'])} code and {len(kept['rodata'])} data sections written to {OUTPUT}")


if __name__ == "__main__":
    main()
